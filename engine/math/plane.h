#pragma once
// An infinite plane: the points p with dot(normal, p) + distance == 0.
// The normal is unit length; the positive side is the side it points to.

#include <cmath>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

struct Plane {
    Vector3 normal = Vector3::up;
    float distance = 0.0f;

    constexpr Plane() = default;
    Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::dot(normal, inPoint)) {}
    // Through three points, clockwise seen from the positive side in left-handed space.
    Plane(Vector3 a, Vector3 b, Vector3 c)
        : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}

    void setNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { *this = Plane(inNormal, inPoint); }
    void set3Points(Vector3 a, Vector3 b, Vector3 c) { *this = Plane(a, b, c); }
    void flip() { normal = -normal; distance = -distance; }
    Plane flipped() const { Plane p = *this; p.flip(); return p; }

    float getDistanceToPoint(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
    bool getSide(Vector3 p) const { return getDistanceToPoint(p) > 0.0f; }
    bool sameSide(Vector3 a, Vector3 b) const {
        float da = getDistanceToPoint(a), db = getDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    Vector3 closestPointOnPlane(Vector3 p) const { return p - normal * getDistanceToPoint(p); }

    // Sets enter to the distance along the ray where it meets the plane. False
    // when parallel (enter 0) or when the plane is behind the ray (enter negative).
    bool raycast(const Ray& ray, float& enter) const {
        float vdot = Vector3::dot(ray.direction, normal);
        float ndot = -Vector3::dot(ray.origin, normal) - distance;
        if (std::fabs(vdot) < 1e-12f) {
            enter = 0.0f;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }
};

}  // namespace engine
