/*
 * Drives the game through a fixed tour, from the garage through settings, detection, debug,
 * console and play, and saves a picture at each stop. The order matters: a click acts on the
 * screen the earlier steps left open, and the first one that returns false ends the tour there.
 * The frames run before a picture give the last action time to show.
 */
#include <gtest/gtest.h>
#include "core/frame_ticker.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "menus/quib_manager.h"
#include "menus/quib_detect.h"
#include "tests/support/game_harness.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
using citydrive_test::GameHarness;
TEST(ZzShots, Take) {
    GameHarness::Settings s; s.offscreen = true;
    GameHarness game(s);
    ASSERT_TRUE(game.bootToGarage());
    game.screenshot("/tmp/settings_run/garage.png");
    ASSERT_TRUE(game.click("btn_settings"));
    game.frames(40);
    game.screenshot("/tmp/settings_run/settings.png");
    ASSERT_TRUE(game.click("btn_detect"));
    game.frames(80);
    game.screenshot("/tmp/settings_run/detect_running.png");
    game.frames(80);
    game.screenshot("/tmp/settings_run/detect_done.png");
    ASSERT_TRUE(game.click("btn_yes"));
    game.frames(40);
    // The add_distance click below comes after these eight; a failed one leaves the whole test,
    // not just the loop.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(game.click("title"));
    game.frames(5);
    game.screenshot("/tmp/settings_run/debug.png");
    ASSERT_TRUE(game.click("add_distance"));
    game.frames(5);
    game.screenshot("/tmp/settings_run/console.png");
    ASSERT_TRUE(game.click("btn_close"));
    // play
    Screen_Manager::Instance->ShowHud(true, false);
    auto* cam = CamEffects::currentCamera.get();
    cam->transform()->setPosition({470, 4, 480});
    // The aim is the offset (50, 2, 40) from the position set above, so the position has to be set
    // first.
    cam->transform()->lookAt(engine::Vector3(520, 6, 520));
    game.frames(10);
    game.screenshot("/tmp/settings_run/play.png");
    Quib_Detect::setQuality(2, false);
    game.frames(3);
    game.screenshot("/tmp/settings_run/play_low.png");
    ASSERT_TRUE(game.click("btn_hud_options"));
    game.frames(5);
    game.screenshot("/tmp/settings_run/options.png");
}
