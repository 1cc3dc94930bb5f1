// The controller's step on the basic car: set-up and its messages, steering
// and its limit at speed, the update modes, inputs, aerodynamics, wheel rest,
// moving platforms and the editor tools.

#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/wheel_collider.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// Sets the car's velocity (world), takes one step and gives the steer angle
// the step computed from it.
float steerAt(VehicleController* vc, Vector3 velocity) {
    vc->cachedRigidbody()->setRotation(Quaternion::identity());
    vc->cachedRigidbody()->setVelocity(velocity);
    vc->cachedRigidbody()->setAngularVelocity(Vector3::zero);
    Engine::runFrame(0.02f);
    return vc->steerAngle();
}

TEST_F(VehicleTest, SetUpFromTheWheelColliders) {
    car_template::buildFlatTestGround();
    VehicleController* vc = spawnCar();
    const VehicleFrame& f = vc->vehicleFrame();
    EXPECT_NEAR(f.frontPosition, 1.35f, 1e-5f);
    EXPECT_NEAR(f.rearPosition, -1.35f, 1e-5f);
    EXPECT_NEAR(f.frontWidth, 0.8f, 1e-5f);
    EXPECT_NEAR(f.rearWidth, 0.8f, 1e-5f);
    EXPECT_NEAR(f.baseHeight, 0.5f, 1e-5f);
    EXPECT_NEAR(f.middlePoint, 0.0f, 1e-5f);
    Rigidbody* rb = vc->cachedRigidbody();
    EXPECT_EQ(rb->maxAngularVelocity(), 14.0f);
    EXPECT_EQ(rb->maxDepenetrationVelocity(), 8.0f);
    // Parametric: halfway between the axles, 0.1 m below the wheel centres.
    EXPECT_NEAR((rb->centerOfMass() - Vector3(0, 0.4f, 0)).magnitude(), 0.0f, 1e-5f);
    const auto& wheels = vc->wheelData();
    ASSERT_EQ(wheels.size(), 4u);
    const float ratios[4] = {1, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(wheels[i].positionRatio, ratios[i]);
        EXPECT_TRUE(wheels[i].collider->forwardFriction().isZero());
        EXPECT_TRUE(wheels[i].collider->sidewaysFriction().isZero());
        // Centre of mass 0.4, wheel at 0.5, radius 0.34, half of 0.25 travel.
        EXPECT_NEAR(wheels[i].forceDistance, 0.4f - 0.5f + 0.34f + 0.125f, 1e-5f);
    }
    // The parametric centre follows the tuning in the next step.
    vc->centerOfMassPosition = 1.0f;
    steps(1);
    EXPECT_NEAR(rb->centerOfMass().z, 1.35f, 1e-5f);
}

TEST_F(VehicleTest, SetUpFailuresAreLoggedAndDisableTheController) {
    LogCapture log;
    GameObject* empty = GameObject::create("Bare");
    empty->addComponent<Rigidbody>();
    auto* bare = empty->addComponent<VehicleController>();
    EXPECT_FALSE(bare->enabled());
    EXPECT_TRUE(log.contains(
        "The wheels property is empty. You must configure wheels and WheelColliders first. Component is disabled."));

    GameObject* broken = GameObject::create("Broken");
    broken->setActive(false);
    broken->addComponent<Rigidbody>();
    auto* vc = broken->addComponent<VehicleController>();
    vc->wheels.resize(1);
    broken->setActive(true);
    EXPECT_FALSE(vc->enabled());
    EXPECT_TRUE(log.contains("A WheelCollider is missing in the list of wheels for this vehicle: Broken"));

    // A caliper under its wheel mesh is only a warning.
    GameObject* odd = GameObject::create("Odd");
    odd->setActive(false);
    odd->addComponent<Rigidbody>();
    GameObject* wheelObject = GameObject::create("W", odd->transform());
    auto* wc = wheelObject->addComponent<WheelCollider>();
    GameObject* mesh = GameObject::create("Rim", odd->transform());
    GameObject* caliper = GameObject::create("Hub", mesh->transform());
    auto* oddVc = odd->addComponent<VehicleController>();
    VehicleController::Wheel w;
    w.wheelCollider = wc;
    w.wheelTransform = mesh->transform();
    w.caliperTransform = caliper->transform();
    oddVc->wheels.push_back(w);
    odd->setActive(true);
    EXPECT_TRUE(oddVc->enabled());
    EXPECT_TRUE(log.contains("Odd (VehicleController): caliper (Hub) should not be child of wheel (Rim).\nVisual "
                             "issues will surely appear. Either make wheel child of caliper, or put both at the same "
                             "level (siblings)."));
}

struct SteerCase {
    const char* name;
    bool limit;
    bool assist;
    Vector3 velocity;
    float input;
    float expected;
};

TEST_F(VehicleTest, SteeringLimitAtSpeedAndAssist) {
    car_template::buildFlatTestGround(3000.0f);
    VehicleController* vc = spawnCar();
    steps(25);
    const float lock = vc->maxSteerAngle;
    auto deg = [](float x) { return std::asin(x) * mathf::Rad2Deg; };
    const SteerCase cases[] = {
        {"standing still, limit on: full lock", true, false, {0, 0, 0}, 1, lock},
        {"crawling below 0.1 m/s: full lock", true, false, {0, 0, 0.05f}, 1, lock},
        {"3 m/s: the limit is 90 degrees", true, false, {0, 0, 3}, 1, lock},
        {"10 m/s: asin(0.6) is above the lock", true, false, {0, 0, 10}, 1, lock},
        {"20 m/s", true, false, {0, 0, 20}, 1, deg(0.3f)},
        {"30 m/s, steering left", true, false, {0, 0, 30}, -1, -deg(0.2f)},
        {"30 m/s, half input under the limit", true, false, {0, 0, 30}, 0.3f, 0.3f * lock},
        {"sliding wider than the limit", true, false, {10, 0, 20}, 1, Vector3::angle({10, 0, 20}, {0, 0, 1})},
        {"rolling backwards: the slide angle keeps full lock", true, false, {0, 0, -5}, 1, lock},
        {"30 m/s, no limit", false, false, {0, 0, 30}, 1, lock},
        // The assist turns into a slide: 0.5 of the slide angle at full fade.
        {"assist into a slide", false, true, {3, 0, 20}, 0,
         0.5f * Vector3::angle({3, 0, 20}, {0, 0, 1})},
        {"assist ignores slides under 2 degrees", false, true, {0.5f, 0, 20}, 0, 0},
        {"assist fades in with speed", false, true, {0.3f, 0, 1.55f}, 0,
         Vector3::angle({0.3f, 0, 1.55f}, {0, 0, 1}) * 0.5f * 0.5f},
    };
    for (const SteerCase& c : cases) {
        vc->steeringLimit = c.limit;
        vc->steeringLimitRatio = 0.5f;
        vc->steeringAssist = c.assist;
        vc->steerInput = c.input;
        EXPECT_NEAR(steerAt(vc, c.velocity), c.expected, 0.02f) << c.name;
    }
}

TEST_F(VehicleTest, OnlyPhysicsStepRateWithFastPlacementSteersAndPlacesWheels) {
    car_template::buildFlatTestGround(3000.0f);
    struct Mode {
        VehicleController::UpdateRate rate;
        VehicleController::PositionMode position;
        bool steers;
    } modes[] = {
        {VehicleController::UpdateRate::PhysicsStep, VehicleController::PositionMode::Fast, true},
        {VehicleController::UpdateRate::Frame, VehicleController::PositionMode::Fast, false},
        {VehicleController::UpdateRate::PhysicsStep, VehicleController::PositionMode::Accurate, false},
        {VehicleController::UpdateRate::Disabled, VehicleController::PositionMode::Fast, false},
    };
    float x = 0.0f;
    for (const Mode& m : modes) {
        VehicleController* vc = spawnCar({x, 0, 0});
        x += 20.0f;
        vc->spinUpdateRate = m.rate;
        vc->wheelPositionMode = m.position;
        Transform* mesh = vc->wheels[0].wheelTransform.get();
        Vector3 meshAt = mesh->localPosition();
        Quaternion meshTurn = mesh->localRotation();
        drive(vc, 0.5f, 0.0f, 1.0f);
        steps(100);
        if (m.steers) {
            EXPECT_NEAR(vc->steerAngle(), vc->maxSteerAngle, 1.0f);
            EXPECT_NE(vc->wheelData()[0].collider->steerAngle(), 0.0f);
            EXPECT_FALSE(mesh->localRotation() == meshTurn);
            // The visible wheel sits on the ground: its centre one radius above the contact.
            EXPECT_NEAR(mesh->position().y - vc->wheelData()[0].hit.point.y, car_template::kWheelRadius, 0.03f);
        } else {
            EXPECT_EQ(vc->steerAngle(), 0.0f);
            EXPECT_EQ(vc->wheelData()[0].collider->steerAngle(), 0.0f);
            EXPECT_TRUE((mesh->localPosition() - meshAt).magnitude() == 0.0f);
            EXPECT_TRUE(mesh->localRotation() == meshTurn);
            // Straight ahead whatever the steering says.
            EXPECT_LT(std::fabs(vc->transform()->position().x - (x - 20.0f)), 0.05f);
        }
    }
}

TEST_F(VehicleTest, SteerAngleIsCorrectedForAWheelMountedTurned) {
    car_template::buildFlatTestGround();
    VehicleController* vc = spawnCar();
    // Front-left wheel collider toed out by 5 degrees.
    vc->wheels[0].wheelCollider->transform()->setLocalRotation(Quaternion::euler(0, -5, 0));
    steps(10);
    vc->steerInput = 1.0f;
    steps(1);
    ASSERT_NEAR(vc->steerAngle(), 35.0f, 1e-4f);
    // The angle between the car's forward and the turned wheel's steered direction.
    EXPECT_NEAR(vc->wheelData()[0].collider->steerAngle(), 30.0f, 1e-3f);
    EXPECT_NEAR(vc->wheelData()[1].collider->steerAngle(), 35.0f, 1e-4f);
    vc->steerInput = -1.0f;
    steps(1);
    EXPECT_NEAR(vc->wheelData()[0].collider->steerAngle(), -40.0f, 1e-3f);
    vc->disableSteerAngleCorrection = true;
    steps(1);
    EXPECT_NEAR(vc->wheelData()[0].collider->steerAngle(), -35.0f, 1e-4f);
}

TEST_F(VehicleTest, InputsAreClampedAtTheStartOfTheStep) {
    car_template::buildFlatTestGround();
    VehicleController* vc = spawnCar();
    drive(vc, 3.0f, 2.0f, 5.0f, -1.0f);
    steps(1);
    EXPECT_EQ(vc->throttleInput, 1.0f);
    EXPECT_EQ(vc->brakeInput, 1.0f);
    EXPECT_EQ(vc->handbrakeInput, 0.0f);
    EXPECT_EQ(vc->steerInput, 5.0f);  // the vehicle component clamps the steering
    drive(vc, -3.0f, -2.0f, 0.0f, 4.0f);
    steps(1);
    EXPECT_EQ(vc->throttleInput, -1.0f);
    EXPECT_EQ(vc->brakeInput, 0.0f);
    EXPECT_EQ(vc->handbrakeInput, 1.0f);
}

TEST_F(VehicleTest, AerodynamicsSkipEveryFourthStepAndDownforceNeedsGround) {
    // In the air, weightless: only the drag changes the speed.
    VehicleController* vc = spawnCar({0, 50, 0});
    Rigidbody* rb = vc->cachedRigidbody();
    rb->setUseGravity(false);
    vc->aeroDrag = 2.0f;
    vc->aeroDownforce = 5.0f;
    rb->setVelocity({0, 0, 30});
    steps(1);
    int unchanged = 0, slowed = 0;
    for (int i = 0; i < 12; ++i) {
        float before = rb->velocity().z;
        int step = vc->part + 1;
        steps(1);
        float after = rb->velocity().z;
        EXPECT_LT(std::fabs(rb->velocity().y), 1e-4f) << "downforce in the air";
        if (step % 4 == 0) {
            EXPECT_NEAR(after, before, 1e-4f) << "step " << step;
            ++unchanged;
        } else {
            // F = v^2 * drag: dv = v^2 * 2 / 1200 * 0.02.
            EXPECT_NEAR(before - after, before * before * 2.0f / 1200.0f * 0.02f, 2e-3f) << "step " << step;
            ++slowed;
        }
    }
    EXPECT_EQ(unchanged, 3);
    EXPECT_EQ(slowed, 9);
}

TEST_F(VehicleTest, ReversingDownforceLiftsTheCar) {
    car_template::buildFlatTestGround(3000.0f);
    VehicleController* forward = spawnCar({0, 0, 0});
    VehicleController* backward = spawnCar({10, 0, 0});
    steps(25);
    for (VehicleController* vc : {forward, backward}) {
        vc->aeroDownforce = 3.0f;
        vc->rollingResistance = 0.0f;
    }
    float load[2] = {};
    // The suspension takes the extra load over a few oscillations: average it.
    for (int i = 0; i < 60; ++i) {
        forward->cachedRigidbody()->setVelocity({0, 0, 20});
        backward->cachedRigidbody()->setVelocity({0, 0, -20});
        steps(1);
        if (i < 20) continue;
        for (int k = 0; k < 2; ++k)
            for (const auto& wd : (k == 0 ? forward : backward)->wheelData()) load[k] += wd.downforce / 40.0f;
    }
    // 3 * 400 = 1200 N (on three steps of four) down going forwards, up going backwards.
    EXPECT_GT(load[0], 1200.0f * 9.81f + 600.0f) << load[0] << " " << load[1];
    EXPECT_LT(load[1], 1200.0f * 9.81f - 600.0f);
}

TEST_F(VehicleTest, BrakedWheelsRestExceptJustAfterAStrongImpact) {
    car_template::buildFlatTestGround();
    VehicleController* vc = spawnCar();
    steps(25);
    auto torques = [&] {
        int resting = 0;
        for (const auto& wd : vc->wheelData()) resting += wd.collider->motorTorque() == 0.0f ? 1 : 0;
        return resting;
    };
    // No brake: rolling resistance alone is a braking demand of 0.05 > 0.01.
    drive(vc, 0.0f);
    steps(2);
    EXPECT_EQ(torques(), 4);
    // Driving: no wheel rests.
    drive(vc, 0.2f);
    steps(1);
    EXPECT_EQ(torques(), 0);
    // The handbrake on a handbrake car lets every wheel rest, even with throttle.
    drive(vc, 0.2f, 0.0f, 0.0f, 1.0f);
    vc->cachedRigidbody()->setVelocity(Vector3::zero);
    steps(1);
    EXPECT_EQ(torques(), 4);
    // A knock above 4 m/s keeps them awake for 0.2 s.
    Collision knock;
    knock.relativeVelocity = {5, 0, 0};
    vc->onCollisionEnter(knock);
    EXPECT_EQ(vc->lastStrongImpactTime(), Time::time());
    vc->cachedRigidbody()->setVelocity(Vector3::zero);
    steps(1);
    EXPECT_EQ(torques(), 0);
    steps(10);
    EXPECT_EQ(torques(), 4);
}

TEST_F(VehicleTest, ParkedOnAMovingPlatformSpeedIsRelativeToIt) {
    // A heavy platform gliding at 5 m/s, held level, the car parked on it.
    GameObject* platform = GameObject::create("Platform");
    platform->transform()->setPosition({0, -0.5f, 0});
    platform->addComponent<BoxCollider>()->setSize({30, 1, 200});
    auto* body = platform->addComponent<Rigidbody>();
    body->setMass(1e6f);
    body->setUseGravity(false);
    body->setConstraints(FreezePositionY | FreezeRotation);
    VehicleController* vc = spawnCar();
    steps(30);
    body->setVelocity({0, 0, 5});
    vc->cachedRigidbody()->setVelocity({0, 0, 5});
    steps(1);
    // One step to count the wheels on it, then the speed is measured against it.
    EXPECT_EQ(vc->referenceBody(), body);
    steps(50);
    EXPECT_NEAR(vc->cachedRigidbody()->velocity().z, 5.0f, 0.1f);
    EXPECT_NEAR(vc->speed(), 0.0f, 0.05f);
    for (const auto& wd : vc->wheelData()) EXPECT_LT(wd.localVelocity.magnitude(), 0.05f);
    // The car's tyres push the platform back: driving forwards slows it a little.
    float before = body->velocity().z;
    drive(vc, 1.0f);
    steps(20);
    EXPECT_LT(body->velocity().z, before);
    EXPECT_GT(vc->speed(), 1.0f);
}

TEST_F(VehicleTest, ResetVehiclePutsTheCarUprightAboveWhereItWas) {
    VehicleController* vc = spawnCar({3, 2, 4}, 30.0f);
    Rigidbody* rb = vc->cachedRigidbody();
    rb->setRotation(Quaternion::euler(40, 30, 70));
    rb->setVelocity({1, 2, 3});
    rb->setAngularVelocity({1, 1, 1});
    vc->ResetVehicle();
    EXPECT_NEAR((vc->transform()->position() - Vector3(3, 3.6f, 4)).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(Vector3::dot(vc->transform()->up(), Vector3::up), 1.0f, 1e-5f);
    EXPECT_EQ(rb->velocity().magnitude(), 0.0f);
    EXPECT_EQ(rb->angularVelocity().magnitude(), 0.0f);
}

TEST_F(VehicleTest, EditorToolsConvertTheCentreOfMassAndFitTheWheels) {
    VehicleController* vc = spawnCar();
    GameObject* marker = GameObject::create("CoM", vc->transform());
    marker->transform()->setLocalPosition({0, 0.3f, 0.675f});
    vc->centerOfMassTransform = marker->transform();
    vc->FromTransformToParametricCoM();
    EXPECT_EQ(vc->centerOfMassMode, VehicleController::CenterOfMassMode::Parametric);
    EXPECT_NEAR(vc->centerOfMassPosition, 0.75f, 1e-5f);
    EXPECT_NEAR(vc->centerOfMassHeightOffset, -0.2f, 1e-5f);

    LogCapture log;
    vc->wheels[0].wheelCollider->setRadius(1.0f);
    vc->AdjustWheelColliders();
    EXPECT_NEAR(vc->wheels[0].wheelCollider->radius(), car_template::kWheelRadius, 1e-3f);
    Transform* mesh = vc->wheels[1].wheelTransform.get();
    EXPECT_NEAR((vc->wheels[1].wheelCollider->transform()->position() - (mesh->position() + Vector3(0, 0.125f, 0)))
                    .magnitude(),
                0.0f, 1e-4f);
    EXPECT_TRUE(log.lines().empty());
    vc->wheels[2].wheelTransform.reset();
    vc->AdjustWheelColliders();
    EXPECT_TRUE(log.contains("WheelRL: A Wheel transform is required"));
}

}  // namespace
}  // namespace vehicle_test

namespace vehicle_test {
namespace {

TEST_F(VehicleTest, SidewaysForcePointRisesWithAntiRollAndShiftsWhenCounterSteering) {
    car_template::buildFlatTestGround();
    VehicleController* vc = spawnCar();
    steps(20);
    auto& wd = vc->wheelData()[0];
    Vector3 contact = wd.hit.point;
    Vector3 up = wd.transform->up(), forward = wd.transform->forward();
    vc->antiRoll = 0.0f;
    EXPECT_NEAR((vc->GetSidewaysForceAppPoint(wd, contact) - contact).magnitude(), 0.0f, 1e-5f);
    vc->antiRoll = 1.0f;
    EXPECT_NEAR((vc->GetSidewaysForceAppPoint(wd, contact) - (contact + up * wd.forceDistance)).magnitude(), 0.0f,
                1e-5f);
    // Steering right while the tyre slides left: moved along the wheel by
    // the wheelbase times (bias - 0.5).
    vc->antiRoll = 0.0f;
    vc->handlingBias = 1.0f;
    wd.steerAngle = 10.0f;
    wd.tireSlip = Vector2(-1.0f, 0.0f);
    EXPECT_NEAR((vc->GetSidewaysForceAppPoint(wd, contact) - (contact + forward * 1.35f)).magnitude(), 0.0f, 1e-4f);
    // Steering with the slide: not moved.
    wd.tireSlip = Vector2(1.0f, 0.0f);
    EXPECT_NEAR((vc->GetSidewaysForceAppPoint(wd, contact) - contact).magnitude(), 0.0f, 1e-5f);
}

TEST_F(VehicleTest, GroundMaterialsGiveGripAndAreLookedUpOnChange) {
    GameObject* ground = car_template::buildFlatTestGround(3000.0f);
    auto* table = ground->getComponent<GroundMaterialManager>();
    auto ice = PhysicMaterial::create("ice");
    auto iceRecord = table->add(ice, 0.15f, 0.0f, GroundMaterial::SurfaceType::Hard);
    GameObject* patch = GameObject::create("Ice");
    patch->transform()->setPosition({40, 0.0f, 0});
    auto* box = patch->addComponent<BoxCollider>();
    box->setSize({20, 0.02f, 60});
    box->setSharedMaterial(ice);

    VehicleController* onAsphalt = spawnCar({0, 0, 0});
    VehicleController* onIce = spawnCar({40, 0.01f, 0});
    steps(30);
    EXPECT_EQ(onAsphalt->wheelData()[0].groundMaterial.get(), table->groundMaterials[0].get());
    EXPECT_EQ(onIce->wheelData()[0].groundMaterial.get(), iceRecord.get());
    // Weight per wheel on level ground.
    for (const auto& wd : onAsphalt->wheelData()) EXPECT_NEAR(wd.downforceRatio, 1.0f, 0.05f);

    drive(onAsphalt, 1.0f);
    drive(onIce, 1.0f);
    steps(50);
    // 0.15 of the grip: the ice car spins its wheels and lags far behind.
    EXPECT_LT(onIce->speed(), 0.5f * onAsphalt->speed());
    EXPECT_GT(onIce->wheelData()[2].combinedTireSlip, 1.0f);
    EXPECT_LT(onAsphalt->wheelData()[2].combinedTireSlip, 0.5f);

    // The record is looked up only when the surface changes.
    table->groundMaterials[0]->grip = 0.5f;
    auto replaced = std::make_shared<GroundMaterial>(*table->groundMaterials[0]);
    table->groundMaterials[0] = replaced;
    steps(1);
    EXPECT_NE(onAsphalt->wheelData()[0].groundMaterial.get(), replaced.get());
}

}  // namespace
}  // namespace vehicle_test

namespace vehicle_test {
namespace {

TEST_F(VehicleTest, WheelKnockedOffBetweenStepsLeavesNoDanglingRecord) {
    car_template::buildFlatTestGround();
    VehicleController* vc = spawnCar();
    steps(20);
    // Other components read the wheel records between steps: once the wheel
    // is gone they must see it gone, not a pointer to a freed collider.
    Object::destroyImmediate(vc->wheels[0].wheelCollider->gameObject());
    const auto& gone = vc->wheelData()[0];
    EXPECT_FALSE(gone.collider);
    EXPECT_FALSE(gone.transform);
    Vector3 contact = gone.hit.point;
    EXPECT_EQ(vc->GetSidewaysForceAppPoint(gone, contact), contact);
    drive(vc, 1.0f, 0.0f, 0.5f);
    steps(30);
    EXPECT_TRUE(finite(vc->cachedRigidbody()->position()));
    EXPECT_GT(vc->speed(), 1.0f);
    for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(vc->wheelData()[i].collider) << i;
}

// The step resolves each wheel's collider, transform, hub and mesh once, up
// front, and hands the pointers along. Whatever happens to a wheel's mesh or
// hub mid-drive, the very next step must act on the wheel as it now is.
TEST_F(VehicleTest, WheelPartsChangedMidDriveAreSeenByTheNextStep) {
    car_template::buildFlatTestGround(3000.0f);
    enum class Change { MeshDestroyed, HubDestroyed, MeshSwapped, HubRaised };
    for (Change change : {Change::MeshDestroyed, Change::HubDestroyed, Change::MeshSwapped, Change::HubRaised}) {
        reset();
        car_template::buildFlatTestGround(3000.0f);
        VehicleController* vc = spawnCar();
        drive(vc, 0.6f, 0.0f, 0.5f);
        steps(30);
        VehicleWheelData& wd = vc->wheelData()[0];
        Transform* mesh = wd.wheel.wheelTransform.get();
        Transform* hub = wd.wheel.caliperTransform.get();
        Transform* spare = GameObject::create("Spare", vc->transform())->transform();
        Transform* lift = GameObject::create("Lift", vc->transform())->transform();
        lift->setLocalPosition({0.0f, 1.0f, 0.0f});
        switch (change) {
            case Change::MeshDestroyed: Object::destroy(mesh->gameObject()); break;
            case Change::HubDestroyed: Object::destroy(hub->gameObject()); break;
            case Change::MeshSwapped: wd.wheel.wheelTransform = spare; break;
            case Change::HubRaised: hub->setParent(lift, false); break;
        }
        const Vector3 meshBefore = mesh->localPosition();
        const Quaternion spareTurn = spare->localRotation();
        steps(1);  // a deferred destroy is carried out at the end of this frame
        const Vector3 meshAt = change == Change::MeshDestroyed ? Vector3::zero : mesh->localPosition();
        steps(1);
        const Transform* placed = vc->wheelData()[0].wheel.wheelTransform.get();
        switch (change) {
            case Change::MeshDestroyed: EXPECT_EQ(placed, nullptr); break;
            case Change::HubDestroyed:
                // Without its hub the mesh is left where it was.
                EXPECT_EQ(vc->wheelData()[0].wheel.caliperTransform.get(), nullptr);
                EXPECT_EQ((mesh->localPosition() - meshAt).magnitude(), 0.0f);
                break;
            case Change::MeshSwapped:
                EXPECT_EQ(placed, spare);
                EXPECT_FALSE(spare->localRotation() == spareTurn);
                EXPECT_EQ((mesh->localPosition() - meshAt).magnitude(), 0.0f);  // the old one is let go
                break;
            case Change::HubRaised:
                // Now placed from the hub's world pose, a metre higher.
                EXPECT_GT(mesh->localPosition().y, meshBefore.y + 0.8f);
                break;
        }
        // The other wheels, and the car, carry on.
        const Quaternion otherTurn = vc->wheels[1].wheelTransform->localRotation();
        steps(10);
        EXPECT_FALSE(vc->wheels[1].wheelTransform->localRotation() == otherTurn) << static_cast<int>(change);
        EXPECT_TRUE(finite(vc->cachedRigidbody()->position()));
        EXPECT_GT(vc->speed(), 1.0f) << static_cast<int>(change);
    }
}


}  // namespace
}  // namespace vehicle_test
