/*
 * Provides a small 2D value type whose static helpers take copies and hand back new values. Code
 * that divides by a length deals with zero first, so a zero vector normalizes to zero and
 * moveTowards can stop on its target. smoothDamp is the one helper that carries state: the caller
 * keeps its velocity between calls. Its full form is defined beside the 3D version, because
 * vector3.h includes this header and can't be included back.
 */
#pragma once
// A 2D vector of floats (screen positions, stick axes, UV). Equality is
// approximate: two vectors closer than 1e-5 compare equal, as game code expects.

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Serves two rules: normalized() gives zero at or below this length, and operator== compares
    // the squared distance with its square.
    static constexpr float kEpsilon = 1e-5f;
    // Limits the product of the two lengths in angle(), not each length: two vectors of length
    // 1e-5 give 1e-10 and are still measured.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // (3, 4) has length 5 and gives (0.6, 0.8). Very short input gives zero, so callers can't
    // count on a unit result.
    Vector2 normalized() const {
        float m = magnitude();
        return m > kEpsilon ? Vector2(x / m, y / m) : Vector2();
    }
    void normalize() { *this = normalized(); }
    void set(float nx, float ny) { x = nx; y = ny; }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
    // Not transitive: x values of 0, 0.8e-5 and 1.6e-5 match their neighbours, but the outer two
    // differ.
    friend bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < kEpsilon * kEpsilon; }
    friend bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) {
        t = mathf::clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        Vector2 d = target - current;
        float sq = d.sqrMagnitude();
        // Stops on the target rather than passing it, and avoids 0/0 when already there. A
        // negative step moves away, so its sign is tested before squaring hides it. From (0, 0) to
        // (3, 4), a step of 2 gives (1.2, 1.6) and a step of 5 arrives.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + d / std::sqrt(sq) * maxDistanceDelta;
    }
    static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 min(Vector2 a, Vector2 b) { return {mathf::min(a.x, b.x), mathf::min(a.y, b.y)}; }
    static constexpr Vector2 max(Vector2 a, Vector2 b) { return {mathf::max(a.x, b.x), mathf::max(a.y, b.y)}; }
    static constexpr Vector2 perpendicular(Vector2 d) { return {-d.y, d.x}; }
    // The normal must have unit length: (1, -1) against (0, 1) gives (1, 1).
    static Vector2 reflect(Vector2 dir, Vector2 normal) { return dir + normal * (-2.0f * dot(normal, dir)); }
    // Unsigned angle in degrees, 0 when either vector is near zero.
    static float angle(Vector2 from, Vector2 to) {
        float den = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (den < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the cosine just past 1, where acos would return NaN.
        return std::acos(mathf::clamp(dot(from, to) / den, -1.0f, 1.0f)) * mathf::Rad2Deg;
    }
    // Positive counter-clockwise.
    static float signedAngle(Vector2 from, Vector2 to) {
        // The 2D cross product supplies the sign: right to up gives 1, hence +90.
        return angle(from, to) * mathf::sign(from.x * to.y - from.y * to.x);
    }
    static Vector2 clampMagnitude(Vector2 v, float maxLength) {
        float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    static Vector2 smoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    // A call with five arguments lands here, so the fifth is maxSpeed and not deltaTime.
    static Vector2 smoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed = mathf::Infinity) {
        return smoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, mathf::defaultDeltaTime());
    }

    // Only declared here because Vector2 is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Vector2 zero, one, up, down, left, right, positiveInfinity, negativeInfinity;
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::positiveInfinity{mathf::Infinity, mathf::Infinity};
inline constexpr Vector2 Vector2::negativeInfinity{mathf::NegativeInfinity, mathf::NegativeInfinity};

}  // namespace engine
