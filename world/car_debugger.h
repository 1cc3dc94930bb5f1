#pragma once
// CarDebugger: mirrors a traffic car's state on two marker objects, once a
// rendered frame: objEnabled is active while the car is shown, objSub while
// it wants high detail.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class CVehicle;

class CarDebugger : public engine::ComponentOf<CarDebugger> {
public:
    engine::Handle<engine::GameObject> objEnabled, objSub;
    engine::Handle<CVehicle> myCar;

    void start() override;
    void update() override;
};
