// The camera keys in the booted game, pressed as a player presses them in
// free play: C and pad button 3 switch between the dashboard and the chase,
// V steps through the spectator views and back, B lays the negative over the
// spectator view; one camera draws at a time, and leaving play ends a view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/screen_manager.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/game_harness.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_keys.h"
#include "vehicles/camera_switch.h"
#include "vehicles/car_main.h"
#include "vehicles/copy_to_screen_rt.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::KeyCode;
using engine::Vector3;

const char* const kViews[] = {"spectator_orbit", "spectator_follow", "spectator_rear", "spectator_drone",
                              "spectator_free"};

// The cameras of the game camera and the spectator views that would draw.
std::vector<std::string> drawing() {
    std::vector<std::string> out;
    for (engine::Camera* c : engine::Camera::allCameras())
        if (c->isActiveAndEnabled() && c->gameObject()->name().rfind("spectator_", 0) == 0) out.push_back(c->gameObject()->name());
    if (CamEffects::currentCamera && CamEffects::currentCamera->isActiveAndEnabled()) out.push_back("Main Camera");
    return out;
}

TEST(CameraKeys, CSwitchesTheViewVStepsThroughTheSpectatorsBNegatesAndLeavingPlayEndsTheView) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    game.frames(60);
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    CameraSwitch* rig = CameraSwitch::Instance.get();
    ASSERT_TRUE(car && rig);
    engine::Transform* camera = rig->transform();
    EXPECT_TRUE(rig->onSecondCamera());
    EXPECT_EQ(drawing(), std::vector<std::string>{"Main Camera"});

    // C: onto the dashboard point, the chase off; again, back to the chase.
    game.pressKey(KeyCode::C);
    EXPECT_EQ(rig->curCamID, 0);
    EXPECT_FALSE(rig->getComponent<CamSmoothFollow>()->enabled());
    const engine::Transform* dash = car->getComponent<CarMain>()->dashTarget.get();
    EXPECT_LT((camera->position() - dash->position()).magnitude(), 0.05f);
    game.pressKey(KeyCode::C);
    EXPECT_EQ(rig->curCamID, 1);
    EXPECT_TRUE(rig->getComponent<CamSmoothFollow>()->enabled());
    // The pad's button 3 does the same.
    for (int expected : {0, 1}) {
        engine::Input::injectJoystickButton(1, 3, true);
        game.frame();
        engine::Input::injectJoystickButton(1, 3, false);
        game.frame();
        EXPECT_EQ(rig->curCamID, expected);
    }

    // V: orbit, follow, rear, drone, free, then the game camera again; only
    // one camera draws, and the views that read the driving keys hold the car.
    auto* layer = car->getComponent<CarMain>();
    for (const char* name : kViews) {
        game.pressKey(KeyCode::V);
        SCOPED_TRACE(name);
        EXPECT_EQ(drawing(), std::vector<std::string>{name});
        const std::string view = name;
        const bool holdsCar = view == "spectator_drone" || view == "spectator_free";
        EXPECT_EQ(layer->enabled(), !holdsCar);
        const engine::Transform* eye = GameHarness::find(name)->transform();
        const Vector3 carAt = car->transform()->position();
        if (view == "spectator_rear") {
            const engine::Transform* mount = car->transform()->find("rear_mount");
            EXPECT_LT((eye->position() - mount->position()).magnitude(), 1e-3f);
            EXPECT_LT(Vector3::dot(eye->forward(), car->transform()->forward()), -0.8f);
        }
        if (view == "spectator_drone") {
            EXPECT_NEAR(eye->position().y - carAt.y, 15.0f, 1.0f);
        }
        if (holdsCar) {
            // The drone and free views move with A/D, W/S, Q/E: the car stands still meanwhile.
            const Vector3 before = eye->position();
            game.holdKey(KeyCode::W, true);
            game.frames(30);
            game.holdKey(KeyCode::W, false);
            game.frames(30);
            EXPECT_GT((eye->position() - before).magnitude(), 0.5f);
            EXPECT_EQ(car->cachedInSpeed, 0.0f);
            EXPECT_EQ(car->cachedHandbrake, 1.0f);
        } else {
            game.frames(30);
            // The car fills the middle of the view.
            const Vector3 v = GameHarness::find(name)->getComponent<engine::Camera>()->worldToViewportPoint(carAt);
            if (view != "spectator_rear") {
                EXPECT_GT(v.z, 0.0f);
                EXPECT_NEAR(v.x, 0.5f, 0.2f);
            }
        }
    }
    game.pressKey(KeyCode::V);
    EXPECT_EQ(drawing(), std::vector<std::string>{"Main Camera"});
    EXPECT_TRUE(layer->enabled());

    // B: the negative over the spectator view, drawn after it; B again takes it off.
    game.pressKey(KeyCode::B);  // no spectator view: nothing to negate
    game.pressKey(KeyCode::V);
    auto* negative = GameHarness::find("spectator_orbit")->getComponent<CopyToScreenRT>();
    EXPECT_FALSE(negative->enabled());
    game.pressKey(KeyCode::B);
    EXPECT_TRUE(negative->enabled());
    auto* recorder = dynamic_cast<engine::HeadlessRenderBackend*>(&engine::RenderSystem::instance()->backend());
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->lastScreenQuads().size(), 1u);
    game.pressKey(KeyCode::B);
    EXPECT_FALSE(negative->enabled());
    EXPECT_TRUE(recorder->lastScreenQuads().empty());

    // A blocking screen takes the keys: with the return dialog up, V does nothing.
    ASSERT_TRUE(game.click("btn_levelend"));
    game.frames(30);
    game.pressKey(KeyCode::V);
    EXPECT_EQ(drawing(), std::vector<std::string>{"spectator_orbit"});
    // Into the garage: the view ends and the garage's camera takes over.
    ASSERT_TRUE(game.click("btn_confirm"));
    game.frames(30);
    ASSERT_TRUE(GameManager::playerInGarage());
    EXPECT_TRUE(drawing().empty());
    EXPECT_FALSE(GameHarness::find("spectator_orbit"));
    EXPECT_EQ(camera->getComponent<CameraKeys>()->view(), CameraKeys::View::Game);

    // Back in play the game camera draws, and V starts from the first view again.
    ASSERT_TRUE(game.startFreePlay());
    game.frames(10);
    EXPECT_EQ(drawing(), std::vector<std::string>{"Main Camera"});
    game.pressKey(KeyCode::V);
    EXPECT_EQ(drawing(), std::vector<std::string>{"spectator_orbit"});

    // The level select (as the end-of-lives screen's exit opens it) ends the view too.
    Screen_Manager::Instance->GotoLevelSelect(false);
    game.frames(5);
    EXPECT_TRUE(drawing().empty());
    EXPECT_EQ(camera->getComponent<CameraKeys>()->view(), CameraKeys::View::Game);
}

}  // namespace
