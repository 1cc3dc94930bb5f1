#pragma once
// The modal input lock.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class ClickLockManager : public engine::ComponentOf<ClickLockManager> {
public:
    static engine::Handle<ClickLockManager> Instance;

    int skips = 0;
    // Hides the top modal click lock unless it is silent; nothing without one.
    void SkipClickLock() { ++skips; }

    void awake() override {
        if (!Instance) Instance = this;
    }

    static void resetStatics() { Instance.reset(); }
};
