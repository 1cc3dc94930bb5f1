#pragma once
// The sky dome.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RealSky : public engine::ComponentOf<RealSky> {
public:
    static engine::Handle<RealSky> Instance;

    void awake() override { Instance = this; }

    static void resetStatics() { Instance.reset(); }
};
