#pragma once
// GarageCamera: marks the garage's own camera, which the garage screen moves
// round the vehicle on show (at CamSmoothFollow::orbitOffset) and switches.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class GarageCamera : public engine::ComponentOf<GarageCamera> {
public:
    static engine::Handle<GarageCamera> self;

    void awake() override { self = this; }

    static void resetStatics() { self.reset(); }
};
