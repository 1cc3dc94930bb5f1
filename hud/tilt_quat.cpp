/*
 * Turns accelerometer readings into steering along two separate paths. update() clamps a reading,
 * runs it through forwardReading() and deadZoned(), and eases the results into xPos and yPos.
 * weightedXPos() takes its own reading on each call and shapes it with a response curve, so
 * neither the smoothing nor m_maxX affects it. The two paths share only m_deadzoneX and the
 * sensor.
 */
#include "hud/tilt_quat.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "core/gameplay_settings.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/platform/input.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_label.h"
#include "vehicles/car_main.h"

namespace mathf = engine::mathf;
using engine::Vector3;

engine::Handle<TiltQuat> TiltQuat::self;

float TiltQuat::deadZoned(float v, float deadzone, float max, bool sinBoost) {
    const float magnitude = mathf::abs(v);
    // The negated test also catches NaN, which fails every comparison and so comes out as no tilt.
    if (!(magnitude > deadzone)) return 0.0f;
    const float span = max - deadzone;
    // With a dead zone of 0.14 and a maximum of 0.48, a reading of 0.31 gives 0.17 / 0.34 = 0.5;
    // readings past 0.48 stay at 1.
    float t = span > 0.0f ? mathf::min((magnitude - deadzone) / span, 1.0f) : 1.0f;
    // The quarter sine keeps 0 and 1 in place and lifts what lies between: 0.5 becomes about 0.71.
    if (sinBoost) t = mathf::sin(t * mathf::PI * 0.5f);
    return v >= 0.0f ? t : -t;
}

float TiltQuat::forwardReading(Vector3 a, float calibrationDegrees) {
    // Taking the angle against the horizontal length makes the result independent of the vector's
    // magnitude. An elevation of -40 degrees with a calibration of 40 gives sin(0) = 0, the
    // neutral pose.
    const float elevation = std::atan2(a.y, std::sqrt(a.x * a.x + a.z * a.z));
    return mathf::sin(elevation + calibrationDegrees * mathf::Deg2Rad);
}

int TiltQuat::sensitivity() { return SetSensitivity::sensitivity(); }

float TiltQuat::weightedXPos() const {
    float x = engine::Input::acceleration().x;
    // A NaN would fail both dead zone comparisons below and reach the curve.
    if (!std::isfinite(x)) x = 0.0f;
    // Inside the dead zone the reading counts as none; beyond it the curve
    // sees the whole reading (the dead zone is not taken off).
    if (x >= -m_deadzoneX && x <= m_deadzoneX) x = 0.0f;
    const int s = sensitivity();
    // Any sensitivity outside 0..2 is folded to the nearest end, because this value also indexes
    // kNames and reportedCurve_.
    const int which = s >= 2 ? 2 : (s == 1 ? 1 : 0);
    const std::optional<engine::AnimationCurve>& curve =
        which == 2 ? steerCurveHigh : (which == 1 ? steerCurveMed : steerCurveLow);
    // The curve sees only a magnitude of at most 1; the sign of x is put back on return.
    const float reading = mathf::min(mathf::abs(x), 1.0f);
    float value = reading;
    if (curve && curve->length() > 0) {
        value = curve->evaluate(reading);
    } else if (!reportedCurve_[which]) {
        reportedCurve_[which] = true;
        static const char* kNames[] = {"steerCurveLow", "steerCurveMed", "steerCurveHigh"};
        engine::Log::warning(std::string("TiltQuat: ") + kNames[which] + " is not set; steering linearly");
    }
    return x >= 0.0f ? value : -value;
}

void TiltQuat::start() {
    if (self && self.get() != this) engine::Log::error("TiltQuat: a second instance exists; the newer one steers");
    self = this;
    if (!(m_maxX > m_deadzoneX) || !(m_maxY > m_deadzoneY))
        engine::Log::warning("TiltQuat: a full-deflection reading is not beyond its dead zone; tilt past the dead zone steers fully");
}

void TiltQuat::update() {
    if (!CarMain::accelerometerControls) return;
    const Vector3 a = engine::Input::acceleration();
    inputAccelX_ = a.x;
    inputAccelY_ = a.y;
    inputAccelZ_ = a.z;
    if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f) {
        // No sensor: the car layer falls back to its other steering.
        xPos = 0.0f;
        yPos = 0.0f;
        return;
    }
    const Vector3 c(mathf::clamp(a.x, -1.0f, 1.0f), mathf::clamp(a.y, -1.0f, 1.0f), mathf::clamp(a.z, -1.0f, 1.0f));
    const float fy = forwardReading(c, m_calibrationAngle);
    rawYPos = deadZoned(fy, m_deadzoneY, m_maxY, m_doSinBoost);
    rawXPos = deadZoned(c.x, m_deadzoneX, m_maxX, m_doSinBoost);
    if (m_smoothLerp) {
        // Each frame closes a fraction of the remaining gap: at 0.02 s and a factor of 2, 4
        // percent of it. When game time stands still the step is 0 and the values hold.
        const float step = engine::Time::deltaTime() * m_lerpFactor;
        xPos += (rawXPos - xPos) * step;
        yPos += (rawYPos - yPos) * step;
    } else {
        xPos = rawXPos;
        yPos = rawYPos;
    }
    showDebug(c, fy);
}

void TiltQuat::showDebug(Vector3 c, float fy) {
    if (engine::Transform* t = dbg_OriginalAngle.get()) t->setLocalEulerAngles({inputAccelY_ * 90.0f, inputAccelX_ * 90.0f, 0.0f});
    if (engine::Transform* t = dbg_AdjustedAngle.get()) t->setLocalEulerAngles({yPos * 90.0f, xPos * 90.0f, 0.0f});
    engine::UILabel* text = dbg_TextMesh.get();
    if (!text) return;
    // The pitched-up forward axis: its sideways part keeps the reading's
    // horizontal direction, scaled by the cosine of the raised elevation.
    const float flat = std::sqrt(c.x * c.x + c.z * c.z);
    const float fx = flat > 1e-5f ? std::sqrt(mathf::max(0.0f, 1.0f - fy * fy)) * c.x / flat : 0.0f;
    auto f = [](float v) { return engine::toString(v, "#.###"); };
    text->setText("vals:\nraw:  x" + f(inputAccelX_) + "  y" + f(inputAccelY_) + "  z" + f(inputAccelZ_) + "\n\nnewX" +
                  f(xPos) + "\noldX" + f(fx) + "\n\nnewY" + f(yPos) + "\noldY" + f(fy));
}
