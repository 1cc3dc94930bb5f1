// The basic car on the flat test ground: pulling away, top speed against the
// drive-force curve, braking to a stop and turning circles, all upright.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/tire_model.h"

namespace vehicle_test {
namespace {

constexpr float kGround = 3000.0f;

// Time for the car to go from rest to `fraction` of its top speed when only
// the drive-force curve acts on it (all four wheels driven, no drag): the
// same Euler steps the physics takes.
float impliedTime(const VehicleController& vc, float mass, float fraction) {
    tire_model::ForceBiasCache cache;
    tire_model::DriveCurve curve{vc.maxSpeedForward, vc.maxSpeedReverse, vc.forceCurveShape};
    float v = 0.0f, t = 0.0f;
    const float dt = 0.02f, target = fraction * vc.maxSpeedForward;
    while (v < target && t < 600.0f) {
        float f = 4.0f * tire_model::ComputeDriveForce(vc.maxDriveForce, vc.maxDriveForce, v, curve, cache);
        v += f / mass * dt;
        t += dt;
    }
    return t;
}

TEST_F(VehicleTest, FullThrottleReachesTopSpeedInTheTimeTheCurveImplies) {
    car_template::buildFlatTestGround(kGround);
    VehicleController* vc = spawnCar({0, 0, -1400.0f});
    ASSERT_NE(vc, nullptr);
    steps(50);
    EXPECT_NEAR(vc->speed(), 0.0f, 0.01f);

    const float top = vc->maxSpeedForward;
    const float implied95 = impliedTime(*vc, vc->cachedRigidbody()->mass(), 0.95f);
    drive(vc, 1.0f);
    float reached95 = -1.0f, fastest = 0.0f, leastUpright = 1.0f;
    for (int i = 1; i <= 1250; ++i) {
        steps(1);
        if (reached95 < 0.0f && vc->speed() >= 0.95f * top) reached95 = i * 0.02f;
        fastest = std::max(fastest, vc->speed());
        leastUpright = std::min(leastUpright, uprightness(vc));
    }
    ASSERT_GT(reached95, 0.0f) << "never reached 95 % of top speed; fastest " << fastest;
    EXPECT_NEAR(reached95, implied95, 0.1f * implied95);
    // It gets to top speed and holds it there without overshooting.
    EXPECT_GT(fastest, 0.99f * top);
    EXPECT_LT(fastest, 1.01f * top);
    EXPECT_NEAR(vc->speed(), top, 0.01f * top);
    EXPECT_GT(leastUpright, 0.99f);
}

TEST_F(VehicleTest, FullBrakeStopsTheCarAndKeepsItStopped) {
    car_template::buildFlatTestGround(kGround);
    VehicleController* vc = spawnCar();
    steps(25);
    drive(vc, 1.0f);
    while (vc->speed() < 20.0f) steps(1);
    Vector3 from = vc->transform()->position();
    drive(vc, 0.0f, 1.0f);
    int stepsToStop = 0;
    float leastUpright = 1.0f;
    while (vc->speed() > 0.05f && stepsToStop < 500) {
        steps(1);
        ++stepsToStop;
        leastUpright = std::min(leastUpright, uprightness(vc));
    }
    // Four brakes of 3000 N on 1200 kg, limited by the tyres' grip (about 1 g):
    // roughly 2 s and 20 m from 20 m/s.
    EXPECT_LT(stepsToStop * 0.02f, 3.0f);
    EXPECT_GT(stepsToStop * 0.02f, 1.5f);
    float distance = (vc->transform()->position() - from).magnitude();
    EXPECT_GT(distance, 15.0f);
    EXPECT_LT(distance, 35.0f);
    Vector3 stopped = vc->transform()->position();
    steps(100);
    EXPECT_LT((vc->transform()->position() - stopped).magnitude(), 0.1f);
    EXPECT_LT(vc->cachedRigidbody()->velocity().magnitude(), 0.05f);
    EXPECT_GT(leastUpright, 0.98f);
}

// Least-squares circle through the points in the ground plane (x, z).
Vector3 fitCircleCentre(const std::vector<Vector3>& points) {
    // x^2 + z^2 + D x + E z + F = 0, solved by the normal equations.
    double a[3][4] = {};
    for (const Vector3& p : points) {
        double row[3] = {p.x, p.z, 1.0}, rhs = -(double(p.x) * p.x + double(p.z) * p.z);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) a[i][j] += row[i] * row[j];
            a[i][3] += row[i] * rhs;
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int r = c + 1; r < 3; ++r) {
            double f = a[r][c] / a[c][c];
            for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
        }
    }
    double x[3];
    for (int r = 2; r >= 0; --r) {
        double s = a[r][3];
        for (int k = r + 1; k < 3; ++k) s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return Vector3(static_cast<float>(-x[0] / 2), 0.0f, static_cast<float>(-x[1] / 2));
}

TEST_F(VehicleTest, FullSteeringAtLowSpeedDrivesACircle) {
    car_template::buildFlatTestGround(kGround);
    VehicleController* vc = spawnCar();
    steps(25);
    std::vector<Vector3> path;
    float leastUpright = 1.0f, heading = 0.0f, lastYaw = vc->transform()->eulerAngles().y;
    for (int i = 0; i < 1500; ++i) {
        // Hold about 4 m/s.
        drive(vc, mathf::clamp01(0.1f + 0.2f * (4.0f - vc->speed())), 0.0f, 1.0f);
        steps(1);
        float yaw = vc->transform()->eulerAngles().y;
        heading += mathf::deltaAngle(lastYaw, yaw);
        lastYaw = yaw;
        leastUpright = std::min(leastUpright, uprightness(vc));
        if (i >= 500) path.push_back(vc->transform()->position());
    }
    // Turning right (clockwise seen from above), several full turns.
    EXPECT_GT(heading, 3.0f * 360.0f);
    EXPECT_GT(leastUpright, 0.97f);

    Vector3 centre = fitCircleCentre(path);
    float least = 1e9f, most = 0.0f;
    for (const Vector3& p : path) {
        float r = Vector2(p.x - centre.x, p.z - centre.z).magnitude();
        least = std::min(least, r);
        most = std::max(most, r);
    }
    // A 2.7 m wheelbase at 35 degrees of lock turns on about 4 to 5 m.
    EXPECT_GT(least, 3.0f);
    EXPECT_LT(most, 8.0f);
    EXPECT_LT(most - least, 0.1f * most) << least << " .. " << most;
}

TEST_F(VehicleTest, CarAtExactRestStaysFiniteAndPullsAway) {
    car_template::buildFlatTestGround(kGround);
    LogCapture log;
    VehicleController* vc = spawnCar();
    steps(100);
    auto allFinite = [&] {
        for (const auto& wd : vc->wheelData()) {
            if (!finite(wd.tireSlip) || !finite(wd.tireForce) || !finite(wd.dragForce) || !finite(wd.localVelocity) ||
                !finite(wd.localRigForce) || !std::isfinite(wd.angularVelocity) ||
                !std::isfinite(wd.combinedTireSlip) || !std::isfinite(wd.downforceRatio) ||
                !std::isfinite(wd.suspensionCompression))
                return false;
        }
        return std::isfinite(vc->speed()) && std::isfinite(vc->speedAngle()) && std::isfinite(vc->steerAngle()) &&
               finite(vc->cachedRigidbody()->velocity()) && finite(vc->transform()->position());
    };
    EXPECT_TRUE(allFinite());
    EXPECT_FALSE(log.contains("not finite")) << (log.lines().empty() ? "" : log.lines().front());
    drive(vc, 1.0f);
    steps(50);
    EXPECT_TRUE(allFinite());
    EXPECT_GT(vc->speed(), 4.0f);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// Without weight the wheels stand on the ground with no load at all: no grip
// anywhere, the case where the slip minimum used to divide zero by zero.
TEST_F(VehicleTest, WeightlessCarOnItsWheelsStaysFinite) {
    car_template::buildFlatTestGround(kGround);
    LogCapture log;
    VehicleController* vc = spawnCar();
    steps(60);
    Physics::setGravity(Vector3::zero);
    vc->cachedRigidbody()->setVelocity(Vector3::zero);
    vc->cachedRigidbody()->setAngularVelocity(Vector3::zero);
    steps(20);
    drive(vc, 0.0f, 1.0f);
    steps(5);
    drive(vc, 1.0f, 0.0f, 0.5f);
    steps(5);
    for (const auto& wd : vc->wheelData()) {
        EXPECT_TRUE(finite(wd.tireSlip) && finite(wd.tireForce) && std::isfinite(wd.angularVelocity));
        EXPECT_TRUE(std::isfinite(wd.combinedTireSlip));
    }
    EXPECT_TRUE(finite(vc->cachedRigidbody()->velocity()));
    EXPECT_FALSE(log.contains("not finite"));
}

TEST_F(VehicleTest, TyresHoldTheContactOnlyWhileGravityPullsTheCarDown) {
    car_template::buildFlatTestGround(kGround);
    VehicleController* vc = spawnCar();
    steps(60);
    struct Case {
        const char* name;
        Vector3 gravity;
        bool holds;
    } cases[] = {
        {"normal gravity", {0, -9.81f, 0}, true},
        {"no gravity: the sprung mass", {0, 0, 0}, true},
        {"gravity pulling up: nothing to hold", {0, 9.81f, 0}, false},
    };
    for (const Case& c : cases) {
        // The wheels still report the last step's ground hit; the car crawls sideways.
        Physics::setGravity(c.gravity);
        vc->cachedRigidbody()->setVelocity({0.3f, 0, 0});
        steps(1);
        for (const auto& wd : vc->wheelData()) {
            ASSERT_TRUE(wd.grounded) << c.name;
            if (c.holds) EXPECT_LT(wd.localRigForce.x, -100.0f) << c.name;
            else EXPECT_EQ(wd.localRigForce.x, 0.0f) << c.name;
        }
        Physics::setGravity({0, -9.81f, 0});
        vc->cachedRigidbody()->setVelocity(Vector3::zero);
        steps(30);
    }
}

}  // namespace
}  // namespace vehicle_test
