// Wheel colliders: the arithmetic on its own (friction curve, sprung masses,
// spin step), then a 1200 kg car on four wheels in the world.

#include <cmath>
#include <functional>
#include <numeric>

#include "engine/physics/wheel_model.h"
#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// --- the arithmetic --------------------------------------------------------------

TEST(WheelFrictionCurveTest, ShapeAndAllZeroCurve) {
    WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
    EXPECT_EQ(c.evaluate(0.0f), 0.0f);
    EXPECT_NEAR(c.evaluate(0.4f), 2.0f, 1e-6f);   // extremum, times stiffness
    EXPECT_NEAR(c.evaluate(-0.4f), 2.0f, 1e-6f);  // symmetric in the slip
    EXPECT_NEAR(c.evaluate(0.8f), 1.0f, 1e-6f);
    EXPECT_NEAR(c.evaluate(5.0f), 1.0f, 1e-6f);   // flat beyond the asymptote
    // Flat at the extremum: values just either side are nearly equal to it.
    EXPECT_NEAR(c.evaluate(0.39f), 2.0f, 2e-3f);
    EXPECT_NEAR(c.evaluate(0.41f), 2.0f, 2e-3f);
    float mid = c.evaluate(0.6f);
    EXPECT_GT(mid, 1.0f);
    EXPECT_LT(mid, 2.0f);
    WheelFrictionCurve zero{0, 0, 0, 0, 0};
    EXPECT_TRUE(zero.isZero());
    for (float s : {0.0f, 0.1f, 1.0f, 100.0f}) EXPECT_EQ(zero.evaluate(s), 0.0f);
}

struct SprungCase {
    const char* name;
    std::vector<float> x, z;
    float comX, comZ;
    std::vector<float> expected;
};

TEST(SprungMassTest, SumToTheMassAndBalanceAboutTheCentre) {
    const SprungCase cases[] = {
        {"even car", {-0.8f, 0.8f, -0.8f, 0.8f}, {1.4f, 1.4f, -1.4f, -1.4f}, 0, 0, {300, 300, 300, 300}},
        {"front-heavy car", {-0.8f, 0.8f, -0.8f, 0.8f}, {1.4f, 1.4f, -1.4f, -1.4f}, 0, 0.7f, {450, 450, 150, 150}},
        {"left-heavy car", {-0.8f, 0.8f, -0.8f, 0.8f}, {1.4f, 1.4f, -1.4f, -1.4f}, -0.4f, 0, {450, 150, 450, 150}},
        {"motorbike", {0, 0}, {0.7f, -0.7f}, 0, 0.35f, {900, 300}},
        {"centre outside the wheels", {-0.8f, 0.8f, -0.8f, 0.8f}, {1.4f, 1.4f, -1.4f, -1.4f}, 0, 2.0f,
         {600, 600, 0, 0}},
    };
    for (const SprungCase& c : cases) {
        std::vector<float> out(c.x.size());
        wheel_model::solveSprungMasses(c.x.data(), c.z.data(), c.x.size(), 1200.0f, c.comX, c.comZ, out.data());
        float sum = std::accumulate(out.begin(), out.end(), 0.0f);
        EXPECT_NEAR(sum, 1200.0f, 1e-2f) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 0.5f) << c.name << " wheel " << i;
            EXPECT_GE(out[i], 0.0f) << c.name;
        }
    }
}

TEST(WheelSpinTest, MotorSpinsUpBrakeLocksAndFrictionNeverOvershoots) {
    wheel_model::SpinInput in;
    in.inertia = 2.5f;
    in.motorTorque = 100.0f;
    in.dampingRate = 0.0f;
    auto r = wheel_model::stepWheel(in);  // in the air
    EXPECT_NEAR(r.angularVelocity, 100.0f * 0.02f / 2.5f, 1e-5f);
    in.angularVelocity = 10.0f;
    in.motorTorque = 0.0f;
    in.brakeTorque = 1e6f;
    EXPECT_EQ(wheel_model::stepWheel(in).angularVelocity, 0.0f);  // locked, not reversed

    // On the ground with a very stiff curve: the force may only cancel the slip.
    in = wheel_model::SpinInput();
    in.grounded = true;
    in.load = 3000.0f;
    in.sprungMass = 300.0f;
    in.sidewaysSpeed = 0.5f;
    in.forwardSpeed = 2.0f;
    in.angularVelocity = 0.0f;  // skidding
    in.forwardFriction = {0.01f, 100.0f, 0.02f, 100.0f, 1.0f};
    in.sidewaysFriction = {0.01f, 100.0f, 0.02f, 100.0f, 1.0f};
    r = wheel_model::stepWheel(in);
    EXPECT_NEAR(r.sidewaysForce, -300.0f * 0.5f / 0.02f, 1.0f);
    EXPECT_LT(r.forwardForce, 0.0f);  // the skidding wheel drags the body back
    EXPECT_GT(r.angularVelocity, 0.0f);
    EXPECT_LE(r.angularVelocity * in.radius, 2.0f + 1e-4f);  // and spins up no faster than the ground
    EXPECT_GT(r.forwardSlip, 0.0f);

    in.forwardFriction = {0, 0, 0, 0, 0};
    in.sidewaysFriction = {0, 0, 0, 0, 0};
    r = wheel_model::stepWheel(in);
    EXPECT_EQ(r.forwardForce, 0.0f);
    EXPECT_EQ(r.sidewaysForce, 0.0f);
}

TEST(SuspensionForceTest, PreloadGivesTheSprungWeightAtRest) {
    JointSpring s;
    EXPECT_FLOAT_EQ(wheel_model::suspensionForce(300, 9.81f, s, 0.3f, 0.5f, 0.0f), 300 * 9.81f);
    EXPECT_FLOAT_EQ(wheel_model::suspensionForce(300, 9.81f, s, 0.3f, 0.6f, 0.0f), 300 * 9.81f + 35000 * 0.03f);
    EXPECT_FLOAT_EQ(wheel_model::suspensionForce(300, 9.81f, s, 0.3f, 0.5f, 0.1f), 300 * 9.81f + 450.0f);
    EXPECT_FLOAT_EQ(wheel_model::compressionFromDistance(0.5f, 0.35f, 0.3f), 0.5f);
    EXPECT_NEAR(wheel_model::compressionFromDistance(0.65f, 0.35f, 0.3f), 0.0f, 1e-6f);
}

// The stop acts only when the wheel is past the top of its travel, or would
// get there within the step, and then stops the compression within the step.
TEST(SuspensionForceTest, BumpStopTakesWhatWouldCarryTheWheelPastTheTop) {
    const float m = 300.0f, g = 9.81f, dt = 0.02f, weight = m * g;
    struct Case {
        const char* name;
        float past, rate, suspension, expected;
    } cases[] = {
        {"within the travel, slow", -0.1f, 1.0f, weight, 0.0f},
        {"extending past the top", 0.02f, -2.0f, weight, 0.0f},
        // 14 m/s with 5 cm left: the rate that would cross, 14 - 2.5 m/s, goes in one step.
        {"landing from 10 m", -0.05f, 14.0f, weight, m * (14.0f - 0.05f / dt) / dt},
        // Already 1 cm past, still: a fifth of it per step.
        {"resting past the top", 0.01f, 0.0f, weight, m * 0.2f * 0.01f / dt / dt},
        {"the damper already does it", 0.0f, 1.0f, weight + 1e6f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(wheel_model::bumpStopForce(m, g, c.past, c.rate, c.suspension, dt), c.expected, 1.0f) << c.name;
}

// --- a car in the world ----------------------------------------------------------

class CarTest : public PhysicsTest {
protected:
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};  // front-left, front-right, rear-left, rear-right

    void build(float y = 0.55f) {
        ground(400.0f);
        GameObject* car = GameObject::create("Car");
        car->transform()->setPosition({0, y, 0});
        body = car->addComponent<Rigidbody>();
        body->setMass(1200.0f);
        auto* chassis = car->addComponent<BoxCollider>();
        chassis->setCenter({0, 0.5f, 0});
        chassis->setSize({1.8f, 0.5f, 4.0f});
        const Vector3 at[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::create("Wheel" + std::to_string(i), car->transform());
            w->transform()->setLocalPosition(at[i]);
            wheels[i] = w->addComponent<WheelCollider>();
            wheels[i]->setRadius(0.35f);
        }
    }
    float forwardSpeed() const { return Vector3::dot(body->velocity(), body->transform()->forward()); }
};

TEST_F(CarTest, SettlesAtTheTargetPositionCarryingItsSprungWeight) {
    build();
    steps(300);
    float sum = 0.0f;
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.force, w->sprungMass() * 9.81f, w->sprungMass() * 9.81f * 0.01f);
        EXPECT_NEAR(w->sprungMass(), 300.0f, 0.5f);
        EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
        EXPECT_EQ(hit.forwardDir, Vector3(0, 0, 1));
        EXPECT_EQ(hit.sidewaysDir, Vector3(1, 0, 0));
        EXPECT_EQ(hit.collider->name(), "Ground");
        // Target position 0.5 of 0.3 m travel: the centre rides 0.15 m below the top.
        Vector3 pos;
        Quaternion rot;
        w->getWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, 0.35f, 0.01f);
        sum += w->sprungMass();
    }
    EXPECT_NEAR(sum, 1200.0f, 0.1f);
    EXPECT_NEAR(body->transform()->position().y, 0.5f, 0.01f);
    EXPECT_LT(body->velocity().magnitude(), 0.01f);
}

// A car whose wheels all stand undriven (motor torque exactly 0) parks: it
// falls asleep like any still body, keeps its contacts, and costs the step
// nothing; a motor torque wakes it, and a driven wheel keeps it awake.
// The contact a wheel reports is where its tyre touches after the step, not
// where the ray found it before the body moved on: a step carries a car
// 0.2, 0.4 and 0.56 m at these speeds, enough to shorten one axle's lever
// arm and lengthen the other's.
TEST_F(CarTest, HitPointIsUnderTheWheelAfterTheStepAtAnySpeed) {
    build();
    for (WheelCollider* w : wheels) {
        w->setForwardFriction({0, 0, 0, 0, 0});
        w->setSidewaysFriction({0, 0, 0, 0, 0});
    }
    steps(50);
    for (float speed : {10.0f, 20.0f, 28.0f}) {
        body->setVelocity({0, 0, speed});
        steps(2);
        for (WheelCollider* w : wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit));
            Vector3 centre = w->transform()->transformPoint(w->center());
            EXPECT_NEAR(hit.point.x, centre.x, 0.01f) << speed;
            EXPECT_NEAR(hit.point.z, centre.z, 0.01f) << speed;
            EXPECT_NEAR(hit.point.y, 0.0f, 0.01f) << speed;
            EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-4f) << speed;
        }
    }
}

// Nothing polls a parked car: what moves it is heard from its transforms.
// A moved parent, a wheel re-parented elsewhere on the car and a scaled body
// are each where they now are at the next step, for the body and its wheels.
TEST_F(CarTest, ParkedCarSeesAMovedParentAReparentedWheelAndAScaledBodyNextStep) {
    enum Change { MoveParent, ReparentWheel, ScaleBody };
    for (Change change : {MoveParent, ReparentWheel, ScaleBody}) {
        SCOPED_TRACE(int(change));
        Engine::resetForTests();
        PhysicsWorld::install();
        build();
        GameObject* ferry = GameObject::create("Ferry");
        Transform* car = body->transform();
        car->setParent(ferry->transform());
        GameObject* bracket = GameObject::create("Bracket", car);
        bracket->transform()->setLocalPosition({0, 0, 0.5f});
        steps(150);
        ASSERT_TRUE(body->isSleeping());
        WheelHit hit;
        ASSERT_TRUE(wheels[0]->getGroundHit(hit));
        EXPECT_NEAR(hit.point.x, -0.8f, 1e-3f);
        EXPECT_NEAR(hit.point.z, 1.4f, 1e-3f);
        Vector3 expected(-0.8f, 0.0f, 1.4f);
        if (change == MoveParent) ferry->transform()->setPosition({10, 0, 0}), expected.x += 10.0f;
        if (change == ReparentWheel) wheels[0]->transform()->setParent(bracket->transform(), false), expected.z += 0.5f;
        // Twice the size: the wheel sits twice as far out, its ray from
        // twice as high (the car settles 0.5 m higher on the same travel).
        if (change == ScaleBody) car->setLocalScale({2, 2, 2}), expected.x *= 2.0f, expected.z *= 2.0f;
        steps(1);
        ASSERT_TRUE(wheels[0]->getGroundHit(hit));
        EXPECT_NEAR(hit.point.x, expected.x, 0.01f);
        EXPECT_NEAR(hit.point.z, expected.z, 0.01f);
        EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    }
}

// Every setting the step reads, changed while the car drives, acts on the
// very next step: each case runs the same drive twice, once with the change
// made before the last step, and the quantity it governs must differ.
TEST_F(CarTest, EverySettingChangedWhileDrivingActsOnTheNextStep) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<Vector3()> observed;
    };
    auto force = [this]() {
        WheelHit hit;
        return wheels[0]->getGroundHit(hit) ? Vector3(hit.force, 0, 0) : Vector3(-1, -1, -1);
    };
    auto heading = [this]() {
        WheelHit hit;
        return wheels[0]->getGroundHit(hit) ? hit.forwardDir : Vector3();
    };
    auto frontRpm = [this]() { return Vector3(wheels[0]->rpm(), 0, 0); };
    auto rearRpm = [this]() { return Vector3(wheels[2]->rpm(), 0, 0); };
    auto velocity = [this]() { return body->velocity(); };
    auto spin = [this]() { return body->angularVelocity(); };
    auto all = [this](auto set) {
        for (WheelCollider* w : wheels) set(*w);
    };
    const Case cases[] = {
        {"radius", [&]() { all([](WheelCollider& w) { w.setRadius(0.4f); }); }, force},
        {"suspension distance",
         [&]() { all([](WheelCollider& w) { w.setSuspensionDistance(0.2f); }); }, force},
        {"spring", [&]() { all([](WheelCollider& w) { w.setSuspensionSpring({60000, 4500, 0.5f}); }); },
         force},
        {"forward friction",
         [&]() { all([](WheelCollider& w) { w.setForwardFriction({0.4f, 1, 0.8f, 0.5f, 0.2f}); }); },
         rearRpm},
        {"sideways friction",
         [&]() { all([](WheelCollider& w) { w.setSidewaysFriction({0, 0, 0, 0, 0}); }); },
         spin},
        {"wheel mass", [&]() { all([](WheelCollider& w) { w.setMass(60.0f); }); }, rearRpm},
        {"motor torque", [this]() { wheels[2]->setMotorTorque(900.0f); }, rearRpm},
        {"brake torque", [this]() { wheels[0]->setBrakeTorque(400.0f); }, frontRpm},
        {"damping rate", [this]() { wheels[0]->setWheelDampingRate(40.0f); }, frontRpm},
        {"steer angle", [this]() { wheels[0]->setSteerAngle(-10.0f); }, heading},
        {"force point", [&]() { all([](WheelCollider& w) { w.setForceAppPointDistance(0.6f); }); },
         spin},
        {"body mass", [this]() { body->setMass(1800.0f); },
         [this]() { return Vector3(wheels[0]->sprungMass(), 0, 0); }},
        {"drag", [this]() { body->setDrag(5.0f); }, velocity},
        {"angular drag", [this]() { body->setAngularDrag(20.0f); }, spin},
        {"frozen turn", [this]() { body->setConstraints(FreezeRotationY); }, spin},
        {"maximum angular velocity", [this]() { body->setMaxAngularVelocity(0.01f); }, spin},
        {"kinematic", [this]() { body->setIsKinematic(true); },
         [this]() { return body->transform()->position(); }},
    };
    for (const Case& c : cases) {
        Vector3 seen[2];
        for (int changed = 0; changed < 2; ++changed) {
            Engine::resetForTests();
            Physics::resetStatics();
            PhysicsWorld::install();
            build();
            steps(40);
            // Driving a curve: driven rear wheels, steered front ones.
            wheels[2]->setMotorTorque(300.0f);
            wheels[3]->setMotorTorque(300.0f);
            wheels[0]->setSteerAngle(10.0f);
            wheels[1]->setSteerAngle(10.0f);
            steps(40);
            if (changed) c.change();
            steps(1);
            seen[changed] = c.observed();
        }
        EXPECT_GT((seen[1] - seen[0]).magnitude(), 1e-4f) << c.name;
    }
}

TEST_F(CarTest, UndrivenCarFallsAsleepKeepsItsContactsAndAMotorWakesIt) {
    build();
    steps(150);  // settled, then the library's two seconds of stillness
    EXPECT_TRUE(body->isSleeping());
    Vector3 parked = body->transform()->position();
    steps(100);
    EXPECT_TRUE(body->isSleeping());
    EXPECT_EQ(body->transform()->position(), parked);
    for (WheelCollider* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider->name(), "Ground");
        EXPECT_NEAR(hit.force, w->sprungMass() * 9.81f, w->sprungMass() * 9.81f * 0.01f);
    }
    wheels[2]->setMotorTorque(1e-5f);
    EXPECT_FALSE(body->isSleeping());
    steps(200);
    EXPECT_FALSE(body->isSleeping());
    // Told to sleep it sleeps, driven or not, until something wakes it.
    body->sleep();
    steps(5);
    EXPECT_TRUE(body->isSleeping());
    body->addForce({0, 0, 100.0f});
    EXPECT_FALSE(body->isSleeping());
}

TEST_F(CarTest, MovingTheCentreOfMassForwardLoadsTheFrontWheels) {
    build();
    steps(50);
    body->setCenterOfMass({0, 0.5f, 0.7f});
    EXPECT_NEAR(body->transform()->position().z, 0.0f, 1e-3f);
    steps(300);
    for (int i = 0; i < 4; ++i) {
        float expected = i < 2 ? 450.0f : 150.0f;
        EXPECT_NEAR(wheels[i]->sprungMass(), expected, 0.5f) << i;
        WheelHit hit;
        ASSERT_TRUE(wheels[i]->getGroundHit(hit));
        EXPECT_NEAR(hit.force, expected * 9.81f, expected * 9.81f * 0.01f) << i;
    }
}

TEST_F(CarTest, AllZeroCurvesGiveNoTyreForce) {
    build();
    steps(100);
    for (WheelCollider* w : wheels) {
        w->setForwardFriction({0, 0, 0, 0, 0});
        w->setSidewaysFriction({0, 0, 0, 0, 0});
    }
    body->setVelocity({1.5f, 0, 3.0f});
    steps(50);
    EXPECT_NEAR(body->velocity().x, 1.5f, 0.01f);
    EXPECT_NEAR(body->velocity().z, 3.0f, 0.01f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->getGroundHit(hit));
    EXPECT_NEAR(hit.sidewaysSlip, 1.5f, 0.01f);
    EXPECT_NEAR(hit.forwardSlip, 3.0f, 0.01f);  // the wheel does not turn: all of it is slip
    // The caller can push the car itself with what the hit reports.
    Vector3 before = body->velocity();
    body->addForceAtPosition(hit.sidewaysDir * -1200.0f, hit.point, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(body->velocity().x, before.x - 1.0f, 0.05f);
}

TEST_F(CarTest, DefaultCurvesHoldTheCarAndMotorTorqueDrivesIt) {
    build();
    steps(100);
    body->setVelocity({1.0f, 0, 0});  // sideways shove: the tyres stop it
    steps(50);
    EXPECT_LT(std::fabs(body->velocity().x), 0.05f);
    wheels[2]->setMotorTorque(400.0f);
    wheels[3]->setMotorTorque(400.0f);
    steps(150);
    EXPECT_GT(forwardSpeed(), 3.0f);
    EXPECT_GT(wheels[2]->rpm(), 0.0f);
    EXPECT_NEAR(wheels[0]->rpm() * 2.0f * mathf::PI / 60.0f * 0.35f, forwardSpeed(), 0.3f);  // free wheels roll along
    // Steering right turns the car right.
    wheels[0]->setSteerAngle(20.0f);
    wheels[1]->setSteerAngle(20.0f);
    steps(50);
    EXPECT_GT(body->angularVelocity().y, 0.1f);
    // Brakes stop it.
    for (WheelCollider* w : wheels) {
        w->setMotorTorque(0.0f);
        w->setSteerAngle(0.0f);
        w->setBrakeTorque(3000.0f);
    }
    steps(250);
    EXPECT_LT(body->velocity().magnitude(), 0.1f);
    EXPECT_NEAR(wheels[2]->rpm(), 0.0f, 1e-3f);
}

TEST_F(CarTest, WheelsInTheAirSpinFreelyAndIgnoreTheCarAndTriggers) {
    build(5.0f);
    staticBox("Zone", {0, 3, 0}, {10, 1, 10}, true);  // under the car: wheel rays pass through
    wheels[0]->setMotorTorque(50.0f);
    steps(3);
    EXPECT_FALSE(wheels[0]->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(wheels[0]->getGroundHit(hit));
    EXPECT_GT(wheels[0]->rpm(), 0.0f);
    steps(200);
    EXPECT_TRUE(wheels[0]->isGrounded());
    LogCapture log;
    wheels[0]->setMotorTorque(std::nanf(""));
    wheels[0]->setSteerAngle(mathf::Infinity);
    EXPECT_EQ(log.count("not finite"), 2u);
    EXPECT_EQ(wheels[0]->motorTorque(), 50.0f);
}

// A scaled vehicle (the motorbike template is): the wheel rays start at the
// wheels' world centres, where their visuals are, and the sprung masses use
// the same frame as the centre of mass.
TEST_F(CarTest, ScaledBodyCastsFromTheWheelsWorldCentres) {
    ground(400.0f);
    GameObject* car = GameObject::create("Car");
    car->transform()->setPosition({0, 1.0f, 0});
    car->transform()->setLocalScale({2, 2, 2});
    body = car->addComponent<Rigidbody>();
    body->setMass(1200.0f);
    auto* chassis = car->addComponent<BoxCollider>();
    chassis->setCenter({0, 0.5f, 0});
    chassis->setSize({1.8f, 0.5f, 4.0f});
    const Vector3 at[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
    for (int i = 0; i < 4; ++i) {
        // Held under a mount, so the wheels are not the body's direct children.
        GameObject* mount = GameObject::create("Mount", car->transform());
        GameObject* w = GameObject::create("Wheel" + std::to_string(i), mount->transform());
        w->transform()->setLocalPosition(at[i]);
        wheels[i] = w->addComponent<WheelCollider>();
        wheels[i]->setRadius(0.35f);
    }
    body->setCenterOfMass({0, 0.5f, 1.4f});  // over the front axle, 2.8 m ahead in the world
    steps(200);
    for (int i = 0; i < 4; ++i) {
        WheelHit hit;
        ASSERT_TRUE(wheels[i]->getGroundHit(hit)) << i;
        // Straight below the centre along the body's down axis (as cast
        // before the last step: the car has crept since by a millimetre).
        Vector3 centre = wheels[i]->transform()->transformPoint(Vector3());
        Vector3 up = car->transform()->up();
        Vector3 d = hit.point - centre;
        EXPECT_LT((d - up * Vector3::dot(d, up)).magnitude(), 5e-3f) << i;
        Vector3 local = car->transform()->inverseTransformPoint(hit.point);
        EXPECT_NEAR(local.x, at[i].x, 5e-3f) << i;
        EXPECT_NEAR(local.z, at[i].z, 5e-3f) << i;
    }
    // 1.4 in the unscaled frame sits half-way to the front axle (at 2.8).
    EXPECT_NEAR(wheels[0]->sprungMass(), 450.0f, 0.5f);
    EXPECT_NEAR(wheels[2]->sprungMass(), 150.0f, 0.5f);
}

TEST_F(CarTest, GroundGoneBeforeTheNextStepLeavesTheHitWithoutCollider) {
    build();
    steps(100);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->getGroundHit(hit));
    ASSERT_NE(hit.collider, nullptr);
    // Gone between two steps (a scene change, a destroyed object): the last
    // hit still reads, naming no freed collider.
    GameObject* g = GameObject::find("Ground");
    destroy(g);  // still there until the end of the frame
    ASSERT_TRUE(wheels[1]->getGroundHit(hit));
    EXPECT_EQ(hit.collider, g->getComponent<Collider>());
    const WheelHit kept = hit;  // as a controller keeps it from step to step
    destroyImmediate(g);
    EXPECT_EQ(kept.collider, nullptr);
    ASSERT_TRUE(wheels[2]->getGroundHit(hit));
    EXPECT_EQ(hit.collider, nullptr);
    // A short frame with no fixed step frees the object; the hit still reads.
    uint64_t before = PhysicsWorld::stepCount();
    Engine::runFrame(0.001f);
    ASSERT_EQ(PhysicsWorld::stepCount(), before);
    ASSERT_TRUE(wheels[2]->getGroundHit(hit));
    EXPECT_EQ(hit.collider, nullptr);
    steps(2);
    EXPECT_FALSE(wheels[3]->getGroundHit(hit));
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A flat mesh floor of 2 m cells at height y.
std::pair<std::vector<Vector3>, std::vector<int>> floorGrid(float y) {
    std::vector<Vector3> v;
    std::vector<int> t;
    const int n = 20;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) v.push_back({-20.0f + 2.0f * i, y, -20.0f + 2.0f * j});
    auto at = [&](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) t.insert(t.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    return {v, t};
}

TEST_F(CarTest, RidesOnATriangleMeshAndFollowsItsReplacement) {
    GameObject* floor = GameObject::create("Floor");
    auto* mesh = floor->addComponent<MeshCollider>();
    auto [v, t] = floorGrid(0.0f);
    ASSERT_TRUE(mesh->setMesh(v, t));
    build();
    destroyImmediate(GameObject::find("Ground"));
    steps(200);
    EXPECT_NEAR(body->transform()->position().y, 0.5f, 0.01f);
    for (WheelCollider* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider, mesh);
        EXPECT_NEAR(hit.force, 300.0f * 9.81f, 300.0f * 9.81f * 0.01f);
    }
    auto [v2, t2] = floorGrid(-0.2f);
    ASSERT_TRUE(mesh->setMesh(v2, t2));
    steps(200);
    EXPECT_NEAR(body->transform()->position().y, 0.3f, 0.01f);
}

// Collision reports of the ground a wheel rolls on, counted without
// touching the other collider (a wheel report has none).
class WheelGroundRecorder : public ComponentOf<WheelGroundRecorder> {
public:
    int enter = 0, stay = 0, exit = 0;
    Collision last;
    void onCollisionEnter(const Collision& c) override {
        ++enter;
        last = c;
    }
    void onCollisionStay(const Collision& c) override {
        ++stay;
        last = c;
    }
    void onCollisionExit(const Collision&) override { ++exit; }
};

TEST_F(CarTest, WheelsReportToGroundThatListensWithTheirPointVelocity) {
    build();
    GameObject* ground = GameObject::find("Ground");
    ASSERT_NE(ground, nullptr);
    auto* listener = ground->addComponent<WheelGroundRecorder>();
    // A second piece of ground that does not listen hears nothing.
    GameObject* quiet = staticBox("Quiet", {0, -0.5f, 30}, {10, 1, 10});
    auto* deaf = quiet->addComponent<WheelGroundRecorder>();
    steps(100);
    EXPECT_EQ(listener->enter, 0);

    ground->getComponent<Collider>()->setReportsWheelContacts(true);
    quiet->getComponent<Collider>()->setReportsWheelContacts(false);
    steps(1);
    EXPECT_EQ(listener->enter, 4);  // one per wheel
    steps(10);
    EXPECT_EQ(listener->stay, 40);
    ASSERT_EQ(listener->last.contactCount(), 1);
    const ContactPoint& cp = listener->last.getContact(0);
    EXPECT_EQ(listener->last.collider, nullptr);
    EXPECT_EQ(listener->last.rigidbody, body);
    EXPECT_EQ(cp.thisCollider, ground->getComponent<Collider>());
    EXPECT_NE(cp.otherWheel, nullptr);
    EXPECT_EQ(cp.otherCollider, nullptr);
    EXPECT_NEAR(cp.point.y, 0.0f, 1e-3f);

    // Rolling at 5 m/s, the contact moves at 5 m/s over the ground.
    body->setVelocity({0, 0, 5});
    for (WheelCollider* w : wheels) w->setMotorTorque(1e-5f);
    steps(1);
    EXPECT_NEAR(listener->last.relativeVelocity.z, 5.0f, 0.3f);

    // Lifted off: one exit per wheel.
    body->transform()->setPosition({0, 5, 0});
    steps(1);
    EXPECT_EQ(listener->exit, 4);
    EXPECT_EQ(deaf->enter + deaf->stay + deaf->exit, 0);
}

}  // namespace
}  // namespace physics_test
