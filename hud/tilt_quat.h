#pragma once
// Tilt steering. Until it is built it only holds the steering the car reads:
// the raw and the weighted tilt, -1 left .. 1 right.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class TiltQuat : public engine::ComponentOf<TiltQuat> {
public:
    static engine::Handle<TiltQuat> self;

    float xPos = 0.0f;
    float weightedXPos = 0.0f;

    void awake() override { self = this; }

    static void resetStatics() { self.reset(); }
};
