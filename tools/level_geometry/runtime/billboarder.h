#pragma once
// A billboard that turns to face the current camera near the player's vehicle.

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Billboarder : public engine::ComponentOf<Billboarder> {
public:
    static engine::Handle<engine::Camera> currentCamera;

    static void resetStatics() { currentCamera.reset(); }
};
