/*
 * Computes the motorbike's gearbox, steering, slide and attitude values from its arguments alone.
 * No function here keeps state or relies on another, so they can be called in any order.
 */
#include "vehicles/bike_model.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace mathf = engine::mathf;
using engine::Vector3;

namespace bike_model {

int wantedShift(int gear, float accel, float speedKmh, float motorRPM, float shiftUpRPM, float shiftDownRPM) {
    // Forward out of reverse only near a standstill, and into reverse only
    // from first gear at a crawl: the back key brakes before it reverses.
    if (gear == 0 && accel > 0.0f) return speedKmh < 5.0f ? 1 : 0;
    if (gear == 1 && accel < 0.0f) return speedKmh < 1.0f ? -1 : 0;
    if (motorRPM > shiftUpRPM && accel > 0.0f) return 1;
    // The gear >= 2 test keeps low revs from dropping first gear into reverse.
    if (motorRPM < shiftDownRPM && gear >= 2) return -1;
    return 0;
}

size_t efficiencyIndex(float motorRPM, float rpmPerEntry, size_t tableLength) {
    if (tableLength == 0) return 0;
    // With 500 rpm per entry, 2600 rpm gives 5.2, cut to entry 5; a table of four entries then
    // answers 3.
    const float entry = rpmPerEntry > 0.0f ? std::trunc(motorRPM / rpmPerEntry) : 0.0f;
    const float last = static_cast<float>(tableLength - 1);
    // A NaN rpm reads as the first entry.
    if (!(entry > 0.0f)) return 0;
    // Compared as floats before the cast, because casting a float too large for size_t is
    // undefined.
    return entry >= last ? tableLength - 1 : static_cast<size_t>(entry);
}

float steerDivisor(float speedKmh, float scaleX, float maxSteerAngle) {
    if (scaleX == 0.0f || maxSteerAngle <= 0.0f) return 1.0f;
    // With scale 1 and a maximum of 30, 15 km/h gives 0.5, raised to 1, and 90 km/h gives 3. The
    // inner max keeps the bounds in order when maxSteerAngle is below 1.
    return mathf::clamp(speedKmh / scaleX / maxSteerAngle, 1.0f, mathf::max(1.0f, maxSteerAngle));
}

float rearSlideValue(float slideCurve, bool handbrake, float leanCurve, float surfaceAngle) {
    return mathf::clamp01(slideCurve * (handbrake ? 0.48f : 1.0f) * leanCurve + mathf::abs(surfaceAngle / 90.0f));
}

float surfaceAngle(Vector3 frontPoint, Vector3 rearPoint, Vector3 frontNormal, Vector3 rearNormal) {
    const Vector3 n = (frontNormal + rearNormal) * 0.5f;
    const Vector3 d = frontPoint - rearPoint;
    const Vector3 x = Vector3::cross(d, n);
    const Vector3 y = Vector3::cross(d, Vector3::up);
    const float lengths = x.magnitude() * y.magnitude();
    float a = 0.0f;
    // Coinciding contacts or a vertical wheel line make a cross product zero; the bank then stays
    // 0 instead of dividing by zero.
    if (lengths >= 1e-15f) a = std::acos(mathf::clamp(Vector3::dot(x, y) / lengths, -1.0f, 1.0f)) * mathf::Rad2Deg;
    const float s = x.y >= 0.0f ? 1.0f : -1.0f;
    return mathf::clamp(s * a, -90.0f, 90.0f);
}

float rollDegrees(engine::Quaternion q) {
    return std::asin(mathf::clamp(2.0f * (q.x * q.y + q.z * q.w), -1.0f, 1.0f)) * mathf::Rad2Deg;
}

float pitchDegrees(engine::Quaternion q) {
    return std::atan2(2.0f * (q.w * q.x - q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * mathf::Rad2Deg;
}

}  // namespace bike_model
