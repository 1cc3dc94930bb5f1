// The vehicle component: the one driving input, the boost rules, the
// per-step handling written into the car controller, the air correction,
// the stunt triggers, and the restores after a fall, in water and by hand.

#include <cmath>
#include <limits>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "hud/instructor.h"
#include "menus/quib_mission_start.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/health_system.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_trails.h"

namespace vehicle_test {
namespace {

class VehicleComponentTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(800.0f);
    }

    // The player's first car, settled on its wheels and left standing (out of
    // race mode the car layer gives no throttle of its own).
    Motorcycle_Controller* settledCar(Vector3 at = {0, 0, 0}) {
        Motorcycle_Controller* car = spawn("car_1", at);
        car->getComponent<CarMain>()->raceMode = false;
        steps(60);
        return car;
    }

    static Collider* trigger(const std::string& name, const std::string& tag, Vector3 at, float yaw = 0.0f) {
        GameObject* o = GameObject::create(name);
        o->setTag(tag);
        o->transform()->setPositionAndRotation(at, Quaternion::euler(0, yaw, 0));
        auto* box = o->addComponent<BoxCollider>();
        box->setIsTrigger(true);
        box->setSize({6, 4, 6});
        return box;
    }
};

TEST_F(VehicleComponentTest, SetValuesDoublesADriftsSteeringAndACinematicHoldsTheCar) {
    Motorcycle_Controller* car = spawn("car_1");
    ASSERT_NE(car, nullptr);
    auto* vc = car->getComponent<VehicleController>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        bool drifting;
        float speed, steer;
        float cachedSpeed, cachedSteer;
    } cases[] = {
        {"drifting, 0.6 reaches full lock", true, 1, 0.6f, 1, 1},
        {"drifting, -0.3 doubles", true, 1, -0.3f, 1, -0.6f},
        {"not drifting, as given", false, 0.5f, 0.6f, 0.5f, 0.6f},
        {"beyond the range, clamped", false, 3, -4, 1, -1},
        {"not a number reads as none", false, nan, nan, 0, 0},
    };
    for (const auto& c : cases) {
        car->drifting = c.drifting;
        car->setValues(c.speed, c.steer, 0, 0);
        EXPECT_FLOAT_EQ(car->cachedInSpeed, c.cachedSpeed) << c.what;
        EXPECT_FLOAT_EQ(car->cachedInSteer, c.cachedSteer) << c.what;
        EXPECT_FLOAT_EQ(vc->steerInput, c.cachedSteer) << c.what;
    }

    car->drifting = false;
    race(car, RaceHandler::RaceState::PLAYING);
    car->competitor->cinematicTimer = 1.0f;
    car->setValues(1, 0.5f, 1, 0);
    EXPECT_EQ((std::vector<float>{car->cachedInSpeed, car->cachedInSteer, car->cachedBrake, car->cachedHandbrake}),
              (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(VehicleComponentTest, BrakingInADriftWaitsUntilTheBrakeIsLetGoOnce) {
    Motorcycle_Controller* car = spawn("car_1");
    auto* vc = car->getComponent<VehicleController>();
    car->drifting = true;
    car->setValues(1, 0.5f, 1, 0);
    EXPECT_EQ(vc->brakeInput, 0.0f);
    // The drift is over, but the brake was pressed during it.
    car->drifting = false;
    car->setValues(1, 0, 0.7f, 0);
    EXPECT_EQ(vc->brakeInput, 0.0f);
    car->setValues(1, 0, 0.0f, 0);
    car->setValues(1, 0, 0.7f, 0);
    EXPECT_FLOAT_EQ(vc->brakeInput, 0.7f);
}

TEST_F(VehicleComponentTest, BoostsByLevelFuelAndWhoDrives) {
    Motorcycle_Controller* car = spawn("car_1");
    RaceHandler* track = race(car, RaceHandler::RaceState::PLAYING);

    // A manual boost from rest spends a tenth of the tank for the full boost.
    car->useNos(false, false, false, false, false);
    EXPECT_EQ(car->boostLevel, 2);
    EXPECT_FLOAT_EQ(car->boostTime(), 2.84f);
    EXPECT_FLOAT_EQ(car->boostFuel(), 0.1f);
    EXPECT_EQ(track->numNosBoosts, 1);
    // 0.1 left is not above the least a boost needs.
    car->setBoostTime(1.0f);
    car->useNos(false, false, false, false, false);
    EXPECT_EQ(car->boostLevel, 2);
    EXPECT_FLOAT_EQ(car->boostTime(), 1.0f);
    EXPECT_EQ(track->numNosBoosts, 1);

    // With fuel, a second boost is the double boost, refilled to 2.84 s.
    car->setBoostFuel(0.5f);
    car->useNos(false, false, false, false, false);
    EXPECT_EQ(car->boostLevel, 3);
    EXPECT_FLOAT_EQ(car->boostTime(), 2.84f);

    // A computer driver's boost only adds time.
    Motorcycle_Controller* rival = spawn("opponent_car_1", {20, 0, 0});
    rival->useNos(false, false, false, false, false);
    rival->useNos(false, true, false, false, false);
    EXPECT_FLOAT_EQ(rival->boostTime(), 2.8f);
    EXPECT_EQ(rival->boostLevel, 0);
    EXPECT_FLOAT_EQ(rival->boostFuel(), 0.2f);

    // Nothing during the intro countdown.
    car->endBoost();
    Quib_MissionStart::doingIntro = true;
    car->useNos(false, false, false, false, false);
    EXPECT_EQ(car->boostLevel, 0);
}

TEST_F(VehicleComponentTest, ALongJumpEarnsTheAirtimeBoostFromLevelZeroOnly) {
    auto* hud = GameObject::create("hud")->addComponent<Instructor>();
    Motorcycle_Controller* car = settledCar();
    RaceHandler* track = race(car, RaceHandler::RaceState::PLAYING);
    ASSERT_TRUE(car->isGrounded());
    ASSERT_EQ(Instructor::self.get(), hud);

    car->timeOffGround = 1.2f;
    steps(1);
    EXPECT_EQ(car->boostLevel, 1);
    // Given after this frame's boost countdown.
    EXPECT_FLOAT_EQ(car->boostTime(), 1.84f);
    EXPECT_EQ(hud->string1, "[FFFFFF]AIRTIME BOOST![-]");
    EXPECT_EQ(hud->string2, "");
    EXPECT_EQ(track->numAirtimeBoosts, 1);
    EXPECT_FLOAT_EQ(car->lastTimeOffGround, 1.2f);
    EXPECT_FLOAT_EQ(car->boostFuel(), 0.2f);

    // Already boosting at level 2: the same landing changes nothing.
    car->boostLevel = 2;
    car->setBoostTime(2.0f);
    hud->string1 = hud->string2 = hud->string3 = "";
    car->timeOffGround = 1.2f;
    steps(1);
    EXPECT_EQ(car->boostLevel, 2);
    EXPECT_EQ(hud->string1, "");
    EXPECT_EQ(track->numAirtimeBoosts, 1);
}

TEST_F(VehicleComponentTest, ThePlayersDriveForceFollowsTheBoostLevel) {
    Motorcycle_Controller* car = spawn("car_1");
    auto* vc = car->getComponent<VehicleController>();
    steps(1);
    ASSERT_GT(car->initialPower, 0.0f);
    const float base = car->initialPower;
    const struct {
        int level;
        float factor;
    } levels[] = {{0, 1.24f}, {1, 1.5f}, {2, 2.0f}, {3, 2.5f}};
    for (const auto& l : levels) {
        car->boostLevel = l.level;
        car->setBoostTime(5.0f);
        car->fixedUpdate();
        EXPECT_FLOAT_EQ(vc->maxDriveForce, base * l.factor) << "level " << l.level;
    }
    Motorcycle_Controller::dontAlterCar = true;
    vc->maxDriveForce = 1234.0f;
    car->boostLevel = 2;
    car->fixedUpdate();
    EXPECT_FLOAT_EQ(vc->maxDriveForce, 1234.0f);
}

TEST_F(VehicleComponentTest, InTheGarageTheStepLeavesEverything) {
    Motorcycle_Controller* car = settledCar();
    ASSERT_TRUE(car->wheelFLdown);
    GameManager::setPlayerInGame(false);
    car->transform()->setPosition({0, 50, 0});
    steps(5);
    EXPECT_TRUE(car->wheelFLdown);
}

TEST_F(VehicleComponentTest, ACarTumblingThroughTheAirIsLevelled) {
    // Roll 30 degrees, pitch half a degree: only the roll is past its threshold.
    Motorcycle_Controller* car = spawn("car_1", {0, 80, 0});
    car->transform()->setRotation(Quaternion::euler(0.5f, 0, 30));
    car->body->setAngularVelocity({0.3f, 0.2f, 0.1f});
    car->timeOffGround = 0.3f;
    car->fixedUpdate();
    const Vector3 spin = car->body->angularVelocity();
    // -0.04 rad/s per degree of roll about the forward axis, against the roll.
    EXPECT_NEAR(Vector3::dot(spin, car->transform()->forward()), -1.2f, 1e-4f);
    EXPECT_NEAR(Vector3::dot(spin, car->transform()->right()), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(car->airCorrectTimer, -1.0f);

    // Not yet 0.24 s in the air: left alone.
    car->body->setAngularVelocity({0.3f, 0.2f, 0.1f});
    car->timeOffGround = 0.2f;
    car->fixedUpdate();
    EXPECT_EQ(car->body->angularVelocity(), Vector3(0.3f, 0.2f, 0.1f));
}

TEST_F(VehicleComponentTest, ACannonThrowsABikeFullAndACarScaledAndBadNamesAreIgnored) {
    Motorcycle_Controller* car = spawn("car_1", {0, 30, 0});
    ASSERT_TRUE(CarMain::Instance);
    Collider* cannon = trigger("40", "CannonTrigger", {0, 30, 0}, 90.0f);
    car->onTriggerEnter(cannon);
    EXPECT_NEAR((car->body->velocity() - Vector3(29.952f, 0, 0)).magnitude(), 0.0f, 1e-3f);

    CarMain::Instance.reset();  // as when the player rides a bike
    car->onTriggerEnter(cannon);
    EXPECT_NEAR((car->body->velocity() - Vector3(40, 0, 0)).magnitude(), 0.0f, 1e-3f);

    for (const char* bad : {"nan", "inf", "1e40", "forty"}) {
        car->body->setVelocity({1, 2, 3});
        LogCapture log;
        car->onTriggerEnter(trigger(bad, "CannonTrigger", {0, 30, 0}));
        EXPECT_EQ(car->body->velocity(), Vector3(1, 2, 3)) << bad;
        EXPECT_TRUE(log.contains("is not named with a finite number")) << bad;
    }
}

TEST_F(VehicleComponentTest, AFallOutOfTheCityGoesBackToARestorePointOnce) {
    GameObject* point = GameObject::create("restore");
    point->setTag("Respawn");
    point->transform()->setPosition({60, 0, 0});
    Motorcycle_Controller* car = settledCar();
    car->transform()->setPosition({0, -50, 0});
    steps(1);
    // At the restore point, not 1.6 m above where it fell (still below, and
    // restored every frame for ever).
    EXPECT_NEAR((car->transform()->position() - Vector3(60, 0, 0)).magnitude(), 0.0f, 0.3f);
    steps(60);
    EXPECT_GT(car->transform()->position().y, -1.0f);
}

TEST_F(VehicleComponentTest, AResetRefusedInWaterIsRetriedUntilTheCarIsOut) {
    GameObject* point = GameObject::create("restore");
    point->setTag("Respawn");
    point->transform()->setPosition({100, 0, 0});
    Motorcycle_Controller* car = settledCar();
    // A reset a moment ago: the water's own reset falls in the cooldown.
    car->getComponent<CarMain>()->carResetCooldown = 0.3f;
    trigger("lake", "Water", {0, 0, 0});
    steps(5);
    EXPECT_LT(car->transform()->position().magnitude(), 1.0f);
    steps(30);
    EXPECT_NEAR((car->transform()->position() - Vector3(100, 0, 0)).magnitude(), 0.0f, 1.0f);
}

TEST_F(VehicleComponentTest, TheResetButtonWaitsForTheRaceToStartAndCostsALife) {
    auto* lives = GameObject::create("hud")->addComponent<HealthSystem>();
    Motorcycle_Controller* car = settledCar();
    race(car, RaceHandler::RaceState::INTRO);
    const Vector3 before = car->transform()->position();
    car->PressRestore();
    EXPECT_EQ(HealthSystem::PlayerHealth(), 10);
    EXPECT_EQ(car->transform()->position(), before);

    RaceManager::IsRaceStarted = true;
    car->PressRestore();
    EXPECT_EQ(HealthSystem::PlayerHealth(), 9);
    (void)lives;
}

TEST_F(VehicleComponentTest, QueriesReadTheGroundAndTheBody) {
    Motorcycle_Controller* car = settledCar();
    EXPECT_TRUE(car->isAllGrounded());
    EXPECT_FALSE(car->isOnRoad());  // the test ground is not tagged "Road"
    EXPECT_TRUE(car->isOnMud());
    car->body->setVelocity(car->transform()->forward() * -5.0f);
    EXPECT_TRUE(car->isReversing());
    EXPECT_NEAR(car->speedPercentClamped(), -0.05f, 1e-5f);
    car->setRollDegrees(20.0f);
    EXPECT_NEAR(car->getRollDegrees(), 20.0f, 1e-3f);
    EXPECT_EQ(Motorcycle_Controller::getMCFromParent(car->transform()->find("CollidersBox")), car);
    EXPECT_EQ(Motorcycle_Controller::getMCFromParent(static_cast<const Transform*>(nullptr)), nullptr);
}

TEST_F(VehicleComponentTest, ARacerInALongJumpFliesAlongItsNoseWithItsWindStreaks) {
    auto* catalogue = GameObject::create("VehicleManager")->addComponent<VehicleManager>();
    vehicle_catalogue::fillCatalogue(*catalogue);
    Motorcycle_Controller* car = spawn("car_1", {0, 60, 0});
    car->makeCompetitor(0, 0);
    race(car, RaceHandler::RaceState::PLAYING);
    WindTrail* wind = car->gameObject()->getComponentInChildren<WindTrail>();
    ASSERT_NE(wind, nullptr);
    car->competitor->timeSinceUntick = 3.0f;
    car->timeOffGround = 0.5f;
    const Vector3 forward = car->transform()->forward();
    car->body->setVelocity(forward * 20.0f);
    EXPECT_FALSE(car->temporaryFlight());  // not yet 0.8 s in the air

    car->timeOffGround = 1.0f;
    ASSERT_TRUE(car->temporaryFlight());
    car->fixedUpdate();
    // 0.78 of the speed along the nose, 0.2 of the old velocity, and 8 x
    // gravity for a step.
    const Vector3 expected = forward * (20.0f * 0.98f) + Vector3::up * (-9.8f * 0.02f * 8.0f);
    EXPECT_NEAR((car->body->velocity() - expected).magnitude(), 0.0f, 1e-3f);
    wind->update();
    for (const auto& streak : wind->myTrail) EXPECT_TRUE(streak->enabled());

    // Moving off its nose (sideways), it is not flying.
    car->body->setVelocity(car->transform()->right() * 20.0f);
    EXPECT_FALSE(car->temporaryFlight());
    wind->update();
    for (const auto& streak : wind->myTrail) EXPECT_FALSE(streak->enabled());
}

}  // namespace
}  // namespace vehicle_test
