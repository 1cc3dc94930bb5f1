#pragma once
// The player's lives and the end-of-lives (repair) screen.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class HealthSystem : public engine::ComponentOf<HealthSystem> {
public:
    static engine::Handle<HealthSystem> Instance;

    // Leaves the end-of-lives screen when it is shown; nothing otherwise.
    static void CloseRepairScreen();
    static int closeCount;

    void awake() override {
        if (!Instance) Instance = this;
    }

    static void resetStatics() {
        Instance.reset();
        closeCount = 0;
    }
};
