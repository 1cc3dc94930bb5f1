#pragma once

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

// The camera of the garage screen.
class GarageCamera : public engine::ComponentOf<GarageCamera> {
public:
    static engine::Handle<GarageCamera> self;

    void awake() override { self = this; }

    static void resetStatics() { self.reset(); }
};
