#pragma once
// A rotation as a unit quaternion (x, y, z, w). Angles in degrees.
//
// Euler angles (x, y, z) are applied z about the z axis first, then x about
// the x axis, then y about the y axis: euler(x, y, z) == Ry * Rx * Rz.
// Reading them back gives each in [0, 360), with x (pitch) kept within
// [0, 90] or [270, 360): a pitch past vertical reads as the mirrored pitch
// with y and z jumped by 180. Flip and stunt detection read this decomposition.
//
// A default-constructed quaternion is the identity.

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr float kEpsilon = 1e-6f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static Quaternion euler(float x, float y, float z);
    static Quaternion euler(Vector3 angles) { return euler(angles.x, angles.y, angles.z); }
    // Each in [0, 360); see the header comment.
    Vector3 eulerAngles() const;
    void setEulerAngles(Vector3 angles) { *this = euler(angles); }

    // Rotation of angle degrees about axis (need not be unit). A zero axis gives identity.
    static Quaternion angleAxis(float angle, Vector3 axis);
    void toAngleAxis(float& angle, Vector3& axis) const;
    // Rotation whose forward (z) is along forward and whose up is as close to up as
    // possible. A zero forward gives identity.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up);
    void setLookRotation(Vector3 view, Vector3 up = Vector3::up) { *this = lookRotation(view, up); }
    // Shortest-arc rotation taking the direction from onto the direction to.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);
    void setFromToRotation(Vector3 from, Vector3 to) { *this = fromToRotation(from, to); }

    static Quaternion inverse(Quaternion q);
    static Quaternion normalize(Quaternion q);
    Quaternion normalized() const { return normalize(*this); }
    void normalize() { *this = normalize(*this); }
    static constexpr float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations (0 .. 180).
    static float angle(Quaternion a, Quaternion b);

    // Spherical interpolation along the shortest path; t clamped to [0, 1].
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shortest path; t clamped to [0, 1].
    static Quaternion lerp(Quaternion a, Quaternion b, float t);
    static Quaternion lerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegreesDelta.
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    // a * b applies b first, then a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
    }
    Quaternion& operator*=(Quaternion o) { *this = *this * o; return *this; }
    // Equal when dot(a, b) > 1 - 1e-6: nearly the same quaternion. q and -q are the same
    // rotation but compare unequal here, as the game's equality checks expect; use angle() for rotations.
    friend bool operator==(Quaternion a, Quaternion b) { return dot(a, b) > 1.0f - kEpsilon; }
    friend bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
};

}  // namespace engine
