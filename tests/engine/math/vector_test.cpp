/*
 * Checks the vector types: normalising, equality, conversions, angles, projection, interpolation
 * and damped motion. Short vectors get special attention, because lengths too small to divide by
 * must give zero and not NaN. Vector equality is itself approximate, so results are compared
 * through near3 or by single components. No state passes between the tests.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

using namespace engine;

namespace {
::testing::AssertionResult near3(Vector3 a, Vector3 b, float tol = 1e-4f) {
    // Compares the components directly, not with ==, whose own fixed tolerance is tested below.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
}  // namespace

TEST(Vector3, NormalisingAndEquality) {
    EXPECT_TRUE(near3(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f)));
    // Shorter than 1e-5 normalises to zero, exactly.
    Vector3 tiny(9e-6f, 0, 0);
    // The component is compared because Vector3 equality would also accept the unchanged 9e-6 as
    // zero.
    EXPECT_EQ(tiny.normalized().x, 0.0f);
    EXPECT_NEAR(Vector3(2e-5f, 0, 0).normalized().x, 1.0f, 1e-6f);
    // Equality is approximate to 1e-5.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000005f));
    // The z values differ by 1e-4, ten times the tolerance.
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 3.0001f));
    EXPECT_TRUE(near3(Vector3::cross(Vector3::up, Vector3::forward), Vector3::right));
    EXPECT_TRUE(near3(Vector3::cross(Vector3::forward, Vector3::right), Vector3::up));
    // The conversion is implicit and silently drops z; the way back fills z with 0.
    Vector2 flat = Vector3(1, 2, 3);
    EXPECT_EQ(flat.y, 2.0f);
    Vector3 lifted = Vector2(4, 5);
    EXPECT_EQ(lifted.z, 0.0f);
}

TEST(Vector3, Angles) {
    EXPECT_NEAR(Vector3::angle(Vector3::forward, Vector3::right), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::angle(Vector3::forward, Vector3(0, 0, -3)), 180.0f, 1e-4f);
    // A zero vector has no direction; the angle is 0 where a division by its length would give
    // NaN. A length of 1e-8 is treated the same way.
    EXPECT_EQ(Vector3::angle(Vector3::zero, Vector3::right), 0.0f);
    EXPECT_EQ(Vector3::angle(Vector3(1e-8f, 0, 0), Vector3::right), 0.0f);
    // The sign is positive when the cross product of the first two vectors points along the axis:
    // forward cross right is up. Turning the axis round flips the sign, as the last check shows.
    EXPECT_NEAR(Vector3::signedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::signedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::signedAngle(Vector3::forward, Vector3::left, Vector3::down), 90.0f, 1e-4f);
}

TEST(Vector3, ProjectionReflectionAndMoves) {
    Vector3 v(3, 4, 5);
    // The length of the second vector cancels out: the dot is 8, divided by the squared length 4
    // gives 2, and 2 * (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(near3(Vector3::project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(near3(Vector3::project(v, Vector3::zero), Vector3::zero));
    EXPECT_TRUE(near3(Vector3::projectOnPlane(v, Vector3::up), Vector3(3, 0, 5)));
    // A zero normal removes nothing, while project returns zero for it, so the two parts still add
    // up to v.
    EXPECT_TRUE(near3(Vector3::projectOnPlane(v, Vector3::zero), v));
    // The dot with the normal is -1, and taking away twice that part turns y from -1 to 1.
    EXPECT_TRUE(near3(Vector3::reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
    EXPECT_TRUE(near3(Vector3::moveTowards(Vector3::zero, Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
    // The step of 3 is longer than the distance of 1, so it stops on the target.
    EXPECT_TRUE(near3(Vector3::moveTowards(Vector3::zero, Vector3(1, 0, 0), 3), Vector3(1, 0, 0)));
    EXPECT_TRUE(near3(Vector3::clampMagnitude(Vector3(0, 10, 0), 2), Vector3(0, 2, 0)));
    EXPECT_TRUE(near3(Vector3::clampMagnitude(Vector3(0, 1, 0), 2), Vector3(0, 1, 0)));
    EXPECT_TRUE(near3(Vector3::lerp(Vector3::zero, Vector3::one, 2.0f), Vector3::one));
    EXPECT_TRUE(near3(Vector3::lerpUnclamped(Vector3::zero, Vector3::one, 2.0f), Vector3(2, 2, 2)));
    EXPECT_TRUE(near3(Vector3::scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12)));
    EXPECT_TRUE(near3(Vector3::min(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(1, 3, 3)));
    EXPECT_TRUE(near3(Vector3::max(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(2, 5, 4)));
    // The differences are (0, 3, 4), so the distance is 5.
    EXPECT_NEAR(Vector3::distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f, 1e-5f);
}

TEST(Vector3, SlerpKeepsDirectionsOnTheSphere) {
    Vector3 mid = Vector3::slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f);
    // Direction and length are interpolated separately: halfway between lengths 1 and 3 is 2. A
    // straight lerp would give (1.5, 0, 0.5), about 1.58 long.
    EXPECT_NEAR(mid.magnitude(), 2.0f, 1e-4f);
    EXPECT_NEAR(Vector3::angle(mid, Vector3::forward), 45.0f, 1e-3f);
    // Opposite directions still turn (about some perpendicular axis).
    Vector3 half = Vector3::slerp(Vector3::forward, Vector3::back, 0.5f);
    EXPECT_NEAR(Vector3::angle(half, Vector3::forward), 90.0f, 1e-3f);
    // The turn limit is in radians, PI / 6 being 30 degrees, while angle reports degrees. The last
    // argument limits the change in length, so 1 grows to 1.5 on the way to 2.
    Vector3 turned = Vector3::rotateTowards(Vector3::forward, Vector3::right * 2.0f, mathf::PI / 6.0f, 0.5f);
    EXPECT_NEAR(Vector3::angle(turned, Vector3::forward), 30.0f, 1e-3f);
    EXPECT_NEAR(turned.magnitude(), 1.5f, 1e-4f);
}

TEST(Vector3, SmoothDampConvergesWithoutOvershoot) {
    // vel carries the motion from one step to the next and must start at zero for a motion from
    // rest.
    Vector3 pos = Vector3::zero, vel = Vector3::zero;
    Vector3 target(10, -5, 2);
    float last = Vector3::distance(pos, target);
    for (int i = 0; i < 400; ++i) {
        pos = Vector3::smoothDamp(pos, target, vel, 0.25f, 20.0f, 0.02f);
        float d = Vector3::distance(pos, target);
        // The distance may never grow, which rules out overshoot in any direction; the slack
        // covers rounding near the target.
        EXPECT_LE(d, last + 1e-5f);
        // The cap applies to the length of the velocity, not to each axis.
        EXPECT_LE(vel.magnitude(), 20.0f + 1e-3f);
        last = d;
    }
    // 400 steps of 0.02 make 8 seconds, many times the smoothing time of 0.25.
    EXPECT_TRUE(near3(pos, target, 1e-3f));
    Vector2 p2, v2;
    p2 = Vector2::smoothDamp(p2, Vector2(1, 1), v2, 0.1f, mathf::Infinity, 0.02f);
    EXPECT_GT(p2.x, 0.0f);
}

TEST(Vector2, Basics) {
    EXPECT_NEAR(Vector2::angle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    // In two dimensions there is no axis argument; counterclockwise is positive.
    EXPECT_NEAR(Vector2::signedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::signedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
    // 5e-6 lies under the same kind of cut-off as for Vector3 and gives exactly zero.
    EXPECT_EQ(Vector2(5e-6f, 0).normalized().x, 0.0f);
    // A quarter turn counterclockwise, so (1, 0) becomes (0, 1).
    EXPECT_EQ(Vector2::perpendicular(Vector2(1, 0)).y, 1.0f);
    // With w at 0 the vector acts as a direction in a 4x4 product: the translation column adds
    // nothing.
    Vector4 h = Vector3(1, 2, 3);
    EXPECT_EQ(h.w, 0.0f);
}
