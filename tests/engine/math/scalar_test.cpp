/*
 * Pins down the scalar helpers: clamping, rounding, approximate equality, angle wrapping, easing,
 * powers of two and noise. Many expected values sit on edge cases, such as NaN, ties, crossed or
 * equal bounds and the ends of a range, so changing a comparison from strict to non-strict can
 * fail a test. Most calls are pure; the smoothDamp functions also update a velocity that the
 * caller keeps between steps and clears before a new motion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/mathf.h"

using namespace engine;

namespace {
// NaN compares unequal even to itself, so results that should be NaN are tested with std::isnan.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(Mathf, MinMaxClampFollowTheComparisonWithNaN) {
    // min is a < b ? a : b: NaN first gives the second; NaN second gives NaN (the comparison fails).
    EXPECT_EQ(mathf::min(kNaN, 3.0f), 3.0f);
    EXPECT_TRUE(std::isnan(mathf::min(3.0f, kNaN)));
    EXPECT_EQ(mathf::max(kNaN, 3.0f), 3.0f);
    EXPECT_TRUE(std::isnan(mathf::max(3.0f, kNaN)));
    EXPECT_EQ(mathf::min(-1.0f, 2.0f), -1.0f);
    EXPECT_EQ(mathf::max(-1.0f, 2.0f), 2.0f);
    // clamp compares v < lo, then v > hi: a NaN value passes through, a NaN bound is never chosen.
    EXPECT_TRUE(std::isnan(mathf::clamp(kNaN, 0.0f, 1.0f)));
    // 5 < NaN is false, so the lower bound is skipped, and 5 > 1 then picks 1.
    EXPECT_EQ(mathf::clamp(5.0f, kNaN, 1.0f), 1.0f);
    EXPECT_EQ(mathf::clamp(-5.0f, 0.0f, kNaN), 0.0f);
    EXPECT_EQ(mathf::clamp(5.0f, 0.0f, kNaN), 5.0f);
    EXPECT_TRUE(std::isnan(mathf::clamp01(kNaN)));
    // Lower bound wins when the bounds are crossed (lo tested first).
    EXPECT_EQ(mathf::clamp(0.5f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(mathf::clamp(7, 0, 5), 5);
    EXPECT_EQ(mathf::min({4.0f, -2.0f, 9.0f}), -2.0f);
    EXPECT_EQ(mathf::max({4, -2, 9}), 9);
    // An empty list has no largest element; the result is 0 instead of a read past the end.
    EXPECT_EQ(mathf::max(std::initializer_list<float>{}), 0.0f);
}

TEST(Mathf, RoundToIntHalvesToEven) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. Floats near 1e6 are 0.0625 apart,
    // so 1000000.5 is stored exactly and is a true tie.
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},   {-0.5f, 0},
                                           {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-2.6f, -3},
                                           {0.0f, 0},   {1e6f + 0.5f, 1000000}};
    for (auto [v, expected] : cases) EXPECT_EQ(mathf::roundToInt(v), expected) << v;
    EXPECT_EQ(mathf::round(4.5f), 4.0f);
    // Floor goes down, not towards zero; a plain cast to int would give 0.
    EXPECT_EQ(mathf::floorToInt(-0.5f), -1);
    EXPECT_EQ(mathf::ceilToInt(-0.5f), 0);
}

TEST(Mathf, Approximately) {
    // The smallest positive float. Near zero a relative tolerance vanishes, so a fixed floor takes
    // over, between 7 and 9 of these units. If subnormals were flushed to zero, the row with 9
    // would read as equal.
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float a, b;
        bool same;
    } cases[] = {
        {1.0f, 1.0f, true},
        {1.0f, 1.0f + 5e-7f, true},
        {1.0f, 1.0f + 2e-6f, false},
        {1000.0f, 1000.0005f, true},
        {1000.0f, 1000.01f, false},
        {0.0f, 0.0f, true},
        {0.0f, 7.0f * tiny, true},
        {0.0f, 9.0f * tiny, false},
        {0.0f, 1e-7f, false},
        {-1.0f, 1.0f, false},
        {kNaN, kNaN, false},
    };
    for (const auto& c : cases) EXPECT_EQ(mathf::approximately(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(Mathf, AnglesRepeatAndPingPong) {
    // The result lies above -180 and up to 180, so a half turn reads as +180 in both directions.
    // From 10 to 350 is 340, which folds to -20.
    const std::pair<std::pair<float, float>, float> delta[] = {
        {{0, 90}, 90}, {{0, 180}, 180}, {{0, -180}, 180}, {{10, 350}, -20}, {{350, 10}, 20}, {{0, 540}, 180},
        {{720, 0}, 0}, {{0, 181}, -179}};
    for (auto [in, expected] : delta) EXPECT_NEAR(mathf::deltaAngle(in.first, in.second), expected, 1e-4f);
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities and NaN have no place on the circle and come back as 0.
    const std::pair<float, float> wrapped[] = {
        {0, 0},     {180, 180}, {-180, 180}, {181, -179}, {190, -170}, {-190, 170},   {200, -160},
        {-30, -30}, {540, 180}, {-540, 180}, {720, 0},    {720.5f, 0.5f}, {inf, 0}, {-inf, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [in, expected] : wrapped) EXPECT_NEAR(mathf::wrapAngle(in), expected, 1e-3f) << in;
    // In range comes back bit for bit; a huge angle folds at once and stays in range.
    EXPECT_EQ(mathf::wrapAngle(-0.1f), -0.1f);
    EXPECT_EQ(mathf::wrapAngle(179.9f), 179.9f);
    // At this size subtracting 360 leaves a float unchanged, so folding by repeated subtraction
    // would never end.
    for (float big : {3.0e38f, -1e30f}) {
        const float a = mathf::wrapAngle(big);
        EXPECT_TRUE(a > -180.0f && a <= 180.0f) << big;
    }
    // The result is the start plus half of the short 20 degree turn and is not wrapped, hence 360
    // and not 0.
    EXPECT_NEAR(mathf::lerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    // Negative input wraps upwards, where std::fmod would give -1.
    EXPECT_NEAR(mathf::repeat(-1.0f, 3.0f), 2.0f, 1e-6f);
    // A whole multiple of the length gives 0, never the length itself.
    EXPECT_NEAR(mathf::repeat(7.5f, 2.5f), 0.0f, 1e-6f);
    // The path climbs to 2 and returns over a period of 4, so 3.5 is on the way down at 4 - 3.5 =
    // 0.5.
    EXPECT_NEAR(mathf::pingPong(3.5f, 2.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(mathf::pingPong(1.0f, 2.0f), 1.0f, 1e-6f);
    EXPECT_EQ(mathf::moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(mathf::moveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_NEAR(mathf::moveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // Equal bounds would divide by zero; the answer is 0.
    EXPECT_EQ(mathf::inverseLerp(2.0f, 2.0f, 5.0f), 0.0f);
    EXPECT_EQ(mathf::inverseLerp(0.0f, 10.0f, 15.0f), 1.0f);
    EXPECT_EQ(mathf::lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(mathf::lerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
    EXPECT_EQ(mathf::sign(0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-0.1f), -1.0f);
}

TEST(Mathf, SmoothDampReachesTargetWithoutOvershoot) {
    // v is read and written by each smoothDamp call, so it must persist over the loop.
    float v = 0.0f, x = 0.0f;
    float prev = x;
    for (int i = 0; i < 500; ++i) {
        x = mathf::smoothDamp(x, 10.0f, v, 0.3f, mathf::Infinity, 0.02f);
        EXPECT_LE(x, 10.0f);
        // Together with the upper limit this forbids oscillation as well as overshoot.
        EXPECT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    // Speed cap: never faster than maxSpeed.
    v = 0.0f;
    x = 0.0f;
    // One second at a cap of 5 covers at most 5 of the 1000 units, so the target stays far off for
    // the whole loop.
    for (int i = 0; i < 50; ++i) {
        float next = mathf::smoothDamp(x, 1000.0f, v, 0.1f, 5.0f, 0.02f);
        EXPECT_LE((next - x) / 0.02f, 5.0f + 1e-3f);
        x = next;
    }
    // The angle form goes the short way round.
    v = 0.0f;
    float a = mathf::smoothDampAngle(350.0f, 10.0f, v, 0.2f, mathf::Infinity, 0.02f);
    // The target 10 is treated as 370, so the angle rises; the long way would make it fall.
    EXPECT_GT(a, 350.0f);
}

TEST(Mathf, PowersOfTwoAndNoise) {
    EXPECT_TRUE(mathf::isPowerOfTwo(64));
    EXPECT_FALSE(mathf::isPowerOfTwo(65));
    EXPECT_EQ(mathf::nextPowerOfTwo(65), 128);
    EXPECT_EQ(mathf::nextPowerOfTwo(64), 64);
    // 90 is 26 from 64 and 38 from 128; 100 is 36 from 64 and 28 from 128.
    EXPECT_EQ(mathf::closestPowerOfTwo(90), 64);
    EXPECT_EQ(mathf::closestPowerOfTwo(100), 128);
    // The range crosses zero, so negative coordinates are sampled too.
    for (float x = -5.0f; x < 5.0f; x += 0.37f) {
        float n = mathf::perlinNoise(x, x * 0.5f);
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
        // Equal input must give the identical value, with no hidden state between calls.
        EXPECT_EQ(n, mathf::perlinNoise(x, x * 0.5f));
    }
}
