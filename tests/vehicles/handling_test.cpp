// The basic car at the limit and at rest: how hard it corners, a lane change
// at motorway speed with digital keys, parking on slopes, a hard landing,
// and input that is not a number.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/vehicles/vehicle_fixture.h"

namespace vehicle_test {
namespace {

constexpr float kGround = 3000.0f;

float headingOf(const VehicleController* vc) {
    Vector3 f = vc->transform()->forward();
    return std::atan2(f.x, f.z) * mathf::Rad2Deg;
}

// The car on the flat, settled, then rolling straight ahead at `speed`.
VehicleController* carAt(float speed) {
    car_template::buildFlatTestGround(kGround);
    car_template::registerCarTemplates();
    GameObject* original = Resources::load(car_template::kCarTemplate);
    auto* vc = Object::instantiate(original, {0, 0, -1400.0f}, Quaternion::identity())->getComponent<VehicleController>();
    for (int i = 0; i < 25; ++i) Engine::runFrame(0.02f);
    vc->cachedRigidbody()->setVelocity({0, 0, speed});
    for (auto& wd : vc->wheelData()) wd.angularVelocity = speed / wd.collider->radius();
    return vc;
}

// A ground rising at `grade` (rise over run) along +z, the car on it facing uphill.
VehicleController* carOnSlope(float grade) {
    GameObject* ground = car_template::buildFlatTestGround(400.0f);
    const float angle = std::atan(grade);
    ground->transform()->setRotation(Quaternion::euler(-angle * mathf::Rad2Deg, 0, 0));
    car_template::registerCarTemplates();
    GameObject* original = Resources::load(car_template::kCarTemplate);
    // The top face passes 0.5 / cos above the box's centre, at z = 0.
    const Vector3 at(0, -0.5f + 0.5f / std::cos(angle) + 0.05f, 0);
    GameObject* car = Object::instantiate(original, at, Quaternion::euler(-angle * mathf::Rad2Deg, 0, 0));
    return car->getComponent<VehicleController>();
}

// Steering in until the tyres give up, at a held 20 m/s: the most the car
// turns is what the tyres grip. Grip 1 (the ground's) times tyre friction 1
// is 1 g, and the downforce (1 N per (m/s)^2, 400 N on 11,800 N of weight)
// adds about 3 %. With the tyre forces acting where the contact was a step
// before, the rear's lever grew and the front's shrank: about 0.75 g.
TEST_F(VehicleTest, CorneringAtTheLimitReachesTheTyresGrip) {
    VehicleController* vc = carAt(20.0f);
    Rigidbody* rb = vc->cachedRigidbody();
    std::vector<Vector3> velocities;
    float peak = 0.0f;
    for (int i = 0; i < 600; ++i) {
        drive(vc, mathf::clamp(0.3f + 0.5f * (20.0f - vc->speed()), 0.0f, 1.0f), 0.0f, i / 600.0f);
        steps(1);
        velocities.push_back(rb->velocity());
        if (velocities.size() <= 25) continue;
        // Averaged over half a second: the steady part of the turn.
        Vector3 a = (velocities.back() - velocities[velocities.size() - 26]) / 0.5f;
        peak = std::max(peak, std::fabs(Vector3::dot(a, vc->transform()->right())));
    }
    EXPECT_NEAR(peak / 9.81f, 1.0f, 0.1f);
    EXPECT_GT(uprightness(vc), 0.99f);
}

// Digital keys give the steering in steps. At 100 km/h a lane change (and a
// harsher one on full keys) must leave the car on its old heading, upright,
// never sliding sideways.
TEST_F(VehicleTest, LaneChangeAtMotorwaySpeedEndsOnTheStartHeadingUpright) {
    struct Case {
        const char* name;
        float steer;
        int stepsEachWay;
    } cases[] = {
        {"0.2 one second each way", 0.2f, 50},
        {"0.2 two seconds each way", 0.2f, 100},
        {"full keys half a second each way", 1.0f, 25},
    };
    for (const Case& c : cases) {
        reset();
        VehicleController* vc = carAt(27.8f);
        const float start = headingOf(vc);
        float leastUpright = 1.0f, mostSlip = 0.0f, furthest = 0.0f;
        for (int i = 0; i < 2 * c.stepsEachWay + 150; ++i) {
            float steer = i < c.stepsEachWay ? c.steer : (i < 2 * c.stepsEachWay ? -c.steer : 0.0f);
            drive(vc, 1.0f, 0.0f, steer);
            steps(1);
            leastUpright = std::min(leastUpright, uprightness(vc));
            mostSlip = std::max(mostSlip, std::fabs(vc->speedAngle()));
            furthest = std::max(furthest, std::fabs(mathf::deltaAngle(start, headingOf(vc))));
        }
        EXPECT_GT(furthest, 5.0f) << c.name;  // it did turn
        EXPECT_LT(std::fabs(mathf::deltaAngle(start, headingOf(vc))), 10.0f) << c.name;
        EXPECT_LT(mostSlip, 10.0f) << c.name;
        EXPECT_GT(leastUpright, 0.95f) << c.name;
    }
}

// Full brake and the handbrake each hold the car where it stopped on 5, 14
// and 30 % (the tyres hold about 1 g, the steepest needs 0.29 g), and the car
// falls asleep there; let off, it rolls as a free car does.
TEST_F(VehicleTest, BrakedCarStaysPutOnSlopesAndAFreeOneRolls) {
    struct Case {
        const char* name;
        float grade, brake, handbrake;
    } cases[] = {
        {"flat, no input", 0.0f, 0.0f, 0.0f},    {"5 %, brake", 0.05f, 1.0f, 0.0f},
        {"5 %, handbrake", 0.05f, 0.0f, 1.0f},   {"14 %, brake", 0.14f, 1.0f, 0.0f},
        {"14 %, handbrake", 0.14f, 0.0f, 1.0f},  {"30 %, brake", 0.30f, 1.0f, 0.0f},
        {"30 %, handbrake", 0.30f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        reset();
        VehicleController* vc = carOnSlope(c.grade);
        drive(vc, 0.0f, c.brake, 0.0f, c.handbrake);
        steps(100);
        const Vector3 stopped = vc->transform()->position();
        steps(500);
        EXPECT_LT((vc->transform()->position() - stopped).magnitude(), 0.02f) << c.name;
        EXPECT_TRUE(vc->cachedRigidbody()->isSleeping()) << c.name;
    }

    // Let off on 14 %: the rolling resistance (0.05 of four 3000 N brakes,
    // 600 N) is less than the slope's pull (1200 kg x 9.81 x 0.139, 1630 N),
    // so it rolls back at about (1630 - 600) / 1200 = 0.86 m/s^2.
    reset();
    VehicleController* vc = carOnSlope(0.14f);
    drive(vc, 0.0f, 1.0f);
    steps(200);
    ASSERT_TRUE(vc->cachedRigidbody()->isSleeping());
    drive(vc, 0.0f, 0.0f);
    steps(150);
    EXPECT_FALSE(vc->cachedRigidbody()->isSleeping());
    EXPECT_NEAR(-vc->speed(), 0.86f * 3.0f, 0.2f * 0.86f * 3.0f);
}

// Dropped from 10 m the suspension meets its bump stop instead of passing
// through the travel into the body box (it reached 2.2 times the travel),
// and the wheel meshes never rise above their hubs.
TEST_F(VehicleTest, HardLandingStopsOnTheBumpStop) {
    car_template::buildFlatTestGround(kGround);
    VehicleController* vc = spawnCar({0, 10, 0});
    float most = 0.0f, meshAboveHub = -1.0f;
    for (int i = 0; i < 200; ++i) {
        steps(1);
        for (const auto& wd : vc->wheelData()) {
            most = std::max(most, wd.suspensionCompression);
            meshAboveHub = std::max(meshAboveHub, wd.wheel.wheelTransform->localPosition().y -
                                                      wd.wheel.caliperTransform->localPosition().y);
        }
    }
    EXPECT_LT(most, 1.05f);
    EXPECT_LT(meshAboveHub, 0.0f);
    EXPECT_GT(uprightness(vc), 0.99f);
}

// A NaN would pass the clamps and reach the engine as refused forces, one
// log line each: it reads as no input, with one line while it lasts.
TEST_F(VehicleTest, NonFiniteInputReadsAsNoneWithOneLogLine) {
    car_template::buildFlatTestGround(kGround);
    VehicleController* vc = spawnCar();
    steps(25);
    LogCapture log;
    vc->throttleInput = std::nanf("");
    vc->steerInput = std::numeric_limits<float>::infinity();
    steps(1);
    EXPECT_EQ(vc->throttleInput, 0.0f);
    EXPECT_EQ(vc->steerInput, 0.0f);
    vc->brakeInput = std::nanf("");
    steps(10);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("an input is not finite"));
    EXPECT_LT(vc->cachedRigidbody()->velocity().magnitude(), 0.01f);
    // Finite again, then another NaN: a new line.
    drive(vc, 0.5f);
    steps(5);
    EXPECT_GT(vc->speed(), 0.1f);
    vc->handbrakeInput = std::nanf("");
    steps(1);
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace vehicle_test
