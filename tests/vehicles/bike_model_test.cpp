// The motorbike's plain arithmetic: the gearbox's choice, the efficiency
// lookup, the steering divisor, the rear slide value, the ground's bank and
// the roll and pitch read from a rotation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/quaternion.h"
#include "vehicles/bike_model.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

TEST(BikeModel, TheGearboxShiftsOutOfAndIntoReverseOnlyNearAStandstill) {
    const struct {
        const char* what;
        int gear;
        float accel, speed, rpm;
        int expected;
    } cases[] = {
        {"reverse, forward pressed, rolling slowly", 0, 1.0f, 4.9f, 0.0f, 1},
        {"reverse, forward pressed, too fast", 0, 1.0f, 5.0f, 0.0f, 0},
        {"first, back pressed at a crawl", 1, -1.0f, 0.9f, 0.0f, -1},
        {"first, back pressed rolling: it brakes", 1, -1.0f, 1.0f, 0.0f, 0},
        {"revving past the up-shift on the throttle", 2, 1.0f, 50.0f, 4001.0f, 1},
        {"revving past the up-shift off the throttle", 2, 0.0f, 50.0f, 4001.0f, 0},
        {"lugging below the down-shift", 3, 1.0f, 20.0f, 1499.0f, -1},
        {"first never drops to reverse on low revs", 1, 0.0f, 0.0f, 0.0f, 0},
        {"reverse off the throttle stays", 0, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bike_model::wantedShift(c.gear, c.accel, c.speed, c.rpm, 4000.0f, 1500.0f), c.expected) << c.what;
}

TEST(BikeModel, LookupsAndDivisorsStayInRange) {
    // 22 entries of 250 RPM: the limiter's 5200 and 5500 are the last ones,
    // a negative or NaN reading the first, and no step a division by zero.
    EXPECT_EQ(bike_model::efficiencyIndex(1999.0f, 250.0f, 22), 7u);
    EXPECT_EQ(bike_model::efficiencyIndex(5200.0f, 250.0f, 22), 20u);
    EXPECT_EQ(bike_model::efficiencyIndex(90000.0f, 250.0f, 22), 21u);
    EXPECT_EQ(bike_model::efficiencyIndex(-40.0f, 250.0f, 22), 0u);
    EXPECT_EQ(bike_model::efficiencyIndex(std::numeric_limits<float>::quiet_NaN(), 250.0f, 22), 0u);
    EXPECT_EQ(bike_model::efficiencyIndex(3000.0f, 0.0f, 22), 0u);
    EXPECT_EQ(bike_model::efficiencyIndex(3000.0f, 250.0f, 0), 0u);

    // Full lock up to 30 km/h, then the angle divided by speed / 30.
    EXPECT_FLOAT_EQ(bike_model::steerDivisor(20.0f, 1.0f, 30.0f), 1.0f);
    EXPECT_FLOAT_EQ(bike_model::steerDivisor(60.0f, 1.0f, 30.0f), 2.0f);
    EXPECT_FLOAT_EQ(bike_model::steerDivisor(5000.0f, 1.0f, 30.0f), 30.0f);
    EXPECT_FLOAT_EQ(bike_model::steerDivisor(60.0f, 0.0f, 30.0f), 1.0f);

    // The handbrake takes the rear's grip to 0.48 of itself; the bank adds.
    EXPECT_FLOAT_EQ(bike_model::rearSlideValue(0.5f, true, 0.8f, 0.0f), 0.5f * 0.48f * 0.8f);
    EXPECT_FLOAT_EQ(bike_model::rearSlideValue(0.5f, false, 1.0f, -45.0f), 1.0f);
    EXPECT_FLOAT_EQ(bike_model::rearSlideValue(0.1f, false, 1.0f, 9.0f), 0.2f);
}

TEST(BikeModel, BankRollAndPitchReadTheWayTheBikeLeans) {
    // Two contacts along z on ground banked by 20 degrees about z: a bank of
    // 20 either way, signed by which way the ground falls.
    for (float bank : {20.0f, -20.0f}) {
        const Vector3 n = Quaternion::euler(0, 0, bank) * Vector3::up;
        EXPECT_NEAR(std::abs(bike_model::surfaceAngle({0, 0, 0.7f}, {0, 0, -0.7f}, n, n)), 20.0f, 1e-3f);
        EXPECT_NEAR(bike_model::surfaceAngle({0, 0, 0.7f}, {0, 0, -0.7f}, n, n),
                    -bike_model::surfaceAngle({0, 0, 0.7f}, {0, 0, -0.7f}, Quaternion::euler(0, 0, -bank) * Vector3::up,
                                              Quaternion::euler(0, 0, -bank) * Vector3::up),
                    1e-3f);
    }
    EXPECT_FLOAT_EQ(bike_model::surfaceAngle({0, 0, 0.7f}, {0, 0, -0.7f}, Vector3::up, Vector3::up), 0.0f);
    // Contacts on one point: no wheel line, no bank.
    EXPECT_FLOAT_EQ(bike_model::surfaceAngle({1, 0, 1}, {1, 0, 1}, Vector3::up, Vector3::up), 0.0f);

    // Roll about the bike's forward axis, whatever the heading; positive leans left.
    EXPECT_NEAR(bike_model::rollDegrees(Quaternion::euler(0, 130, 25)), 25.0f, 1e-3f);
    EXPECT_NEAR(bike_model::rollDegrees(Quaternion::euler(0, -40, -60)), -60.0f, 1e-3f);
    EXPECT_NEAR(bike_model::pitchDegrees(Quaternion::euler(15, 0, 0)), 15.0f, 1e-3f);
    // A quaternion whose rounding puts the sine past 1 reads 90, not NaN.
    const Quaternion past{0.7072f, 0.7072f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(bike_model::rollDegrees(past), 90.0f);
    EXPECT_FLOAT_EQ(bike_model::rollDegrees(Quaternion{0.0f, 0.0f, 0.7072f, 0.7072f}), 90.0f);
}

}  // namespace
