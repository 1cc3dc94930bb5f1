/*
 * Turns messages from debug buttons into changes of game state and wipes of stored preferences,
 * and keeps a frame rate label. Two routes lead to wipeStoredProgress: the panel's command raises
 * forceClear, which ClearSettings::update picks up and follows with a quit, while DebugClear wipes
 * on its click and leaves the quit to a QuitCountdown. HUDFPS stands apart from these and averages
 * frames over an interval.
 */
#include "core/debug_tools.h"

#include <algorithm>

#include "core/debug_logger.h"
#include "core/debug_settings.h"
#include "core/game_manager.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/scene/application.h"
#include "engine/scene/time.h"
#include "hud/instructor.h"
#include "world/collecty_coin.h"

bool ClearSettings::forceClear = false;

// --- debug panel ----------------------------------------------------------------------

DebugMenu::DebugMenu() {
    onMessage("PressDebug", &DebugMenu::PressDebug);
    onMessage("HideDebug", &DebugMenu::HideDebug);
}

void DebugMenu::start() { pressCount_ = DebugSettings::load().pressCount; }

void DebugMenu::PressDebug() {
    ++currentPress;
    // With a pressCount of 7 the eighth press opens the panel, and with 0 the first does. Hiding
    // the panel does not reset the count, so the next press opens it again.
    if (currentPress > pressCount_)
        if (engine::GameObject* panel = debugGo.get()) panel->setActive(true);
}

void DebugMenu::HideDebug() {
    if (engine::GameObject* panel = debugGo.get()) panel->setActive(false);
}

DebugHandler::DebugHandler() {
    onMessage("buttonPressed", [this](const engine::MessageArg& arg) { buttonPressed(arg.as<std::string>()); });
}

void DebugHandler::buttonPressed(const std::string& inString) {
    if (inString == "clear_settings") {
        // Just raises the flag; the wipe waits for the next ClearSettings update. A command that
        // matches no branch does nothing.
        ClearSettings::forceClear = true;
    } else if (inString == "unlock_all") {
        CollectyCoin::setHighestNosCache(0, 150);
        DebugLogger::forceOpen();
        engine::Log::log("Got 150 NOS");
    } else if (inString == "add_distance") {
        Instructor::setDistanceDriven(Instructor::distanceDriven() + 5000.0f);
        DebugLogger::forceOpen();
        engine::Log::log("Added 5km. Distance is now " + engine::toString(Instructor::distanceDriven()));
    } else if (inString == "sub_distance") {
        // An odometer never reads below zero.
        Instructor::setDistanceDriven(std::max(0.0f, Instructor::distanceDriven() - 5000.0f));
        DebugLogger::forceOpen();
        engine::Log::log("Removed 5km. Distance is now " + engine::toString(Instructor::distanceDriven()));
    }
}

// --- wipes -------------------------------------------------------------------------------

void wipeStoredProgress() {
    // The console is opened and the cameras are switched off before the wipe, so the messages the
    // callers log next can be read.
    DebugLogger::forceOpen();
    DebugLogger::forceHideCameras();
    engine::PlayerPrefs::wipe();
}

void ClearSettings::update() {
    if (!forceClear) return;
    // Once: the quit comes at the end of this frame.
    forceClear = false;
    wipeStoredProgress();
    engine::Log::log("Settings cleared...");
    engine::Application::quit();
}

DebugClear::DebugClear() { onMessage("onClick", &DebugClear::OnClick); }

void DebugClear::OnClick() {
    // -1 marks an idle countdown. After the first click the value differs, so another click
    // neither wipes again nor creates a second countdown object.
    if (ticking != -1.0f) return;
    wipeStoredProgress();
    for (int i = 0; i < 4; ++i) engine::Log::log("The game will close momentarily.");
    if (GameManager* gm = GameManager::Instance.get()) gm->removeAllPrefabs();
    ticking = kCountdownStart;
    // On an object of its own, the countdown does not depend on this button, whose panel may go
    // with removeAllPrefabs.
    engine::GameObject* countdown = engine::GameObject::create("quit_countdown");
    countdown->addComponent<DontDestroyOnLoad>();
    countdown->addComponent<QuitCountdown>();
}

void QuitCountdown::update() {
    // Runs down to -1, not 0: from a value of 2 it takes three seconds. Once there, this return
    // keeps quit from being requested again.
    if (ticking <= -1.0f) return;
    ticking -= engine::Time::unscaledDeltaTime();
    if (ticking <= -1.0f) engine::Application::quit();
}

// --- frame rate ----------------------------------------------------------------------------

void HUDFPS::start() {
    label_ = getComponent<engine::UILabel>();
    if (!label_) {
        engine::Log::warning("UtilityFramesPerSecond needs a GUIText component!");
        setEnabled(false);
        return;
    }
    timeLeft_ = updateInterval;
}

void HUDFPS::update() {
    if (!fixedMode) step(engine::Time::deltaTime());
}

void HUDFPS::fixedUpdate() {
    if (fixedMode) step(engine::Time::fixedDeltaTime());
}

void HUDFPS::step(float dt) {
    // dt decides when a reading is due, while the rate divides the frames by unscaled time: 30
    // frames in 0.5 seconds give 60 FPS.
    timeLeft_ -= dt;
    accum_ += engine::Time::unscaledDeltaTime();
    ++frames_;
    if (timeLeft_ > 0.0f) return;
    // No real time has passed (a stalled clock): the last reading stands.
    if (accum_ > 0.0f) {
        // The newest reading goes in front, and the oldest fall off the end beyond maxLength.
        vals.insert(vals.begin(), engine::toString(static_cast<float>(frames_) / accum_, "F2") + " FPS");
        while (static_cast<int>(vals.size()) > maxLength) vals.pop_back();
        std::string text;
        for (size_t i = 0; i < vals.size(); ++i) text += (i ? " | " : "") + vals[i];
        if (engine::UILabel* label = label_.get()) label->setText(text);
    }
    // Reset even when no reading was made, so each interval starts at full length and carries
    // nothing over.
    timeLeft_ = updateInterval;
    accum_ = 0.0f;
    frames_ = 0;
}
