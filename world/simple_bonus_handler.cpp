/*
 * Shows the jump, air and flip readings as sliding labels and stores the best values. registerJump
 * sets a label's value, text and timer and slides it in; finishedJump then either lets it run out
 * or flashes it as a record and saves it. update drives each label through sliding in or flashing,
 * then sliding out, then off. start must have filled labels first, with the same indices as
 * outputLabels, because every label id indexes both.
 */
#include "world/simple_bonus_handler.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_manager.h"

using engine::Vector3;

engine::Handle<SimpleBonusHandler> SimpleBonusHandler::Instance;

namespace {

// The screen manager's countdown after play is entered; no countdown
// without a screen manager.
bool loadCountdownRunning() {
    Screen_Manager* screens = Screen_Manager::Instance.get();
    return screens && screens->loadInFrames > -1.0f;
}

bool playerCanFly() {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    return player && player->canFly;
}

void setShown(engine::UILabel* label, bool on) {
    if (label && label->gameObject()->activeSelf() != on) label->gameObject()->setActive(on);
}

std::string metres(float value) { return TT::blue(engine::toString(value, "F2")) + "m"; }

// The cast drops the fraction, so 2.9 is shown as 2.
std::string whole(float value) { return TT::blue(std::to_string(static_cast<int>(value))); }

}  // namespace

void SimpleBonusHandler::start() {
    Instance = this;
    initialised = true;
    setShown(startPosition.get(), false);
    setShown(exitPosition.get(), false);
    labels.clear();
    for (const auto& handle : outputLabels) {
        StatLabel label;
        if (engine::UILabel* output = handle.get()) {
            label.transform = output->transform();
            // Taken before anything slides: these positions are the slots that positionForLabel
            // hands out later.
            label.originalPosition = output->transform()->position();
            setShown(output, false);
        }
        // An empty handle still gets an entry, so label ids keep matching outputLabels.
        labels.push_back(label);
    }
}

void SimpleBonusHandler::onDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void SimpleBonusHandler::lateUpdate() {
    if (clearedAnchors) return;
    clearedAnchors = true;
    // The labels are laid out by anchors, then moved by hand: their anchors
    // would pull them back every frame.
    for (const auto& handle : outputLabels) {
        engine::UILabel* label = handle.get();
        if (!label) continue;
        label->resetAnchors();
        for (engine::UIAnchor* side : {&label->leftAnchor, &label->rightAnchor, &label->bottomAnchor, &label->topAnchor})
            *side = engine::UIAnchor{};
        label->anchorEveryFrame = false;
    }
}

float SimpleBonusHandler::storedBest(int labelID) const {
    const float best = engine::PlayerPrefs::getFloat(startBit + std::to_string(labelID), 0.0f);
    // A stored value that is NaN, infinite or negative counts as no record, so it cannot block new
    // ones.
    return std::isfinite(best) && best > 0.0f ? best : 0.0f;
}

void SimpleBonusHandler::registerJump(int labelID, float inValue, bool doingIntro, const std::string& otherStuff) {
    // values and running are updated before the checks below, so they follow the jump even while
    // no label can be shown. Flips add one per call and ignore inValue.
    if (!doingIntro && labelID >= 0 && labelID < kLabels) {
        const auto i = static_cast<size_t>(labelID);
        values[i] = labelID == 2 ? values[i] + 1.0f : inValue;
        running[i] = true;
    }
    if (!validLabel(labelID) || loadCountdownRunning()) return;
    StatLabel& label = labels[static_cast<size_t>(labelID)];
    // A label that is off or already sliding out starts afresh, and its flip count returns to
    // zero. One still blocking only gets a new value and timer, so three quick flips read x1, x2,
    // x3.
    if (!label.blocking) {
        if (labelID == 2) label.currentValue = 0.0f;
        doSlideIn(label);
    }
    if (labelID == 2) {
        MissionManager::notifyFlip();
        label.currentValue += 1.0f;
        label.timer = timeoutVal * 1.4f;
    } else {
        label.currentValue = inValue;
        label.timer = timeoutVal;
    }
    // The intro shows a stored best and no live reading, so the value goes back to 0, which
    // finishedJump can never take for a record.
    if (doingIntro) {
        label.timer = 2.0f * timeoutVal;
        label.currentValue = 0.0f;
    }
    if (!otherStuff.empty()) {
        label.text = otherStuff;
        return;
    }
    if (doingIntro) {
        const float best = storedBest(labelID);
        // This table and kLive have three entries per row, so only ids 0 to 2 may reach them.
        static const char* const kIntro[] = {"Best Jump: ", "Best Air: ", "Most Flips: "};
        label.text = kIntro[labelID] + (labelID == 2 ? whole(best) : metres(best));
        return;
    }
    const bool flying = playerCanFly();
    static const char* const kLive[2][3] = {{"Jump: ", "Big Air: ", "Flip: x"}, {"Flight: ", "Altitude: ", "Roll: x"}};
    label.text = kLive[flying ? 1 : 0][labelID] + (labelID == 2 ? whole(label.currentValue) : metres(label.currentValue));
}

void SimpleBonusHandler::finishedJump(int labelID) {
    if (labelID >= 0 && labelID < kLabels) running[static_cast<size_t>(labelID)] = false;
    if (!initialised || !validLabel(labelID)) return;
    StatLabel& label = labels[static_cast<size_t>(labelID)];
    const float value = label.currentValue;
    // The value must be strictly greater: with 12.5 stored, another 12.5 is no record and 12.6 is.
    // Values reached in a vehicle that can fly do not count.
    const bool record = std::isfinite(value) && value > storedBest(labelID) && !playerCanFly();
    if (!record) {
        // Leaves the label in its present state with two seconds to go; a label that is off stays
        // off, because update looks at the flags first.
        label.timer = 2.0f;
        return;
    }
    doFlash(label);
    engine::PlayerPrefs::setFloat(startBit + std::to_string(labelID), value);
    engine::PlayerPrefs::save();
    engine::Log::log("PPSave");
}

void SimpleBonusHandler::justText(const std::string& inText) {
    // Borrows label 0, so the text replaces a jump reading shown there. The value 0 cannot become
    // a record.
    if (SimpleBonusHandler* handler = Instance.get()) handler->registerJump(0, 0.0f, false, inText);
}

void SimpleBonusHandler::doSlideIn(StatLabel& label) {
    // flashing is set too, but update tests slidingIn first, so the record text does not appear in
    // this state.
    label.blocking = label.slidingIn = label.displaying = label.flashing = true;
    label.slidingOut = false;
    label.timer = timeoutVal;
    if (engine::Transform* t = label.transform.get()) {
        t->setPosition(label.originalPosition);
        t->gameObject()->setActive(true);
    }
}

void SimpleBonusHandler::doFlash(StatLabel& label) {
    label.displaying = label.blocking = label.flashing = true;
    // slidingIn has to be cleared, or update would stay in its first branch and never flash.
    label.slidingIn = label.slidingOut = false;
    label.timer = kRecordFlashTime;
}

void SimpleBonusHandler::doSlideOut(StatLabel& label) {
    // Clearing blocking frees the slot at once, so labels below can move up while this one leaves,
    // and a new registerJump can bring it back in.
    label.blocking = label.slidingIn = label.flashing = false;
    label.displaying = label.slidingOut = true;
    label.timer = 4.0f;
}

void SimpleBonusHandler::labelOff(StatLabel& label) {
    label.blocking = label.slidingIn = label.displaying = label.flashing = label.slidingOut = false;
    label.timer = 0.0f;
    if (engine::Transform* t = label.transform.get()) t->gameObject()->setActive(false);
}

// Picks the slot from which earlier labels are blocking. Label 2 alone takes slot 0; with label 0
// also shown it takes slot 1; with label 1 shown it takes slot 2, whether label 0 is up or not.
Vector3 SimpleBonusHandler::positionForLabel(int labelID) const {
    auto slot = [this](size_t i) { return i < labels.size() ? labels[i].originalPosition : Vector3(); };
    auto blocking = [this](size_t i) { return i < labels.size() && labels[i].blocking; };
    switch (labelID) {
        case 0: return slot(0);
        case 1: return slot(blocking(0) ? 1 : 0);
        case 2: return slot(blocking(1) ? 2 : blocking(0) ? 1 : 0);
        default: return Vector3();
    }
}

void SimpleBonusHandler::moveToward(StatLabel& label, Vector3 target, float fraction) {
    engine::Transform* t = label.transform.get();
    if (!t) return;
    // Covers a share of the remaining gap: with a fraction of 0.25 and a gap of 8 it moves 2 and
    // leaves 6. The cap at 1 keeps a long frame from overshooting the target.
    const float f = fraction > 1.0f ? 1.0f : fraction;
    t->setPosition(t->position() + (target - t->position()) * f);
}

void SimpleBonusHandler::showText(int labelID, const std::string& text) {
    // Only the upper bound is checked here, so labelID must not be negative; update passes its
    // loop index.
    if (labelID >= static_cast<int>(outputLabels.size())) return;
    if (engine::UILabel* output = outputLabels[static_cast<size_t>(labelID)].get())
        if (output->text() != text) output->setText(text);
}

void SimpleBonusHandler::showIntro() {
    if (didShowIntro || !GameManager::Instance || !StateManager::shouldThingsTick()) return;
    const float now = engine::Time::time();
    // The delay counts from the first frame on which play ticks, not from the creation of the
    // scene.
    if (!gotStartTime) {
        gotStartTime = true;
        startTime = now;
    }
    // Nothing is marked as done here, so the intro is tried again each frame until all these
    // conditions clear.
    if (StateManager::_evalIntroOpen || now - startTime <= kIntroDelay || loadCountdownRunning() ||
        MissionManager::currentMission)
        return;
    for (int id = 0; id < 3; ++id) registerJump(id, 0.0f, true, "");
    didShowIntro = true;
}

void SimpleBonusHandler::update() {
    showIntro();
    const float dt = engine::Time::deltaTime();
    const Vector3 exit = exitPosition ? exitPosition->transform()->position() : Vector3();
    for (size_t i = 0; i < labels.size(); ++i) {
        StatLabel& label = labels[i];
        const int id = static_cast<int>(i);
        // The order of the branches matters, because doSlideIn sets slidingIn and flashing
        // together.
        if (label.slidingIn) {
            moveToward(label, positionForLabel(id), dt * inSpeed);
            label.timer -= dt;
            if (label.timer > 0.0f) showText(id, label.text);
            else doSlideOut(label);
        } else if (label.flashing) {
            moveToward(label, positionForLabel(id), dt * inSpeed);
            label.timer -= dt;
            // The fractional part of the timer alternates the text every half second: 3.7 shows
            // the record text, 3.2 the reading.
            const float fraction = label.timer - std::floor(label.timer);
            showText(id, fraction > 0.5f ? TT::blue("New Record!") : label.text);
            if (label.timer <= 0.0f) doSlideOut(label);
        } else if (label.slidingOut) {
            moveToward(label, exit, dt * outSpeed);
            label.timer -= dt;
            if (label.timer <= 0.0f) labelOff(label);
        }
    }
}
