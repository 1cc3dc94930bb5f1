#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

// The player car layer: touch and tilt input, stunts and combos.
class CarMain : public engine::ComponentOf<CarMain> {
public:
    static engine::Handle<CarMain> Instance;
    // The live control scheme: true tilt, false touch.
    static bool accelerometerControls;

    void awake() override { Instance = this; }

    static void resetStatics() {
        Instance.reset();
        accelerometerControls = true;
    }
};
