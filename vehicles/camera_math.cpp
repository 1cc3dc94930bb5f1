/*
 * Steps and limits camera angles in degrees: dampAngle passes its step through factor, and both
 * angle functions test for non-finite input before any arithmetic.
 */
#include "vehicles/camera_math.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace camera_math {

float factor(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }

float dampAngle(float current, float target, float f) {
    if (!std::isfinite(target) || !std::isfinite(current)) return std::isfinite(current) ? current : 0.0f;
    return current + engine::mathf::deltaAngle(current, target) * factor(f);
}

float clampAngle(float angle, float min, float max, float fallback) {
    if (!std::isfinite(angle) || !std::isfinite(min) || !std::isfinite(max)) return fallback;
    if (max < min) max += 360.0f * std::ceil((min - max) / 360.0f);
    float below = std::fmod(max - angle, 360.0f);
    if (below < 0.0f) below += 360.0f;
    float a = max - below;  // (max - 360, max]
    if (a < min) a += 360.0f;
    // With limits of -60..60, 100 ends at 60, while 200 lies 200 past the middle and ends at -60.
    if (a > max) a = a - (min + max) * 0.5f < 180.0f ? max : min;
    return a;
}

}  // namespace camera_math
