#pragma once
// The mission givers' shared state. Until the givers are placed no starter
// exists, so `self` reads empty and the grid's mission-intro gate stays shut.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MissionStarter : public engine::ComponentOf<MissionStarter> {
public:
    static engine::Handle<MissionStarter> self;

    void awake() override {
        if (!self) self = this;
    }

    static void resetStatics() { self.reset(); }
};
