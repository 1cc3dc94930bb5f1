// The settings as a player reaches them in the real game: the garage's gear
// opens the settings menu; its buttons change the scheme, the steering and the
// graphics preset; "Test device" times the device; a restart keeps the
// choices and applies the stored preset to the city.

#include <gtest/gtest.h>

#include "core/frame_ticker.h"
#include "core/gameplay_settings.h"
#include "core/quality_presets.h"
#include "core/state_manager.h"
#include "engine/core/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/scene/application.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_detect.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "menus/quib_purchase.h"
#include "menus/quib_settings.h"
#include "tests/support/game_harness.h"
#include "vehicles/cam_effects.h"
#include "vehicles/car_main.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;

// Tells whether an option button shows the colour of the current choice. A name that finds no
// object, or an object without a UIWidget, reads as not chosen rather than crashing the test.
bool yellow(const std::string& name) {
    GameObject* go = GameHarness::find(name);
    auto* w = go ? go->getComponent<engine::UIWidget>() : nullptr;
    return w && w->color() == OptionColours::chosen;
}

// True only in state_up, so a menu still popping up reads false; callers therefore poll it through
// runUntil. A missing manager or an unknown menu name also reads false.
bool menuUp(const char* name) {
    QuibMenu* menu = QuibManager::self ? QuibManager::self->getMenu(name) : nullptr;
    return menu && menu->state() == QuibMenu::state_up;
}

// Stops the game before copying, so nothing it still has to write can change the files midway. The
// copy goes beside the data directory, not inside it, or the recursive copy would meet its own
// output. A leftover copy is removed first, because a plain copy fails on files that already
// exist. The caller deletes the result.
std::filesystem::path keepCopy(GameHarness& game) {
    game.stop();
    const std::filesystem::path kept = game.dataDir().parent_path() / (game.dataDir().filename().string() + "_kept");
    std::filesystem::remove_all(kept);
    std::filesystem::copy(game.dataDir(), kept, std::filesystem::copy_options::recursive);
    return kept;
}

// Two games run one after the other: the first makes the choices, the second starts on a copy of
// its data. The path is declared outside both blocks because it has to outlive the first harness.
TEST(SettingsInPlay, TheGearOpensTheSettingsWhoseChoicesLastAndTheStoredPresetMeetsTheCityOnTheNextStart) {
    std::filesystem::path kept;
    {
        GameHarness game;
        ASSERT_TRUE(game.bootToGarage());
        ASSERT_TRUE(game.click("btn_settings"));
        ASSERT_TRUE(game.runUntil([] { return menuUp("quib_settings"); }, 120));
        game.frames(2);
        // A fresh store: tilt, medium steering, high graphics.
        EXPECT_TRUE(yellow("btn_tilt"));
        EXPECT_FALSE(yellow("btn_touch"));
        EXPECT_TRUE(yellow("sens_1"));
        EXPECT_TRUE(yellow("quality_0"));
        EXPECT_FALSE(yellow("quality_2"));

        // Each click picks a value other than the fresh one (steering 1 to 2, tilt to touch,
        // graphics 0 to 2), so none of the checks below can pass on a default.
        ASSERT_TRUE(game.click("sens_2"));
        ASSERT_TRUE(game.click("btn_touch"));
        ASSERT_TRUE(game.click("quality_2"));
        game.frames(2);
        // The fallback of -1 is no valid choice, so a key that was never written fails here.
        EXPECT_EQ(engine::PlayerPrefs::getInt("SteerSensitivity", -1), 2);
        EXPECT_FALSE(CarMain::accelerometerControls);
        EXPECT_EQ(Quib_Detect::qualityLevel, 2);
        EXPECT_TRUE(yellow("sens_2"));
        EXPECT_TRUE(yellow("btn_touch"));
        EXPECT_TRUE(yellow("quality_2"));
        EXPECT_FALSE(yellow("quality_0"));
        // The menu never popped up yet: the preset skips only its materials, and says so once.
        EXPECT_EQ(game.log().count("before the device test menu was shown"), 1u);
        // The engine-wide part of the preset takes effect even though the materials were skipped.
        EXPECT_EQ(engine::QualitySettings::vSyncCount(), 2);
        EXPECT_EQ(engine::Application::targetFrameRate(), 45);

        // Losing focus here pauses; coming back keeps the pause until "Back".
        engine::Application::setFocus(false);
        // The focus change is followed by one frame before the pause is checked, and likewise on
        // the way back.
        game.frame();
        EXPECT_TRUE(FrameTicker::frozen());
        engine::Application::setFocus(true);
        game.frame();
        EXPECT_TRUE(FrameTicker::doingPause);
        ASSERT_TRUE(game.click("btn_back"));
        EXPECT_FALSE(FrameTicker::frozen());
        ASSERT_TRUE(game.runUntil([] { return menuUp("quib_purchase"); }, 120)) << "back to the garage that opened it";
        // Has to come last in this block, since keepCopy stops the game.
        kept = keepCopy(game);
    }
    {
        GameHarness::Settings again;
        again.dataDir = kept;
        GameHarness game(again);
        ASSERT_TRUE(game.bootToGarage());
        EXPECT_EQ(SetSensitivity::sensitivity(), 2);
        EXPECT_EQ(Quib_Detect::qualityLevel, 2) << "the stored preset is applied when the city has loaded";
        // The level number alone could be right just from being read back. The texture limit, the
        // far plane and the level name show that the preset was really carried out on the renderer
        // and the city's camera.
        EXPECT_EQ(engine::QualitySettings::masterTextureLimit(), 1);
        ASSERT_TRUE(CamEffects::currentCamera);
        EXPECT_FLOAT_EQ(CamEffects::currentCamera->farClipPlane, 228.0f);
        EXPECT_EQ(engine::QualitySettings::names()[engine::QualitySettings::getQualityLevel()], "Low");
    }
    std::filesystem::remove_all(kept);
}

// Goes round twice from garage to garage, so the second round proves that a finished test can be
// started afresh.
TEST(SettingsInPlay, TestDeviceRunsATestEachTimeAndOkGoesToTheGarage) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    // Confirms that the boot screen still exists here, which gives its absence after the device
    // test opens a meaning.
    ASSERT_TRUE(Quib_Loading::self);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(game.click("btn_settings")) << run;
        ASSERT_TRUE(game.runUntil([] { return menuUp("quib_settings"); }, 120));
        ASSERT_TRUE(game.click("btn_detect"));
        // Ten frames are allowed here against 120 for the other menus, so a gradual pop-up would
        // run out of time.
        ASSERT_TRUE(game.runUntil([] { return menuUp("quib_detect"); }, 10)) << "shown at full size at once";
        EXPECT_FALSE(Quib_Loading::self) << "the boot screen is gone";
        for (const auto& m : QuibManager::self->menuList) EXPECT_TRUE(m) << "the manager keeps no empty entry";
        Quib_Detect* detect = Quib_Detect::self.get();
        ASSERT_NE(detect, nullptr);
        // In the second round this shows that the result of the first was cleared on opening.
        EXPECT_FALSE(detect->doneMeasure);
        // One second of waiting, then 90 frames of 1/60 s: 1.5 s is fast.
        ASSERT_TRUE(game.runUntil([&] { return detect->doneMeasure; }, 60 + Quib_Detect::kFramesTimed + 5));
        // An exact match also catches a counter carried over, which would stand beyond 90 in the
        // second round.
        EXPECT_EQ(detect->framesCounted, Quib_Detect::kFramesTimed);
        EXPECT_EQ(Quib_Detect::qualityLevel, 0);
        EXPECT_TRUE(detect->detectedHi->activeSelf());
        EXPECT_FALSE(detect->detectedLow->activeSelf());
        EXPECT_FALSE(detect->detectingObject->activeSelf());
        EXPECT_TRUE(game.log().contains("Device test: 90 frames"));
        // The presets now switch the city's materials through the menu.
        ASSERT_EQ(detect->materialSwitches.size(), 2u);
        EXPECT_EQ(detect->materialSwitches[0].sourceMaterial->requestedShaderName(), "Diffuse");

        ASSERT_TRUE(game.click("btn_yes"));
        ASSERT_TRUE(game.runUntil([] { return menuUp("quib_purchase"); }, 120)) << run;
        EXPECT_FALSE(Quib_Detect::isActive);
        // The pointer taken earlier is still used here: closing the menu leaves the Quib_Detect
        // object alive.
        EXPECT_EQ(detect->transform()->childCount(), 1) << "only the last child is left";
    }
}

}  // namespace
