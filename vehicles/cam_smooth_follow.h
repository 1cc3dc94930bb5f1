#pragma once
// The chase camera; its class-wide state is written by races, menus and vehicles.

#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CamSmoothFollow : public engine::ComponentOf<CamSmoothFollow> {
public:
    // A body the camera follows instead of the player's vehicle; none normally.
    static engine::Handle<engine::Rigidbody> rigidBodyOverride;

    static void resetStatics() { rigidBodyOverride.reset(); }
};
