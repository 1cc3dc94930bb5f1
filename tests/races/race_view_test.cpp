// What a player sees of a race: the real game drawn offscreen, race 01
// chosen on the race select's grid (each button with its own track's
// picture) and started by clicks, the autodriver at the wheel. Two
// seconds after "GO" the five opponents are ahead of the player's car and
// the HUD shows the lap and the place; leaving through the pause panel then
// shows the result screen with its placing. Each check draws the frame as
// the game drew it, then again unstepped with the part in question off: the
// pixels that differ are that part, and they must be a fair share.
//
// With CITYDRIVE_TEST_SHOTS naming a folder, the views are written there as
// PNGs for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_widget.h"
#include "engine/ui/ui_texture.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_eval.h"
#include "menus/quib_select.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::GameObject;

// Share of the picture that changes when `hide` switches a part off (and
// `show` back on); -1 without offscreen drawing.
template <class Hide, class Show>
double shareOf(GameHarness& game, Hide hide, Show show) {
    std::vector<engine::Color32> a, b;
    int w = 0, h = 0;
    game.redraw();
    if (!game.readScreen(a, w, h)) return -1.0;
    hide();
    game.redraw();
    show();
    if (!game.readScreen(b, w, h)) return -1.0;
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) ++changed;
    return static_cast<double>(changed) / static_cast<double>(a.size());
}

double shareOfObjects(GameHarness& game, const std::vector<GameObject*>& objects) {
    auto each = [&](bool on) {
        for (GameObject* o : objects) o->setActive(on);
    };
    return shareOf(game, [&] { each(false); }, [&] { each(true); });
}

void shot(GameHarness& game, const char* name) {
    if (const char* folder = std::getenv("CITYDRIVE_TEST_SHOTS")) {
        std::filesystem::create_directories(folder);
        game.screenshot((std::filesystem::path(folder) / name).string());
    }
}

TEST(RaceView, OpponentsAheadTheHudsLapAndPlaceAndTheResultAreDrawn) {
    GameHarness::Settings settings;
    settings.offscreen = true;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    // The race select's grid: each button shows its own track's route.
    ASSERT_TRUE(game.click("btn_gotoRaces"));
    ASSERT_TRUE(game.runUntil([] { return Quib_Select::self && Quib_Select::self->state() == QuibMenu::state_up; }, 120));
    ASSERT_TRUE(game.click("btn_notutorial"));
    game.frames(60);
    shot(game, "race_select.png");
    ButtonSpacer* grid = Quib_Select::self->initialSpacer.get();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->allclickies.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        engine::UITexture* picture = grid->allclickies[i]->switchableTexture.get();
        ASSERT_TRUE(picture && picture->texture()) << i;
        EXPECT_EQ(picture->texture()->name, "level_" + std::to_string(i));
    }
    ASSERT_TRUE(game.click("vs0"));
    game.frames(30);
    shot(game, "race_select_detail.png");
    // The preview flies down the route, level.
    ASSERT_TRUE(Quib_Select::self->previewCamera);
    EXPECT_GT(Quib_Select::self->previewCamera->transform()->up().y, 0.9f);
    ASSERT_TRUE(game.click("btn_play"));
    ASSERT_TRUE(game.runUntil([] { return RaceManager::currentRace && !RaceManager::currentRace->spawnedCars.empty(); }, 300));
    RaceHandler* race = RaceManager::currentRace.get();
    ASSERT_NE(race, nullptr);
    AutoDriver driver(game);
    driver.followRace();
    ASSERT_TRUE(driver.driveUntil([] { return RaceManager::IsRaceStarted; }, 10 * 60));
    driver.drive(2 * 60);
    shot(game, "race_mid.png");

    std::vector<GameObject*> opponents;
    for (size_t slot = 1; slot < race->spawnedCars.size(); ++slot)
        if (Motorcycle_Controller* car = race->spawnedCars[slot].get()) opponents.push_back(car->gameObject());
    ASSERT_EQ(opponents.size(), 5u);
    const double cars = shareOfObjects(game, opponents);
    if (cars < 0.0) GTEST_SKIP() << "no offscreen drawing here";
    EXPECT_GE(cars, 0.01) << "the opponents ahead of the player";

    std::vector<GameObject*> labels = {GameHarness::find("lap"), GameHarness::find("pos")};
    ASSERT_TRUE(labels[0] && labels[1]) << "the HUD's lap and place";
    EXPECT_GE(shareOfObjects(game, labels), 0.002) << "the lap and place labels";

    // Leaving for the race select mid-race shows the result: last place.
    ASSERT_TRUE(game.click("btn_pause"));
    ASSERT_TRUE(game.click("btn_exit"));
    ASSERT_TRUE(game.runUntil([] { return Quib_Eval::self && Quib_Eval::self->evalTime > 2.5f; }, 5 * 60));
    shot(game, "race_result.png");
    Quib_Eval* eval = Quib_Eval::self.get();
    ASSERT_EQ(eval->img_eval_sources.size(), 6u);
    GameObject* plate = eval->img_eval_sources[5].get();
    ASSERT_TRUE(plate && plate->activeInHierarchy()) << "the sixth place plate";
    EXPECT_GE(shareOfObjects(game, {plate}), 0.01) << "the placing";
}

}  // namespace
