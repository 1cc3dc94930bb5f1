// The free, orbit and look-at cameras and their angle rule, driven through
// the engine's named input axes as a player's mouse and keys drive them.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/statics.h"
#include "vehicles/camera_math.h"
#include "vehicles/scene_cameras.h"

namespace {

using namespace engine;

TEST(CameraAngles, TheLimitRuleWrapsFullRangesSnapsNarrowOnesToTheNearerLimitAndKeepsBrokenInput) {
    // Limits -30 to 50 show the choice of the nearer one. 200 is 150 above the top, but as -160 it
    // is 130 below the bottom, so it becomes -30. 100 is 50 above the top and, as -260, 230 below
    // the bottom, so it becomes 50. With limits 300 and 20 the upper one is raised to 380, and 10
    // fits in as 370.
    const struct {
        const char* name;
        float angle, min, max, expected;
    } cases[] = {
        {"inside", 20, -30, 50, 20},
        {"full range wraps past +180", 190, -180, 180, -170},
        {"full range wraps past -180", -200, -180, 180, 160},
        {"a reading of 340 is -20", 340, -30, 50, -20},
        {"above the top snaps to it", 100, -30, 50, 50},
        {"below the bottom snaps to it", -100, -30, 50, -30},
        {"nearer the bottom the other way round", 200, -30, 50, -30},
        {"max below min is raised a turn", 10, 300, 20, 370},
        {"many turns away", 3600 + 20, -30, 50, 20},
    };
    // The fallback of -999 is no row's expected value, so a row that wrongly took the fallback
    // would fail.
    for (const auto& c : cases)
        EXPECT_NEAR(camera_math::clampAngle(c.angle, c.min, c.max, -999.0f), c.expected, 1e-3f) << c.name;
    // Infinite and NaN angles return the fallback exactly, so a camera can pass its last good
    // angle and keep it.
    for (float broken : {INFINITY, -INFINITY, NAN}) EXPECT_EQ(camera_math::clampAngle(broken, -30, 50, 7.0f), 7.0f);
    // A huge angle costs one fmod, not 1e27 turns of a loop, and lands in range.
    const float huge = camera_math::clampAngle(1e30f, -30, 50, 0.0f);
    EXPECT_GE(huge, -30.0f);
    EXPECT_LE(huge, 50.0f);
    // A blend factor is held at 1 at most, and NaN counts as 0, which means no movement.
    EXPECT_FLOAT_EQ(camera_math::factor(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(camera_math::factor(NAN), 0.0f);
    // From 350 to 10 is +20 the short way, and half of that gives 360. The result is not wrapped
    // back to 0.
    EXPECT_NEAR(camera_math::dampAngle(350, 10, 0.5f), 360.0f, 1e-4f);  // the short way round
    EXPECT_FLOAT_EQ(camera_math::dampAngle(30, NAN, 0.5f), 30.0f);
}

// Input and the engine keep static state, so it is reset both before and after each test;
// otherwise a pointer position or a held key could carry over into the next one.
class SceneCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        citydrive_test::resetAllStatics();
        PhysicsWorld::install();
    }
    void TearDown() override { citydrive_test::resetAllStatics(); }

    static void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            // Input is updated before the frame runs, so the cameras read this frame's axes and
            // not the previous ones.
            Input::update(dt);
            Engine::runFrame(dt);
        }
    }
    // The pointer moved `dx` pixels right in one frame.
    static void mouseMove(float dx) {
        // The move is measured from x = 500, so a test must first place the pointer there and run
        // a frame. The pointer then stays where it is, and later frames see no further movement.
        Input::injectMousePosition({500 + dx, 300});
        frames(1);
    }
    static GameObject* cameraObject(const char* name, bool withCamera, Vector3 at = {}) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(at);
        // The view angle is set before a test adds its camera script, so 40 is the zoom the script
        // finds at the start and restores when disabled.
        if (withCamera) go->addComponent<Camera>()->fieldOfView = 40.0f;
        return go;
    }
};

TEST_F(SceneCameraTest, FreeViewTurnsWithTheMouseMovesFlatWithTheKeysZoomsWithTheWheelAndRestoresItsZoom) {
    GameObject* go = cameraObject("free", true, {0, 5, 0});
    go->transform()->setEulerAngles({30, 0, 0});  // looking down: moving forwards must stay level
    auto* view = go->addComponent<CamFreeView>();
    Input::injectMousePosition({500, 300});
    // This frame takes the starting pitch over from the transform and gives the pointer its
    // reference position.
    frames(1);
    EXPECT_NEAR(view->m_rotV, 30.0f, 1e-3f);

    mouseMove(40);  // "Mouse X" 4: 20 degrees of yaw wanted
    EXPECT_NEAR(view->m_rotH, 20.0f, 1e-3f);
    // `m_rotH` holds the wanted yaw and jumps at once, while the transform glides after it; 100
    // frames, or 2 s, let it arrive.
    frames(100);
    EXPECT_NEAR(go->transform()->localEulerAngles().y, 20.0f, 0.05f);

    // Yaw wraps freely past 180.
    Input::injectMousePosition({500, 300});
    frames(1);
    // Putting the pointer back counted as a move of 40 pixels to the left, so the yaw is set
    // outright here. The next move adds 20 degrees: 170 becomes 190, which wraps to -170.
    view->m_rotH = 170.0f;
    mouseMove(40);
    EXPECT_NEAR(view->m_rotH, -170.0f, 1e-3f);

    Input::injectKeyDown(KeyCode::W);
    frames(100);
    Input::injectKeyUp(KeyCode::W);
    // The view glides on after the key is released, so it gets time to settle. Flying along its
    // 30-degree downward look would cost about 1.15 m of height for 2 m of ground; the height must
    // stay at 5.
    frames(100);
    EXPECT_NEAR(go->transform()->position().y, 5.0f, 1e-3f);
    EXPECT_GT(Vector3(go->transform()->position().x, 0, go->transform()->position().z).magnitude(), 2.0f);

    Input::injectMouseScroll(20);  // "Mouse ScrollWheel" 2: 40 degrees narrower, held at 10
    frames(1);
    EXPECT_FLOAT_EQ(view->m_fov, 10.0f);
    frames(200);
    EXPECT_NEAR(go->getComponent<Camera>()->fieldOfView, 10.0f, 0.05f);
    // Disabling restores the zoom at once, with no frame in between.
    view->setEnabled(false);
    EXPECT_FLOAT_EQ(go->getComponent<Camera>()->fieldOfView, 40.0f);
}

TEST_F(SceneCameraTest, WithoutACameraFreeViewAndLookAtStillTurnAndMoveButDoNotZoom) {
    GameObject* free = cameraObject("free", false);
    auto* view = free->addComponent<CamFreeView>();
    GameObject* target = GameObject::create("target");
    target->transform()->setPosition({10, 0, 0});
    GameObject* look = cameraObject("look", false);
    auto* aim = look->addComponent<CamSmoothLookAt>();
    aim->target = target->transform();
    Input::injectMousePosition({500, 300});
    frames(1);
    // 20 pixels make an axis value of 2, which is 10 degrees of yaw.
    mouseMove(20);
    Input::injectKeyDown(KeyCode::D);
    Input::injectMouseScroll(5);
    frames(100);
    Input::injectKeyUp(KeyCode::D);
    EXPECT_NEAR(free->transform()->localEulerAngles().y, 10.0f, 0.1f);
    EXPECT_GT(free->transform()->position().magnitude(), 1.0f);
    EXPECT_GT(look->transform()->position().magnitude(), 1.0f);
    // The D key has moved this camera too, so the direction to the target is worked out from where
    // it stands now.
    EXPECT_GT(Vector3::dot(look->transform()->forward(), (Vector3(10, 0, 0) - look->transform()->position()).normalized()),
              0.99f);
    EXPECT_EQ(view->m_Camera.get(), nullptr);
}

TEST_F(SceneCameraTest, TheOrbitKeepsItsDistanceRoundTheTargetTurnsWithTheMouseAndZoomsWithinItsLimits) {
    GameObject* target = GameObject::create("car");
    target->transform()->setPosition({100, 0, 50});
    GameObject* go = cameraObject("orbit", true);
    auto* orbit = go->addComponent<CamMouseOrbit>();
    orbit->target = target->transform();
    Input::injectMousePosition({500, 300});
    frames(200);
    EXPECT_NEAR((go->transform()->position() - target->transform()->position()).magnitude(), 10.0f, 0.01f);
    // With yaw 0 the camera looks along +z, from about z = 40 towards the target at z = 50.
    EXPECT_GT(Vector3::dot(go->transform()->forward(), Vector3::forward), 0.999f);  // behind it, yaw 0

    // After this the camera looks along +x, from the target's -x side. The distance is checked
    // again because it must come out the same after the turn.
    mouseMove(180);  // "Mouse X" 18: 90 degrees round
    frames(200);
    EXPECT_NEAR(orbit->x, 90.0f, 1e-3f);
    EXPECT_GT(Vector3::dot(go->transform()->forward(), Vector3::right), 0.999f);
    EXPECT_NEAR((go->transform()->position() - target->transform()->position()).magnitude(), 10.0f, 0.01f);

    Input::injectMouseScroll(-100);  // out by 100 m, held at 50
    frames(300);
    // `distance` is the wanted value, already held at its limit, and `dist` is the one that glides
    // towards it. 300 frames are 6 s.
    EXPECT_FLOAT_EQ(orbit->distance, 50.0f);
    EXPECT_NEAR(orbit->dist, 50.0f, 0.01f);
}

TEST_F(SceneCameraTest, LookAtCamerasAimAtTheTargetsCentreOfMassAndKeepTheirTurnWhenOnIt) {
    GameObject* target = GameObject::create("car");
    target->transform()->setPosition({0, 0, 20});
    auto* body = target->addComponent<Rigidbody>();
    // Kinematic, so gravity does not pull the target down during the 200 frames.
    body->setIsKinematic(true);
    body->setCenterOfMass({0, 2, 0});

    GameObject* look = cameraObject("drone", true, {0, 15, 10});
    auto* aim = look->addComponent<CamSmoothLookAt>();
    aim->target = target->transform();
    GameObject* from = cameraObject("follow", true);
    GameObject* stand = GameObject::create("follow_target");
    // The expected place follows from this stand: 3 plus a `positionY` of 2 gives height 5, and a
    // `positionZ` of -10 then moves the camera back along its own forward direction.
    stand->transform()->setPosition({0, 3, 5});
    auto* follow = from->addComponent<CamSmoothLookAtFromPos>();
    follow->pos = stand->transform();
    follow->target = target->transform();
    frames(200);
    // The target stands at (0, 0, 20) and its centre of mass is 2 higher. Aiming at the
    // transform's own position would miss the 0.9999 limit, which allows less than one degree.
    const Vector3 centre(0, 2, 20);
    for (GameObject* go : {look, from})
        EXPECT_GT(Vector3::dot(go->transform()->forward(), (centre - go->transform()->position()).normalized()),
                  0.9999f)
            << go->name();
    // From its stand: positionY up and positionZ along its own forward.
    EXPECT_LT((from->transform()->position() - (Vector3(0, 5, 5) + from->transform()->forward() * -10.0f)).magnitude(),
              1e-3f);

    // A camera on its own look point has nothing to turn to: it keeps its turn.
    const Quaternion before = look->transform()->rotation();
    // Both `m_Pos` and the transform are put on the look point, so that gliding towards `m_Pos`
    // does not carry the camera off it during the frame.
    aim->m_Pos = centre;
    look->transform()->setPosition(centre);
    frames(1);
    // A quaternion and its negative describe the same rotation, hence the absolute value.
    EXPECT_GT(std::fabs(Quaternion::dot(look->transform()->rotation(), before)), 0.9999f);

    // Zoomed, then disabled: back to the view it started with.
    Input::injectMouseScroll(10);
    frames(100);
    EXPECT_LT(look->getComponent<Camera>()->fieldOfView, 30.0f);
    aim->setEnabled(false);
    EXPECT_FLOAT_EQ(look->getComponent<Camera>()->fieldOfView, 40.0f);
}

TEST_F(SceneCameraTest, TheRearMountLooksAwayFromItsTargetAndTheTurntableTurns18DegreesASecondAtAnyFrameRate) {
    GameObject* car = GameObject::create("car");
    car->transform()->setEulerAngles({0, 90, 0});
    GameObject* dash = GameObject::create("dash", car->transform());
    dash->transform()->setLocalPosition({0, 1.2f, 0.2f});
    GameObject* rear = GameObject::create("rear_mount", car->transform());
    // The dash is ahead of the mount, at local z 0.2 against -2, so looking away from it means
    // looking along the car's own backward direction. The car's yaw of 90 degrees turns that into
    // -x in the world.
    rear->transform()->setLocalPosition({0, 1.2f, -2.0f});
    rear->addComponent<RearLookAt>()->target = dash->transform();
    frames(1);
    // Backwards along the car, which faces +x in the world.
    EXPECT_GT(Vector3::dot(rear->transform()->forward(), Vector3::left), 0.999f);
    // On the same spot there is no direction to look away from, and the mount must keep the turn
    // it had.
    rear->transform()->setLocalPosition(dash->transform()->localPosition());
    frames(1);
    EXPECT_GT(Vector3::dot(rear->transform()->forward(), Vector3::left), 0.999f);

    for (float dt : {0.02f, 1.0f / 120.0f}) {
        GameObject* stand = GameObject::create("turntable");
        stand->addComponent<GRCamRotate>();
        // One second is 50 frames at 0.02 s and 120 frames at 1/120 s. Rounding matters because a
        // quotient just below a whole number would be cut down and lose a frame.
        frames(static_cast<int>(std::lround(1.0f / dt)), dt);
        EXPECT_NEAR(stand->transform()->eulerAngles().y, 18.0f, 0.05f) << dt;
    }
}

}  // namespace
