/*
 * Defines the 3D value type on which the other vector types lean for conversions and for damping.
 * Short arithmetic is inline here, while operations that need square roots with special cases or
 * quaternions are mostly declared here and defined in vector3.cpp. Directions aren't forced to
 * unit length, so a caller that needs one normalizes first and allows for a zero result.
 * smoothDamp and orthoNormalize write through their reference arguments; the other static helpers
 * return new values.
 */
#pragma once
// A 3D vector of floats: positions, directions, Euler angles in degrees.
// Left-handed: x right, y up, z forward. Equality is approximate: two vectors
// closer than 1e-5 compare equal, as game code expects.

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Shared by normalized(), operator== and the turning functions, which fall back to
    // straight-line movement when either length is below it.
    static constexpr float kEpsilon = 1e-5f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Implicit both ways: z becomes 0 going up and is dropped going down. Adding a Vector2 to a
    // Vector3 is therefore ambiguous, and one side needs an explicit conversion.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    constexpr operator Vector2() const { return {x, y}; }

    // There is no range check: anything other than 0 or 1 reaches z, so callers keep i within
    // 0..2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Zero for vectors shorter than 1e-5.
    Vector3 normalized() const {
        float m = magnitude();
        return m > kEpsilon ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    // Changes this vector, unlike the static overload below, which leaves its argument alone and
    // returns the result.
    void normalize() { *this = normalized(); }
    void set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
    Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
    // Squared lengths avoid a square root. A NaN in either vector makes the comparison false, so
    // such a vector is unequal even to itself.
    friend bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < kEpsilon * kEpsilon; }
    friend bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // In left-handed space cross(up, forward) is right.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        // Order matters, as swapping a and b flips the result: cross(forward, right) is up and
        // cross(right, forward) is down. Parallel inputs give zero, and the length grows with the
        // sine of the angle between them.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float magnitude(Vector3 v) { return v.magnitude(); }
    static constexpr float sqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
    static Vector3 normalize(Vector3 v) { return v.normalized(); }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
        // Clamping keeps the result between the ends: t = 1.5 gives the same as t = 1.
        // lerpUnclamped would go half the distance beyond b.
        t = mathf::clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // A negative maxDistanceDelta moves away from target; a positive one never passes it.
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    static Vector3 project(Vector3 v, Vector3 onNormal);
    static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal);
    // Expects a unit normal, since the factor of 2 isn't divided by its squared length. (1, -1, 0)
    // against up has a dot product of -1 and becomes (1, 1, 0).
    static Vector3 reflect(Vector3 inDirection, Vector3 inNormal) {
        return inDirection + inNormal * (-2.0f * dot(inNormal, inDirection));
    }
    // Unsigned angle in degrees; 0 when either vector is near zero.
    static float angle(Vector3 from, Vector3 to);
    // Angle with the sign of the turn about axis (positive clockwise looking down the axis).
    static float signedAngle(Vector3 from, Vector3 to, Vector3 axis);
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Scales in place, while the static overload with two arguments returns a new vector.
    void scale(Vector3 s) { x *= s.x; y *= s.y; z *= s.z; }
    static constexpr Vector3 min(Vector3 a, Vector3 b) {
        return {mathf::min(a.x, b.x), mathf::min(a.y, b.y), mathf::min(a.z, b.z)};
    }
    static constexpr Vector3 max(Vector3 a, Vector3 b) {
        return {mathf::max(a.x, b.x), mathf::max(a.y, b.y), mathf::max(a.z, b.z)};
    }
    // Shortens only: (6, 8, 0) with a limit of 5 becomes (3, 4, 0), and a shorter vector is
    // returned as it is. The limit is compared squared, so pass a non-negative length.
    static Vector3 clampMagnitude(Vector3 v, float maxLength);
    // Treats a and b as directions: turns the direction along the great circle
    // and interpolates the length linearly.
    static Vector3 slerp(Vector3 a, Vector3 b, float t);
    static Vector3 slerpUnclamped(Vector3 a, Vector3 b, float t);
    // Turns current towards target by at most maxRadiansDelta (radians, as the
    // game runtime's vector version takes) and changes its length by at most maxMagnitudeDelta.
    static Vector3 rotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    // Makes both vectors unit length and perpendicular, keeping the direction of normal and
    // bending tangent to fit. Normal (0, 2, 0) with tangent (3, 4, 0) gives up and right. A
    // near-zero normal becomes forward, and a tangent parallel to the normal is replaced by some
    // perpendicular.
    static void orthoNormalize(Vector3& normal, Vector3& tangent);
    // Keep the same currentVelocity variable from call to call, as it holds the motion so far. A
    // deltaTime of 0 leaves position and velocity as they are, and smoothTime is raised to at
    // least 0.0001.
    static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    // The default infinite speed disables the cap, since no squared distance exceeds infinity.
    static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed = mathf::Infinity) {
        return smoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, mathf::defaultDeltaTime());
    }

    // Defined after the struct, where the type is complete; being constexpr, they need no start-up
    // code and can serve in constant expressions.
    static const Vector3 zero, one, up, down, left, right, forward, back, positiveInfinity, negativeInfinity;
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::positiveInfinity{mathf::Infinity, mathf::Infinity, mathf::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{mathf::NegativeInfinity, mathf::NegativeInfinity,
                                                   mathf::NegativeInfinity};

}  // namespace engine
