/*
 * Checks the matrix, box, plane, ray and rectangle types against hand-worked values and against
 * the quaternion and vector operations they should agree with. Each test builds its own values, so
 * no state passes between tests and their order is free. Float vectors go through near3, which
 * returns a gtest result so that a failure prints both vectors. The expected numbers also fix the
 * conventions: column-major storage, a left-handed view with +z ahead, and clip depth from -1 to
 * 1.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"

using namespace engine;

namespace {
::testing::AssertionResult near3(Vector3 a, Vector3 b, float tol = 1e-4f) {
    // The tolerance applies to each axis separately. A NaN component makes its comparison false,
    // so it ends in the failure branch.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
}  // namespace

TEST(Matrix4x4, TRSMatchesScaleRotateTranslate) {
    Vector3 p(1, 2, 3), s(2, 3, 4);
    Quaternion q = Quaternion::euler(10, 20, 30);
    Matrix4x4 m = Matrix4x4::TRS(p, q, s);
    Vector3 v(0.5f, -1.0f, 2.0f);
    // The reference spells out the order: scale first, then rotate, then translate.
    EXPECT_TRUE(near3(m.multiplyPoint(v), p + q * Vector3::scale(s, v)));
    EXPECT_TRUE(near3(m.multiplyPoint3x4(v), p + q * Vector3::scale(s, v)));
    // A vector is scaled and rotated but gets no translation.
    EXPECT_TRUE(near3(m.multiplyVector(v), q * Vector3::scale(s, v)));
    // Forward scales to (0, 0, 4) because s.z is 4; the result is unit length, so that factor
    // drops out.
    EXPECT_TRUE(near3(m.multiplyDirection(Vector3::forward), (q * Vector3(0, 0, 4)).normalized()));
    // Column-major: translation sits in elements 12..14.
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_TRUE(near3(m.getPosition(), p));
    EXPECT_TRUE(near3(m.lossyScale(), s));
    // q and -q are the same rotation and the extraction may return either, hence the absolute
    // value.
    EXPECT_GT(std::fabs(Quaternion::dot(m.rotation(), q)), 1.0f - 1e-5f);
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // * 3 * 4 = 24.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
}

TEST(Matrix4x4, InverseAndTranspose) {
    Matrix4x4 m = Matrix4x4::TRS({4, -2, 7}, Quaternion::euler(33, -71, 12), {1.5f, 0.5f, 2});
    Matrix4x4 id = m * m.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
    // A projection's bottom row is not (0, 0, 0, 1), so this needs a general inverse, not one for
    // affine matrices. Here the inverse stands on the left, above on the right.
    Matrix4x4 proj = Matrix4x4::perspective(60, 1.5f, 0.3f, 1000);
    Matrix4x4 id2 = proj.inverse() * proj;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id2(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
    // A singular matrix gives the zero matrix back instead of infinities or NaN.
    EXPECT_EQ(Matrix4x4::zero().inverse(), Matrix4x4::zero());
    EXPECT_EQ(m.transpose()(1, 3), m(3, 1));
    EXPECT_EQ(m.transpose().transpose(), m);
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
}

TEST(Matrix4x4, ProjectionAndViewAreLeftHanded) {
    Matrix4x4 proj = Matrix4x4::perspective(90, 2.0f, 1.0f, 100.0f);
    // The near plane maps to depth -1 and the far plane to +1, with visible points at positive z.
    EXPECT_NEAR(proj.multiplyPoint({0, 0, 1}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(proj.multiplyPoint({0, 0, 100}).z, 1.0f, 1e-5f);
    // At distance 1 the half height is tan(45) = 1, and the 2:1 aspect makes the half width 2.
    Vector3 corner = proj.multiplyPoint({2, 1, 1});  // edge of a 90-degree, 2:1 frustum at the near plane
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    Matrix4x4 ortho = Matrix4x4::orthographic(-4, 4, -2, 2, 0.5f, 10);
    // Right, bottom and near edge of the volume, so x is 1, y is -1 and depth is -1.
    EXPECT_TRUE(near3(ortho.multiplyPoint({4, -2, 0.5f}), {1, -1, -1}));
    EXPECT_TRUE(near3(ortho.multiplyPoint({-4, 2, 10}), {-1, 1, 1}));
    // An eye behind the origin looking at it: the origin is 5 ahead, world right is view right.
    Matrix4x4 view = Matrix4x4::lookAt({0, 0, -5}, Vector3::zero, Vector3::up);
    EXPECT_TRUE(near3(view.multiplyPoint(Vector3::zero), {0, 0, 5}));
    EXPECT_TRUE(near3(view.multiplyPoint({1, 1, 0}), {1, 1, 5}));
    // Looking along +x: world +z is on the eye's left.
    Matrix4x4 side = Matrix4x4::lookAt({0, 0, 0}, {10, 0, 0}, Vector3::up);
    EXPECT_TRUE(near3(side.multiplyPoint({0, 0, 1}), {-1, 0, 0}));
    EXPECT_TRUE(near3(side.multiplyPoint({3, 0, 0}), {0, 0, 3}));
}

TEST(Bounds, ContainsEncapsulatesAndRays) {
    // The arguments are centre and full size, so each side lies 1 from the centre.
    Bounds b(Vector3(0, 1, 0), Vector3(2, 2, 2));
    EXPECT_TRUE(near3(b.min(), {-1, 0, -1}));
    EXPECT_TRUE(near3(b.max(), {1, 2, 1}));
    // The maximum corner counts as inside, unlike the far edges of a Rect.
    EXPECT_TRUE(b.contains({1, 2, 1}));
    EXPECT_FALSE(b.contains({1.01f, 1, 0}));
    // Only the maximum x has to grow; the box now spans x -1 to 3, y 0 to 2 and z -1 to 1.
    b.encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(near3(b.max(), {3, 2, 1}));
    // This box spans x 3 to 4, so it shares just the face at x = 3, and touching counts as
    // intersecting.
    EXPECT_TRUE(b.intersects(Bounds({3.5f, 1, 0}, {1, 1, 1})));
    EXPECT_FALSE(b.intersects(Bounds({5, 1, 0}, {1, 1, 1})));
    EXPECT_TRUE(near3(b.closestPoint({10, 1, 0}), {3, 1, 0}));
    EXPECT_NEAR(b.sqrDistance({5, 1, 0}), 4.0f, 1e-5f);
    float d = -1;
    // From x = -10 to the face at x = -1 is 9.
    EXPECT_TRUE(b.intersectRay(Ray({-10, 1, 0}, Vector3::right), d));
    EXPECT_NEAR(d, 9.0f, 1e-5f);
    // A ray that starts inside hits at distance 0, not at the exit face.
    EXPECT_TRUE(b.intersectRay(Ray({0, 1, 0}, Vector3::up), d));
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(b.intersectRay(Ray({-10, 5, 0}, Vector3::right)));
    EXPECT_FALSE(b.intersectRay(Ray({-10, 1, 0}, Vector3::left)));
    // The amount is added to the full size, 1 on each side, so (4, 2, 2) becomes (6, 4, 4).
    b.expand(2.0f);
    EXPECT_TRUE(near3(b.size(), {6, 4, 4}));
}

TEST(Plane, DistanceSidesAndRaycast) {
    // The normal has length 2 on purpose of the distance below: it reads 3 from y = 4 to the plane
    // y = 1, so the normal must be normalised.
    Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_NEAR(ground.getDistanceToPoint({5, 4, 5}), 3.0f, 1e-5f);
    EXPECT_TRUE(ground.getSide({0, 2, 0}));
    EXPECT_FALSE(ground.getSide({0, 0, 0}));
    EXPECT_TRUE(ground.sameSide({0, 0, 0}, {3, -1, 0}));
    EXPECT_TRUE(near3(ground.closestPointOnPlane({3, 7, 3}), {3, 1, 3}));
    float enter = 0;
    EXPECT_TRUE(ground.raycast(Ray({0, 5, 0}, Vector3::down), enter));
    EXPECT_NEAR(enter, 4.0f, 1e-5f);
    // Both misses return false, and enter tells them apart: negative when the plane lies behind
    // the ray, exactly 0 when the ray is parallel.
    EXPECT_FALSE(ground.raycast(Ray({0, 5, 0}, Vector3::up), enter));
    EXPECT_LT(enter, 0.0f);
    EXPECT_FALSE(ground.raycast(Ray({0, 5, 0}, Vector3::right), enter));
    EXPECT_EQ(enter, 0.0f);
    // The direction is normalised, so getPoint(2) moves 2 units to z = 3, not 10 units to z = 11.
    Ray r({1, 1, 1}, Vector3(0, 0, 5));
    EXPECT_TRUE(near3(r.getPoint(2), {1, 1, 3}));
}

TEST(Rect, ContainsIsHalfOpenAndIntersectionNeverHasNegativeSize) {
    const Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({39.9f, 59.9f}));
    EXPECT_FALSE(r.contains({40, 30}));  // right and top edges belong to the neighbour
    EXPECT_FALSE(r.contains({20, 60}));
    // The overlap runs from the larger minimum to the smaller maximum. For the corner case x runs
    // from 10 to 20, a width of 10. For the separate rectangles it would run from 100 to 40, and
    // the width of -60 becomes 0 while the position stays at 100.
    struct Case {
        Rect other, expected;
    } cases[] = {
        {{0, 0, 20, 30}, {10, 20, 10, 10}},   // overlapping corner
        {{15, 25, 5, 5}, {15, 25, 5, 5}},     // inside
        {{100, 100, 5, 5}, {100, 100, 0, 0}}, // apart: empty, not negative
    };
    for (const Case& c : cases) {
        // Both argument orders must agree, even for the empty result.
        EXPECT_EQ(Rect::intersect(r, c.other), c.expected);
        EXPECT_EQ(Rect::intersect(c.other, r), c.expected);
    }
}
