#pragma once
// Owns the engine's time scale. The scale is derived again every frame from
// class-wide flags, so nothing else may hold a time scale for longer than a
// frame. The freeze is 1e-6, not 0: unscaled timers
// and the menus keep running and nothing divides by a zero frame time.

#include "engine/scene/component.h"

class FrameTicker : public engine::ComponentOf<FrameTicker> {
public:
    static constexpr float frozenScale = 1e-6f;

    static float defaultScale;
    // Any value other than exactly 1 is slow motion.
    static float tutorialTarg;
    // The player paused the game (the HUD's pause button).
    static bool doingPause;
    static bool doingBackScreen;
    static bool endLivesScreen;
    // The application lost focus. Kept apart from the player's pause so that
    // getting focus back restores exactly what was there before: a pause the
    // player chose stays, a game that was running runs again.
    static bool focusPause;

    bool firstFrame = true;

    // Each sets its own flag, then the global audio pause to whether any of
    // the player's pause, the focus pause and the end-of-lives screen holds:
    // clearing one never resumes audio under another.
    static void doPause(bool pause);
    static void doEndLive(bool show);
    static void doFocusPause(bool lost);

    // The world is frozen: any of the freeze flags is set.
    static bool frozen() { return doingPause || doingBackScreen || endLivesScreen || focusPause; }
    // The quit dialog freezes the world but leaves audio alone.
    static bool audioHeld() { return doingPause || endLivesScreen || focusPause; }
    static bool doingTutorial() { return tutorialTarg != 1.0f; }
    static bool noEffects();
    // The scale the current flags ask for.
    static float wantedScale();

    void update() override;
    void fixedUpdate() override;

    static void resetStatics();

private:
    static void applyAudioPause();
};
