/*
 * Answers containment, overlap, nearest-point and ray queries on a box, and grows the box to take
 * in points or other boxes. Only center and extents are stored, so the corners are worked out on
 * each call, and changes made through corners go back through setMinMax. Faces count as part of
 * the box in the tests.
 */
#pragma once
// An axis-aligned box held as centre and extents (half the size).

#include <cmath>
#include <utility>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    void setSize(Vector3 s) { extents = s * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void setMinMax(Vector3 mn, Vector3 mx) {
        extents = (mx - mn) * 0.5f;
        // Needs the new extents, so it must follow the line above.
        center = mn + extents;
    }
    void encapsulate(Vector3 p) { setMinMax(Vector3::min(min(), p), Vector3::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        // Two opposite corners are enough to take in the whole of an axis-aligned box.
        encapsulate(b.center - b.extents);
        encapsulate(b.center + b.extents);
    }
    // Grows the size (not the extents) by amount on every axis.
    void expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    void expand(Vector3 amount) { extents += amount * 0.5f; }

    bool contains(Vector3 p) const {
        Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    bool intersects(const Bounds& b) const {
        Vector3 amn = min(), amx = max(), bmn = b.min(), bmx = b.max();
        return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z &&
               amx.z >= bmn.z;
    }
    Vector3 closestPoint(Vector3 p) const { return Vector3::max(min(), Vector3::min(max(), p)); }
    float sqrDistance(Vector3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }

    // Slab test; distance is 0 when the ray starts inside.
    bool intersectRay(const Ray& ray, float& distance) const {
        // Starting tmin at 0 leaves out boxes behind the origin; distance is written only on a
        // hit.
        float tmin = 0.0f, tmax = mathf::Infinity;
        Vector3 mn = min(), mx = max();
        for (int i = 0; i < 3; ++i) {
            float o = ray.origin[i], d = ray.direction[i];
            // A ray parallel to this pair of faces hits only if it already runs between them, and
            // dividing by d is avoided.
            if (std::fabs(d) < 1e-12f) {
                if (o < mn[i] || o > mx[i]) return false;
                continue;
            }
            float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            // The ray is inside the box only while inside all three slabs, so the intervals are
            // intersected. Entries at 1 and 2 with exits at 3 and 4 leave 2 to 3.
            tmin = mathf::max(tmin, t1);
            tmax = mathf::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        distance = tmin;
        return true;
    }
    bool intersectRay(const Ray& ray) const {
        float d;
        return intersectRay(ray, d);
    }

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
    friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

}  // namespace engine
