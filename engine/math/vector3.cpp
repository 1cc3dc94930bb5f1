/*
 * Implements the longer vector operations: projection, angles, turning and damped motion, plus the
 * 2D smoothDamp, which borrows the 3D one. Turning splits a vector into length and unit direction,
 * rotates the direction with a quaternion and then puts the length back. Near-zero lengths and
 * parallel or opposite directions get their own branches, because they leave no direction or no
 * rotation axis to work with.
 */
#include "engine/math/vector3.h"

#include "engine/math/quaternion.h"

namespace engine {

Vector2 Vector2::smoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The z parts start at zero and stay there, so the 3D result is exact for 2D. The velocity
    // must be copied back for the next call.
    Vector3 v(currentVelocity);
    Vector3 out = Vector3::smoothDamp(Vector3(current), Vector3(target), v, smoothTime, maxSpeed, deltaTime);
    currentVelocity = Vector2(v);
    return Vector2(out);
}

Vector3 Vector3::moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

// Dividing by the squared length lets onNormal have any usable length: (3, 4, 0) onto (2, 0, 0) is
// 6 / 4 * 2, giving (3, 0, 0).
Vector3 Vector3::project(Vector3 v, Vector3 onNormal) {
    float sq = dot(onNormal, onNormal);
    if (sq < mathf::Epsilon) return zero;
    return onNormal * (dot(v, onNormal) / sq);
}

Vector3 Vector3::projectOnPlane(Vector3 v, Vector3 planeNormal) {
    float sq = dot(planeNormal, planeNormal);
    // A zero normal defines no plane, so v comes back unchanged, whereas project gives zero.
    if (sq < mathf::Epsilon) return v;
    return v - planeNormal * (dot(v, planeNormal) / sq);
}

float Vector3::angle(Vector3 from, Vector3 to) {
    float den = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (den < kEpsilonNormalSqrt) return 0.0f;
    float d = mathf::clamp(dot(from, to) / den, -1.0f, 1.0f);
    return std::acos(d) * mathf::Rad2Deg;
}

float Vector3::signedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = angle(from, to);
    Vector3 c = cross(from, to);
    return a * mathf::sign(dot(axis, c));
}

Vector3 Vector3::clampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

namespace {
// Any unit vector at right angles to a unit vector d.
Vector3 anyPerpendicular(Vector3 d) {
    // Crossing with right fails when d lies almost along the x axis, so up takes over there. For d
    // = forward the first cross already gives up.
    Vector3 c = Vector3::cross(d, Vector3::right);
    if (c.sqrMagnitude() < 1e-6f) c = Vector3::cross(d, Vector3::up);
    return c.normalized();
}
}  // namespace

// Halfway from (1, 0, 0) to (0, 0, 3) is a 45 degree turn with length 2, about (1.41, 0, 1.41). A
// t outside 0..1 keeps turning and scaling past the ends.
Vector3 Vector3::slerpUnclamped(Vector3 a, Vector3 b, float t) {
    float ma = a.magnitude(), mb = b.magnitude();
    if (ma < kEpsilon || mb < kEpsilon) return lerpUnclamped(a, b, t);
    Vector3 da = a / ma, db = b / mb;
    float d = mathf::clamp(dot(da, db), -1.0f, 1.0f);
    float theta = std::acos(d);
    float len = ma + (mb - ma) * t;
    if (theta < 1e-5f) return lerpUnclamped(da, db, t).normalized() * len;
    Vector3 axis = cross(da, db);
    // Nearly opposite directions have a vanishing cross product, and any perpendicular axis then
    // gives a valid half turn.
    if (axis.sqrMagnitude() < 1e-12f) axis = anyPerpendicular(da);
    Quaternion q = Quaternion::angleAxis(theta * t * mathf::Rad2Deg, axis);
    return (q * da) * len;
}

Vector3 Vector3::slerp(Vector3 a, Vector3 b, float t) { return slerpUnclamped(a, b, mathf::clamp01(t)); }

Vector3 Vector3::rotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
    float mc = current.magnitude(), mt = target.magnitude();
    if (mc < kEpsilon || mt < kEpsilon) return moveTowards(current, target, maxMagnitudeDelta);
    Vector3 dc = current / mc, dt = target / mt;
    float theta = std::acos(mathf::clamp(dot(dc, dt), -1.0f, 1.0f));
    float len = mathf::moveTowards(mc, mt, maxMagnitudeDelta);
    // Lands exactly on the target direction when it is within reach: a gap of 0.2 with a step of
    // 0.5 must not turn past it.
    if (theta <= maxRadiansDelta || theta < 1e-6f) return dt * len;
    Vector3 axis = cross(dc, dt);
    if (axis.sqrMagnitude() < 1e-12f) axis = anyPerpendicular(dc);
    Quaternion q = Quaternion::angleAxis(maxRadiansDelta * mathf::Rad2Deg, axis);
    return (q * dc) * len;
}

void Vector3::orthoNormalize(Vector3& normal, Vector3& tangent) {
    normal = normal.normalized();
    // The normal must be unit length and non-zero before the tangent is projected against it.
    if (normal.sqrMagnitude() == 0.0f) normal = Vector3::forward;
    tangent = projectOnPlane(tangent, normal).normalized();
    if (tangent.sqrMagnitude() == 0.0f) tangent = anyPerpendicular(normal);
}

Vector3 Vector3::smoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    smoothTime = mathf::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTo = target;
    // The speed cap limits the length of the change, not each axis.
    float maxChange = maxSpeed * smoothTime;
    float sq = change.sqrMagnitude();
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    // With the change capped, the spring pulls towards a nearer point; originalTo keeps the real
    // goal for the overshoot test.
    target = current - change;
    Vector3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * e;
    Vector3 output = target + (change + temp) * e;
    // A positive dot product means the step went past the goal, so it settles there with no
    // leftover velocity to swing back.
    if (dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = zero;
    }
    return output;
}

}  // namespace engine
