#pragma once
// The player's lives and the end-of-lives (repair) screen.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class HealthSystem : public engine::ComponentOf<HealthSystem> {
public:
    static engine::Handle<HealthSystem> Instance;

    // Lives a watched advert gives back.
    static constexpr int kRewardLives = 3;

    static int PlayerHealth();
    // Three lives back ("pHealth"), and the end-of-lives state ends.
    void GetRewardLive();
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
