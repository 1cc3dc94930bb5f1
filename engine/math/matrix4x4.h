#pragma once
// A 4x4 float matrix acting on column vectors (M * v).
//
// Storage is column-major: element (row r, column c) lives at m[c * 4 + r],
// so the sixteen floats can go to OpenGL as they are (no transpose).
// A transform matrix keeps its translation in column 3.
//
// Projection and view follow one left-handed chain: view space looks along
// +z with y up and x right (the same as a transform's forward), and the
// projections map view depth [near, far] to clip depth [-1, 1] with w = z.

#include <array>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

struct Matrix4x4 {
    std::array<float, 16> m{};  // column-major; zero by default

    constexpr Matrix4x4() = default;
    // Builds from four columns.
    constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    constexpr float& operator()(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    constexpr float operator()(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
    // Column-major index, as the storage.
    constexpr float& operator[](int i) { return m[static_cast<size_t>(i)]; }
    constexpr float operator[](int i) const { return m[static_cast<size_t>(i)]; }
    const float* data() const { return m.data(); }

    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    static constexpr Matrix4x4 zero() { return {}; }

    Vector4 getColumn(int c) const { return {(*this)(0, c), (*this)(1, c), (*this)(2, c), (*this)(3, c)}; }
    Vector4 getRow(int r) const { return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)}; }
    void setColumn(int c, Vector4 v) { (*this)(0, c) = v.x; (*this)(1, c) = v.y; (*this)(2, c) = v.z; (*this)(3, c) = v.w; }
    void setRow(int r, Vector4 v) { (*this)(r, 0) = v.x; (*this)(r, 1) = v.y; (*this)(r, 2) = v.z; (*this)(r, 3) = v.w; }

    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 translate(Vector3 v);
    static Matrix4x4 rotate(Quaternion q);
    static Matrix4x4 scale(Vector3 v);

    // Full projective transform (divides by w).
    Vector3 multiplyPoint(Vector3 p) const;
    // Affine transform: ignores the bottom row (faster; right for TRS matrices).
    Vector3 multiplyPoint3x4(Vector3 p) const;
    // Rotation and scale only, no translation.
    Vector3 multiplyVector(Vector3 v) const;
    // multiplyVector followed by normalisation: for directions.
    Vector3 multiplyDirection(Vector3 v) const { return multiplyVector(v).normalized(); }

    Vector3 getPosition() const { return {(*this)(0, 3), (*this)(1, 3), (*this)(2, 3)}; }
    Vector3 lossyScale() const;
    Quaternion rotation() const;
    float determinant() const;
    // The zero matrix when singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    bool isIdentity() const;

    // fovY in degrees; aspect = width / height.
    static Matrix4x4 perspective(float fovY, float aspect, float zNear, float zFar);
    static Matrix4x4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // World-to-view matrix of an eye at `eye` looking at `target` (view +z towards target).
    static Matrix4x4 lookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::up);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.m == b.m; }
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

}  // namespace engine
