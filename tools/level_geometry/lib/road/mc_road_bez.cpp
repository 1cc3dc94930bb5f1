/*
 * Evaluates a cubic Bezier section in polynomial form: a call derives the per-axis coefficients
 * from the four control points, sums the powers of t, and leaves both the coefficients and the
 * point behind for the accessors.
 */
#include "tools/level_geometry/lib/road/mc_road_bez.h"

using engine::Vector3;

namespace VaroZuva {

MCRoadBez::MCRoadBez(Vector3 p1, Vector3 h1, Vector3 h2, Vector3 p2) : point1(p1), handle1(h1), handle2(h2), point2(p2) {}

Vector3 MCRoadBez::pointAtTime(float t) {
    const Vector3 p0 = point1;
    const Vector3 p1 = point1 + handle1;
    const Vector3 p2 = point2 + handle2;
    const Vector3 p3 = point2;
    // C, then B, then A: each is worked out from the ones before it.
    Cx = 3.0f * (p1.x - p0.x);
    Bx = 3.0f * (p2.x - p1.x) - Cx;
    Ax = p3.x - p0.x - Cx - Bx;
    Cy = 3.0f * (p1.y - p0.y);
    By = 3.0f * (p2.y - p1.y) - Cy;
    Ay = p3.y - p0.y - Cy - By;
    Cz = 3.0f * (p1.z - p0.z);
    Bz = 3.0f * (p2.z - p1.z) - Cz;
    Az = p3.z - p0.z - Cz - Bz;
    const float t2 = t * t, t3 = t2 * t;
    cachedValue = Vector3(p0.x + Cx * t + (Bx * t2 + Ax * t3), p0.y + Cy * t + (By * t2 + Ay * t3),
                          p0.z + Cz * t + (Bz * t2 + Az * t3));
    return cachedValue;
}

}  // namespace VaroZuva
