#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

// The player car layer: touch and tilt input, stunts and combos.
class CarMain : public engine::ComponentOf<CarMain> {
public:
    static engine::Handle<CarMain> Instance;

    void awake() override { Instance = this; }

    static void resetStatics() { Instance.reset(); }
};
