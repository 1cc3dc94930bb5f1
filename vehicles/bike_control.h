#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

// The motorbike model; Instance names the player's bike.
class BikeControl : public engine::ComponentOf<BikeControl> {
public:
    static engine::Handle<BikeControl> Instance;

    void awake() override { Instance = this; }

    static void resetStatics() { Instance.reset(); }
};
