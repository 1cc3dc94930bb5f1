#pragma once
// Owns the engine's time scale. The scale is derived again every frame from
// class-wide flags, so nothing else may hold a time scale for longer than a
// frame. The freeze is 1e-6, not 0: unscaled timers and the menus keep running
// and nothing divides by a zero frame time.

#include "engine/scene/component.h"

class FrameTicker : public engine::ComponentOf<FrameTicker> {
public:
    static constexpr float frozenScale = 1e-6f;

    static float defaultScale;
    // Any value other than exactly 1 is slow motion.
    static float tutorialTarg;
    static bool doingPause;
    static bool doingBackScreen;
    static bool endLivesScreen;

    bool firstFrame = true;

    // Both set their flag and the global audio pause to their argument, so the
    // one called last decides whether audio plays.
    static void doPause(bool pause);
    static void doEndLive(bool show);

    static bool doingTutorial() { return tutorialTarg != 1.0f; }
    static bool noEffects();
    // The scale the current flags ask for.
    static float wantedScale();

    void update() override;
    void fixedUpdate() override;

    static void resetStatics();
};
