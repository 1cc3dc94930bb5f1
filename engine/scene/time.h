#pragma once
// Game clocks, advanced by the frame loop (frame_loop.h).
//
// deltaTime is the scaled frame time (capped at maximumDeltaTime); inside a
// fixed-step callback deltaTime is fixedDeltaTime and time is the fixed-step
// time. timeScale may be any value >= 0: 1e-6 freezes the world while the
// unscaled clocks (and waitRealSeconds routines) keep running.

namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled game time since start (the fixed-step time inside a fixed step).
    static float time();
    static float unscaledTime();
    // Time of the current (or last) fixed step.
    static float fixedTime();
    // From the clock set with Engine::setClock (it then moves within a frame);
    // with none set, the sum of the frame times, so fixed-time runs repeat exactly.
    static float realtimeSinceStartup();
    // Game time since the active scene finished loading.
    static float timeSinceLevelLoad();
    static int frameCount();
    // True while fixed-step callbacks run.
    static bool inFixedTimeStep();

    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
    static float timeScale();
    // Negative values are logged and clamped to 0.
    static void setTimeScale(float scale);

    // Double-precision readings, for code that accumulates long runs.
    static double timeAsDouble();
    static double unscaledTimeAsDouble();

    // Everything back to start: clocks 0, frame 0, scale 1, steps 0.02 s, cap 0.3333 s.
    static void resetStatics();
};

}  // namespace engine
