// The motorbike's driving model on flat ground: what start builds, the frame
// step's input and gearbox, the physics step's drivetrain, nitro, forces and
// steering, bad tuning, and whose bike speaks for the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/src/vehicles/vehicle_catalogue.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/input.h"
#include "tests/vehicles/bike_fixture.h"
#include "engine/ui/ui_sprite.h"
#include "vehicles/police_sirens.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_trails.h"

namespace vehicle_test {

namespace {

// Rolls the bike forward at `metresPerSecond` and lets one step read it.
void rollAt(BikeControl* bike, float metresPerSecond) {
    Rigidbody* rb = bike->getComponent<Rigidbody>();
    rb->setVelocity(bike->transform()->forward() * metresPerSecond);
    Engine::runFrame(0.02f);
}

}  // namespace

TEST_F(BikeTest, StartBuildsTwoWheelsOnTheBodyAndTheBikeRestsOnThemClearOfTheGround) {
    BikeControl* bike = spawnBike({0, 0, 0}, 0.0f, 50);
    ASSERT_NE(bike, nullptr);
    std::vector<WheelCollider*> colliders = bike->gameObject()->getComponentsInChildren<WheelCollider>();
    ASSERT_EQ(colliders.size(), 2u) << "no second live wheel on the wheel meshes";
    ASSERT_EQ(bike->wheels.size(), 2u);
    const char* names[2] = {"WheelFrontWheelCollider", "WheelBackWheelCollider"};
    float sprung = 0.0f;
    for (size_t i = 0; i < 2; ++i) {
        WheelCollider* wc = bike->wheels[i].collider.get();
        ASSERT_NE(wc, nullptr);
        EXPECT_EQ(wc->gameObject()->name(), names[i]);
        EXPECT_EQ(wc->transform()->parent(), bike->transform());
        EXPECT_EQ(bike->wheels[i].wheel->gameObject()->getComponent<WheelCollider>(), nullptr);
        EXPECT_FLOAT_EQ(wc->radius(), bike_template::kWheelRadius);
        EXPECT_TRUE(wc->isGrounded());
        sprung += wc->sprungMass();
    }
    EXPECT_FALSE(bike->wheels[0].drive);
    EXPECT_TRUE(bike->wheels[1].drive);
    EXPECT_NEAR(sprung, bike_template::kMass, 0.5f);
    // At rest the suspension stands at half travel and the root on the ground.
    EXPECT_NEAR(bike->transform()->position().y, 0.0f, 0.02f);
    EXPECT_LT(std::abs(roll(bike)), 0.5f);
    // The visible wheels sit on the ground, not at the top of their travel.
    EXPECT_NEAR(bike->wheels[0].wheel->position().y, bike_template::kWheelRadius, 0.02f);
    EXPECT_NEAR(bike->wheels[1].wheel->position().y, bike_template::kWheelRadius, 0.02f);
}

TEST_F(BikeTest, AHalfMetreDropSettlesWithinASecondAndTheChassisNeverTouchesDown) {
    BikeControl* bike = spawnBike({0, 0.5f, 0}, 0.0f, 0);
    Rigidbody* rb = body(bike);
    auto* chassis = bike->transform()->find("CollidersBox")->gameObject()->getComponent<BoxCollider>();
    const float bottom = chassis->center().y - 0.5f * chassis->size().y;
    float lowest = 10.0f;
    for (int i = 0; i < 50; ++i) {  // 1 s
        steps(1);
        lowest = std::min(lowest, bike->transform()->position().y + bottom);
    }
    // Springs 7000 N/m and a 110 kg share: about 1.3 Hz, damped at 0.6 of critical.
    EXPECT_LT(std::abs(rb->velocity().y), 0.05f);
    EXPECT_NEAR(bike->transform()->position().y, 0.0f, 0.02f);
    EXPECT_GT(lowest, 0.1f) << "the body box stays clear of the ground";
    EXPECT_LT(std::abs(roll(bike)), 1.0f);
}

TEST_F(BikeTest, TheKeysBecomeThrottleAndTheGearboxDropsToReverseOnlyAtAStandstill) {
    BikeControl* bike = spawnBike();
    // Rolling forward, both keys: back wins, which brakes in first gear.
    rollAt(bike, 4.0f);
    bike->setKey("forward", true, false);
    bike->setKey("backward", true, false);
    Engine::runFrame(0.02f);
    EXPECT_FLOAT_EQ(bike->accel, -1.0f);
    EXPECT_EQ(bike->currentGear, 1);
    // ... unless the nitro burns above 5 km/h, which holds the throttle open.
    bike->shift = true;
    bike->shifmotor = true;
    Engine::runFrame(0.02f);
    EXPECT_FLOAT_EQ(bike->accel, 1.0f);
    bike->shift = false;
    bike->setKey("forward", false, false);

    // Back at a crawl: reverse once the shift delay has passed, and there
    // the back key drives backwards (accel turned round below 100 km/h).
    bike->shiftDelay = Time::timeSinceLevelLoad() + 0.3f;
    rollAt(bike, 0.0f);
    steps(5);
    EXPECT_EQ(bike->currentGear, 1) << "within the delay";
    steps(15);
    EXPECT_EQ(bike->currentGear, 0);
    EXPECT_FLOAT_EQ(bike->accel, 1.0f);
    steps(40);
    EXPECT_LT(Vector3::dot(body(bike)->velocity(), bike->transform()->forward()), -0.5f) << "backing up";

    // Forward in reverse below 5 km/h: first gear again (after the 0.1 s down-shift delay).
    bike->setKey("backward", false, false);
    rollAt(bike, -1.0f);
    bike->setKey("forward", true, false);
    steps(10);
    EXPECT_EQ(bike->currentGear, 1);
    // Other keys (the HUD's "null" on a pad release) only note the pad.
    bike->setKey("null", false, true);
    EXPECT_TRUE(bike->forwardButton);
    EXPECT_TRUE(bike->lastKeyWasJoyad);
}

TEST_F(BikeTest, TiltSteersWithinFullLockAndASchemeSwitchClearsTheKeysOnce) {
    BikeControl* bike = spawnBike();
    CarMain::accelerometerControls = true;
    Engine::runFrame(0.02f);
    LogCapture log;

    // A jolt of 1.7 g sideways: steering stops at full lock.
    Input::setAccelerationOverride(Vector3(1.7f, -0.64f, -0.77f));
    steps(30);
    EXPECT_FLOAT_EQ(bike->steer(), 1.0f);
    EXPECT_TRUE(bike->moveRight);
    EXPECT_LE(std::abs(front(bike)->steerAngle()), bike->bikeSetting.maxSteerAngle);
    // Level again: both flags clear and the bars centre at 8 per second.
    Input::setAccelerationOverride(Vector3(0.0f, -0.64f, -0.77f));
    steps(3);
    EXPECT_NEAR(bike->steer(), 1.0f - 3 * 0.02f * 8.0f, 1e-4f);
    EXPECT_FALSE(bike->moveRight);
    EXPECT_FALSE(bike->moveLeft);

    // Buttons again: the left and right keys and flags go, with one line.
    bike->setKey("left", true, false);
    bike->moveLeft = true;
    CarMain::accelerometerControls = false;
    steps(3);
    EXPECT_EQ(log.count("Tilt changed..."), 1);
    EXPECT_FALSE(bike->leftButton);
    EXPECT_FALSE(bike->moveLeft);
    Input::setAccelerationOverride(std::nullopt);
}

TEST_F(BikeTest, ThePhysicsStepBrakesCutsTheMotorLimitsTheRevsAndSteersTheRearOnlyWhenAsked) {
    BikeControl* bike = spawnBike();
    // Braking: the brake on both wheels and no revs wanted.
    rollAt(bike, 8.0f);
    bike->setKey("backward", true, false);
    steps(2);  // the frame step reads the key, the next physics step brakes
    EXPECT_FLOAT_EQ(front(bike)->brakeTorque(), bike->bikeSetting.brakePower);
    EXPECT_FLOAT_EQ(rear(bike)->brakeTorque(), bike->bikeSetting.brakePower);
    EXPECT_FLOAT_EQ(bike->wantedRPM, 0.0f);
    EXPECT_FLOAT_EQ(rear(bike)->motorTorque(), 0.0f);
    bike->setKey("backward", false, false);

    // Reverse faster than 10 km/h: the motor is cut whatever the keys say.
    bike->currentGear = 0;
    bike->shiftDelay = Time::timeSinceLevelLoad() + 10.0f;
    rollAt(bike, -4.0f);  // 14.4 km/h backwards
    bike->setKey("backward", true, false);
    steps(2);
    EXPECT_GT(bike->speed, 10.0f);
    EXPECT_FLOAT_EQ(rear(bike)->motorTorque(), 0.0f);
    bike->setKey("backward", false, false);

    // The rev limiter: past 5500 the engine falls back to 5200 in the same step.
    bike->motorRPM = 6000.0f;
    Engine::runFrame(0.02f);
    EXPECT_FLOAT_EQ(bike->motorRPM, 5200.0f);

    // Counter-steer at a walk, none when switched off.
    bike->currentGear = 1;
    rollAt(bike, 2.0f);
    bike->setKey("right", true, false);
    steps(10);
    EXPECT_GT(front(bike)->steerAngle(), 10.0f);
    EXPECT_LT(rear(bike)->steerAngle(), -1.0f) << "the rear turns against the front";
    bike->useRearSteer = false;
    steps(1);
    EXPECT_FLOAT_EQ(rear(bike)->steerAngle(), 0.0f);
}

TEST_F(BikeTest, TheNitroReserveEmptiesInAbout167StepsAndBurnsAgainOnceRefilledPast20) {
    BikeControl* bike = spawnBike();
    ASSERT_TRUE(reach(bike, 30.0f));
    bike->setKey("forward", true, false);
    bike->shift = true;
    bike->shifmotor = true;
    int burnt = 0;
    while (bike->powerShift > 0.0f && burnt < 400) {
        steps(1);
        ++burnt;
    }
    // 0.3 taken twice a step (once per wheel): 100 / 0.6.
    EXPECT_NEAR(burnt, 167, 2);
    steps(1);
    EXPECT_FALSE(bike->shifmotor);
    int refill = 0;
    while (!bike->shifmotor && refill < 400) {
        steps(1);
        ++refill;
    }
    // 0.1 twice a step back to just past 20.
    EXPECT_NEAR(refill, 100, 2);
}

TEST_F(BikeTest, AirborneWheelsPullDownAndAGravityZoneHoldsTheRearAndTheLean) {
    // In the air: gravity plus 500 N for each of the two wheels on 220 kg.
    BikeControl* bike = spawnBike({0, 40, 0}, 0.0f, 5);
    Rigidbody* rb = body(bike);
    const float v0 = rb->velocity().y;
    steps(10);
    const float expected = -(9.81f + 2.0f * 500.0f / bike_template::kMass) * 0.2f;
    EXPECT_NEAR(rb->velocity().y - v0, expected, 0.05f);
    EXPECT_FALSE(bike->grounded);

    // In a gravity zone: the rear's own stiffness, the full steering
    // whatever the bank curve says, and no lean torque on the ground.
    BikeControl* zoned = spawnBike({10, 0, 0});
    BikeControl* plain = spawnBike({-10, 0, 0});
    for (BikeControl* b : {zoned, plain}) {
        b->bikeSetting.stiffnessBackSide = 0.37f;
        b->bankTurnCurve = AnimationCurve::constant(0.0f, 1.0f, 0.5f);
        b->setKey("right", true, false);
        b->transform()->setRotation(Quaternion::euler(0, 0, 10));
    }
    zoned->myController->_gravityCount = 1;
    steps(25);
    EXPECT_FLOAT_EQ(rear(zoned)->sidewaysFriction().stiffness, 0.37f);
    EXPECT_NE(rear(plain)->sidewaysFriction().stiffness, 0.37f);
    EXPECT_NEAR(front(zoned)->steerAngle(), 2.0f * front(plain)->steerAngle(), 0.01f);
    EXPECT_GT(roll(zoned), 7.0f) << "no torque stands it up";
    EXPECT_LT(std::abs(roll(plain)), 2.0f);
}

TEST_F(BikeTest, BadTuningIsReportedOnceAndRunsOnTheDefaults) {
    GameObject* original = Resources::load(bike_template::kBikeTemplate);
    LogCapture log;
    const struct {
        const char* what;
        void (*spoil)(BikeControl&);
        const char* line;
    } cases[] = {
        {"unset curves", [](BikeControl& b) { b.rearSlideCurve = b.bankPowerCurve = AnimationCurve(); },
         "has no rearSlideCurve, bankPowerCurve; they count as 1"},
        {"bad settings",
         [](BikeControl& b) {
             b.bikeSetting.gears = {9.0f};
             b.efficiencyTable.clear();
             b.bikeSetting.maxSteerAngle = 0.0f;
             b.skidMarkMax = -1.0f;
             b.bikeSetting.shiftUpRPM = 500.0f;
         },
         "has fewer than two gears, an empty efficiency table, maxSteerAngle <= 0, skidMarkMax <= 0, shiftUpRPM <= "
         "idleRPM; the defaults are used for those"},
    };
    float x = -20.0f;
    for (const auto& c : cases) {
        GameObject* copy = Object::instantiate(original, {x += 20.0f, 0, 0}, Quaternion::identity());
        BikeControl* bike = copy->getComponent<BikeControl>();
        c.spoil(*bike);
        copy->setActive(true);
        ASSERT_TRUE(reach(bike, 40.0f)) << c.what;
        bike->setKey("right", true, false);
        steps(50);
        EXPECT_EQ(log.count(c.line), 1) << c.what;
        EXPECT_TRUE(std::isfinite(bike->transform()->position().x)) << c.what;
        EXPECT_GE(bike->bikeSetting.gears.size(), 2u) << c.what;
        EXPECT_LE(std::abs(front(bike)->steerAngle()), 30.0f) << c.what;
        EXPECT_LE(bike->motorRPM, 5500.0f) << c.what;
    }

    // No vehicle component on it or above it: one line, and it never moves.
    GameObject* loose = GameObject::create("loose_bike");
    loose->addComponent<Rigidbody>()->setMass(200.0f);
    BikeControl* bike = loose->addComponent<BikeControl>();
    bike->setKey("forward", true, false);
    steps(30);
    EXPECT_EQ(log.count("has no Motorcycle_Controller on it or above it; the bike stays idle"), 1);
    EXPECT_FLOAT_EQ(bike->speed, 0.0f);
    EXPECT_FLOAT_EQ(bike->accel, 0.0f);
}

TEST_F(BikeTest, OnlyABikeOutsideTheGarageSpeaksForThePlayerAndTheGaragePreviewStaysUpright) {
    // The preview in the garage: never Instance, never the camera's, and its
    // rotation held while the tick gate is shut.
    GameManager::setPlayerInGarage(true);
    GameManager::setPlayerInGame(false);
    GameObject* original = Resources::load(bike_template::kBikeTemplate);
    GameObject* preview = Object::instantiate(original, {0, 0, 0}, Quaternion::euler(0, 0, 3));
    preview->setActive(true);
    steps(500);  // 10 s
    BikeControl* shown = preview->getComponent<BikeControl>();
    EXPECT_FALSE(BikeControl::Instance);
    EXPECT_FALSE(Motorcycle_Controller::playerCar());
    EXPECT_LT(std::abs(roll(shown)), 5.0f);
    Object::destroyImmediate(preview);

    // In the game: the player's bike, until a car becomes the player's.
    GameManager::setPlayerInGarage(false);
    GameManager::setPlayerInGame(true);
    BikeControl* bike = spawnBike();
    EXPECT_EQ(BikeControl::Instance.get(), bike);
    Motorcycle_Controller* car = spawn("car_1", {20, 0, 0});
    steps(1);
    ASSERT_EQ(Motorcycle_Controller::playerCar(), car);
    EXPECT_FALSE(BikeControl::Instance);
    EXPECT_FALSE(body(bike)->freezeRotation());
}

TEST_F(BikeTest, ARacingBikeGetsTwoBoostTrailsAndAWindTrailButNoWheelTrails) {
    auto* catalogue = GameObject::create("VehicleManager")->addComponent<VehicleManager>();
    vehicle_catalogue::fillCatalogue(*catalogue);
    BikeControl* bike = spawnBike();
    Motorcycle_Controller* mc = bike->myController.get();
    mc->makeCompetitor(0, 0);
    EXPECT_TRUE(bike->gameObject()->getComponentsInChildren<WheelTrail>().empty());
    std::vector<BoostTrail*> flames = bike->gameObject()->getComponentsInChildren<BoostTrail>();
    ASSERT_EQ(flames.size(), 2u);
    for (BoostTrail* flame : flames) {
        const bool left = flame->targTransform.get() == mc->trailLeft->transform();
        const bool right = flame->targTransform.get() == mc->trailRight->transform();
        EXPECT_TRUE(left || right);
        EXPECT_EQ(flame->transform()->localPosition(), flame->targTransform->localPosition());
    }
    std::vector<WindTrail*> wind = bike->gameObject()->getComponentsInChildren<WindTrail>();
    ASSERT_EQ(wind.size(), 1u);
    EXPECT_EQ(wind[0]->transform()->localPosition(), Vector3(0.0f, 0.8f, -2.6f));
}

TEST_F(BikeTest, TheSirenButtonFadesOutWhenThePlayerSwapsThePoliceCarForTheBike) {
    auto* sprite = GameObject::create("siren_button")->addComponent<UISprite>();
    sprite->gameObject()->addComponent<sirenButton>();
    Motorcycle_Controller* police = spawn("car_4", {20, 0, 0});
    steps(2);
    EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);
    Object::destroyImmediate(police->gameObject());
    spawnBike();
    EXPECT_FALSE(policeSirens::Instance);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.0f);
}

}  // namespace vehicle_test
