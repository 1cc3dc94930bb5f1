#pragma once
// Combo_Handler: the HUD's stunt combo line. The player's car layer (CarMain)
// reports counted events (rolls, flips, boosts, smashes) and running stunts
// (two-wheel runs, drifts) each physics step; this strings them into one
// line with a running score and closes the combo 2.28 s after the last
// event. Pure presentation: the score is shown, never paid.
//
// Frame step: eases the line's pop (scale and alpha), counts the time-out,
// rebuilds the line from the counts in a fixed order (back flips first,
// whatever order the events came in) and writes the score label. The
// labels are optional; without them the state still runs.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class UILabel;
}

class Combo_Handler : public engine::ComponentOf<Combo_Handler> {
public:
    // Seconds without an event after which the combo closes.
    static constexpr float kComboTimeout = 2.28f;
    // Score of one counted event.
    static constexpr float kEventScore = 100.0f;

    // The live handler: the first one created keeps it while it lives.
    static engine::Handle<Combo_Handler> Instance;

    engine::Handle<engine::UILabel> bonusText;    // the combo line
    engine::Handle<engine::UILabel> bonusNumber;  // "score + value of the running stunt"

    bool comboRunning = false;
    bool stuntRunning = false;
    std::string runningString;  // finished stunts of this combo, " y " between them
    std::string currentString;  // the stunt in progress
    float runningStuntScore = 0.0f;
    float lastStuntScore = 0.0f;  // value of the stunt in progress
    float timeSinceLastStunt = 0.0f;
    int leftRolls = 0, rightRolls = 0, frontFlips = 0, backFlips = 0, numBoosts = 0, numHits = 0;
    float targScale = 1.0f, outScale = 1.24f;
    float targAlpha = 1.0f, outAlpha = 1.0f;

    void awake() override;
    void update() override;

    void addLeftRoll() { countEvent(leftRolls); }
    void addRightRoll() { countEvent(rightRolls); }
    void addFrontFlip() { countEvent(frontFlips); }
    void addBackFlip() { countEvent(backFlips); }
    void addBoost() { countEvent(numBoosts); }
    void addHit() { countEvent(numHits); }
    void stuntRegister(const std::string& stuntName, float stuntTime);
    void stuntRegister(const std::string& stuntName) { stuntRegister(stuntName, 0.0f); }
    void stuntFinish();

    bool isComboRunning() const { return comboRunning; }
    // An event without a count of its own.
    void insertStunt();
    void scaleUp();
    void alphaUp();
    void comboFinish();
    int calculateReward(const std::string& /*stuntName*/, float /*value*/) const { return 0; }

    // The combo line as the counts and stunts stand.
    std::string comboLine() const;

    static void resetStatics() { Instance.reset(); }

private:
    void countEvent(int& count);
    // A combo that closed wipes its score with the first opening event.
    void openCombo();
};
