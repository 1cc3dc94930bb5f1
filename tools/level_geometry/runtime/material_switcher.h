#pragma once
// Per-camera material and fog switches.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MaterialSwitcher : public engine::ComponentOf<MaterialSwitcher> {
public:
    static engine::Handle<MaterialSwitcher> self;

    bool switcherEnabled = true;

    void awake() override { self = this; }

    static void resetStatics() { self.reset(); }
};
