// The tyre model's numbers: the drive-force curve at fractions of top speed,
// the drive and brake demand of one wheel, grip, slip and spin.

#include <cmath>
#include <limits>

#include "engine/physics/wheel_collider.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/tire_model.h"

namespace vehicle_test {
namespace {

using tire_model::ComputeDriveForce;
using tire_model::DriveCurve;
using tire_model::ForceBiasCache;

struct CurveCase {
    const char* name;
    float shape;
    float speed;   // as a fraction of the top speed for its direction
    float demand;  // as a fraction of the limit
    float expected;
};

TEST(DriveForceCurveTest, ForceAtFractionsOfTopSpeed) {
    const float top = 30.0f, reverse = 12.0f, limit = 2000.0f;
    const CurveCase cases[] = {
        // Linear fall-off with the default shape.
        {"standstill", 0.5f, 0.0f, 1.0f, 1.0f},
        {"quarter", 0.5f, 0.25f, 1.0f, 0.75f},
        {"half", 0.5f, 0.5f, 1.0f, 0.5f},
        {"three quarters", 0.5f, 0.75f, 1.0f, 0.25f},
        {"half demand at half speed", 0.5f, 0.5f, 0.5f, 0.5f},
        {"quarter demand at half speed", 0.5f, 0.5f, 0.25f, 0.25f},
        {"top speed", 0.5f, 1.0f, 1.0f, 0.0f},
        // Beyond top speed the wheel pushes back whatever the throttle says.
        {"one and a half", 0.5f, 1.5f, 1.0f, -0.5f},
        {"one and a half, no throttle", 0.5f, 1.5f, 0.0f, -0.5f},
        {"twice", 0.5f, 2.0f, 1.0f, -1.0f},
        {"three times", 0.5f, 3.0f, 1.0f, -1.0f},
        // Against the motion: the full demand, and beyond top speed added to the push-back.
        {"braking by throttle at half speed", 0.5f, 0.5f, -1.0f, -1.0f},
        {"braking by throttle beyond top", 0.5f, 1.5f, -0.25f, -0.75f},
        {"braking by throttle far beyond top", 0.5f, 1.5f, -1.0f, -1.0f},
        // Other shapes: x^2 curves at 0.25 and 0.75, the extremes 0 and 1.
        {"early fall at half speed", 0.25f, 0.5f, 1.0f, 0.25f},
        {"late fall at half speed", 0.75f, 0.5f, 1.0f, 0.75f},
        {"late fall at 0.9", 0.75f, 0.9f, 1.0f, 0.19f},
        {"shape 0 below top", 0.0f, 0.5f, 1.0f, 0.0f},
        {"shape 1 below top", 1.0f, 0.5f, 1.0f, 1.0f},
        {"shape 1 just below top", 1.0f, 0.99f, 1.0f, 1.0f},
    };
    for (const CurveCase& c : cases) {
        ForceBiasCache cache;
        DriveCurve curve{top, reverse, c.shape};
        float f = ComputeDriveForce(c.demand * limit, limit, c.speed * top, curve, cache);
        EXPECT_NEAR(f / limit, c.expected, 1e-3f) << c.name;
    }
}

TEST(DriveForceCurveTest, ReverseUsesTheReverseTopSpeed) {
    ForceBiasCache cache;
    DriveCurve curve{30.0f, 12.0f, 0.5f};
    // Reversing at half the reverse top speed: half the force, backwards.
    EXPECT_NEAR(ComputeDriveForce(-2000.0f, 2000.0f, -6.0f, curve, cache), -1000.0f, 0.1f);
    // Forward throttle while rolling backwards is not reduced by the curve.
    EXPECT_NEAR(ComputeDriveForce(2000.0f, 2000.0f, -11.0f, curve, cache), 2000.0f, 0.1f);
    // Beyond the reverse top speed the push-back is forward.
    EXPECT_NEAR(ComputeDriveForce(-2000.0f, 2000.0f, -18.0f, curve, cache), 1000.0f, 0.1f);
}

TEST(DriveForceCurveTest, ZeroTopSpeedNeitherDividesByZeroNorPushesAParkedCar) {
    ForceBiasCache cache;
    DriveCurve curve{0.0f, 0.0f, 0.5f};
    EXPECT_EQ(ComputeDriveForce(2000.0f, 2000.0f, 0.0f, curve, cache), 0.0f);
    EXPECT_EQ(ComputeDriveForce(0.0f, 2000.0f, 0.0f, curve, cache), 0.0f);
    // Moving at all is beyond top speed: full push-back against the motion.
    EXPECT_NEAR(ComputeDriveForce(2000.0f, 2000.0f, 1.0f, curve, cache), -2000.0f, 1e-3f);
}

TEST(DriveForceCurveTest, ExponentIsCachedPerShape) {
    ForceBiasCache cache;
    EXPECT_NEAR(tire_model::Bias(0.5f, 0.25f, cache), 0.25f, 1e-4f);
    EXPECT_EQ(cache.lastBias, 0.25f);
    EXPECT_NEAR(cache.lastExponent, 2.0f, 1e-3f);
    // A changed cache entry is what the next call with the same shape uses.
    cache.lastExponent = 3.0f;
    EXPECT_NEAR(tire_model::Bias(0.5f, 0.25f, cache), 0.125f, 1e-4f);
    // The linear shape and the bounds are not stored.
    EXPECT_EQ(tire_model::Bias(0.3f, 0.5f, cache), 0.3f);
    EXPECT_EQ(tire_model::Bias(0.3f, 1.0f, cache), 1.0f);
    EXPECT_EQ(cache.lastBias, 0.25f);
    EXPECT_NEAR(tire_model::BiasedLerp(-0.5f, 0.5f, cache), -0.5f, 1e-6f);
}

TEST(TireBalanceTest, RampAndBalancedValuesPerAxle) {
    struct Case {
        float bias, ratio, ramp, balanced;
    } cases[] = {
        {0.5f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 2.0f}, {1.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.25f, 1.0f, 0.5f, 0.5f}, {0.25f, 0.0f, 1.0f, 1.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(tire_model::GetRampBalancedValue(1.0f, c.bias, c.ratio), c.ramp, 1e-6f) << c.bias << " " << c.ratio;
        EXPECT_NEAR(tire_model::GetBalancedValue(1.0f, c.bias, c.ratio), c.balanced, 1e-6f) << c.bias << " " << c.ratio;
    }
}

// One wheel record on a controller that is on no car: the tyre steps read
// only the record, the controller's fields and the collider's radius.
class TireStepTest : public ::testing::Test {
protected:
    VehicleController vc;
    WheelCollider collider;
    VehicleWheelData wd;

    void SetUp() override {
        collider.setRadius(0.5f);
        wd.collider = &collider;
        wd.positionRatio = 1.0f;
    }
    // Plenty of grip and a contact that the tyre would need any force to hold:
    // the tyre force then shows the demanded force itself. A crawl forwards
    // points the friction circle along the wheel.
    void holdWithAnyForce() {
        wd.grounded = true;
        wd.downforce = 1e7f;
        wd.angularVelocity = 0.0f;
        wd.localVelocity = Vector2(0.0f, 0.01f);
        wd.localRigForce = Vector2(0.0f, -1e9f);
    }
};

struct DemandCase {
    const char* name;
    float throttle, brake, handbrake;
    bool drive, brakes, handbrakes;
    float positionRatio, driveBalance, brakeBalance;
    bool braking;
    float finalInput;
    float force;  // magnitude of the demanded force
};

TEST_F(TireStepTest, DriveAndBrakeDemand) {
    const DemandCase cases[] = {
        {"no input: rolling resistance", 0, 0, 0, true, true, false, 1, 0.5f, 0.5f, true, 0.05f, 150},
        {"full throttle", 1, 0, 0, true, true, false, 1, 0.5f, 0.5f, false, 1.0f, 2000},
        {"half throttle", 0.5f, 0, 0, true, true, false, 1, 0.5f, 0.5f, false, 0.475f, 950},
        {"throttle at the rolling resistance", 0.05f / 1.05f, 0, 0, true, true, false, 1, 0.5f, 0.5f, false, 0.0f, 0},
        {"full reverse", -1, 0, 0, true, true, false, 1, 0.5f, 0.5f, false, -1.0f, 2000},
        {"throttle on a wheel that does not drive", 1, 0, 0, false, true, false, 1, 0.5f, 0.5f, true, 0.05f, 150},
        {"full throttle and full brake", 1, 1, 0, true, true, false, 1, 0.5f, 0.5f, false, 0.05f, 100},
        {"full brake", 0, 1, 0, true, true, false, 1, 0.5f, 0.5f, true, 1.0f, 3000},
        {"half brake", 0, 0.5f, 0, true, true, false, 1, 0.5f, 0.5f, true, 0.525f, 1575},
        {"handbrake on a handbrake wheel", 0, 0, 1, false, false, true, 0, 0.5f, 0.5f, true, 1.0f, 3000},
        {"handbrake on a wheel without one", 0, 0, 1, false, true, false, 0, 0.5f, 0.5f, true, 0.05f, 150},
        {"larger of brake and handbrake", 0, 0.3f, 0.8f, false, true, true, 0, 0.5f, 0.5f, true, 0.81f, 2430},
        {"no brakes at all: still rolling resistance", 0, 1, 1, false, false, false, 0, 0.5f, 0.5f, true, 0.05f, 150},
        {"brakes all on the front, front wheel", 0, 1, 0, false, true, false, 1, 0.5f, 1.0f, true, 1.0f, 3000},
        {"brakes all on the front, rear wheel", 0, 1, 0, false, true, false, 0, 0.5f, 1.0f, true, 1.0f, 0},
        {"drive towards the rear, front wheel", 1, 0, 0, true, true, false, 1, 0.25f, 0.5f, false, 1.0f, 1000},
        {"drive towards the rear, rear wheel", 1, 0, 0, true, true, false, 0, 0.25f, 0.5f, false, 1.0f, 2000},
    };
    for (const DemandCase& c : cases) {
        holdWithAnyForce();
        vc.throttleInput = c.throttle;
        vc.brakeInput = c.brake;
        vc.handbrakeInput = c.handbrake;
        vc.driveBalance = c.driveBalance;
        vc.brakeBalance = c.brakeBalance;
        wd.wheel.drive = c.drive;
        wd.wheel.brake = c.brakes;
        wd.wheel.handbrake = c.handbrakes;
        wd.positionRatio = c.positionRatio;
        vc.ComputeTireForces(wd);
        EXPECT_EQ(wd.isBraking, c.braking) << c.name;
        EXPECT_NEAR(wd.finalInput, c.finalInput, 1e-4f) << c.name;
        EXPECT_NEAR(std::fabs(wd.tireForce.y), c.force, 0.05f) << c.name;
    }
}

TEST_F(TireStepTest, NoLoadAtExactRestGivesNoGripAndNoNaN) {
    wd.grounded = true;
    wd.downforce = 0.0f;
    wd.localVelocity = Vector2(0.0f, 0.0f);
    wd.localRigForce = Vector2(0.0f, 0.0f);
    for (float throttle : {0.0f, 1.0f}) {
        vc.throttleInput = throttle;
        wd.wheel.drive = true;
        wd.angularVelocity = 0.0f;
        vc.ComputeTireForces(wd);
        vc.ComputeExtendedTireData(wd, 3000.0f);
        EXPECT_TRUE(std::isfinite(wd.tireSlip.x) && std::isfinite(wd.tireSlip.y)) << throttle;
        EXPECT_EQ(wd.tireForce.x, 0.0f);
        EXPECT_EQ(wd.tireForce.y, 0.0f);
        EXPECT_TRUE(std::isfinite(wd.angularVelocity));
        EXPECT_TRUE(std::isfinite(wd.combinedTireSlip));
    }
    // Braked: no minimum slip from a tyre without grip.
    vc.throttleInput = 0.0f;
    vc.brakeInput = 1.0f;
    wd.angularVelocity = 0.0f;
    vc.ComputeTireForces(wd);
    EXPECT_EQ(wd.tireSlip.y, 0.0f);
    // Sideways slip on an unloaded wheel: the quotient is unbounded, the
    // slip limit (here the brake slip) applies.
    wd.localVelocity = Vector2(1.0f, 0.0f);
    wd.angularVelocity = 0.0f;
    vc.ComputeTireForces(wd);
    EXPECT_NEAR(wd.tireSlip.y, vc.maxBrakeSlip, 1e-5f);
}

TEST_F(TireStepTest, GuaranteedDownforceGivesAnUnloadedWheelGrip) {
    holdWithAnyForce();
    wd.downforce = 0.0f;
    wd.wheel.drive = true;
    vc.maxDriveForce = 20000.0f;
    vc.throttleInput = 1.0f;
    vc.guaranteedMinDownForce = 9600.0f;
    vc.ComputeTireForces(wd);
    EXPECT_NEAR(wd.tireForce.y, 9600.0f, 0.5f);
    // Ground records scale the grip.
    auto ice = std::make_shared<GroundMaterial>();
    ice->grip = 0.25f;
    wd.groundMaterial = ice;
    vc.ComputeTireForces(wd);
    EXPECT_NEAR(wd.tireForce.y, 2400.0f, 0.5f);
    // The grip is shared with the sideways direction: a slide leaves less for driving.
    wd.groundMaterial = nullptr;
    wd.localVelocity = Vector2(3.0f, 0.0f);
    wd.localRigForce = Vector2(-1e9f, 0.0f);
    vc.ComputeTireForces(wd);
    float total = wd.tireForce.magnitude();
    EXPECT_NEAR(total, 9600.0f, 1.0f);
    EXPECT_LT(wd.tireForce.y, 9600.0f * 0.9f);
}

TEST_F(TireStepTest, SpinInTheAirAndOnTheGround) {
    // In the air with full throttle: no force, the wheel spins up by the drive slip.
    wd.grounded = false;
    wd.wheel.drive = true;
    wd.localVelocity = Vector2(0.0f, 10.0f);
    vc.throttleInput = 1.0f;
    vc.ComputeTireForces(wd);
    EXPECT_EQ(wd.tireForce.y, 0.0f);
    EXPECT_NEAR(wd.angularVelocity, (10.0f + 4.0f) / 0.5f, 1e-4f);
    // Throttle against the motion: the drive slip grows by the rolling speed.
    vc.throttleInput = -1.0f;
    vc.ComputeTireForces(wd);
    EXPECT_NEAR(wd.angularVelocity, (10.0f - (4.0f + 10.0f)) / 0.5f, 1e-4f);
    // Fully locked brake in the air (slip mode): the wheel turns slower than
    // the ground by the brake slip.
    vc.throttleInput = 0.0f;
    vc.brakeInput = 1.0f;
    vc.ComputeTireForces(wd);
    EXPECT_NEAR(wd.angularVelocity, (10.0f - 2.0f) / 0.5f, 1e-4f);

    // On the ground, free rolling with the drift multiplier of 4: the tyre
    // sees a slip of -3 times the speed and keeps little sideways grip.
    vc.brakeInput = 0.0f;
    vc.rollingResistance = 0.0f;
    vc.throttleInput = 0.0f;
    wd.wheel.drive = false;
    wd.grounded = true;
    wd.downforce = 3000.0f;
    wd.localVelocity = Vector2(1.0f, 10.0f);
    wd.localRigForce = Vector2(-1e9f, 0.0f);
    wd.angularVelocity = 10.0f / 0.5f;
    vc.lateralSlipMultiplier = 4.0f;
    vc.ComputeTireForces(wd);
    EXPECT_NEAR(wd.tireSlip.y, -30.0f, 1e-3f);
    float sideways = std::fabs(wd.tireForce.x);
    vc.lateralSlipMultiplier = 1.0f;
    wd.angularVelocity = 10.0f / 0.5f;
    vc.ComputeTireForces(wd);
    EXPECT_GT(std::fabs(wd.tireForce.x), 10.0f * sideways);
}

TEST_F(TireStepTest, ForceToSlipOfZeroSetWithoutValidationGivesNoNaNSpin) {
    // A wheel in the air whose demanded force is 0 (no drive, brake force 0):
    // the surplus is 0 / the force-to-slip value.
    wd.grounded = false;
    wd.localVelocity = Vector2(0.0f, 10.0f);
    vc.maxBrakeForce = 0.0f;
    vc.brakeForceToMaxSlip = 0.0f;
    vc.driveForceToMaxSlip = 0.0f;
    for (bool driving : {false, true}) {
        wd.wheel.drive = driving;
        vc.throttleInput = driving ? 0.05f / 1.05f : 0.0f;  // a demand of exactly 0 when driving
        vc.ComputeTireForces(wd);
        EXPECT_EQ(wd.isBraking, !driving);
        EXPECT_NEAR(wd.angularVelocity, 10.0f / 0.5f, 1e-3f) << driving;
    }
}

TEST(CombinedSlipTest, SidewaysSlipWeightedByItsShareOfTheMotion) {
    EXPECT_NEAR(tire_model::ComputeCombinedSlip({3, 4}, {3, 1}), std::sqrt(1.8f * 1.8f + 1.0f), 1e-5f);
    // Below 1 cm/s the plain length of the slip.
    EXPECT_NEAR(tire_model::ComputeCombinedSlip({0, 0}, {3, 4}), 5.0f, 1e-6f);
}

}  // namespace
}  // namespace vehicle_test

namespace vehicle_test {
namespace {

struct SpinCase {
    const char* name;
    bool grounded;
    float throttle, brake;
    VehicleController::BrakeMode mode;
    bool tractionControl, brakeAssist;
    float expected;  // rad/s for a 0.5 m wheel at 10 m/s
    float assistRatio = 1.0f;
};

// Spin of a wheel whose tyre passes on none of the demanded force (in the
// air, or on the ground without load): all of the surplus goes into slip.
TEST_F(TireStepTest, SpinAtFullSurplusPerBrakeModeAndAssist) {
    using Mode = VehicleController::BrakeMode;
    const SpinCase cases[] = {
        {"driving in the air", false, 1, 0, Mode::Slip, false, false, (10 + 4) / 0.5f},
        {"traction control keeps 0.1 m/s of drive slip", true, 1, 0, Mode::Slip, true, false, (10 + 0.1f) / 0.5f},
        {"traction control does nothing in the air", false, 1, 0, Mode::Slip, true, false, (10 + 4) / 0.5f},
        {"slip-mode brake: 2 m/s slower than the ground", false, 0, 1, Mode::Slip, false, false, (10 - 2) / 0.5f},
        {"ratio-mode brake: half the ground speed", false, 0, 1, Mode::Ratio, false, false, (10 - 5) / 0.5f},
        {"brake assist limits the slip to 0.1 m/s", true, 0, 1, Mode::Slip, false, true, (10 - 0.1f) / 0.5f},
        {"full brake assist in ratio mode: 0.1 m/s as well", true, 0, 1, Mode::Ratio, false, true,
         (10 - 0.1f) / 0.5f},
        // Half way: slip 10 -> 5.05 m/s, ratio 0.5 -> 0.275.
        {"half brake assist in ratio mode", true, 0, 1, Mode::Ratio, false, true, (10 - 2.75f) / 0.5f, 0.5f},
    };
    for (const SpinCase& c : cases) {
        wd = VehicleWheelData();
        wd.collider = &collider;
        wd.positionRatio = 1.0f;
        wd.wheel.drive = true;
        wd.grounded = c.grounded;
        wd.downforce = 0.0f;
        wd.localVelocity = Vector2(0.0f, 10.0f);
        wd.angularVelocity = 10.0f / 0.5f;
        vc.throttleInput = c.throttle;
        vc.brakeInput = c.brake;
        vc.brakeMode = c.mode;
        vc.tractionControl = c.tractionControl;
        vc.brakeAssist = c.brakeAssist;
        vc.brakeAssistRatio = c.assistRatio;
        vc.ComputeTireForces(wd);
        EXPECT_NEAR(wd.angularVelocity, c.expected, 1e-3f) << c.name;
    }
}

}  // namespace
}  // namespace vehicle_test
