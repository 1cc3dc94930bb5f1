#pragma once
// Internal: the clocks behind Time, advanced by the frame loop.

namespace engine::detail {

struct TimeState {
    double time = 0.0;           // scaled, frame
    double fixedTime = 0.0;      // scaled, fixed steps
    double unscaledTime = 0.0;
    double manualRealtime = 0.0; // sum of frame times when no clock is injected
    double levelLoadTime = 0.0;
    double accumulator = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333f;
    float timeScale = 1.0f;
    int frameCount = 0;
    bool inFixedStep = false;

    // What Time::time() reads: the fixed-step time inside a fixed step.
    double gameTime() const { return inFixedStep ? fixedTime : time; }
};

TimeState& timeState();
double realtimeNow();  // seconds since start-up, from the clock

}  // namespace engine::detail
