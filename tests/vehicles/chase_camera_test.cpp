// The chase camera on a real car: the game camera rig as the city builds it
// (camera, kinematic body, CamSmoothFollow, CameraSwitch on the chase view)
// and a catalogue car on the flat test ground, one 0.02 s step per frame.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "menus/quib_purchase.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"

namespace {

using namespace engine;
using Case = CamSmoothFollow::ChaseCase;

constexpr float kStep = 0.02f;

// The wanted offset for one frame of the followed body, by case.
TEST(ChaseOffset, EachCaseWinsInItsOrderAndPutsTheCameraWhereItsRuleSays) {
    const float d = 10.0f, h = 1.4444f;
    const Vector3 level = Vector3::forward, levelUp = Vector3::up;
    auto pitched = [](float degrees, Vector3& up) {
        const Quaternion q = Quaternion::euler(-degrees, 0, 0);  // nose up
        up = q * Vector3::up;
        return q * Vector3::forward;
    };
    Vector3 wallUp, rampUp;
    const Vector3 wall = pitched(80, wallUp);  // forward y 0.985
    const Vector3 ramp = pitched(45, rampUp);  // forward y 0.707
    const Vector3 upsideDown = -Vector3::up;
    const struct {
        const char* name;
        Vector3 forward, up, drift;
        bool upsideDownInGravity, reversing, grounded;
        Case expected;
        Vector3 offset;
    } cases[] = {
        {"level: distance behind, chase height up", level, levelUp, {}, false, false, true, Case::Behind, {0, h, -d}},
        {"heading +x", Vector3::right, levelUp, {}, false, false, true, Case::Behind, {-d, h, 0}},
        {"half the drift pulls the other way", level, levelUp, {1, 0, 0}, false, false, true, Case::Behind,
         {-0.5f * d, h, -d}},
        {"reversing: 1.4 x distance in front", level, levelUp, {}, false, true, true, Case::Reversing,
         {0, h, 1.4f * d}},
        {"up a wall: 3 x distance along up - forward", wall, wallUp, {}, false, false, true, Case::Steep,
         (wallUp - wall).normalized() * (3 * d)},
        {"up a ramp: 2 x distance along 0.2 up - 0.8 forward", ramp, rampUp, {}, false, false, true, Case::Steep,
         (rampUp * 0.2f - ramp * 0.8f).normalized() * (2 * d)},
        {"the same ramp in the air is level chasing", ramp, rampUp, {}, false, false, false, Case::Behind,
         {0, h, -d}},
        {"climbing sideways (|x| above |y|) is not steep", Vector3(0.8f, 0.6f, 0), Vector3(-0.6f, 0.8f, 0), {},
         false, false, true, Case::Behind, {-d, h, 0}},
        {"upside down in a gravity zone: below the car", level, upsideDown, {}, true, false, true, Case::UpsideDown,
         (upsideDown * 2 - level) * d - Vector3::up * h},
        {"reversing comes before upside down", level, upsideDown, {}, true, true, true, Case::Reversing,
         {0, h, 1.4f * d}},
        {"straight up and down: no level heading, no offset but the height", Vector3::up, -Vector3::forward, {},
         false, false, false, Case::Behind, {0, h, 0}},
    };
    for (const auto& c : cases) {
        CamSmoothFollow::ChaseFrame frame;
        frame.forward = c.forward;
        frame.up = c.up;
        frame.drift = c.drift;
        frame.distance = d;
        frame.height = h;
        frame.upsideDownInGravity = c.upsideDownInGravity;
        frame.reversing = c.reversing;
        frame.grounded = c.grounded;
        Vector3 offset;
        EXPECT_EQ(CamSmoothFollow::chaseOffset(frame, offset), c.expected) << c.name;
        EXPECT_LT((offset - c.offset).magnitude(), 1e-3f) << c.name << ": " << offset.x << ", " << offset.y << ", "
                                                          << offset.z;
    }
}

TEST(ChaseAngles, FixAngleWrapsIntoTheHalfOpenCircleWithoutLoopingOnHugeOrBrokenAngles) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {180, 180}, {-180, 180}, {181, -179}, {540, 180}, {-725, -5}, {360, 0},
                 {1e30f, CamSmoothFollow::fixAngle(std::fmod(1e30f, 360.0f))}, {INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CamSmoothFollow::fixAngle(c.in), c.out) << c.in;
    const float huge = CamSmoothFollow::fixAngle(-1e30f);
    EXPECT_GT(huge, -180.0f);
    EXPECT_LE(huge, 180.0f);
}

class ChaseCameraTest : public vehicle_test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(2000.0f);
        GameObject* go = GameObject::create("Main Camera");
        go->transform()->setPosition({0, 4, -10});
        lens = go->addComponent<Camera>();
        lens->fieldOfView = 54.4f;
        auto* body = go->addComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setUseGravity(false);
        follow = go->addComponent<CamSmoothFollow>();
        go->addComponent<CameraSwitch>()->startCamera = 1;
        camera = go->transform();
    }

    // The player's car, standing still facing +z at `at`, its layer off so
    // the test drives it; the camera has taken it as its target.
    Motorcycle_Controller* playerCar(Vector3 at = {0, 0, -400}) {
        Motorcycle_Controller* car = spawn("car_1", at);
        if (!car) return nullptr;
        car->getComponent<CarMain>()->setEnabled(false);
        car->setValues(0.0f, 0.0f, 0.0f, 1.0f);  // the layer's last throttle would stay on
        return car;
    }

    // Frames with the throttle set to hold `speed` m/s (negative: reversing).
    static void drive(Motorcycle_Controller* car, float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            const float v = car->speedPercentClamped() * 100.0f;
            const float throttle = mathf::clamp((speed - v) * 0.5f, -1.0f, 1.0f);
            car->setValues(throttle, 0.0f, 0.0f, 0.0f);
            Engine::runFrame(kStep);
        }
    }

    // Metres the camera stands ahead of the car (negative: behind) and above its root.
    float ahead(const Motorcycle_Controller* car) const {
        return Vector3::dot(camera->position() - car->transform()->position(), car->transform()->forward());
    }
    float above(const Motorcycle_Controller* car) const {
        return camera->position().y - car->transform()->position().y;
    }

    Camera* lens = nullptr;
    CamSmoothFollow* follow = nullptr;
    Transform* camera = nullptr;
};

TEST_F(ChaseCameraTest, ANewTargetFlagWithNoCountdownPlacesTheCamera24MetresBehindLookingAtTheCar) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(follow->target(), car->transform());
    steps(60);  // the new car's second of countdown
    EXPECT_EQ(CamSmoothFollow::switchCounter, -1.0f);

    // Placed from where the car stood when the step began.
    const Vector3 carAt = car->transform()->position();
    CamSmoothFollow::setNewTargetFlag();
    steps(1);
    const Vector3 behind = camera->position() - carAt;
    EXPECT_NEAR(Vector3::dot(behind, car->transform()->forward()), -24.0f, 0.1f);
    EXPECT_NEAR(behind.y, 1.4444f, 0.05f);
    const Vector3 toCar = (car->transform()->position() - camera->position()).normalized();
    EXPECT_GT(Vector3::dot(camera->forward(), toCar), 0.999f);
    EXPECT_FALSE(CamSmoothFollow::newTargetFlag);

    // During a countdown the flag places nothing: the chase carries on.
    CamSmoothFollow::switchCounter = 0.5f;
    CamSmoothFollow::setNewTargetFlag();
    const Vector3 before = camera->position();
    steps(1);
    EXPECT_LT((camera->position() - before).magnitude(), 1.0f);
}

TEST_F(ChaseCameraTest, AtASteady20MetresASecondTheChaseLagsBehindAtTheChaseHeightWithTheCarInTheMiddle) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    drive(car, 20.0f, 500);  // 10 s: up to speed, the offset settled
    EXPECT_NEAR(car->speedPercentClamped() * 100.0f, 20.0f, 0.5f);
    // 10 m wanted; at a gain of 40 x 0.2 + 1 per second the chase trails about 2 m more.
    EXPECT_GT(-ahead(car), 10.0f);
    EXPECT_LT(-ahead(car), 13.0f);
    EXPECT_NEAR(above(car), 1.4444f, 0.1f);
    const Vector3 inView = lens->worldToViewportPoint(car->transform()->position() + Vector3::up * 0.8f);
    EXPECT_NEAR(inView.x, 0.5f, 0.03f);
    EXPECT_GT(inView.y, 0.35f);
    EXPECT_LT(inView.y, 0.5f);
    // More than 3.2 s without boost at a speed fraction of 0.2 (below 0.695): the floor.
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);
}

TEST_F(ChaseCameraTest, ReversingSwingsTheCameraInFrontAndStoppingBringsItBackBehind) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(60);
    drive(car, -10.0f, 300);
    ASSERT_TRUE(car->isReversing());
    EXPECT_TRUE(follow->returnCameraAfterReversing);
    EXPECT_FLOAT_EQ(follow->orbitOffsetTarg, 180.0f);
    // The wanted offset is 1.4 x distance along the car's nose, at the chase height.
    const Vector3 wanted = car->transform()->forward() * 14.0f + Vector3::up * 1.4444f;
    EXPECT_LT((follow->lastRelativeVector - wanted).magnitude(), 0.5f);
    EXPECT_GT(ahead(car), 12.0f);

    drive(car, 0.0f, 300);
    EXPECT_FALSE(car->isReversing());
    EXPECT_FALSE(follow->returnCameraAfterReversing);
    EXPECT_FLOAT_EQ(follow->orbitOffsetTarg, 0.0f);
    EXPECT_LT(ahead(car), -8.0f);
}

TEST_F(ChaseCameraTest, UpsideDownInAGravityZoneTheViewRollsOverAndTheCameraGoesBelowTheCar) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(60);
    car->_gravityCount = 1;
    // On its roof, held there as a gravity zone would hold it on a ceiling.
    Rigidbody* body = car->body.get();
    body->setRotation(Quaternion::euler(0, 0, 180));
    body->setPosition(car->transform()->position() + Vector3::up * 1.6f);
    body->setIsKinematic(true);
    steps(150);
    EXPECT_NEAR(follow->upsidedownval, 180.0f, 1.0f);
    EXPECT_NEAR(camera->eulerAngles().z, 180.0f, 2.0f);
    EXPECT_LT(camera->position().y, car->transform()->position().y - 5.0f);

    car->_gravityCount = 0;
    steps(150);
    EXPECT_NEAR(follow->upsidedownval, 0.0f, 1.0f);
}

TEST_F(ChaseCameraTest, StuckInWaterTheCameraNeverMovesDownWhileTheCarSinks) {
    Motorcycle_Controller* car = playerCar({0, 40, -400});
    ASSERT_NE(car, nullptr);
    steps(5);
    CamSmoothFollow::stuckInWater = true;
    float lowest = camera->position().y;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        EXPECT_GE(camera->position().y, lowest - 1e-4f) << "step " << i;
        lowest = std::min(lowest, camera->position().y);
    }
    // Out of the water it follows the car down.
    CamSmoothFollow::stuckInWater = false;
    const float held = camera->position().y;
    steps(100);
    EXPECT_LT(camera->position().y, held - 5.0f);
}

TEST_F(ChaseCameraTest, AnIntroHoldsItsPosePansLeftAndHandsBackToTheChaseAfter388SecondsOnce) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(60);
    GameObject* shot = GameObject::create("intro_pos");
    shot->transform()->setPositionAndRotation({30, 5, -380}, Quaternion::euler(10, -90, 0));
    CamSmoothFollow::doIntro(shot, nullptr);
    EXPECT_EQ(camera->position(), shot->transform()->position());
    EXPECT_FALSE(CamSmoothFollow::chaseSwitch);
    EXPECT_FALSE(CamSmoothFollow::trackingSwitch);
    steps(50);  // 1 s: 0.4 m to the camera's left, the pose otherwise held
    const Vector3 moved = camera->position() - shot->transform()->position();
    EXPECT_NEAR(Vector3::dot(moved, -shot->transform()->right()), 0.4f, 0.01f);
    EXPECT_LT((moved + shot->transform()->right() * 0.4f).magnitude(), 0.01f);

    // A second intro moves the camera but keeps the first countdown.
    shot->transform()->setPosition({-30, 5, -380});
    CamSmoothFollow::doIntro(shot, nullptr);
    EXPECT_EQ(camera->position(), shot->transform()->position());
    steps(142);  // 3.84 s in all
    EXPECT_FALSE(CamSmoothFollow::chaseSwitch);
    steps(3);  // 3.90 s
    EXPECT_TRUE(CamSmoothFollow::chaseSwitch);
    EXPECT_TRUE(CamSmoothFollow::trackingSwitch);
    EXPECT_EQ(CamSmoothFollow::switchCounter, -1.0f);
    steps(200);
    EXPECT_LT(ahead(car), -8.0f);
}

TEST_F(ChaseCameraTest, TheFieldOfViewOpensWithSpeedRestsAtTheFloorAndATakedownPullsItThereAtOnce) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    // Rolling at 25 m/s from the start: not yet 3.2 s without boost, so speed widens the view.
    car->body->setVelocity(car->transform()->forward() * 25.0f);
    drive(car, 25.0f, 100);
    EXPECT_GT(lens->fieldOfView, 54.4f);
    drive(car, 25.0f, 300);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);

    // A boost opens it again; a takedown pulls it to the floor in one frame.
    car->setBoostTime(5.0f);
    drive(car, 25.0f, 100);
    EXPECT_GT(lens->fieldOfView, 60.0f);
    auto* racer = car->gameObject()->addComponent<Competitor>();
    car->competitor = racer;
    racer->wasTakedown = true;
    racer->isSlowing = true;
    drive(car, 25.0f, 1);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);
    EXPECT_TRUE(follow->lastTakedown);
}

TEST_F(ChaseCameraTest, EasingFactorsAreHeldToOneSoHugeTuningLandsOnTheTargetInsteadOfDiverging) {
    follow->m_cheeseFactor = 1e4f;
    follow->m_vectorLerp = 1e4f;
    follow->m_FOVSpeed = 1e4f;
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    drive(car, 20.0f, 400);
    // The chase lands on its wanted offset every step (no lag, no overshoot).
    EXPECT_NEAR(-ahead(car), 10.0f, 0.5f);
    EXPECT_NEAR(above(car), 1.4444f, 0.1f);
    EXPECT_GE(lens->fieldOfView, 50.0f);
    EXPECT_LE(lens->fieldOfView, 144.0f);
}

TEST_F(ChaseCameraTest, BrokenTuningLeavesThePoseAndTheViewAtTheirLastFiniteValuesWithOneLogLine) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    drive(car, 10.0f, 100);
    LogCapture log;
    const Vector3 at = camera->position();
    const float view = lens->fieldOfView;
    follow->m_camChaseHeight = INFINITY;
    follow->m_camLookheight = NAN;
    follow->m_defaultFOV = NAN;
    drive(car, 10.0f, 50);
    EXPECT_EQ(camera->position(), at);
    EXPECT_FLOAT_EQ(lens->fieldOfView, view);
    EXPECT_TRUE(std::isfinite(camera->rotation().w));
    EXPECT_EQ(log.count("CamSmoothFollow: the "), 1u);
    EXPECT_FALSE(log.contains("Rigidbody:"));
}

TEST_F(ChaseCameraTest, APlacementOntoTheTargetItselfKeepsTheCamerasTurn) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(60);
    follow->distance = 0.0f;
    follow->m_camChaseHeight = 0.0f;
    // Turned across the car (the identity would face along it).
    camera->setRotation(Quaternion::euler(0, 90, 0));
    CamSmoothFollow::setNewTargetFlag();
    steps(1);
    // Straight on the car with nowhere to look: the turn it had stays.
    EXPECT_LT((camera->position() - car->transform()->position()).magnitude(), 0.1f);
    EXPECT_GT(Vector3::dot(camera->forward(), Vector3::right), 0.999f);
}

TEST_F(ChaseCameraTest, VehicleOverridesSetTheDistancesAndTheAdditionalHeightIsAddedOnceNotPerReset) {
    follow->m_camAdditionalHeight = 0.5f;
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    for (int reset = 0; reset < 3; ++reset) follow->updateDistances();
    EXPECT_FLOAT_EQ(follow->distance, 10.0f);
    EXPECT_FLOAT_EQ(follow->m_camChaseHeight, 1.9444f);
    EXPECT_FLOAT_EQ(follow->m_camLookheight, 1.9444f);

    car->regularChaseDistance = 9.0f;
    car->regularChaseHeight = 2.2f;
    follow->updateDistances();
    EXPECT_FLOAT_EQ(follow->distance, 10.8f);
    EXPECT_FLOAT_EQ(follow->m_camChaseHeight, 2.7f);
    EXPECT_FLOAT_EQ(follow->m_camLookheight, 1.9444f);
    // The next vehicle without its own figures gets the scene's back.
    car->regularChaseDistance = car->regularChaseHeight = -1.0f;
    follow->updateDistances();
    EXPECT_FLOAT_EQ(follow->distance, 10.0f);
    EXPECT_FLOAT_EQ(follow->m_camChaseHeight, 1.9444f);
}

TEST_F(ChaseCameraTest, ADestroyedOverrideFallsBackToThePlayersCarAndADestroyedCarLeavesTheCameraStill) {
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    GameObject* other = GameObject::create("mission_intro_body");
    other->transform()->setPosition({200, 0, -400});
    CamSmoothFollow::rigidBodyOverride = other->addComponent<Rigidbody>();
    other->getComponent<Rigidbody>()->setIsKinematic(true);
    steps(600);  // 200 m at a gain of 1 (a fiftieth a step)
    EXPECT_LT((camera->position() - Vector3(200, 1.4444f, -410)).magnitude(), 1.0f);

    Object::destroyImmediate(other);
    steps(300);
    EXPECT_LT(ahead(car), -8.0f);

    Object::destroyImmediate(car->gameObject());
    const Vector3 held = camera->position();
    steps(20);
    EXPECT_EQ(follow->target(), nullptr);
    EXPECT_EQ(camera->position(), held);
}

// The garage: no player car, the pointer drags the orbit the garage screen reads.
class GarageOrbitTest : public ChaseCameraTest {
protected:
    void SetUp() override {
        ChaseCameraTest::SetUp();
        GameManager::setPlayerInGame(false);
        GameManager::setPlayerInGarage(true);
        Quib_Purchase::self = GameObject::create("quib_purchase")->addComponent<Quib_Purchase>();
        Screen::setSize(1000, 500);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Input::update(kStep);
            Engine::runFrame(kStep);
        }
    }
};

TEST_F(GarageOrbitTest, IdleTurnsOneDegreeASecondADragTurnsAgainstItAndTheOrbitReturnsAfterRelease) {
    frames(500);  // 10 s idle
    EXPECT_NEAR(follow->orbitOffsetTarg, 217.0f + 10.0f, 0.05f);
    EXPECT_GT(CamSmoothFollow::orbitOffset, 100.0f);  // easing towards it

    // Pressed in the middle of the screen, then 100 px to the right in one move.
    Input::injectMousePosition({300, 250});
    Input::injectMouseButton(0, true);
    frames(1);
    Input::injectMousePosition({400, 250});
    frames(1);
    EXPECT_NEAR(follow->orbitOffsetTarg, 227.0f - 50.0f, 0.1f);
    EXPECT_FLOAT_EQ(CamSmoothFollow::orbitAutoResetCountdown, 1.48f);

    // Let go: 1.48 s down to -1, so 2.48 s later the rest angle again.
    Input::injectMouseButton(0, false);
    frames(123);  // 2.46 s
    EXPECT_NEAR(follow->orbitOffsetTarg, 177.0f, 0.1f);
    frames(2);
    EXPECT_NEAR(follow->orbitOffsetTarg, 217.0f, 0.05f);
    EXPECT_EQ(CamSmoothFollow::orbitAutoResetCountdown, -1.0f);

    // Small moves and presses on the button strip along the bottom do not drag.
    Input::injectMousePosition({500, 60});
    Input::injectMouseButton(0, true);
    frames(1);
    Input::injectMousePosition({700, 60});
    frames(1);
    Input::injectMouseButton(0, false);
    EXPECT_NEAR(follow->orbitOffsetTarg, 217.0f, 0.1f);
    Input::injectMousePosition({500, 250});
    Input::injectMouseButton(0, true);
    for (int i = 0; i < 10; ++i) {
        Input::injectMousePosition({500.0f + 3.0f * i, 250});
        frames(1);
    }
    Input::injectMouseButton(0, false);
    frames(1);
    EXPECT_NEAR(follow->orbitOffsetTarg, 217.0f, 0.5f);
}

}  // namespace
