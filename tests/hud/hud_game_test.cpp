// The HUD in the real game, reached the way a player reaches it: free play
// from the garage, the pause button and its panel, the map's buttons, the
// quit dialog over the map, a scheme change in play, and the odometer kept
// across a quit.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/frame_ticker.h"
#include "core/gameplay_settings.h"
#include "core/game_manager.h"
#include "core/rooter.h"
#include "core/state_manager.h"
#include "engine/core/preferences.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_event_system.h"
#include "engine/scene/game_object.h"
#include "hud/instructor.h"
#include "hud/minimap_camera.h"
#include "hud/minimap_manager.h"
#include "hud/tilt_quat.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;

void pressAndHold(GameHarness& game, engine::GameObject* widget, int frames) {
    engine::Input::injectMousePosition(GameHarness::screenPoint(widget));
    game.frame();
    engine::Input::injectMouseButton(0, true);
    game.frames(frames);
}
void letGo(GameHarness& game) {
    engine::Input::injectMouseButton(0, false);
    game.frame();
}

TEST(HudInPlay, TheHudDrivesTheCarAndItsPanelsAndMapAnswerThePlayer) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    game.frames(10);

    // The HUD is up with every part it refers to.
    ASSERT_TRUE(Instructor::self);
    ASSERT_TRUE(MinimapManager::Instance);
    EXPECT_FALSE(game.log().contains("the HUD lacks"));
    EXPECT_FALSE(game.log().contains("is not set; steering linearly"));
    ASSERT_TRUE(MinimapCamera::Instance);
    EXPECT_TRUE(MinimapCamera::Instance->gameObject()->activeSelf());
    // The city's four landmarks and the eight mission givers are on the map;
    // the landmarks come back after a race clears it.
    EXPECT_EQ(MinimapManager::Instance->markerCount(), 4 + 8);
    MinimapManager::Instance->ClearAllMarkers();
    game.frames(2);
    EXPECT_EQ(MinimapManager::Instance->markerCount(), 4);

    // Tilt (the default scheme) with the keyboard: Q rolls the emulated phone
    // left, and the lowest sensitivity still reaches full steering.
    ASSERT_TRUE(CarMain::accelerometerControls);
    SetSensitivity::setSensitivity(0);
    game.holdKey(engine::KeyCode::Q, true);
    game.frames(60);
    ASSERT_TRUE(TiltQuat::self);
    EXPECT_FLOAT_EQ(TiltQuat::self->weightedXPos(), -1.0f);
    EXPECT_LT(TiltQuat::self->xPos, -0.5f);
    EXPECT_FLOAT_EQ(Motorcycle_Controller::playerCar()->cachedInSteer, -1.0f);
    game.holdKey(engine::KeyCode::Q, false);
    game.frames(60);

    // Switched to touch in play, from the pause panel's options: the steering
    // buttons come straight back and steer.
    EXPECT_TRUE(game.click("btn_pause"));
    game.frames(5);
    EXPECT_TRUE(game.click("btn_options"));
    game.frames(5);
    engine::GameObject* options = GameHarness::find("OptionsGameplay_Panel");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(game.click(options->transform()->find("box")->find("touch")->gameObject()));
    EXPECT_FALSE(CarMain::accelerometerControls);
    EXPECT_TRUE(game.click("btn_options"));
    EXPECT_FALSE(GameHarness::find("OptionsGameplay_Panel"));
    EXPECT_TRUE(game.click("btn_resume"));
    game.frames(2);
    engine::GameObject* left = GameHarness::find("btn_left");
    ASSERT_TRUE(GameHarness::pressable(left));
    EXPECT_FALSE(GameHarness::find("btn_handbrake_tilt"));
    pressAndHold(game, left, 10);
    EXPECT_TRUE(CarMain::Instance->leftButton);
    EXPECT_FLOAT_EQ(Motorcycle_Controller::playerCar()->cachedInSteer, -1.0f);
    letGo(game);
    EXPECT_FALSE(CarMain::Instance->leftButton);

    // The map's zoom and its tap area.
    EXPECT_TRUE(game.click("btn_zoom_out"));
    EXPECT_FLOAT_EQ(MinimapManager::Instance->ZoomLevel, 0.988f);
    game.frames(2);
    EXPECT_FLOAT_EQ(MinimapCamera::Instance->SelfCamera->orthographicSize, 98.8f);
    EXPECT_TRUE(game.click("btn_zoom_in"));
    // The tap area draws nothing; a tap there lands on it, above the map's pictures.
    engine::GameObject* hit = GameHarness::find("btn_minimap");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(engine::UIEventSystem::raycast(GameHarness::screenPoint(hit)), hit);
    game.clickAt(GameHarness::screenPoint(hit));
    EXPECT_TRUE(game.log().contains("g_mini"));

    // The quit dialog stops the map camera.
    game.pressKey(engine::KeyCode::Escape);
    game.frames(3);
    ASSERT_TRUE(StateManager::_backScreenOpen);
    EXPECT_FALSE(MinimapCamera::Instance->SelfCamera->enabled());
    game.frame();
    EXPECT_FALSE(MinimapCamera::Instance->SelfCamera->enabled());
    game.pressKey(engine::KeyCode::Escape);
    game.frames(3);
    ASSERT_FALSE(StateManager::_backScreenOpen);

    // The pause button brings up the pause panel; Resume resumes and turns the advert slots.
    EXPECT_TRUE(game.click("btn_pause"));
    EXPECT_TRUE(FrameTicker::doingPause);
    game.frames(5);
    ASSERT_TRUE(GameHarness::find("pause_panel"));
    EXPECT_FALSE(GameHarness::pressable(left));  // the shade holds the driving buttons
    EXPECT_TRUE(game.click("btn_resume"));
    EXPECT_FALSE(FrameTicker::doingPause);

    game.frames(2);
    EXPECT_FALSE(GameHarness::find("pause_panel"));

    // Paused again, the carousel button goes to the garage.
    EXPECT_TRUE(game.click("btn_pause"));
    game.frames(100);  // the cars turn on the paused panel
    EXPECT_TRUE(game.click("btn_garage"));
    EXPECT_TRUE(game.runUntil([] { return Quib_Purchase::isOpen && GameManager::playerInGarage(); }, 120));
    EXPECT_FALSE(FrameTicker::doingPause);
    EXPECT_TRUE(game.log().contains("SETCAR IN INSTRUCTOR"));

    // Back in play, the pause panel's race-select button leaves play for the race select.
    game.frames(30);
    ASSERT_TRUE(game.startFreePlay());
    game.frames(60);
    EXPECT_TRUE(GameHarness::pressable(GameHarness::find("btn_left")));
    EXPECT_TRUE(game.click("btn_pause"));
    game.frames(5);
    EXPECT_TRUE(game.click("btn_exit"));
    EXPECT_FALSE(FrameTicker::doingPause);
    EXPECT_TRUE(StateManager::_controlSelectOpen);
}

TEST(HudInPlay, TheOdometerKeepsWhatWasDrivenUpToTheQuit) {
    std::filesystem::path kept;
    float driven = 0.0f;
    {
        GameHarness game;
        ASSERT_TRUE(game.bootToGarage());
        ASSERT_TRUE(game.startFreePlay());
        Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
        AutoDriver driver(game);
        driver.aimAt(car->transform()->position() + car->transform()->forward() * 400.0f);
        driver.drive(300);  // 5 s: less than the 10 s between throttled writes
        driven = Instructor::distanceDriven();
        EXPECT_GT(driven, 30.0f);
        kept = game.dataDir().parent_path() / (game.dataDir().filename().string() + "_kept");
        std::filesystem::remove_all(kept);
        game.stop();
        std::filesystem::copy(game.dataDir(), kept, std::filesystem::copy_options::recursive);
    }
    {
        GameHarness::Settings again;
        again.dataDir = kept;
        GameHarness game(again);
        ASSERT_TRUE(game.bootToGarage());
        EXPECT_NEAR(Instructor::distanceDriven(), driven, 0.5f);
    }
    std::filesystem::remove_all(kept);
}

}  // namespace
