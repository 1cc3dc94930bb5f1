// The basic bike's handling on flat asphalt, against the figures it is tuned
// to: launch and top speed, braking, cornering grip before the rear lets go,
// the handbrake's hold on the rear, and a full-lock turn at 60 km/h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "engine/platform/input.h"
#include "tests/vehicles/bike_fixture.h"

namespace vehicle_test {

namespace {

float signedPitch(const BikeControl* bike) {
    const float x = bike->transform()->eulerAngles().x;
    return x > 180.0f ? x - 360.0f : x;
}

// Degrees turned since `from`, -180..180.
float turned(float from, float to) {
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return d;
}

}  // namespace

TEST_F(BikeTest, FullThrottleReaches100InFifteenSecondsAndTopsOutBetween120And220) {
    BikeControl* bike = spawnBike({0, 0, -1400});
    bike->setKey("forward", true, false);
    float to100 = -1.0f, top = 0.0f;
    for (int i = 0; i < 3000; ++i) {  // a minute
        steps(1);
        if (to100 < 0.0f && bike->speed >= 100.0f) to100 = (i + 1) * 0.02f;
        top = std::max(top, bike->speed);
    }
    EXPECT_GT(to100, 0.0f);
    EXPECT_LE(to100, 15.0f);
    EXPECT_GE(top, 120.0f);
    EXPECT_LE(top, 220.0f);
    EXPECT_EQ(bike->currentGear, 5);
    EXPECT_LT(std::abs(roll(bike)), 5.0f);
}

TEST_F(BikeTest, BrakingFrom60StopsWithin12To30MetresWithoutFlipping) {
    BikeControl* bike = spawnBike();
    ASSERT_TRUE(reach(bike, 60.0f));
    const Vector3 from = bike->transform()->position();
    float worstPitch = 0.0f;
    bike->setKey("backward", true, false);
    int n = 0;
    for (; n < 600 && bike->speed > 0.5f; ++n) {
        steps(1);
        worstPitch = std::max(worstPitch, std::abs(signedPitch(bike)));
    }
    const float distance = (bike->transform()->position() - from).magnitude();
    EXPECT_GE(distance, 12.0f);
    EXPECT_LE(distance, 30.0f);
    EXPECT_LT(worstPitch, 20.0f) << "no stoppie, no flip";
    EXPECT_GT(bike->transform()->up().y, 0.95f);
}

TEST_F(BikeTest, CorneringAt60HoldsBetween06And12GBeforeTheRearSlidesAndTheHandbrakeLetsItGo) {
    BikeControl* bike = spawnBike();
    ASSERT_TRUE(reach(bike, 60.0f));
    // The rear's sideways hold at its peak, without and with the handbrake.
    auto rearPeak = [bike] {
        const WheelFrictionCurve c = rear(bike)->sidewaysFriction();
        return c.evaluate(c.asymptoteSlip) * rear(bike)->sprungMass() * 9.81f;
    };
    steps(2);
    const float free = rearPeak();
    bike->setKey("handbrake", true, false);
    steps(2);
    const float held = rearPeak();
    bike->setKey("handbrake", false, false);
    EXPECT_GT(free, 0.0f);
    EXPECT_LE(held / free, 0.7f);

    // Tilt wound in over six seconds at a steady 60 km/h: the lateral
    // acceleration (speed times yaw rate, over a fifth of a second) the bike
    // holds while the rear still grips.
    CarMain::accelerometerControls = true;
    std::deque<float> yaws;
    float held_g = 0.0f;
    bool rearSlid = false;
    for (int i = 0; i < 360 && !rearSlid; ++i) {
        Input::setAccelerationOverride(Vector3(std::min(1.0f, i / 300.0f), -0.64f, -0.77f));
        bike->setKey("forward", bike->speed < 60.0f, false);
        steps(1);
        yaws.push_back(heading(bike));
        if (yaws.size() > 10) yaws.pop_front();
        WheelHit hit;
        rearSlid = rear(bike)->getGroundHit(hit) && std::abs(hit.sidewaysSlip) > 1.0f;
        if (yaws.size() == 10 && !rearSlid) {
            const float yawRate = turned(yaws.front(), yaws.back()) * mathf::Deg2Rad / (9 * 0.02f);
            held_g = std::max(held_g, std::abs(yawRate) * bike->speed / 3.6f / 9.81f);
        }
    }
    Input::setAccelerationOverride(std::nullopt);
    EXPECT_GE(held_g, 0.6f);
    EXPECT_LE(held_g, 1.2f);
}

TEST_F(BikeTest, RightHeldAt60LeansAndTurnsAndTheBikeStandsUpOnRelease) {
    BikeControl* bike = spawnBike();
    ASSERT_TRUE(reach(bike, 60.0f));
    const float from = heading(bike);
    float worstRoll = 0.0f;
    bike->setKey("right", true, false);
    for (int i = 0; i < 150; ++i) {  // 3 s, the speed held
        bike->setKey("forward", bike->speed < 60.0f, false);
        steps(1);
        worstRoll = std::max(worstRoll, std::abs(roll(bike)));
    }
    EXPECT_GE(turned(from, heading(bike)), 45.0f);
    EXPECT_LT(roll(bike), -10.0f) << "leaning into the right-hand turn";
    EXPECT_LT(worstRoll, 60.0f);
    bike->setKey("right", false, false);
    bike->setKey("forward", false, false);
    steps(100);  // 2 s
    EXPECT_LT(std::abs(roll(bike)), 5.0f);
}

}  // namespace vehicle_test
