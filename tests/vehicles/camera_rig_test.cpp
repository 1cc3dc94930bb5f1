// The parts of the game camera rig around the chase: the interior/exterior
// switch, the boost and airtime widening, the pin to a mount and the
// negative overlay. A catalogue car on the flat ground, 0.02 s per frame.

#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/screen.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_fix_to.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/copy_to_screen_rt.h"

namespace {

using namespace engine;

class CameraRigTest : public vehicle_test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(1000.0f);
    }

    // The game camera as the city builds it, with only the parts a test names.
    GameObject* rig(bool chase, bool effects) {
        GameObject* go = GameObject::create("Main Camera");
        go->transform()->setPosition({0, 4, -10});
        lens = go->addComponent<Camera>();
        lens->fieldOfView = 54.4f;
        auto* body = go->addComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setUseGravity(false);
        if (effects) go->addComponent<CamEffects>();
        if (chase) follow = go->addComponent<CamSmoothFollow>();
        swap = go->addComponent<CameraSwitch>();
        swap->startCamera = 1;
        camera = go->transform();
        return go;
    }

    Motorcycle_Controller* playerCar(Vector3 at = {0, 0, 0}, const std::string& name = "car_1") {
        Motorcycle_Controller* car = spawn(name, at);
        if (!car) return nullptr;
        car->getComponent<CarMain>()->setEnabled(false);
        car->setValues(0.0f, 0.0f, 0.0f, 1.0f);
        return car;
    }

    Camera* lens = nullptr;
    CamSmoothFollow* follow = nullptr;
    CameraSwitch* swap = nullptr;
    Transform* camera = nullptr;
};

TEST_F(CameraRigTest, SwitchingDoesNothingWithoutViewPointsAndTogglesInteriorAndChaseWithThem) {
    rig(true, false);
    steps(1);
    EXPECT_EQ(swap->curCamID, 1);
    EXPECT_TRUE(follow->enabled());
    swap->doCameraSwitch();
    EXPECT_EQ(swap->curCamID, 1);
    EXPECT_TRUE(follow->enabled());

    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(1);
    ASSERT_EQ(swap->targetTransforms.size(), 2u);
    const struct {
        int id;
        bool chase;
    } expected[] = {{0, false}, {1, true}, {0, false}};
    for (const auto& e : expected) {
        swap->doCameraSwitch(false);
        EXPECT_EQ(swap->curCamID, e.id);
        EXPECT_EQ(follow->enabled(), e.chase);
    }
    // On the dashboard point, in world space, while the car moves.
    car->setValues(1.0f, 0.3f, 0.0f, 0.0f);
    steps(60);
    const Transform* dash = car->getComponent<CarMain>()->dashTarget.get();
    EXPECT_LT((camera->position() - dash->position()).magnitude(), 1e-3f);
    EXPECT_GT(Quaternion::dot(camera->rotation(), dash->rotation()) * Quaternion::dot(camera->rotation(), dash->rotation()),
              0.9999f);
    EXPECT_FALSE(swap->onSecondCamera());

    // After a race the chase comes back with the exterior view selected.
    swap->gotoMenuCamera();
    EXPECT_TRUE(swap->onSecondCamera());
    steps(5);
    EXPECT_TRUE(follow->enabled());
    EXPECT_GT((camera->position() - dash->position()).magnitude(), 1.0f);
}

TEST_F(CameraRigTest, AnIntroShotKeepsTheInteriorCameraOffTheDashAndStillEnds) {
    rig(true, false);
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(60);
    swap->doCameraSwitch();  // 1 -> 0: the interior
    ASSERT_EQ(swap->curCamID, 0);
    GameObject* shot = GameObject::create("intro_pos");
    shot->transform()->setPosition({20, 6, 30});
    CamSmoothFollow::doIntro(shot, nullptr);
    steps(100);
    EXPECT_EQ(camera->position(), Vector3(20, 6, 30));
    // The shot ends on time even with the chase switched off by the interior view.
    steps(100);
    EXPECT_TRUE(CamSmoothFollow::chaseSwitch);
    steps(1);
    const Transform* dash = car->getComponent<CarMain>()->dashTarget.get();
    EXPECT_LT((camera->position() - dash->position()).magnitude(), 1e-3f);
}

TEST_F(CameraRigTest, AVehicleWithoutADashPointKeepsTheChaseAndIsLoggedOnceAtSpawn) {
    rig(true, false);
    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(1);
    swap->doCameraSwitch();
    ASSERT_EQ(swap->curCamID, 0);
    EXPECT_FALSE(follow->enabled());

    // The next car has no dashboard point: the selection stays, the chase drives.
    LogCapture log;
    Object::destroyImmediate(car->gameObject());
    GameObject* original = Resources::load("car_2");
    ASSERT_NE(original, nullptr);
    GameObject* copy = Object::instantiate(original, {10, 0, 0}, Quaternion::identity());
    Object::destroyImmediate(copy->transform()->find("dash_target")->gameObject());
    copy->getComponent<CarMain>()->dashTarget.reset();
    copy->setActive(true);
    steps(2);
    copy->getComponent<Motorcycle_Controller>()->sendToCamera(true);
    steps(2);
    EXPECT_EQ(log.count("has no dashTarget"), 1u);
    EXPECT_EQ(swap->curCamID, 0);
    EXPECT_TRUE(follow->enabled());
    // Switching skips the missing interior: 0 -> 1 stays on the chase, and 1 -> 0 -> 1 too.
    swap->doCameraSwitch();
    EXPECT_EQ(swap->curCamID, 1);
    swap->doCameraSwitch();
    EXPECT_EQ(swap->curCamID, 1);
    EXPECT_TRUE(follow->enabled());
}

TEST_F(CameraRigTest, BoostAndLongJumpsWidenTheViewTwentyDegreesAndLandingBringsItBack) {
    rig(false, true);
    steps(1);
    EXPECT_FLOAT_EQ(CamEffects::defaultFOV, 54.4f);
    EXPECT_FLOAT_EQ(CamEffects::FOVMax, 74.4f);
    EXPECT_EQ(CamEffects::currentCamera.get(), lens);

    // Outside the game, or without a car: the default.
    lens->fieldOfView = 90.0f;
    steps(1);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 54.4f);

    Motorcycle_Controller* car = playerCar();
    ASSERT_NE(car, nullptr);
    steps(30);
    car->setBoostTime(10.0f);
    steps(1);  // rate 1: a fiftieth of the 20 degrees
    EXPECT_NEAR(lens->fieldOfView, 54.4f + 20.0f * 0.02f, 1e-3f);
    steps(400);
    EXPECT_NEAR(lens->fieldOfView, 74.4f, 0.05f);
    car->setBoostTime(0.0f);
    steps(400);
    EXPECT_NEAR(lens->fieldOfView, 54.4f, 0.05f);

    // Airborne past 0.84 s: twice the rate.
    Object::destroyImmediate(car->gameObject());
    car = playerCar({0, 60, 0});
    ASSERT_NE(car, nullptr);
    while (car->timeOffGround <= 0.84f) steps(1);
    const float before = lens->fieldOfView;
    steps(1);
    EXPECT_NEAR(lens->fieldOfView - before, (74.4f - before) * 0.04f, 1e-3f);
    // Down on the ground, it eases back.
    for (int i = 0; i < 600 && !car->isGrounded(); ++i) steps(1);
    ASSERT_TRUE(car->isGrounded());
    steps(500);
    EXPECT_NEAR(lens->fieldOfView, 54.4f, 0.1f);
}

TEST_F(CameraRigTest, APinnedObjectSitsOnItsMountAfterEverythingElseMovedAndHoldsWhenTheMountGoes) {
    GameObject* mount = GameObject::create("mount");
    GameObject* pinned = GameObject::create("pinned");
    pinned->addComponent<CamFixTo>()->Pos = mount->transform();
    mount->transform()->setPositionAndRotation({1, 2, 3}, Quaternion::euler(0, 90, 0));
    steps(1);
    EXPECT_EQ(pinned->transform()->position(), Vector3(1, 2, 3));
    EXPECT_NEAR(pinned->transform()->eulerAngles().y, 90.0f, 1e-3f);
    Object::destroyImmediate(mount);
    steps(1);
    EXPECT_EQ(pinned->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(CameraRigTest, TheNegativeOverlayDrawsOneMinusDestinationAfterItsCameraAndNothingWithoutATexture) {
    Screen::setSize(320, 180);
    auto backend = std::make_unique<HeadlessRenderBackend>(320, 180);
    HeadlessRenderBackend* recorder = backend.get();
    Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend)));
    GameObject* go = rig(false, false);
    auto* overlay = go->addComponent<CopyToScreenRT>();
    overlay->sourceTexture = Texture2D::whiteTexture();
    steps(1);
    ASSERT_EQ(recorder->lastScreenQuads().size(), 1u);
    const Material& m = *recorder->lastScreenQuads()[0].material;
    EXPECT_EQ(m.requestedShaderName(), "FX/GrabPassFlare");
    EXPECT_EQ(m.getInt("_SrcBlend"), 4);
    EXPECT_EQ(m.getInt("_DstBlend"), 0);
    EXPECT_EQ(m.getInt("_Cull"), 0);
    EXPECT_EQ(m.getInt("_ZWrite"), 0);
    EXPECT_EQ(m.getInt("_ZTest"), 8);
    EXPECT_EQ(m.getTexture("_MainTex"), overlay->sourceTexture);
    EXPECT_EQ(recorder->lastScreenQuads()[0].viewport.width, 320);

    // Off: nothing drawn; on again: a fresh material.
    const MaterialPtr first = overlay->mat;
    overlay->setEnabled(false);
    steps(1);
    EXPECT_TRUE(recorder->lastScreenQuads().empty());
    overlay->setEnabled(true);
    steps(1);
    EXPECT_NE(overlay->mat, first);

    // Without a texture a bare quad would invert the screen: one log line, no quad.
    LogCapture log;
    overlay->sourceTexture.reset();
    overlay->setEnabled(false);
    overlay->setEnabled(true);
    steps(3);
    EXPECT_TRUE(recorder->lastScreenQuads().empty());
    EXPECT_EQ(log.count("the overlay is not drawn"), 1u);
}

}  // namespace
