#pragma once
// BlurControl: on an object whose renderer's material has a blur size
// ("_blurSizeXY", pixels, as the "FX/BlurPlane" shader reads it). The up
// arrow or W raises the blur by one pixel per second, the down arrow or S
// lowers it, within [0, 20]; a help line on the screen says so.

#include "engine/scene/component.h"

class BlurControl : public engine::ComponentOf<BlurControl> {
public:
    float value = 0.0f;  // pixels, 0..20

    void start() override;
    void update() override;
    void onGui() override;

private:
    void apply();
};
