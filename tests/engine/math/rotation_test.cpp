/*
 * Checks quaternion rotations: Euler angles in and out, look rotations, axis and angle,
 * interpolation and stepping. Two measures carry most checks: sameRotation compares quaternions
 * without regard to sign, and near3 compares where a rotated vector ends up. Euler readings are
 * compared with angleNear on the circle, so their numeric range has to be checked separately.
 * Angles are in degrees, and the tests share no state.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/random.h"

using namespace engine;

namespace {

// Same rotation, either sign of the quaternion.
::testing::AssertionResult sameRotation(Quaternion a, Quaternion b, float tol = 1e-4f) {
    // For unit quaternions the dot is the cosine of half the angle between the rotations. The
    // default tolerance of 1e-4 therefore accepts about 1.6 degrees, 1e-5 about 0.5 and 1e-6 about
    // 0.16, so pass a smaller one where the exact angle matters.
    float d = std::fabs(Quaternion::dot(a, b));
    if (d > 1.0f - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "dot " << d << " a=(" << a.x << "," << a.y << "," << a.z << "," << a.w
                                         << ") b=(" << b.x << "," << b.y << "," << b.z << "," << b.w << ")";
}

::testing::AssertionResult near3(Vector3 a, Vector3 b, float tol = 1e-3f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Angles compared on the circle, so 359.9999 matches 0.
bool angleNear(float a, float b, float tol) { return std::fabs(mathf::deltaAngle(a, b)) <= tol; }

// A set of input angles in degrees, which may lie outside one turn, and the canonical reading
// expected after a trip through a quaternion.
struct EulerCase {
    Vector3 in;
    Vector3 read;
};

}  // namespace

TEST(Euler, DecompositionTable) {
    // Past vertical, (100, 20, 30) reads as 180 - 100 = 80 with 180 added to yaw and roll, giving
    // 200 and 210. At exactly vertical only one combination of yaw and roll survives: their
    // difference at pitch 90, so (90, 0, 30) reads yaw 0 - 30 = 330, and their sum at pitch -90,
    // so (-90, 0, 30) reads yaw 30.
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 40, 50}, {30, 40, 50}},
        {{-30, 10, 0}, {330, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{45, 0, 0}, {45, 0, 0}},
        {{89, 0, 0}, {89, 0, 0}},
        // Past vertical pitch: the pitch mirrors and yaw and roll jump by 180.
        {{91, 0, 0}, {89, 180, 180}},
        {{100, 20, 30}, {80, 200, 210}},
        {{135, 0, 0}, {45, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
        {{-91, 0, 0}, {271, 180, 180}},
        {{260, 10, 20}, {280, 190, 200}},
        {{0, 0, 180}, {0, 0, 180}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        // Exactly vertical: yaw and roll share an axis; the roll reads as zero.
        {{90, 30, 0}, {90, 30, 0}},
        {{270, 30, 0}, {270, 30, 0}},
        {{90, 0, 30}, {90, 330, 0}},
        {{-90, 0, 30}, {270, 30, 0}},
    };
    for (const auto& c : cases) {
        Vector3 r = Quaternion::euler(c.in).eulerAngles();
        SCOPED_TRACE(::testing::Message() << "euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") read ("
                                          << r.x << ", " << r.y << ", " << r.z << ")");
        EXPECT_TRUE(angleNear(r.x, c.read.x, 2e-3f));
        EXPECT_TRUE(angleNear(r.y, c.read.y, 2e-3f));
        EXPECT_TRUE(angleNear(r.z, c.read.z, 2e-3f));
        // angleNear would accept -90 for 270, so the half-open range from 0 to 360 is checked on
        // the raw values.
        for (float v : {r.x, r.y, r.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Pitch stays within 90 of level, as 0 to 90 or 270 to 360. This rules out the second
        // triple that describes the same rotation.
        EXPECT_TRUE(r.x <= 90.0f || r.x >= 270.0f) << r.x;
    }
}

TEST(Euler, PitchSweepJumpsOnceThroughVertical) {
    // A car looping the loop: yaw reads 0 until the nose passes vertical, then 180.
    for (float pitch = 0.0f; pitch <= 180.0f; pitch += 0.5f) {
        // The step of 0.5 is exact in binary, so the sweep gathers no rounding error and does
        // reach 180.
        Vector3 r = Quaternion::euler(pitch, 0.0f, 0.0f).eulerAngles();
        // The samples 89.5, 90 and 90.5 fall in neither branch. So close to vertical, yaw and roll
        // nearly share an axis and a tiny error in the quaternion moves them a lot.
        if (pitch < 89.5f) {
            EXPECT_TRUE(angleNear(r.x, pitch, 1e-2f)) << pitch;
            EXPECT_TRUE(angleNear(r.y, 0.0f, 1e-2f)) << pitch;
            EXPECT_TRUE(angleNear(r.z, 0.0f, 1e-2f)) << pitch;
        } else if (pitch > 90.5f) {
            // The mirrored reading: a pitch of 120 reads as (60, 180, 180).
            EXPECT_TRUE(angleNear(r.x, 180.0f - pitch, 1e-2f)) << pitch;
            EXPECT_TRUE(angleNear(r.y, 180.0f, 1e-2f)) << pitch;
            EXPECT_TRUE(angleNear(r.z, 180.0f, 1e-2f)) << pitch;
        }
    }
}

TEST(Euler, RoundTripThroughQuaternion) {
    RandomStream rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Up to two full turns either way on each axis, so wrapping is exercised together with the
        // pitch mirror.
        Vector3 e(rng.range(-720.0f, 720.0f), rng.range(-720.0f, 720.0f), rng.range(-720.0f, 720.0f));
        Quaternion q = Quaternion::euler(e);
        Vector3 r = q.eulerAngles();
        // The angles themselves may differ from e, so the rotations are compared. ASSERT ends the
        // test at the first bad triple instead of repeating the failure through the loop.
        ASSERT_TRUE(sameRotation(Quaternion::euler(r), q, 1e-5f)) << e.x << " " << e.y << " " << e.z;
        // A reading fed back reads the same (the decomposition is canonical).
        Vector3 r2 = Quaternion::euler(r).eulerAngles();
        // The tolerance is wide because near vertical the angles recovered from float quaternions
        // are poorly conditioned.
        ASSERT_TRUE(angleNear(r2.x, r.x, 0.05f) && angleNear(r2.y, r.y, 0.05f) && angleNear(r2.z, r.z, 0.05f))
            << r.x << " " << r.y << " " << r.z << " / " << r2.x << " " << r2.y << " " << r2.z;
    }
}

TEST(Euler, AppliesZThenXThenY) {
    Vector3 e(25.0f, 70.0f, -40.0f);
    // The rightmost factor acts on a vector first, so this product rolls, then pitches, then yaws.
    Quaternion composed = Quaternion::angleAxis(e.y, Vector3::up) * Quaternion::angleAxis(e.x, Vector3::right) *
                          Quaternion::angleAxis(e.z, Vector3::forward);
    EXPECT_TRUE(sameRotation(Quaternion::euler(e), composed, 1e-6f));
    // Left-handed, y up: yaw +90 turns forward to the right, pitch +90 turns it down,
    // roll +90 turns right to up.
    EXPECT_TRUE(near3(Quaternion::euler(0, 90, 0) * Vector3::forward, Vector3::right));
    // Positive pitch lowers the nose, which is easy to get backwards when changing a sign.
    EXPECT_TRUE(near3(Quaternion::euler(90, 0, 0) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(near3(Quaternion::euler(0, 0, 90) * Vector3::right, Vector3::up));
}

TEST(Quaternion, LookRotation) {
    // A zero direction has nothing to look along and gives the identity.
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::zero), Quaternion::identity()));
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::forward), Quaternion::identity()));
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::right), Quaternion::euler(0, 90, 0)));
    EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::back), Quaternion::euler(0, 180, 0)));

    // None of these is unit length, and (0, -1, 0.01) is almost straight down, close to the case
    // where forward and up are parallel.
    const Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, 1}, {0, -1, 0.01f}, {3, 0, -3}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::lookRotation(d, Vector3::up);
        EXPECT_TRUE(near3(q * Vector3::forward, d.normalized(), 1e-4f));
        // Up stays in the plane of forward and world up, on the upper side: no roll.
        Vector3 right = q * Vector3::right;
        // A level right axis means no roll, but an upside-down rotation has one too, so the sign
        // of up is checked as well.
        EXPECT_NEAR(right.y, 0.0f, 1e-4f);
        EXPECT_GE((q * Vector3::up).y, 0.0f);
    }
    // Custom up: a car on a wall looks along +z with its roof towards -x.
    Quaternion wall = Quaternion::lookRotation(Vector3::forward, Vector3::left);
    EXPECT_TRUE(near3(wall * Vector3::up, Vector3::left));
    // Up parallel to forward still gives a rotation that points forward where asked.
    Quaternion straightUp = Quaternion::lookRotation(Vector3::up, Vector3::up);
    // Only forward is checked, since the roll about it is not determined by the arguments.
    EXPECT_TRUE(near3(straightUp * Vector3::forward, Vector3::up));
}

TEST(Quaternion, AngleAxisInverseAndAngle) {
    // The axis has length 2 and must be normalised; the equality with the unit axis further down
    // depends on that.
    Quaternion q = Quaternion::angleAxis(90.0f, Vector3(0, 2, 0));
    EXPECT_TRUE(near3(q * Vector3::forward, Vector3::right));
    // A zero axis cannot be normalised and gives the identity.
    EXPECT_TRUE(sameRotation(Quaternion::angleAxis(30.0f, Vector3::zero), Quaternion::identity()));
    EXPECT_TRUE(sameRotation(q * Quaternion::inverse(q), Quaternion::identity(), 1e-6f));
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), q), 90.0f, 1e-3f);
    // With a tolerance of 0 this demands exactly 0, so rounding that pushes the dot off 1 must not
    // leak out as a small angle.
    EXPECT_NEAR(Quaternion::angle(q, q), 0.0f, 0.0f);
    // q and -q are the same rotation.
    Quaternion neg(-q.x, -q.y, -q.z, -q.w);
    EXPECT_EQ(Quaternion::angle(q, neg), 0.0f);
    EXPECT_FALSE(q == neg);  // equality is on the quaternion, not the rotation
    EXPECT_TRUE(q == Quaternion::angleAxis(90.0f, Vector3::up));

    float angle;
    Vector3 axis;
    Quaternion::angleAxis(-75.0f, Vector3::right).toAngleAxis(angle, axis);
    // The angle comes back positive and the axis takes the sign: -75 about right is 75 about left.
    EXPECT_NEAR(angle, 75.0f, 1e-3f);
    EXPECT_TRUE(near3(axis, Vector3::left));
}

TEST(Quaternion, InterpolationTakesShortestPath) {
    Quaternion a = Quaternion::euler(0, 10, 0);
    Quaternion b = Quaternion::euler(0, 350, 0);
    Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // The two yaws are 20 degrees apart through 0, so the midpoint is the identity; the long way
    // round would give yaw 180. One of b and negB has a negative dot with a, so an interpolation
    // that ignored the sign would fail for one of them.
    for (Quaternion target : {b, negB}) {
        EXPECT_TRUE(sameRotation(Quaternion::slerp(a, target, 0.5f), Quaternion::identity()));
        EXPECT_TRUE(sameRotation(Quaternion::lerp(a, target, 0.5f), Quaternion::identity()));
    }
    Quaternion l = Quaternion::lerp(a, b, 0.3f);
    // Blending components shortens a quaternion, so a unit length here shows that lerp normalises
    // its result.
    EXPECT_NEAR(Quaternion::dot(l, l), 1.0f, 1e-5f);
    EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 2.0f), b));  // clamped
    // Past 1 the turn continues at the same rate: 3 * 10 = 30 degrees.
    EXPECT_TRUE(sameRotation(Quaternion::slerpUnclamped(Quaternion::identity(), Quaternion::euler(0, 10, 0), 3.0f),
                             Quaternion::euler(0, 30, 0)));
    // A quarter of 120 is 30 because slerp turns at constant speed. A normalised lerp would give
    // about 27.8 here.
    EXPECT_NEAR(Vector3::angle(Quaternion::slerp(Quaternion::identity(), Quaternion::euler(0, 120, 0), 0.25f) *
                                   Vector3::forward,
                               Vector3::forward),
                30.0f, 1e-3f);
}

TEST(Quaternion, RotateTowardsStopsAtTarget) {
    Quaternion from = Quaternion::identity();
    Quaternion to = Quaternion::euler(0, 90, 0);
    // The third argument is the largest step in degrees.
    Quaternion step = Quaternion::rotateTowards(from, to, 30.0f);
    EXPECT_NEAR(Quaternion::angle(from, step), 30.0f, 1e-3f);
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(from, to, 500.0f), to));
    // With no angle left to cover, a step divided by the angle would be 0 / 0, so equal ends need
    // their own handling.
    EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(to, to, 5.0f), to));
}

TEST(Quaternion, FromToRotation) {
    // For opposite vectors the cross product is zero and gives no axis, so some perpendicular one
    // has to be chosen. The up to up pair also has a zero cross product but needs no turn.
    const std::pair<Vector3, Vector3> cases[] = {
        {Vector3::forward, Vector3::right}, {Vector3::up, Vector3(1, 1, 0)}, {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::forward, Vector3::back},  {Vector3::right, Vector3::left}, {Vector3::up, Vector3::up}};
    for (auto [from, to] : cases) {
        Quaternion q = Quaternion::fromToRotation(from, to);
        // Inputs need not be unit length, and a rotation cannot change length, so directions are
        // compared.
        EXPECT_TRUE(near3(q * from.normalized(), to.normalized(), 1e-4f));
    }
    // A zero vector has no direction to turn from, which gives the identity.
    EXPECT_TRUE(sameRotation(Quaternion::fromToRotation(Vector3::zero, Vector3::up), Quaternion::identity()));
}
