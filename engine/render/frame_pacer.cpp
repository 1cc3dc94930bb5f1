/*
 * Holds a loop to a steady beat by remembering when the next frame is due and sleeping only for
 * what is left until then.
 */
#include "engine/render/frame_pacer.h"

#include <chrono>
#include <thread>

#include "engine/platform/screen.h"
#include "engine/render/render_settings.h"
#include "engine/scene/application.h"

namespace engine {

FramePacer::FramePacer()
    : FramePacer(
          [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          },
          [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }) {}

FramePacer::FramePacer(Clock clock, Sleep sleep) : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

double FramePacer::framePeriod(int vSyncCount, int targetFrameRate, int refreshRate) {
    // Two blanks at 60 Hz give 2 / 60, about 0.033 s; an unknown refresh rate (0 or less) counts
    // as 60.
    if (vSyncCount > 0) return static_cast<double>(vSyncCount) / (refreshRate > 0 ? refreshRate : 60);
    if (targetFrameRate > 0) return 1.0 / targetFrameRate;
    return 0.0;
}

double FramePacer::currentPeriod() {
    return framePeriod(QualitySettings::vSyncCount(), Application::targetFrameRate(), Screen::refreshRate());
}

void FramePacer::endFrame() {
    const double period = currentPeriod();
    const double now = clock_();
    if (period <= 0.0) {
        // Forgetting the beat makes later pacing start from a fresh time, not an old due time.
        started_ = false;
        return;
    }
    if (!started_) {
        // The first paced frame sets the beat.
        next_ = now;
        started_ = true;
        return;
    }
    // Stepping from the due time, not from now, keeps lateness from adding up: 5 ms late means a 5
    // ms shorter next wait.
    next_ += period;
    if (next_ > now) {
        sleep_(next_ - now);
    } else if (now - next_ > 4.0 * period) {
        next_ = now;
    }
}

}  // namespace engine
