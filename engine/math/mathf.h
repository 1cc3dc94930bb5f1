#pragma once
// Scalar helpers with the meanings game code written for a C#-style game
// engine expects. Angles are degrees. The comparison helpers keep the exact
// NaN behaviour game code relies on (see min, max, clamp).

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace engine::mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
// The smallest positive (denormal) float, as game code's "epsilon" means.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

inline float sin(float f) { return std::sin(f); }
inline float cos(float f) { return std::cos(f); }
inline float tan(float f) { return std::tan(f); }
inline float asin(float f) { return std::asin(f); }
inline float acos(float f) { return std::acos(f); }
inline float atan(float f) { return std::atan(f); }
inline float atan2(float y, float x) { return std::atan2(y, x); }
inline float sqrt(float f) { return std::sqrt(f); }
inline float abs(float f) { return std::fabs(f); }
inline int abs(int v) { return v < 0 ? -v : v; }
inline float pow(float f, float p) { return std::pow(f, p); }
inline float exp(float p) { return std::exp(p); }
inline float log(float f) { return std::log(f); }
inline float log(float f, float base) { return std::log(f) / std::log(base); }
inline float log10(float f) { return std::log10(f); }
inline float ceil(float f) { return std::ceil(f); }
inline float floor(float f) { return std::floor(f); }

// a < b ? a : b, exactly: a NaN first argument yields the second.
inline constexpr float min(float a, float b) { return a < b ? a : b; }
inline constexpr int min(int a, int b) { return a < b ? a : b; }
// a > b ? a : b, exactly: a NaN first argument yields the second.
inline constexpr float max(float a, float b) { return a > b ? a : b; }
inline constexpr int max(int a, int b) { return a > b ? a : b; }
// Empty list gives 0, as the game's runtime does.
float min(std::initializer_list<float> values);
float max(std::initializer_list<float> values);
int min(std::initializer_list<int> values);
int max(std::initializer_list<int> values);

// Compares v < lo first, then v > hi: a NaN value passes through unchanged.
inline constexpr float clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline constexpr int clamp(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline constexpr float clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// Rounds halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever the FPU rounding mode.
float round(float f);
int roundToInt(float f);
inline int floorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int ceilToInt(float f) { return static_cast<int>(std::ceil(f)); }

// 1 for zero and positive values, -1 for negative ones.
inline constexpr float sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 0 when a == b.
float inverseLerp(float a, float b, float value);
float smoothStep(float from, float to, float t);

// t wrapped into [0, length].
float repeat(float t, float length);
// t bounced back and forth between 0 and length.
float pingPong(float t, float length);
// Shortest difference between two angles, in (-180, 180].
float deltaAngle(float current, float target);
// An angle folded into (-180, 180]; a non-finite angle reads 0. One fold,
// however large the angle (a loop of 360 steps would never end on 1e30).
float wrapAngle(float degrees);
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);

// |a - b| < max(1e-6 * max(|a|, |b|), 8 * smallest positive float).
bool approximately(float a, float b);

// The time step smoothDamp uses when none is given. The frame loop points it
// at the scaled frame time; until then it is 0.02 s.
using DeltaTimeSource = float (*)();
void setDefaultDeltaTimeSource(DeltaTimeSource source);
float defaultDeltaTime();

// Critically damped spring towards target, speed capped at maxSpeed; velocity
// is carried between calls by the caller. Never overshoots the target.
float smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
float smoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed = Infinity);
float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime);
float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed = Infinity);

bool isPowerOfTwo(int value);
int nextPowerOfTwo(int value);
int closestPowerOfTwo(int value);

// Smooth 2D gradient noise in roughly [0, 1]; the same input always gives the same output.
float perlinNoise(float x, float y);

}  // namespace engine::mathf
