#pragma once
// A placed mission.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class Motorcycle_Controller;

class MissionHandler : public engine::ComponentOf<MissionHandler> {
public:
    bool chaseMode = false;
    // What the player must reach; the route guidance leads there.
    engine::Handle<engine::GameObject> playerTarget;

    // The first and second of the mission's computer vehicles; none while
    // the mission has none.
    Motorcycle_Controller* getFirstAICar() const { return nullptr; }
    Motorcycle_Controller* getSecondAICar() const { return nullptr; }

    void awake() override;
};
