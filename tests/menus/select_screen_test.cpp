// The race select in the booted game: the tutorial offer on a first start,
// the grid's numbers, locks, counter and star refill, the detail panel, the
// preview flight's edge cases, and every way out.

#include <gtest/gtest.h>

#include <cmath>

#include "core/level_manager.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/preferences.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/planar_reflection.h"
#include "engine/scene/game_object.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_center_on_child.h"
#include "engine/ui/ui_label.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "races/race_waypoint.h"
#include "tests/support/game_harness.h"
#include "vehicles/garage_camera.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Vector3;

Quib_Select* select() { return Quib_Select::self.get(); }

bool selectUp() { return select() && select()->state() == QuibMenu::state_up; }
bool garageUp() { return Quib_Purchase::self && Quib_Purchase::self->state() == QuibMenu::state_up; }

std::string labelText(const std::string& name) {
    GameObject* o = GameHarness::find(name);
    return o ? o->getComponent<engine::UILabel>()->text() : "<" + name + " not shown>";
}

::testing::AssertionResult openSelect(GameHarness& game) {
    ::testing::AssertionResult clicked = game.click("btn_gotoRaces");
    if (!clicked) return clicked;
    if (!game.runUntil(selectUp, 120)) return ::testing::AssertionFailure() << "the select did not come up";
    return ::testing::AssertionSuccess();
}

// Earned star images shown over the whole grid, and all star images shown.
struct StarCount {
    int shown = 0;
    int earned = 0;
};
StarCount gridStars() {
    StarCount n;
    for (const auto& clicky : select()->initialSpacer->allclickies)
        for (int s = 0; s < 4; ++s) {
            const bool on = clicky->onStars[s]->activeSelf(), off = clicky->offStars[s]->activeSelf();
            n.shown += on || off;
            n.earned += on;
        }
    return n;
}

void earnStars(int race, int count) {
    RaceHandler* track = LevelManager::raceForLevel(race);
    for (int s = 0; s < count; ++s) engine::PlayerPrefs::setInt("race_" + track->myName + "_starx_" + std::to_string(s), 1);
}

TEST(SelectScreen, FirstStartOffersTheTutorialThenTheGridCentresOnTheNewestRace) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(openSelect(game));
    EXPECT_EQ(Quib_Select::currentPanel, 2);
    EXPECT_EQ(select()->cachedHandler.get(), LevelManager::raceForLevel(2)) << "the tutorial offer's race";
    EXPECT_TRUE(engine::PlanarReflection::temporaryDisable);
    EXPECT_TRUE(GameHarness::pressable(GameHarness::find("btn_freeplay")));

    ASSERT_TRUE(game.click("btn_notutorial"));
    EXPECT_FALSE(RaceManager::isFirstRace);
    EXPECT_EQ(Quib_Select::currentPanel, 0);
    EXPECT_FALSE(engine::PlanarReflection::temporaryDisable);
    ButtonSpacer* grid = select()->initialSpacer.get();
    ASSERT_EQ(grid->allclickies.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(grid->allclickies[i]->gameObject()->name(), "vs" + std::to_string(i));
        EXPECT_EQ(grid->allclickies[i]->myCarID, i);
    }
    EXPECT_EQ(labelText("stars_count"), "00/64");
    // Two rows, columns left to right: level 1 under level 0, level 2 beside it.
    const Vector3 p0 = grid->allButtons[0]->transform()->position(), p1 = grid->allButtons[1]->transform()->position(),
                  p2 = grid->allButtons[2]->transform()->position();
    EXPECT_NEAR(p1.x, p0.x, 0.01f);
    EXPECT_LT(p1.y, p0.y);
    EXPECT_GT(p2.x, p0.x);
    EXPECT_NEAR(p2.y, p0.y, 0.01f);

    // Centred 0.1 s after the grid shows, on level 0: the newest race open.
    EXPECT_EQ(select()->centerer->centeredObject(), nullptr);
    game.frames(8);
    EXPECT_EQ(select()->centerer->centeredObject(), grid->allButtons[0]->gameObject());

    // About a second on, every button has refreshed: only the first race is open.
    game.frames(60);
    EXPECT_EQ(grid->allclickies[0]->levelText->text(), "01");
    for (int i = 1; i < 16; ++i) {
        const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        EXPECT_EQ(grid->allclickies[i]->levelText->text(), TT::red(number)) << i;
    }

    // Back from the grid: the garage.
    ASSERT_TRUE(game.click("btn_back"));
    EXPECT_TRUE(game.runUntil(garageUp, 120));

    // Reopened with stars earned: the 64 stars come back one per physics step.
    earnStars(0, 3);
    earnStars(3, 2);
    ASSERT_TRUE(openSelect(game));
    EXPECT_EQ(labelText("stars_count"), "05/64");
    StarCount before = gridStars();
    EXPECT_LE(before.shown, 2);
    int steps = 0;
    while (gridStars().shown < 64 && steps < 100) {
        game.frame();
        ++steps;
        EXPECT_LE(gridStars().shown - before.shown, steps + 1);
    }
    EXPECT_EQ(gridStars().shown, 64);
    EXPECT_GE(steps, 60);
    EXPECT_EQ(gridStars().earned, 5);
    earnStars(5, 4);
    earnStars(6, 3);
    ASSERT_TRUE(game.click("vs0"));
    EXPECT_EQ(labelText("stars_count"), "12/64");
}

TEST(SelectScreen, TheDetailPanelTitlesLapsAndLocksAndFliesThePreview) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(openSelect(game));
    ASSERT_TRUE(game.click("btn_notutorial"));
    game.frames(20);

    ASSERT_TRUE(game.click("vs0"));
    EXPECT_EQ(Quib_Select::currentPanel, 1);
    RaceHandler* first = LevelManager::raceForLevel(0);
    EXPECT_EQ(labelText("detail_title"), first->raceTitle + " - 2 laps");
    EXPECT_EQ(labelText("detail_bonus"), "Bonus: [ffff60]No Crashes[-].");
    EXPECT_TRUE(engine::PlanarReflection::temporaryDisable);
    engine::Camera* preview = select()->previewCamera.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->enabled());
    const Vector3 placed = preview->transform()->position();
    EXPECT_NEAR((placed - first->previewPosTarget->transform()->position()).y, 10.0f, 0.01f);
    game.frames(120);
    EXPECT_GT((preview->transform()->position() - placed).magnitude(), 1.0f) << "flying";

    // A locked race: its title says how to open it, its button dims, and
    // pressing it only says "ouch".
    ASSERT_TRUE(game.click("btn_back_detail"));
    EXPECT_EQ(Quib_Select::currentPanel, 0);
    EXPECT_FALSE(preview->enabled());
    game.frames(20);
    ASSERT_TRUE(game.click("vs1"));
    EXPECT_EQ(labelText("detail_title"), "Get 1 [FFFF80]star[-] in the last race to play!");
    EXPECT_FLOAT_EQ(select()->pan1_button_race->alpha(), 0.5f);
    // At half alpha it is not pressed the harness's way; the screen's action is what it sends.
    select()->buttonPressed("btn_play");
    EXPECT_EQ(SoundHandler::self->mySource->clip()->name(), "clips/ouch");
    EXPECT_TRUE(selectUp());
    EXPECT_FALSE(RaceManager::currentRace);

    // An open race other than the first runs the full laps.
    engine::PlayerPrefs::setInt("raceunlockedx_3", 1);
    ASSERT_TRUE(game.click("btn_back_detail"));
    game.frames(20);
    ASSERT_TRUE(game.click("vs3"));
    EXPECT_EQ(labelText("detail_title"), LevelManager::raceForLevel(3)->raceTitle + " - " +
                                             std::to_string(RaceManager::MAX_LAPS) + " laps");
    EXPECT_FLOAT_EQ(select()->pan1_button_race->alpha(), 1.0f);

    // "Race!": the intro, the player's car free to move, the preview off.
    ASSERT_TRUE(game.click("btn_play"));
    EXPECT_TRUE(Quib_MissionStart::doingIntro);
    EXPECT_EQ(RaceManager::currentRace.get(), LevelManager::raceForLevel(3));
    EXPECT_FALSE(preview->enabled());
    ASSERT_TRUE(game.runUntil([] { return Motorcycle_Controller::playerCar() != nullptr; }, 30));
    EXPECT_EQ(Motorcycle_Controller::playerCar()->getComponent<engine::Rigidbody>()->constraints(),
              engine::RigidbodyConstraintsNone);
}

// A track of the test's own, its waypoints at the given indexes in a line.
RaceHandler* testTrack(const std::vector<int>& indexes) {
    GameObject* object = GameObject::create("test_track");
    auto* track = object->addComponent<RaceHandler>();
    track->raceNumber = 0;
    for (size_t i = 0; i < indexes.size(); ++i) {
        GameObject* point = GameObject::create("wp", object->transform());
        point->transform()->setPosition({600.0f + 40.0f * static_cast<float>(i), 0.0f, 600.0f});
        auto* w = point->addComponent<RaceWaypoint>();
        w->m_Index = indexes[i];
        w->myParent = track;
    }
    GameObject* target = GameObject::create("preview_target", object->transform());
    // 3 m over waypoint 1 once the camera is placed 10 m above this.
    target->transform()->setPosition({640.0f, -7.0f, 600.0f});
    track->previewPosTarget = target;
    return track;
}

TEST(SelectScreen, PreviewFlightWrapsItsTargetTurnsNoFurtherThanTheLookAndStaysWithoutWaypoints) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(openSelect(game));
    ASSERT_TRUE(game.click("btn_notutorial"));
    game.frames(20);

    // Highest index 1: the target wraps to 0 at the first advance.
    RaceHandler* two = testTrack({0, 1});
    game.frame();  // the waypoints register as they start
    ASSERT_EQ(two->highestWaypointIndex(), 1);
    select()->cachedHandler = two;
    EXPECT_EQ(select()->wrapWaypoint(2), 0);
    EXPECT_EQ(select()->wrapWaypoint(-1), 0);
    select()->gotoPanel(1);
    game.frame();
    EXPECT_EQ(select()->previewCameraTarget, 0);

    // One long frame turns the camera onto its look direction, no further.
    engine::Camera* preview = select()->previewCamera.get();
    engine::Time::setMaximumDeltaTime(10.0f);
    const Vector3 from = preview->transform()->position();
    const Vector3 target = select()->cachedWaypoint->transform()->position() + Vector3(0, 5, 0);
    // The harness's frames are all 1/60 s: this one the engine runs by hand.
    engine::Engine::runFrame(2.5f);
    const Vector3 forward = preview->transform()->forward();
    EXPECT_GT(Vector3::dot(forward, (target - from).normalized()), 0.999f);
    engine::Time::setMaximumDeltaTime(1.0f / 3.0f);

    // No waypoints at all: the camera stays where it was placed.
    RaceHandler* none = testTrack({});
    select()->cachedHandler = none;
    select()->gotoPanel(1);
    const Vector3 placed = preview->transform()->position();
    game.frames(60);
    EXPECT_EQ(preview->transform()->position(), placed);

    // A cached race numbered past the grid centres on nothing and breaks nothing.
    none->raceNumber = 40;
    select()->gotoPanel(0);
    game.frames(20);
    EXPECT_EQ(Quib_Select::currentPanel, 0);
}

// The HUD's way to the select mid-drive: back from it goes all the way to the
// garage, with its set, camera and preview, not just its screen.
TEST(SelectScreen, BackFromASelectOpenedInPlayReturnsToAWorkingGarage) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    game.frames(30);
    Screen_Manager::ProcessClick("global_select");
    ASSERT_TRUE(game.runUntil(selectUp, 120));
    EXPECT_EQ(Motorcycle_Controller::playerCar()->getComponent<engine::Rigidbody>()->constraints(), engine::FreezeAll)
        << "the car waits frozen behind the screen";
    ASSERT_TRUE(game.click("btn_back"));
    ASSERT_TRUE(game.runUntil(garageUp, 120));
    EXPECT_FALSE(StateManager::_controlSelectOpen);
    EXPECT_TRUE(GarageCamera::self->gameObject()->activeInHierarchy());
    EXPECT_TRUE(GarageCamera::self->getComponent<engine::Camera>()->enabled());
    EXPECT_TRUE(Quib_Purchase::self->previewCar);
    EXPECT_FALSE(Motorcycle_Controller::playerCar()) << "the driven car is put away";
}

}  // namespace
