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

inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// One test for many values, without a branch per value: a float is finite
// unless its exponent bits are all set.
template <size_t N>
inline bool allFinite(const btScalar (&values)[N]) {
    static_assert(sizeof(btScalar) == sizeof(uint32_t), "single-precision Bullet");
    uint32_t bits[N];
    std::memcpy(bits, values, sizeof bits);
    uint32_t special = 0;
    for (size_t i = 0; i < N; ++i) special |= static_cast<uint32_t>((bits[i] & 0x7f800000u) == 0x7f800000u);
    return special == 0;
}
inline bool finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

}  // namespace engine::physics_detail
