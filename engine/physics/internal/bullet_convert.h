#pragma once
// Private to the physics layer: conversions between engine and Bullet values.
// Bullet's maths is handedness-free component arithmetic, so vectors and
// quaternions map component for component.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine::physics_detail {

inline btVector3 toBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 fromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion fromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

// The rotation of an orthonormal basis, worked out here rather than through
// the library's out-of-line call: the write-back does this for every moving
// body every step. The largest of the trace and the diagonal picks the
// component that is solved for first, so nothing divides by a small number,
// and the signs come out as the library's own conversion gives them.
inline Quaternion rotationOf(const btMatrix3x3& m) {
    const float m00 = m[0].x(), m11 = m[1].y(), m22 = m[2].z();
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f), s = 0.5f / r;
        return Quaternion((m[2].y() - m[1].z()) * s, (m[0].z() - m[2].x()) * s, (m[1].x() - m[0].y()) * s, 0.5f * r);
    }
    const int i = m00 < m11 ? (m11 < m22 ? 2 : 1) : (m00 < m22 ? 2 : 0);
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f), s = 0.5f / r;
    float q[4];
    q[i] = 0.5f * r;
    q[3] = (m[k][j] - m[j][k]) * s;
    q[j] = (m[j][i] + m[i][j]) * s;
    q[k] = (m[k][i] + m[i][k]) * s;
    return Quaternion(q[0], q[1], q[2], q[3]);
}

inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// One test for many values, without a branch per value: a float is finite
// unless its exponent bits are all set, and an all-set exponent plus one
// carries into the sign bit where no other does. The values are taken as
// they are, in registers: gathered into an array first, they would be read
// back as wider words than were written, which stalls.
inline uint32_t nonFiniteBit(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return ((bits & 0x7f800000u) + 0x00800000u) & 0x80000000u;
}
template <class... Floats>
inline bool allFinite(Floats... values) {
    static_assert(sizeof(btScalar) == sizeof(uint32_t), "single-precision Bullet");
    return (nonFiniteBit(values) | ...) == 0;
}

inline bool finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

}  // namespace engine::physics_detail
