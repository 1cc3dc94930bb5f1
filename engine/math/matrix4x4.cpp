/*
 * Builds transform, view and projection matrices, and applies, multiplies, inverts and decomposes
 * them. The single-purpose transform builders funnel through TRS, lookAt starts from a pure
 * rotation, and the projections fill their elements directly. Because a new matrix is all zeros,
 * each builder writes just the elements that differ from zero. With column vectors the chain reads
 * right to left, projection * view * world, and multiplyPoint then performs the divide by w.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

namespace engine {

// Writes the product of the three matrices directly, with no matrix multiplications. Each rotation
// column is multiplied by one scale component, which is why scale acts along the object's own axes
// before the turn.
Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
    // The element formulas below hold for a unit quaternion only; another length would leak into
    // the matrix as extra scale or skew. A zero quaternion normalises to identity.
    q = Quaternion::normalize(q);
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 r;
    r(0, 0) = (1.0f - (yy + zz)) * s.x;
    r(1, 0) = (xy + wz) * s.x;
    r(2, 0) = (xz - wy) * s.x;
    r(0, 1) = (xy - wz) * s.y;
    r(1, 1) = (1.0f - (xx + zz)) * s.y;
    r(2, 1) = (yz + wx) * s.y;
    r(0, 2) = (xz + wy) * s.z;
    r(1, 2) = (yz - wx) * s.z;
    r(2, 2) = (1.0f - (xx + yy)) * s.z;
    r(0, 3) = p.x;
    r(1, 3) = p.y;
    r(2, 3) = p.z;
    // The rest of the bottom row stays 0, so w remains 1 for points and multiplyPoint3x4 applies.
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::translate(Vector3 v) { return TRS(v, Quaternion::identity(), Vector3::one); }
Matrix4x4 Matrix4x4::rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }
Matrix4x4 Matrix4x4::scale(Vector3 v) { return TRS(Vector3::zero, Quaternion::identity(), v); }

// Treats p as (x, y, z, 1), so column 3 is added in full.
Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
    const Matrix4x4& a = *this;
    float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // Affine matrices give w = 1 and skip the division. With w = 0 the point has no finite image,
    // and x, y, z come back undivided instead of becoming infinities.
    if (w != 0.0f && w != 1.0f) {
        float iw = 1.0f / w;
        return {x * iw, y * iw, z * iw};
    }
    return {x, y, z};
}

// Agrees with multiplyPoint when the bottom row is 0, 0, 0, 1. On a perspective matrix it would
// return clip x, y, z without the divide.
Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// Column lengths are never negative, so mirroring is lost: a scale of (-2, 3, 1) reads back as (2,
// 3, 1).
Vector3 Matrix4x4::lossyScale() const {
    return {Vector3(getColumn(0)).magnitude(), Vector3(getColumn(1)).magnitude(), Vector3(getColumn(2)).magnitude()};
}

// Rebuilds the rotation from the forward and up columns; lookRotation normalises, so positive
// scale drops out. Column 0 is not read, so a mirror on x does not show in the result.
Quaternion Matrix4x4::rotation() const {
    Vector3 f(getColumn(2));
    Vector3 u(getColumn(1));
    return Quaternion::lookRotation(f, u);
}

// Laplace expansion over row pairs: s0 to s5 are the 2x2 minors of the top two rows, c0 to c5
// those of the bottom two. Each s is paired with the c of the two remaining columns, so s0
// (columns 0, 1) meets c5 (columns 2, 3).
float Matrix4x4::determinant() const {
    const Matrix4x4& a = *this;
    float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactor expansion by 2x2 sub-determinants, in double for conditioning.
    auto e = [this](int r, int c) { return static_cast<double>((*this)(r, c)); };
    double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The test is for exactly zero, so a nearly singular matrix still gets an inverse, with very
    // large elements. NaN or infinite input also ends here if it reaches det.
    if (det == 0.0 || !std::isfinite(det)) return zero();
    double inv = 1.0 / det;
    Matrix4x4 r;
    // Each value passed in is an element of the adjugate, the transposed cofactor matrix; dividing
    // by det makes it the inverse. Narrowing to float happens last, after the double arithmetic.
    auto set = [&r, inv](int row, int col, double v) { r(row, col) = static_cast<float>(v * inv); };
    set(0, 0, e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3);
    set(0, 1, -e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3);
    set(0, 2, e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3);
    set(0, 3, -e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3);
    set(1, 0, -e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1);
    set(1, 1, e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1);
    set(1, 2, -e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1);
    set(1, 3, e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1);
    set(2, 0, e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0);
    set(2, 1, -e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0);
    set(2, 2, e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0);
    set(2, 3, -e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0);
    set(3, 0, -e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0);
    set(3, 1, e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0);
    set(3, 2, -e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0);
    set(3, 3, e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0);
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

// Compares exactly, with no tolerance, so a matrix multiplied by its computed inverse may fail
// this through rounding.
bool Matrix4x4::isIdentity() const { return *this == identity(); }

// Needs a nonzero aspect and zNear different from zFar, or the divisions break down. For zNear 1
// and zFar 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
Matrix4x4 Matrix4x4::perspective(float fovY, float aspect, float zNear, float zFar) {
    float f = 1.0f / std::tan(fovY * mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view z into w, so the later divide shrinks distant points.
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f * zNear / (right - left);
    // Shifts an off-centre window to the middle. It multiplies z, so the shift survives the divide
    // by w; a symmetric window gives 0.
    r(0, 2) = -(right + left) / (right - left);
    r(1, 1) = 2.0f * zNear / (top - bottom);
    r(1, 2) = -(top + bottom) / (top - bottom);
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    // The offset sits in the translation column because w stays 1 here. With left 0 and right 10,
    // x maps to 0.2x - 1, so 0 goes to -1 and 10 to 1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    r(3, 3) = 1.0f;
    return r;
}

// If eye equals target, lookRotation returns identity and the view keeps the world axes.
Matrix4x4 Matrix4x4::lookAt(Vector3 eye, Vector3 target, Vector3 up) {
    Quaternion q = Quaternion::lookRotation(target - eye, up);
    // The view matrix is the inverse of the camera's rigid pose.
    Quaternion inv = Quaternion::inverse(q);
    Matrix4x4 r = rotate(inv);
    // The eye must be rotated into view axes as well, since the inverse of rotate-then-move is
    // move back, then unrotate. An eye at (0, 0, -5) looking at the origin gives t = (0, 0, 5),
    // placing the origin at depth 5.
    Vector3 t = inv * (-eye);
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

// The product applies b first, then a. It accumulates in a separate matrix, so assigning the
// result over either operand is fine.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, col);
            r(row, col) = s;
        }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

}  // namespace engine
