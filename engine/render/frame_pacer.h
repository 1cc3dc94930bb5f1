#pragma once
// Paces the frames of a windowed loop. Vsync wins over the frame-rate cap:
// with QualitySettings::vSyncCount() n > 0 a frame lasts n vertical blanks
// (n / Screen::refreshRate() seconds), whatever Application::targetFrameRate
// says; with vsync off, a positive target frame rate gives 1 / rate; with
// neither, frames are not held back. The swap itself may already block for
// vsync; waiting out the rest of the period also covers drivers that refuse
// an interval of 2 (they get 1, and every second blank is skipped here).
//
//   FramePacer pacer;                  // the steady clock, a real sleep
//   while (running) { Engine::runFrame(); pacer.endFrame(); }
//
// Tests hand in their own clock and sleep to see the pacing without a display.

#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::function<double()>;        // seconds, any origin
    using Sleep = std::function<void(double)>;    // wait this many seconds

    FramePacer();
    FramePacer(Clock clock, Sleep sleep);

    // Seconds a frame should last for these settings; 0 for unpaced.
    static double framePeriod(int vSyncCount, int targetFrameRate, int refreshRate);
    // The period the current engine settings ask for.
    static double currentPeriod();

    // After each frame: waits until the next frame is due. A frame that ran
    // more than four periods late starts the schedule afresh instead of
    // rushing the following frames to catch up.
    void endFrame();

private:
    Clock clock_;
    Sleep sleep_;
    double next_ = 0.0;
    bool started_ = false;
};

}  // namespace engine
