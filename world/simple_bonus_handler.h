#pragma once
// The stunt read-out with its three stat labels (0 jump distance, 1 jump
// height, 2 flips). Until its panel is built it keeps only each label's
// latest value and whether its run is on.

#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class SimpleBonusHandler : public engine::ComponentOf<SimpleBonusHandler> {
public:
    static constexpr int kLabels = 3;
    // None when the scene has none; callers then skip all stunt reporting.
    static engine::Handle<SimpleBonusHandler> Instance;

    std::array<float, kLabels> values{};
    std::array<bool, kLabels> running{};

    void awake() override {
        if (!Instance) Instance = this;
    }

    // Label 2 counts one more flip on every call; 0 and 1 show inValue.
    void registerJump(int labelID, float inValue, bool doingIntro, const std::string& otherStuff);
    void finishedJump(int labelID);

    static void resetStatics() { Instance.reset(); }
};
