// The city's missions in the real game: where the givers and places stand,
// and a player's way through a mission from free play (drive into the
// giver's pull-over zone, stop, press play on the intro, drive at the
// target) to the result screen with its stars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/src/hud/mission_hud.h"
#include "content/src/missions/missions.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_path.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_eval.h"
#include "menus/quib_mission_start.h"
#include "races/race_handler.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_start_player.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"
#include "world/mission_starter.h"
#include "world/mission_target.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Vector3;

const char* mission_hud_start() { return mission_hud::kStartButton; }

float flat(Vector3 a, Vector3 b) {
    a.y = b.y = 0;
    return (a - b).magnitude();
}

MissionHandler* missionNamed(const std::string& name) {
    for (MissionHandler* m : engine::Object::findObjectsOfType<MissionHandler>(true))
        if (m->myName == name) return m;
    return nullptr;
}

// Puts the player's car, stopped, in the middle of the giver's pull-over
// zone, facing along the street, as a player who pulled over leaves it.
void pullOverAt(const missions::MissionRow& row) {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    missions::Spot lane = row.giver;
    lane.lateral = 5.5f;
    const Vector3 at = missions::position(lane) + Vector3(0, 0.6f, 0);
    const auto rotation = engine::Quaternion::euler({0, missions::heading(lane), 0});
    car->transform()->setPositionAndRotation(at, rotation);
    if (engine::Rigidbody* body = car->body.get()) {
        body->setPosition(at);
        body->setRotation(rotation);
        body->setVelocity(Vector3::zero);
        body->setAngularVelocity(Vector3::zero);
    }
}

// Drives for a far target along the streets, as a player reads the map (the
// navigation mesh's path), and straight at it once it is close; aiming
// through the blocks would wedge the car against a wall.
void headFor(AutoDriver& driver, Vector3 from, Vector3 to) {
    constexpr float kStraightAt = 35.0f;  // m
    const auto mesh = engine::NavMesh::current();
    engine::NavMeshPath path;
    if (flat(from, to) < kStraightAt || !mesh || !mesh->calculatePath(from, to, -1, path) || path.corners.size() < 3) {
        driver.aimAt(to);
        return;
    }
    std::vector<Vector3> route(path.corners.begin() + 1, path.corners.end());
    const size_t last = route.size() - 1;
    driver.followRoute(std::move(route), last, 10.0f);
}

// The fleeing car the player's target follows.
Motorcycle_Controller* chaseQuarry(const MissionHandler& mission) {
    Motorcycle_Controller* first = mission.getFirstAICar();
    if (first && first->carHealth > 0.0f) return first;
    return mission.getSecondAICar();
}

struct Outcome {
    bool chase = false;
    bool ended = false;
    bool failed = false;
    int stars = -1;
    int stored = -1;
    long long frames = 0;
    bool resultShown = false;
    bool tutorialPage = false;
    std::string title;
    MissionHandler::Stars starsShown{};
    MissionHandler::Stars starsHeld{};
    // How far the first fleeing car got from where it stood when play was
    // pressed, before the player first caught up with it (a chase).
    float fleeingTravel = 0.0f;
    bool reachedQuarry = false;
    // How far the police cars drove towards the player, summed over the
    // frames in which the player held the package (a contraband race).
    float policeClosing = 0.0f;
    bool playerHeldPackage = false;
    std::vector<Vector3> policeLast;
};

// The computer cars as the player sees them: the fleeing car getting away,
// the police coming for the player who holds the package.
void noteChasers(const MissionHandler& mission, Vector3 fleeingStart, Outcome& out) {
    const Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car) return;
    const Vector3 here = car->transform()->position();
    if (mission.chaseMode) {
        // Only until the player first reaches its bumper: a car shoved along is not fleeing.
        const Motorcycle_Controller* first = mission.getFirstAICar();
        if (!first || out.reachedQuarry) return;
        out.reachedQuarry = flat(first->transform()->position(), here) < 8.0f;
        out.fleeingTravel = std::max(out.fleeingTravel, flat(first->transform()->position(), fleeingStart));
        return;
    }
    const bool holding = mission.temp_bearer.get() == car;
    out.policeLast.resize(mission.others.size());
    for (size_t k = 0; k < mission.others.size(); ++k) {
        const Motorcycle_Controller* police = mission.others[k].get();
        if (!police) continue;
        const Vector3 at = police->transform()->position();
        Vector3 toPlayer = here - at;
        toPlayer.y = 0.0f;
        if (holding && out.playerHeldPackage && toPlayer.magnitude() > 1.0f)
            out.policeClosing += Vector3::dot(at - out.policeLast[k], toPlayer.normalized());
        out.policeLast[k] = at;
    }
    out.playerHeldPackage = out.playerHeldPackage || holding;
}

// A whole run of one mission in a fresh game: free play, the giver's zone,
// the intro's play button, then the autodriver at the player's target until
// the result screen shows (at most 60 s of game time).
Outcome playMission(int number) {
    Outcome out;
    // Drawn only when asked for the pictures (a folder to put them in).
    const char* shots = std::getenv("CITYDRIVE_MISSION_SHOTS");
    GameHarness::Settings settings;
    settings.offscreen = shots != nullptr;
    GameHarness game(settings);
    const std::string shotName = shots ? std::string(shots) + "/" + std::to_string(number) + "_" : "";
    EXPECT_TRUE(game.bootToGarage());
    EXPECT_TRUE(game.startFreePlay());
    const missions::MissionRow& row = missions::missionRows()[static_cast<size_t>(number)];
    MissionHandler* mission = missionNamed(row.name);
    EXPECT_NE(mission, nullptr) << row.name;
    if (!mission) return out;
    pullOverAt(row);
    // The car pulls forward on its own: the player holds it still with taps
    // of the back key (it brakes while rolling forward).
    bool braking = false;
    EXPECT_TRUE(game.runUntil(
        [&] {
            Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
            const bool roll = car && car->getForwardSpeed() > 0.3f;
            if (roll != braking) game.holdKey(engine::KeyCode::S, braking = roll);
            return static_cast<bool>(MissionManager::currentMission);
        },
        600))
        << "stopping in the zone starts the mission";
    if (braking) game.holdKey(engine::KeyCode::S, false);
    EXPECT_EQ(MissionManager::currentMission.get(), mission);
    EXPECT_TRUE(game.runUntil([] { return GameHarness::find("btn_intro_play") != nullptr; }, 240));
    game.frames(30);
    EXPECT_TRUE(game.click("btn_intro_play"));
    EXPECT_TRUE(game.runUntil([&] { return mission->underWay(); }, 60));
    const long long started = game.frameCount();
    const Vector3 start = mission->getFirstAICar() ? mission->getFirstAICar()->transform()->position() : Vector3::zero;

    AutoDriver driver(game);
    driver.setFullLockAngle(25.0f);
    int stuck = 0;
    for (int i = 0; i < 60 * 60 && !Quib_Eval::doingEval; i += 5) {
        MissionTarget* target = mission->playerTarget.get();
        Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
        if (!target || !car) break;
        // The street route is looked up twice a second, as a player glances at the map.
        if (i % 30 == 0 || flat(car->transform()->position(), target->transform()->position()) < 35.0f)
            headFor(driver, car->transform()->position(), target->transform()->position());
        // A chase is won by ramming: the player stays on the fleeing car's
        // tail, and backs off for another run only when the two are pressed
        // together at a standstill (a rear-end shove at equal speed costs it nothing).
        Motorcycle_Controller* quarry = mission->chaseMode ? chaseQuarry(*mission) : nullptr;
        const bool close = quarry && flat(car->transform()->position(), target->transform()->position()) < 7.0f &&
                           std::fabs(quarry->getForwardSpeed()) < 3.0f;
        stuck = std::fabs(car->getForwardSpeed()) < 1.0f ? stuck + 5 : 0;
        if (stuck > 90) {
            // Wedged against something: the player restores the car.
            stuck = 0;
            driver.release();
            game.pressKey(engine::KeyCode::R);
            i += 2;
            continue;
        }
        // Shoving a car along at its own speed barely dents it: on its tail
        // the player drops back a few metres for a harder knock.
        const bool onTail = quarry && !close &&
                            flat(car->transform()->position(), quarry->transform()->position()) < 6.0f;
        if (onTail) {
            driver.release();
            game.holdKey(engine::KeyCode::S, true);
            game.frames(15);
            game.holdKey(engine::KeyCode::S, false);
            i += 15;
        }
        if (close) {
            driver.release();
            game.holdKey(engine::KeyCode::S, true);
            game.frames(45);
            game.holdKey(engine::KeyCode::S, false);
            i += 45;
        }
        driver.drive(5);
        const bool reached = out.reachedQuarry;
        noteChasers(*mission, start, out);
        if (shots && ((!reached && out.reachedQuarry) || i == 60 * 8 || i == 60 * 20))
            game.screenshot(shotName + std::to_string(i / 60) + "s.png");
    }
    driver.release();
    out.resultShown = Quib_Eval::doingEval;
    if (Quib_Eval* result = Quib_Eval::self.get()) {
        out.starsShown = result->recentStarVals[0];
        out.tutorialPage = result->wasFirstRace;
        if (const engine::UILabel* title = result->titleText.get()) out.title = title->text();
    }
    out.starsHeld = mission->getStarStates()[0];
    out.ended = mission->currentState() == MissionHandler::MissionState::state_ended;
    out.failed = mission->lastRunFailed;
    out.chase = mission->chaseMode;
    out.stars = mission->numStars();
    out.frames = game.frameCount() - started;
    out.stored = engine::PlayerPrefs::getInt("mission_" + std::string(row.name), -1);
    return out;
}

TEST(MissionsInTheCity, GiversAndPlacesStandWhereThePlayerCanReachThem) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    game.frames(5);
    const auto& rows = missions::missionRows();
    ASSERT_EQ(rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        MissionHandler* m = missionNamed(rows[i].name);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->canRun()) << m->setupProblem;
        EXPECT_TRUE(m->registered);
        EXPECT_EQ(m->missionNumber, static_cast<int>(i));
        const Vector3 giver = missions::position(rows[i].giver);
        for (RaceHandler* race : engine::Object::findObjectsOfType<RaceHandler>(true))
            for (const auto& grid : race->startPositions)
                if (grid) {
                    EXPECT_GE(flat(giver, grid->transform()->position()), 60.0f) << "race " << race->raceNumber;
                }
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_GE(flat(giver, missions::position(rows[j].giver)), 200.0f) << "with " << rows[j].name;
        std::vector<missions::Spot> spots = rows[i].pickups;
        spots.insert(spots.end(), rows[i].dropoffsFriendly.begin(), rows[i].dropoffsFriendly.end());
        spots.insert(spots.end(), rows[i].dropoffsOther.begin(), rows[i].dropoffsOther.end());
        for (size_t a = 0; a < spots.size(); ++a)
            for (size_t b = a + 1; b < spots.size(); ++b)
                EXPECT_GE(flat(missions::position(spots[a]), missions::position(spots[b])), 150.0f) << a << "-" << b;
    }
    EXPECT_FALSE(game.log().contains("MissionHandler mission_"));
}

// A run as the player makes it, twice in fresh games: the same outcome,
// stars and length, the result screen showing what the store holds.
void expectRepeatableRun(int number) {
    const Outcome first = playMission(number);
    EXPECT_TRUE(first.resultShown);
    EXPECT_FALSE(first.tutorialPage) << "a fresh player's first result is a mission's, not the tutorial's";
    EXPECT_EQ(first.title, "[FFFFFF]Mission results[-]");
    EXPECT_TRUE(first.ended);
    EXPECT_FALSE(first.failed);
    EXPECT_LE(first.frames, 60 * 60) << "within a minute of game time";
    EXPECT_GE(first.stars, 1);
    EXPECT_EQ(first.stored, static_cast<int>(MissionHandler::completionForStars(first.starsHeld)));
    EXPECT_EQ(first.starsShown, first.starsHeld);
    if (first.chase) {
        EXPECT_GE(first.fleeingTravel, 50.0f) << "the fleeing car drives off along its route";
    } else {
        ASSERT_TRUE(first.playerHeldPackage);
        EXPECT_GE(first.policeClosing, 50.0f) << "the police drive at the player who holds the package";
    }
    const Outcome second = playMission(number);
    EXPECT_EQ(second.ended, first.ended);
    EXPECT_EQ(second.failed, first.failed);
    EXPECT_EQ(second.stars, first.stars);
    EXPECT_EQ(second.stored, first.stored);
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.fleeingTravel, first.fleeingTravel);
    EXPECT_EQ(second.policeClosing, first.policeClosing);
}

// The giver's offer with its start button, pressed by the pointer, then the
// run's HUD with the package icon.
TEST(MissionsInTheCity, TheOfferIsDrawnAndItsStartButtonStartsTheRun) {
    // Drawn only when asked for the pictures (a folder to put them in).
    const char* shots = std::getenv("CITYDRIVE_MISSION_SHOTS");
    GameHarness::Settings settings;
    settings.offscreen = shots != nullptr;
    GameHarness game(settings);
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    const missions::MissionRow& row = missions::missionRows()[6];
    MissionHandler* mission = missionNamed(row.name);
    ASSERT_NE(mission, nullptr);
    pullOverAt(row);
    game.holdKey(engine::KeyCode::S, true);  // brakes, then backs off slowly: still in the zone
    ASSERT_TRUE(game.runUntil([] { return GameHarness::find(mission_hud_start()) != nullptr; }, 240));
    game.frames(20);
    game.holdKey(engine::KeyCode::S, false);
    if (shots) game.screenshot(std::string(shots) + "/offer.png");
    ASSERT_TRUE(game.click(mission_hud_start()));
    ASSERT_TRUE(game.runUntil([] { return static_cast<bool>(MissionManager::currentMission); }, 5));
    ASSERT_TRUE(game.runUntil([] { return GameHarness::find("btn_intro_play") != nullptr; }, 240));
    game.frames(30);
    if (shots) game.screenshot(std::string(shots) + "/intro.png");
    ASSERT_TRUE(game.click("btn_intro_play"));
    AutoDriver driver(game);
    driver.aimAt(missions::position(row.pickups[0]));
    driver.drive(240);
    EXPECT_NE(GameHarness::find("contra_you"), nullptr) << "the player holds the package";
    if (shots) game.screenshot(std::string(shots) + "/run.png");
}

TEST(MissionsInTheCity, TheDiamondStoreChaseIsWonByRammingBothCars) { expectRepeatableRun(1); }

TEST(MissionsInTheCity, TheDowntownRunIsWonByDeliveringThreePackages) { expectRepeatableRun(6); }

}  // namespace
