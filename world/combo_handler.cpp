/*
 * Turns reported events and stunts into counters, strings and a score, which update renders while
 * a combo runs. Counted events add their score at once, whereas a running stunt keeps its value
 * apart until stuntFinish adds it. Each report resets the time-out; once it expires, comboFinish
 * clears the counts, and the next update empties the strings and the label.
 */
#include "world/combo_handler.h"

#include "core/tt.h"
#include "engine/core/format.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"

engine::Handle<Combo_Handler> Combo_Handler::Instance;

void Combo_Handler::awake() {
    if (!Instance) Instance = this;
}

void Combo_Handler::openCombo() {
    // The score of a combo that timed out must not carry into the next one.
    if (!comboRunning) runningStuntScore = 0.0f;
    timeSinceLastStunt = 0.0f;
    comboRunning = true;
    stuntRunning = true;
}

void Combo_Handler::countEvent(int& count) {
    openCombo();
    ++count;
    runningStuntScore += kEventScore;
    scaleUp();
    alphaUp();
}

void Combo_Handler::insertStunt() {
    openCombo();
    runningStuntScore += kEventScore;
    scaleUp();
    alphaUp();
}

// Jumps to the enlarged size and leaves update to ease it back to 1; alphaUp likewise starts
// opaque and fades towards 0.
void Combo_Handler::scaleUp() {
    targScale = 1.0f;
    outScale = 1.6f;
}

void Combo_Handler::alphaUp() {
    targAlpha = 0.0f;
    outAlpha = 1.0f;
}

// Meant to be called repeatedly while a stunt lasts: the value replaces the previous one. Calls
// with 1.2 and then 1.3, followed by stuntFinish, add 1.3 to the score.
void Combo_Handler::stuntRegister(const std::string& stuntName, float stuntTime) {
    if (!comboRunning) runningStuntScore = 0.0f;
    if (!stuntRunning) {
        lastStuntScore = 0.0f;
        scaleUp();
    }
    currentString = stuntName;
    alphaUp();
    lastStuntScore = stuntTime;
    timeSinceLastStunt = 0.0f;
    comboRunning = true;
    stuntRunning = true;
}

void Combo_Handler::stuntFinish() {
    stuntRunning = false;
    runningString = runningString.empty() ? currentString : runningString + " y " + currentString;
    currentString.clear();
    runningStuntScore += lastStuntScore;
    lastStuntScore = 0.0f;
}

// Leaves the score standing; the next report that opens a combo resets it.
void Combo_Handler::comboFinish() {
    comboRunning = false;
    timeSinceLastStunt = 0.0f;
    leftRolls = rightRolls = frontFlips = backFlips = numBoosts = numHits = 0;
}

std::string Combo_Handler::comboLine() const {
    const struct {
        const char* text;
        int count;
        const char* separator;
    } parts[] = {
        {"Backflip x ", backFlips, ""},   {"FrontFlip x ", frontFlips, " b "}, {"Left Roll x ", leftRolls, " c "},
        {"Right Roll x ", rightRolls, " d "}, {"Boost x ", numBoosts, " e "},   {"Smash x ", numHits, " f "},
    };
    std::string line;
    for (const auto& part : parts) {
        if (part.count <= 0) continue;
        // A separator belongs to the part after it and is left out at the start of the line. Two
        // back flips and one boost give "Backflip x 2 e Boost x 1".
        if (!line.empty()) line += part.separator;
        line += part.text + std::to_string(part.count);
    }
    if (!runningString.empty()) line += (line.empty() ? "" : " g ") + runningString;
    if (!line.empty() && !currentString.empty()) line += " h ";
    return line + TT::blue(currentString);
}

void Combo_Handler::update() {
    const float dt = engine::Time::deltaTime();
    engine::UILabel* line = bonusText.get();
    if (comboRunning) {
        // Moves by a share of the remaining distance: at 1.6 with a frame of 0.02 s, the scale
        // drops by 0.0048 to 1.5952.
        outScale += (targScale - outScale) * dt * 0.4f;
        outAlpha += (targAlpha - outAlpha) * dt * 0.1248f;
        if (line) line->transform()->setLocalScale({outScale, outScale, outScale});
        timeSinceLastStunt += dt;
        if (timeSinceLastStunt > kComboTimeout) comboFinish();
        if (line) {
            line->setText(comboLine());
            line->setAlpha(outAlpha);
        }
    } else {
        if (line && !line->text().empty()) line->setText("");
        currentString.clear();
        runningString.clear();
    }
    // Written only while both values are above zero, so the label keeps its last text after a
    // stunt ends.
    if (runningStuntScore > 0.0f && lastStuntScore > 0.0f)
        if (engine::UILabel* number = bonusNumber.get())
            number->setText(engine::toString(runningStuntScore, "F2") + " + " + engine::toString(lastStuntScore, "F2"));
}
