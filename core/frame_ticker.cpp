/*
 * Each update turns the pause, focus, quit-dialog, end-of-lives and tutorial flags into one engine
 * time scale. The setters flip a flag and settle the audio pause at once, while the scale follows
 * at the next update.
 */
#include "core/frame_ticker.h"

#include "engine/audio/audio_listener.h"
#include "engine/scene/time.h"

float FrameTicker::defaultScale = 1.0f;
float FrameTicker::tutorialTarg = 1.0f;
bool FrameTicker::doingPause = false;
bool FrameTicker::doingBackScreen = false;
bool FrameTicker::endLivesScreen = false;
bool FrameTicker::focusPause = false;

void FrameTicker::applyAudioPause() {
    engine::AudioListener::setPause(audioHeld());
}

void FrameTicker::doPause(bool pause) {
    doingPause = pause;
    applyAudioPause();
}

void FrameTicker::doEndLive(bool show) {
    endLivesScreen = show;
    applyAudioPause();
}

void FrameTicker::doFocusPause(bool lost) {
    focusPause = lost;
    applyAudioPause();
}

bool FrameTicker::noEffects() {
    if (doingPause || doingBackScreen || focusPause) return false;
    return !doingTutorial();
}

float FrameTicker::wantedScale() {
    // Freezing wins over slow motion: with tutorialTarg at 0.3 and doingPause set the result is
    // 1e-6, and 0.3 comes back once the pause clears.
    if (frozen()) return frozenScale;
    if (doingTutorial()) return tutorialTarg;
    return 1.0f;
}

void FrameTicker::update() { engine::Time::setTimeScale(wantedScale()); }

void FrameTicker::fixedUpdate() {
    if (!firstFrame) return;
    firstFrame = false;
    engine::Time::setTimeScale(defaultScale);
}

void FrameTicker::resetStatics() {
    defaultScale = 1.0f;
    tutorialTarg = 1.0f;
    doingPause = doingBackScreen = endLivesScreen = focusPause = false;
}
