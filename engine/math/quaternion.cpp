/*
 * Converts rotations between quaternions, Euler angles, axis-angle and direction pairs, and blends
 * between them. Most results pass through normalize, which also turns degenerate input into
 * identity. Directions become a basis in lookRotation and then a quaternion in fromBasis, with
 * fromToRotation covering the case where up gives no roll. The blends treat q and -q as one
 * rotation by flipping a sign to take the shorter way, and rotateTowards combines angle with
 * slerpUnclamped to limit a step.
 */
#include "engine/math/quaternion.h"

namespace engine {

namespace {
// Double precision keeps rounding in the Euler conversions below what a float result can show.
constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Into [0, 360); tiny negative values would otherwise round to exactly 360.
float wrap360(double deg) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs one turn added to become 270.
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f) f = 0.0f;
    return f + 0.0f;  // no negative zero

}

// From the columns of an orthonormal basis (right, up, forward).
Quaternion fromBasis(Vector3 r, Vector3 u, Vector3 f) {
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // The trace equals 4w² - 1, so s is 4w here and 4 times x, y or z in the other branches.
    // Choosing a large component keeps the divisor well away from zero. A half turn about y has
    // trace -1 and m11 = 1, so it takes the y branch with s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::normalize(q);
}
}  // namespace

Quaternion Quaternion::euler(float x, float y, float z) {
    double hx = x * kDeg2RadD * 0.5, hy = y * kDeg2RadD * 0.5, hz = z * kDeg2RadD * 0.5;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz, expanded in double so the table of readings is exact to float precision.
    double qx = cy * sx * cz + sy * cx * sz;
    double qy = sy * cx * cz - cy * sx * sz;
    double qz = cy * cx * sz - sy * sx * cz;
    double qw = cy * cx * cz + sy * sx * sz;
    return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
}

Vector3 Quaternion::eulerAngles() const {
    // Works for any nonzero length, since the matrix entries below assume a unit quaternion.
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n < 1e-12) return Vector3::zero;
    double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    // Rotation matrix entries of Ry * Rx * Rz:
    //   r12 = -sin(pitch); r02, r22 = sin(yaw)cos(pitch), cos(yaw)cos(pitch);
    //   r10, r11 = cos(pitch)sin(roll), cos(pitch)cos(roll).
    double r12 = 2.0 * (qy * qz - qw * qx);
    double r02 = 2.0 * (qx * qz + qw * qy);
    double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    double r10 = 2.0 * (qx * qy + qw * qz);
    double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double sp = -r12;
    double cp = std::sqrt(r10 * r10 + r11 * r11);
    // cp is never negative, so pitch lies in -90 to 90 degrees, and atan2 stays accurate near
    // vertical where asin would not. As a result euler(100, 0, 0) reads back as (80, 180, 180).
    double pitch = std::atan2(sp, cp);
    double yaw, roll;
    // Near vertical pitch yaw and roll turn about the same axis; only their
    // sum (or difference) is defined, so the roll is read as zero.
    if (cp < 1e-4) {
        double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        double r01 = 2.0 * (qx * qy - qw * qz);
        roll = 0.0;
        // Straight down leaves only y - z, straight up only y + z, hence the sign change.
        // euler(90, 30, 10) reads as (90, 20, 0), which is the same rotation.
        yaw = sp > 0.0 ? std::atan2(r01, r00) : std::atan2(-r01, r00);
    } else {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    }
    return {wrap360(pitch * kRad2DegD), wrap360(yaw * kRad2DegD), wrap360(roll * kRad2DegD)};
}

Quaternion Quaternion::angleAxis(float angle, Vector3 axis) {
    float m = axis.magnitude();
    if (m < 1e-12f) return identity();
    double half = angle * kDeg2RadD * 0.5;
    // Dividing by the length here normalises the axis in the same step.
    float s = static_cast<float>(std::sin(half)) / m;
    return {axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half))};
}

void Quaternion::toAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = normalize(*this);
    // q and -q are the same rotation; a non-negative w keeps the angle within 180. A turn of 270
    // about +y therefore reads as 90 about -y.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    float s = std::sqrt(mathf::max(0.0f, 1.0f - q.w * q.w));
    angle = 2.0f * std::acos(mathf::clamp(q.w, -1.0f, 1.0f)) * mathf::Rad2Deg;
    // s is the sine of the half angle and the divisor for the axis. Near zero the axis is
    // undefined, so a fixed one is reported with angle 0.
    if (s < 1e-6f) {
        axis = Vector3::right;
        angle = 0.0f;
    } else {
        axis = Vector3(q.x / s, q.y / s, q.z / s);
    }
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    // Up cross forward gives right in this left-handed space: +y cross +z is +x. A zero up also
    // yields a zero cross product and takes the fallback.
    Vector3 r = Vector3::cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Up parallel to forward: no roll is defined, take the shortest turn from +z.
        return fromToRotation(Vector3::forward, f);
    }
    r = r.normalized();
    // Recomputes up so that it is square to forward; f and r are already unit and perpendicular,
    // so no normalising is needed.
    Vector3 u = Vector3::cross(f, r);
    return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::dot(a, b);
    if (d >= 1.0f - 1e-7f) return identity();
    // For opposite directions the cross product vanishes and 1 + d is near 0, so a perpendicular
    // axis is made instead. The x axis is tried first, then y for when a itself lies along x.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = Vector3::cross(Vector3::right, a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up, a);
        return angleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which stand in the
    // ratio of the half angle's sine to its cosine. Normalising therefore yields the rotation
    // without trigonometry.
    return normalize(Quaternion(c.x, c.y, c.z, 1.0f + d));
}

// Dividing the conjugate by the squared length makes this a true inverse for non-unit quaternions
// too.
Quaternion Quaternion::inverse(Quaternion q) {
    float n = dot(q, q);
    if (n < 1e-30f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::normalize(Quaternion q) {
    float m = std::sqrt(dot(q, q));
    // The isfinite test also catches NaN components, which would pass the first comparison.
    if (m < mathf::Epsilon || !std::isfinite(m)) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    float d = mathf::min(std::fabs(dot(a, b)), 1.0f);
    // Anything closer than about 0.16 degrees reads as exactly 0. rotateTowards relies on this to
    // finish on its target.
    return d > 1.0f - kEpsilon ? 0.0f : std::acos(d) * 2.0f * mathf::Rad2Deg;
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = normalize(a);
    b = normalize(b);
    float d = dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches 0 and the weights lose precision; a
    // straight blend is almost identical there.
    if (d > 0.9995f) return lerpUnclamped(a, b, t);
    float theta = std::acos(mathf::min(d, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) { return slerpUnclamped(a, b, mathf::clamp01(t)); }

// Blends components and renormalises, so the turning speed is not quite even over t. Inputs are
// not normalised first, so a longer quaternion pulls the result towards itself.
Quaternion Quaternion::lerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    float u = 1.0f - t;
    return normalize({a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t});
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. The min prevents overshooting, while a
    // negative limit gives a negative t and turns away from the target.
    return slerpUnclamped(from, to, mathf::min(1.0f, maxDegreesDelta / a));
}

}  // namespace engine
