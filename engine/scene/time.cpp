/*
 * Reads and sets the game clocks held in one shared TimeState, which scene loading also stamps
 * with the load time. The float readings narrow the stored values, while the AsDouble ones keep
 * precision over long runs. Setters check their input before storing it: the step and cap setters
 * keep the old value on bad input, whereas setTimeScale stores a substitute.
 */
#include "engine/scene/time.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/detail/time_state.h"

namespace engine {

namespace detail {
TimeState& timeState() {
    static TimeState s;
    return s;
}
}  // namespace detail

using detail::timeState;

float Time::deltaTime() {
    const auto& s = timeState();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return timeState().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(timeState().gameTime()); }
float Time::unscaledTime() { return static_cast<float>(timeState().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(timeState().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(detail::realtimeNow()); }
float Time::timeSinceLevelLoad() { return static_cast<float>(timeState().gameTime() - timeState().levelLoadTime); }
int Time::frameCount() { return timeState().frameCount; }
bool Time::inFixedTimeStep() { return timeState().inFixedStep; }
float Time::fixedDeltaTime() { return timeState().fixedDeltaTime; }

void Time::setFixedDeltaTime(float seconds) {
    // A zero or negative step would never leave the fixed-step loop.
    if (!(seconds >= 0.0001f)) {
        // The negated comparison also catches NaN, which fails every ordering test.
        Log::error("fixedDeltaTime must be at least 0.0001 s");
        return;
    }
    timeState().fixedDeltaTime = seconds;
}

float Time::maximumDeltaTime() { return timeState().maximumDeltaTime; }

void Time::setMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        Log::error("maximumDeltaTime must be positive");
        return;
    }
    timeState().maximumDeltaTime = seconds;
}

float Time::timeScale() { return timeState().timeScale; }

void Time::setTimeScale(float scale) {
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        Log::error("timeScale must be a finite value >= 0");
        // Positive infinity becomes 100; negative values, negative infinity and NaN become 0. The
        // substitute is then stored, so a bad call still changes the scale.
        scale = std::isinf(scale) && scale > 0 ? 100.0f : 0.0f;
    }
    timeState().timeScale = scale;
}

double Time::timeAsDouble() { return timeState().gameTime(); }
double Time::unscaledTimeAsDouble() { return timeState().unscaledTime; }

void Time::resetStatics() { timeState() = detail::TimeState{}; }

}  // namespace engine
