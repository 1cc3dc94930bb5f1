// The main road: a new player's first race, as a player goes it, in the
// booted game (fresh data folder, seed 7, headless, 1/60 s frames), every
// press a real click on a widget nothing covers:
//   1. the garage: the first car on the turntable; "next", "prev", "Select";
//   2. the race select: the tutorial offer, "No thanks", the grid, race 01,
//      its detail and preview, "Race!";
//   3. the intro: its title, the typed rules, the HUD and the count;
//   4. the race against the five computer drivers, driven by the test's
//      autodriver through the stick alone, the HUD counting laps and places;
//   5. the result: the plate of the place, the stars and what they paid;
//   6. "Garage", and back to the races with the stars shown and the next
//      race open when the place earned a star.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/level_manager.h"
#include "core/tt.h"
#include "engine/core/format.h"
#include "engine/core/preferences.h"
#include "engine/math/bounds.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/color_tags.h"
#include "engine/ui/ui_label.h"
#include "hud/instructor.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_eval.h"
#include "menus/quib_manager.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/garage_camera.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Vector3;

std::string labelText(const std::string& name) {
    GameObject* o = GameHarness::find(name);
    return o ? o->getComponent<engine::UILabel>()->text() : "<" + name + " not shown>";
}

bool up(QuibMenu* menu) { return menu && menu->state() == QuibMenu::state_up; }

void clickOn(GameHarness& game, const std::string& name) { ASSERT_TRUE(game.click(name)) << name; }

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST(MainRoad, GarageToRaceToResultAndBack) {
    GameHarness game;

    // --- 1. The garage ---------------------------------------------------------------------
    ASSERT_TRUE(game.bootToGarage(20 * 60)) << "the garage within 20 s";
    Quib_Purchase* garage = Quib_Purchase::self.get();
    ASSERT_TRUE(garage && garage->previewCar);
    GameObject* spawn = GameHarness::find("named_turntable_spawnpoint");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(Quib_Purchase::currentCarID, 0);
    EXPECT_LT((garage->previewCar->transform()->position() - spawn->transform()->position()).magnitude(), 0.05f);
    EXPECT_GT(garage->previewCar->transform()->up().y, 0.99f);
    EXPECT_TRUE(GarageCamera::self->getComponent<engine::Camera>()->isActiveAndEnabled());
    EXPECT_EQ(labelText("money_label"), "0");
    clickOn(game, "next");
    EXPECT_EQ(Quib_Purchase::currentCarID, 1);
    clickOn(game, "prev");
    EXPECT_EQ(Quib_Purchase::currentCarID, 0);
    clickOn(game, "btn_selectcar");
    EXPECT_EQ(engine::PlayerPrefs::getInt("cached_vehicle_id", -1), 0);
    ASSERT_TRUE(game.runUntil([] { return up(Quib_Select::self.get()); }, 120));
    EXPECT_EQ(Quib_Select::currentPanel, 2) << "a first start offers the tutorial";

    // --- 2. The race select ------------------------------------------------------------------
    clickOn(game, "btn_notutorial");
    ButtonSpacer* grid = Quib_Select::self->initialSpacer.get();
    ASSERT_EQ(grid->allclickies.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(engine::ColorTags::strip(grid->allclickies[i]->levelText->text()), twoDigits(i + 1));
    EXPECT_EQ(labelText("stars_count"), "00/64");
    game.frames(60);
    EXPECT_EQ(grid->allclickies[0]->levelText->text(), "01") << "white: open";
    for (int i = 1; i < 16; ++i) EXPECT_EQ(grid->allclickies[i]->levelText->text(), TT::red(twoDigits(i + 1)));
    clickOn(game, "vs0");
    RaceHandler* race = LevelManager::raceForLevel(0);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(labelText("detail_title"), race->raceTitle + " - 2 laps");
    EXPECT_EQ(labelText("detail_bonus"), "Bonus: [ffff60]No Crashes[-].");
    engine::Camera* preview = Quib_Select::self->previewCamera.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->enabled());
    const Vector3 previewFrom = preview->transform()->position();
    game.frames(30);
    EXPECT_GT((preview->transform()->position() - previewFrom).magnitude(), 0.2f) << "the preview flies";
    clickOn(game, "btn_play");

    // --- 3. The intro ------------------------------------------------------------------------
    ASSERT_TRUE(Quib_MissionStart::doingIntro);
    Quib_MissionStart* intro = static_cast<Quib_MissionStart*>(QuibManager::self->getMenu("quib_missionstart"));
    EXPECT_EQ(labelText("intro_title"), "[ffff88]01[-] : " + race->raceTitle + "!");
    const std::string rules =
        Quib_MissionStart::rulesText(false, RaceHandler::miniStringForBonusType(race->myBonusType));
    auto since = [&] { return engine::Time::time() - intro->poppedUpTime; };
    const struct {
        float mark;
        const char* line;
    } counts[] = {{2.0f, "[F83636]3[-]"}, {3.0f, "[F83636]2[-]"}, {4.0f, "[F83636]1[-]"}, {5.0f, "GO"}};
    size_t nextCount = 0;
    bool hudSeen = false;
    Vector3 carAt;
    bool carKnown = false;
    while (Quib_MissionStart::doingIntro && since() < 7.0f) {
        // Full throttle all through the count: the car must still wait for "GO".
        engine::Input::injectJoystickAxes(1, {0.0f, 1.0f});
        const float before = since();
        game.frame();
        const float now = since();
        if (!hudSeen && now > 1.8f) {
            hudSeen = true;
            EXPECT_LE(before, 1.8f);
            EXPECT_TRUE(Quib_MissionStart::race_doneX) << "the HUD at the first frame past 1.8 s";
        }
        if (nextCount < std::size(counts) && now > counts[nextCount].mark) {
            ASSERT_TRUE(Instructor::self) << "the HUD is up, with its flash lines";
            EXPECT_EQ(Instructor::self->string1, counts[nextCount].line) << counts[nextCount].mark;
            ++nextCount;
        }
        if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar(); car && !RaceManager::IsRaceStarted) {
            if (!carKnown) carAt = car->transform()->position();
            carKnown = true;
            EXPECT_LT((car->transform()->position() - carAt).magnitude(), 0.5f) << "moving before GO at " << now;
        }
        if (now < 5.5f && now > 5.4f) {
            EXPECT_EQ(labelText("intro_description"), rules) << "typed in full";
        }
    }
    engine::Input::injectJoystickAxes(1, {0.0f, 0.0f});
    EXPECT_EQ(nextCount, std::size(counts));
    EXPECT_FALSE(Quib_MissionStart::doingIntro) << "gone past 5.5 s";
    EXPECT_EQ(race->myState, RaceHandler::RaceState::PLAYING);

    // --- 4. The race -------------------------------------------------------------------------
    ASSERT_EQ(race->spawnedCars.size(), 6u);
    for (const auto& car : race->spawnedCars) EXPECT_TRUE(car) << "six racers on the grid";
    AutoDriver driver(game);
    driver.followRace();
    ASSERT_TRUE(driver.driveUntil([] { return RaceManager::IsRaceStarted && engine::Time::time() > 20.0f; }, 30 * 60));
    EXPECT_EQ(labelText("lap"), "LAP 1/2");
    EXPECT_EQ(labelText("pos"), "POS " + std::to_string(RaceManager::getPositionForCompetitor(0) + 1) + "/6");
    ASSERT_TRUE(driver.driveUntil([] { return Quib_Eval::doingEval; }, 30000)) << "two laps end with the result";
    driver.release();

    // --- 5. The result -----------------------------------------------------------------------
    const int place = RaceManager::getPositionForCompetitor(0);
    ASSERT_GE(place, 0);
    ASSERT_LE(place, 5);
    Quib_Eval* eval = Quib_Eval::self.get();
    ASSERT_NE(eval, nullptr);
    // A fresh store: the stars held now are this run's. Its first star pays
    // the prize, every other lit star in either row 1,500.
    std::array<bool, 4> earned{};
    int lit = 0;
    for (int s = 0; s < 4; ++s) {
        earned[s] = engine::PlayerPrefs::getInt("race_" + race->myName + "_starx_" + std::to_string(s), 0) > 0;
        lit += earned[s] ? 1 : 0;
    }
    for (int s = 0; s < 3; ++s) EXPECT_EQ(earned[s], place <= s) << "star " << s << " for place " << place;
    const int paid = (earned[0] ? race->levelPrize : 0) + 1500 * (2 * lit - (earned[0] ? 1 : 0));
    game.runUntil([&] { return eval->evalTime > 2.2f; }, 5 * 60);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(eval->img_eval_sources[p]->activeSelf(), p == place) << "plate " << p;
    EXPECT_EQ(VehicleManager::PlayerMoney(), paid);
    EXPECT_EQ(labelText("result_reward"), paid > 0 ? "Reward: " + engine::toString(paid, "N0") : std::string("No Reward"));

    // --- 6. Back to the garage and the races -------------------------------------------------------
    clickOn(game, "btn_eval_close");
    ASSERT_TRUE(game.runUntil([] { return up(Quib_Purchase::self.get()); }, 300)) << "the garage again";
    EXPECT_FALSE(RaceManager::currentRace);
    for (const auto& car : race->spawnedCars) EXPECT_FALSE(car) << "the racers are gone";
    EXPECT_EQ(labelText("money_label"), engine::toString(paid, "N0"));
    // After race 01 the garage asks once for a rating: "Not now".
    ASSERT_TRUE(game.runUntil([] { return GameHarness::find("btn_rate_later") != nullptr; }, 10 * 60));
    clickOn(game, "btn_rate_later");
    ASSERT_TRUE(game.runUntil([] { return GameHarness::find("RatingPopup_Panel") == nullptr; }, 120));
    clickOn(game, "btn_gotoRaces");
    ASSERT_TRUE(game.runUntil([] { return up(Quib_Select::self.get()); }, 120));
    EXPECT_EQ(Quib_Select::currentPanel, 0) << "the tutorial is offered only once";
    EXPECT_EQ(labelText("stars_count"), twoDigits(lit) + "/64");
    game.frames(60);
    EXPECT_EQ(grid->allclickies[1]->levelText->text(), place <= 2 ? twoDigits(2) : TT::red(twoDigits(2)));
}

}  // namespace
