#pragma once
// SimpleBonusHandler: the three stunt stat labels that slide in beside the
// HUD (0 jump length, 1 big-air height, 2 flips or rolls) and the stored
// records behind them. The vehicles' stunt checks call registerJump while a
// stunt runs and finishedJump when it ends; a value above the stored best
// ("best_stunt_val_" + id) is stored at once and the label flashes
// "New Record!" for 4 s. Flying vehicles read flight, altitude and rolls and
// never set records. A little after play begins the labels show the bests
// once. The contraband rules borrow label 0 for short hints (justText).
//
// The labels stack into free slots (the three labels' own starting
// positions): a label takes the lowest slot the labels before it leave
// free. Nothing shows while the screen manager's load countdown runs.
//
// Records: a non-finite value is never one, and a stored best that is
// negative or not finite reads as 0.

#include <array>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Transform;
class UILabel;
}  // namespace engine

class SimpleBonusHandler : public engine::ComponentOf<SimpleBonusHandler> {
public:
    struct StatLabel {
        bool blocking = false, slidingIn = false, displaying = false, flashing = false, slidingOut = false;
        engine::Handle<engine::Transform> transform;
        float timer = 0.0f;  // s
        float currentValue = 0.0f;
        std::string text = "unset value";
        engine::Vector3 originalPosition;  // its slot
    };

    // Seconds a record flashes.
    static constexpr float kRecordFlashTime = 4.0f;
    // Seconds from the first ticking frame before the bests show.
    static constexpr float kIntroDelay = 2.0f;

    // None when the scene has none; the stunt checks then report nothing.
    static engine::Handle<SimpleBonusHandler> Instance;

    // --- scene data ---------------------------------------------------------------
    std::vector<engine::Handle<engine::UILabel>> outputLabels;  // index = label id
    engine::Handle<engine::UILabel> exitPosition;   // where labels slide out to
    engine::Handle<engine::UILabel> startPosition;
    std::string startBit = "best_stunt_val_";
    float inSpeed = 10.0f, outSpeed = 10.0f;  // fraction of the way per second
    float timeoutVal = 2.0f;                  // s a label shows

    // --- state ------------------------------------------------------------------------
    static constexpr int kLabels = 3;
    // What the stunt checks reported, label by label, whatever is shown (the
    // bests shown at the start are no report): the latest value (label 2 counts its calls) and whether its run is on.
    std::array<float, kLabels> values{};
    std::array<bool, kLabels> running{};
    std::vector<StatLabel> labels;
    bool initialised = false;
    float startTime = 0.0f;
    bool gotStartTime = false;
    bool didShowIntro = false;
    bool clearedAnchors = false;

    void awake() override { Instance = this; }
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    void registerJump(int labelID, float inValue, bool doingIntro, const std::string& otherStuff);
    void finishedJump(int labelID);
    // A hint on label 0; nothing without a handler.
    static void justText(const std::string& inText);

    void doSlideIn(StatLabel& label);
    void doFlash(StatLabel& label);
    void doSlideOut(StatLabel& label);
    void labelOff(StatLabel& label);
    engine::Vector3 positionForLabel(int labelID) const;

    // The stored best of a label, 0 when none (or unreadable).
    float storedBest(int labelID) const;

    static void resetStatics() { Instance.reset(); }

private:
    bool validLabel(int labelID) const { return labelID >= 0 && labelID < static_cast<int>(labels.size()); }
    void moveToward(StatLabel& label, engine::Vector3 target, float fraction);
    void showText(int labelID, const std::string& text);
    void showIntro();
};
