/*
 * Moves vertices and nodes away from their stored places on impact and eases vertices back
 * afterwards. The functions keep no state: the caller owns the current and stored lists, which
 * must match index by index. Dents, craters and node pushes weaken with distance and then pass
 * through clampToMax, so repeated hits cannot carry a point further than maxDeform from its stored
 * place.
 */
#include "vehicles/deform_math.h"

#include <cmath>

#include "engine/math/mathf.h"

using engine::Vector3;

namespace deform {

namespace {
constexpr float kTwoPi = 2.0f * engine::mathf::PI;
}

Vector3 clampToMax(Vector3 v, Vector3 s, float maxDeform) {
    const Vector3 off = v - s;
    // An offset of 4 with a limit of 0.5 is cut to 0.5 in the same direction. A zero offset
    // returns here and is never normalized.
    if (off.magnitude() <= maxDeform) return v;
    return s + off.normalized() * maxDeform;
}

void dent(std::vector<Vector3>& verts, const std::vector<Vector3>& stored, const std::vector<Vector3>& points, Vector3 c,
          const Dent& d, const RandomUnit& random) {
    // No reach, no dent (and no 0/0 in the falloff).
    if (!(d.radius > 0.0f)) return;
    // Vertices without a stored counterpart are left alone.
    const size_t n = verts.size() < stored.size() ? verts.size() : stored.size();
    for (const Vector3& p : points)
        for (size_t i = 0; i < n; ++i) {
            Vector3& v = verts[i];
            // Measured from the vertex's current place, so an earlier point in the list can move
            // it into or out of reach of a later one.
            const float dist = (p - v).magnitude();
            if (!(dist < d.radius)) continue;
            // 1 at the point, 0 at the rim: a radius of 2 and a distance of 0.5 give 0.75.
            const float t = (d.radius - dist) / d.radius;
            Vector3 push = c * t;
            // Only the length of c is used here. A vertex at the origin has no inward direction
            // and gets noise alone.
            if (d.inwards) push = v.magnitude() <= 0.00001f ? Vector3::zero : -v.normalized() * c.magnitude() * t;
            v += push + random() * d.noise;
            v = clampToMax(v, stored[i], d.maxDeform);
        }
}

bool crater(std::vector<Vector3>& verts, const std::vector<Vector3>& stored, const std::vector<Vector3>& points,
            const Crater& c, const RandomUnit& random) {
    if (!(c.outerRadius > 0.0f)) return false;
    bool moved = false;
    const size_t n = verts.size() < stored.size() ? verts.size() : stored.size();
    for (const Vector3& p : points)
        for (size_t i = 0; i < n; ++i) {
            Vector3& v = verts[i];
            const float dist = (p - v).magnitude();
            if (!(dist < c.outerRadius)) continue;
            const float f = (1.0f - dist / c.outerRadius) * c.maxDeform;
            // The cosine makes the ripples, so some rings rise. With the defaults the centre has f
            // = 0.4 and sinks about 0.06, while at distance 0.375 f is 0.25, the cosine is -1 and
            // the vertex rises 0.125.
            v += Vector3::up * -(c.outerMultiplier * f * std::cos(kTwoPi * c.outerRipples * f)) + random() * c.noise;
            v = clampToMax(v, stored[i], c.maxDeform);
            moved = true;
        }
    return moved;
}

bool pushNode(Vector3& position, Vector3& angles, Vector3 stored, float d, Vector3 c, const NodePush& p,
              const RandomUnit& random) {
    bool moved = false;
    float t = 0.0f;
    if (p.radius > 0.0f && d < p.radius) {
        t = (p.radius - d) / p.radius;
        position += c * t + random() * p.noise;
        position = clampToMax(position, stored, p.maxDeform);
        moved = true;
    }
    // Turning has its own reach but uses the falloff from above. A node inside nodeRadius but
    // outside radius has t = 0: it does not turn, yet counts as moved.
    if (d < p.nodeRadius) {
        const Vector3 r = random();
        const float axes[3] = {r.x, r.y, r.z};
        float* out[3] = {&angles.x, &angles.y, &angles.z};
        for (int i = 0; i < 3; ++i) {
            // The limit is taken around the current angle, so several impacts can add up to more
            // than maxRotation.
            const float a = *out[i];
            *out[i] = engine::mathf::clamp(a + p.rotationStep * t * axes[i], a - p.maxRotation, a + p.maxRotation);
        }
        moved = true;
    }
    return moved;
}

Vector3 foldAngles(Vector3 angles) {
    // 350 becomes -10, while 180 stays as it is.
    auto fold = [](float a) { return a > 180.0f ? a - 360.0f : a; };
    return {fold(angles.x), fold(angles.y), fold(angles.z)};
}

bool springBack(std::vector<Vector3>& verts, const std::vector<Vector3>& stored, float k, float cap) {
    bool settled = true;
    const size_t n = verts.size() < stored.size() ? verts.size() : stored.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3 off = stored[i] - verts[i];
        // Judged before the step, and all vertices still move. With k = 0.25 an offset of 0.2
        // shrinks to 0.15.
        if (off.magnitude() > cap) settled = false;
        verts[i] += off * k;
    }
    return settled;
}

}  // namespace deform
