// Whole races in the real game, booted in process: the routes a player takes
// into a race, the autodriver at the wheel, what a race leaves stored, the
// tutorial race, the retries, and every layout raced by the opponents.
// These boot the game: each test is one group of checks on one boot (two
// where a second run must repeat the first).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/frame_ticker.h"
#include "core/level_manager.h"
#include "core/screen_manager.h"
#include "engine/core/preferences.h"
#include "engine/physics/physics.h"
#include "engine/scene/time.h"
#include "menus/quib_eval.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/car_main.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Vector3;

// Under the sanitizers the game runs many times slower: the every-layout
// groups race their first layout only there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
    int place = -1;
    std::array<int, 6> positions{};
    long long frames = 0;
};

std::vector<int> storedStars(const RaceHandler& race) {
    std::vector<int> out;
    for (int s = 0; s < 4; ++s)
        out.push_back(engine::PlayerPrefs::getInt("race_" + race.myName + "_starx_" + std::to_string(s), -1));
    return out;
}

// The result screen's panel showing (0 a race's result, 1 the tutorial's); -1 for none.
int resultPanel() {
    Quib_Eval* eval = Quib_Eval::self.get();
    if (!eval) return -1;
    for (size_t i = 0; i < eval->panels.size(); ++i)
        if (eval->panels[i] && eval->panels[i]->activeInHierarchy()) return static_cast<int>(i);
    return -1;
}

// Race 0 from the garage of a fresh player, the autodriver at the wheel,
// until the result screen shows.
Outcome raceZero() {
    Outcome out;
    GameHarness game;
    EXPECT_TRUE(game.bootToGarage());
    EXPECT_TRUE(game.startRace(0));
    RaceHandler* race = RaceManager::currentRace.get();
    if (!race) return out;
    AutoDriver driver(game);
    driver.followRace();
    const long long began = game.frameCount();
    EXPECT_TRUE(driver.driveUntil([] { return Quib_Eval::doingEval; }, 30000));
    out.frames = game.frameCount() - began;
    out.place = RaceManager::getPositionForCompetitor(0);
    for (int slot = 0; slot < 6; ++slot) out.positions[static_cast<size_t>(slot)] = RaceManager::getPositionForCompetitor(slot);

    auto sorted = out.positions;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    // Stars 1 to 3 by place, written as earned (absent otherwise); the next race opens with any.
    const std::vector<int> stars = storedStars(*race);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(stars[static_cast<size_t>(s)] == 1, out.place <= s) << "star " << s;
    EXPECT_EQ(engine::PlayerPrefs::getInt("raceunlockedx_1", 0) > 0, out.place <= 2);
    EXPECT_EQ(resultPanel(), 0);
    return out;
}

TEST(WholeRace, RaceZeroEndsWithTheResultScreenAndRepeatsExactly) {
    const Outcome first = raceZero();
    const Outcome second = raceZero();
    EXPECT_EQ(second.place, first.place);
    EXPECT_EQ(second.positions, first.positions);
    EXPECT_EQ(second.frames, first.frames);
}

// The tutorial offer's race, then the same race for real, retried from the
// HUD and from the result screen 20 s in.
TEST(WholeRace, TheTutorialRaceThenRetriesFromTheHudAndTheResultScreen) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startTutorialRace());
    RaceHandler* race = RaceManager::currentRace.get();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->raceNumber, 2);
    EXPECT_GE(race->highestWaypointIndex(), 16);
    AutoDriver driver(game);
    driver.followRace();

    // Each lesson all but freezes the game within 1.2 s and is over within 8 s of real time.
    struct Lesson {
        const char* name;
        const bool* doing;
        long long began = -1, frozen = -1, ended = -1;
    };
    std::array<Lesson, 5> lessons{{{"rotate", &RaceManager::doingRotateExample},
                                   {"boost", &RaceManager::doingBoostExample},
                                   {"boost 2", &RaceManager::doingBoostExample2},
                                   {"drift", &RaceManager::doingDriftExample},
                                   {"drift 2", &RaceManager::doingDriftExample2}}};
    bool onlyThePlayer = true;
    const bool ended = driver.driveUntil(
        [&] {
            const long long f = game.frameCount();
            for (Lesson& l : lessons) {
                if (*l.doing && l.began < 0) l.began = f;
                if (*l.doing && l.frozen < 0 && engine::Time::timeScale() < 0.01f) l.frozen = f;
                if (!*l.doing && l.began >= 0 && l.ended < 0) l.ended = f;
            }
            for (size_t i = 1; i < race->spawnedCars.size(); ++i)
                if (Motorcycle_Controller* mc = race->spawnedCars[i].get(); mc && mc->gameObject()->activeInHierarchy())
                    onlyThePlayer = false;
            return Quib_Eval::doingEval;
        },
        30000);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(onlyThePlayer);
    EXPECT_EQ(race->spawnedCars.size(), 6u);
    for (const Lesson& l : lessons) {
        ASSERT_GE(l.began, 0) << l.name;
        ASSERT_GE(l.ended, 0) << l.name;
        // The rotate lesson keeps its first frames before the freeze takes hold.
        EXPECT_GE(l.frozen, 0) << l.name;
        if (l.frozen >= 0) {
            EXPECT_LE(l.frozen - l.began, 72) << l.name;
        }
        EXPECT_LE(l.ended - l.began, 8 * 60 + 1) << l.name;
    }
    // One lap, counted as cancelled: nothing stored, and the tutorial is over.
    EXPECT_EQ(Motorcycle_Controller::playerCar()->competitor->currentLap() >= 1, true);
    EXPECT_EQ(resultPanel(), 1);
    EXPECT_EQ(storedStars(*race), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("raceunlockedx_3"));
    EXPECT_FALSE(RaceManager::isFirstRace);

    // Retry from the result screen: race 2 again, now against the opponents.
    auto checkFreshGrid = [&](const std::vector<engine::Handle<Motorcycle_Controller>>& old, const char* how) {
        for (const auto& h : old) EXPECT_FALSE(h) << how;
        ASSERT_EQ(race->spawnedCars.size(), 6u) << how;
        for (const auto& h : race->spawnedCars) ASSERT_TRUE(h) << how;
        EXPECT_EQ(race->spawnedCars[0].get(), Motorcycle_Controller::playerCar()) << how;
        // The new grid runs: past the intro the player's car drives off.
        ASSERT_TRUE(driver.driveUntil([&] { return race->myState == RaceHandler::RaceState::PLAYING; }, 600)) << how;
        driver.drive(240);
        Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
        ASSERT_NE(car, nullptr) << how;
        EXPECT_GT(car->getForwardSpeed(), 5.0f) << how;
        EXPECT_TRUE(CarMain::Instance && CarMain::Instance->enabled()) << how;
        for (size_t i = 1; i < 6; ++i) EXPECT_TRUE(race->spawnedCars[i]->gameObject()->activeInHierarchy()) << how;
    };
    auto racers = [&] {
        return std::vector<engine::Handle<Motorcycle_Controller>>(race->spawnedCars.begin(), race->spawnedCars.end());
    };
    ASSERT_TRUE(game.waitForMenu("quib_eval"));
    std::vector<engine::Handle<Motorcycle_Controller>> old = racers();
    ASSERT_TRUE(game.click("btn_eval_retry"));
    checkFreshGrid(old, "result retry after the tutorial");

    // 20 s in, the HUD's retry (on the pause panel).
    driver.drive(20 * 60);
    old = racers();
    ASSERT_TRUE(game.click("btn_pause"));
    ASSERT_TRUE(game.click("btn_retry"));
    checkFreshGrid(old, "HUD retry");

    // 20 s in, leaving for the race select: the result screen, nothing stored...
    driver.drive(20 * 60);
    ASSERT_TRUE(game.click("btn_pause"));
    ASSERT_TRUE(game.click("btn_exit"));
    ASSERT_TRUE(game.waitForMenu("quib_eval"));
    EXPECT_EQ(storedStars(*race), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_FALSE(engine::PlayerPrefs::hasKey("raceunlockedx_3"));
    // ...and its retry.
    old = racers();
    ASSERT_TRUE(game.click("btn_eval_retry"));
    checkFreshGrid(old, "result retry mid-race");
}

// The tracks as the city holds them: every waypoint and start just above a
// road, three lanes and a trigger for every index.
void checkTrackContent() {
    for (int n = 0; n < 16; ++n) {
        RaceHandler* race = LevelManager::raceForLevel(n);
        ASSERT_NE(race, nullptr) << n;
        const int L = race->highestWaypointIndex();
        ASSERT_GT(L, 0) << n;
        std::vector<int> lanes(static_cast<size_t>(L) * 3, 0);
        auto onRoad = [&](Vector3 p, const std::string& what) {
            // From 2 m above: a road met within 2 to 3 m lies up to 1 m below the point.
            engine::RaycastHit hit;
            const bool found = engine::Physics::raycast(p + Vector3::up * 2.0f, Vector3::down, &hit, 4.0f);
            EXPECT_TRUE(found && hit.collider->gameObject()->compareTag("Road") && hit.distance >= 2.0f &&
                        hit.distance <= 3.0f)
                << what << " of race " << n << " at " << p.x << ", " << p.y << ", " << p.z;
        };
        for (const auto& h : race->waypoints()) {
            RaceWaypoint* w = h.get();
            ASSERT_NE(w, nullptr);
            onRoad(w->transform()->position(), "waypoint " + std::to_string(w->m_Index));
            if (w->m_Index < L) ++lanes[static_cast<size_t>(w->m_Index) * 3 + static_cast<size_t>(w->m_Location)];
        }
        for (int i = 0; i < 3 * L; ++i) EXPECT_EQ(lanes[static_cast<size_t>(i)], 1) << "race " << n << " index " << i / 3;
        for (const auto& s : race->startPositions) onRoad(s->transform()->position(), "start");
        race->setTriggers(true, false);
        for (int i = 0; i < L; ++i)
            EXPECT_NE(GameHarness::find("x_race_" + std::to_string(n) + "_" + std::to_string(i)), nullptr) << n << " " << i;
        race->setTriggers(false, false);
    }
}

// Races the given layouts one after another on one boot, the autodriver on
// the player's car: every opponent finishes lap 1 within the lap's length at
// 6 m/s, and none is hung on the hook more than twice.
void raceLayouts(std::vector<int> numbers, bool content) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    if (content) checkTrackContent();
    // A player who has opened every race.
    for (int n = 1; n < 16; ++n) engine::PlayerPrefs::setInt("raceunlockedx_" + std::to_string(n), 1);
    if (kSanitized) numbers.resize(1);
    bool first = true;
    for (int n : numbers) {
        SCOPED_TRACE("race " + std::to_string(n));
        if (first) {
            // The first goes the select's way, past the tutorial offer.
            ASSERT_TRUE(game.startRace(n));
            first = false;
        } else {
            RaceManager::cancelRace(false);
            Quib_Eval::evalClose(true);
            RaceManager::startRace(LevelManager::raceForLevel(n));
        }
        RaceHandler* race = RaceManager::currentRace.get();
        ASSERT_NE(race, nullptr);
        AutoDriver driver(game);
        driver.followRace();
        ASSERT_TRUE(driver.driveUntil([&] { return race->myState == RaceHandler::RaceState::PLAYING; }, 600));
        const int L = race->highestWaypointIndex();
        float lapLength = 0.0f;
        for (int i = 0; i < L; ++i) {
            using Loc = RaceWaypoint::WaypointLocation;
            RaceWaypoint* a = race->getClosestWaypoint({}, i, 0.0f, Loc::loc_center);
            RaceWaypoint* b = race->getClosestWaypoint({}, (i + 1) % L, 0.0f, Loc::loc_center);
            lapLength += (b->transform()->position() - a->transform()->position()).magnitude();
        }
        const float began = engine::Time::time(), allowed = lapLength / 6.0f;
        std::array<int, 6> hooks{};
        std::array<bool, 6> hanging{};
        auto lapped = [&] {
            for (size_t i = 1; i < race->spawnedCars.size(); ++i)
                if (race->spawnedCars[i]->competitor->currentID < L) return false;
            return true;
        };
        // Five physics steps a frame: the check needs the race to run, not every frame drawn.
        while (!lapped() && engine::Time::time() - began < allowed && !FrameTicker::frozen()) {
            driver.step();
            game.tick(0.1f);
            for (size_t i = 1; i < race->spawnedCars.size(); ++i) {
                const bool h = race->spawnedCars[i]->competitor->isUnsticking;
                if (h && !hanging[i]) ++hooks[i];
                hanging[i] = h;
            }
        }
        EXPECT_TRUE(lapped()) << "after " << engine::Time::time() - began << " s, " << allowed << " s allowed";
        for (size_t i = 1; i < 6; ++i) EXPECT_LE(hooks[i], 2) << "racer " << i;
        EXPECT_FALSE(FrameTicker::frozen());
    }
}

TEST(EveryLayout, BlocksAndSquare) { raceLayouts({0, 1, 2, 8, 9, 10}, true); }
TEST(EveryLayout, RingRoad) { raceLayouts({3, 11}, false); }
TEST(EveryLayout, OverpassAndTunnel) { raceLayouts({4, 5, 12, 13}, false); }
TEST(EveryLayout, LakesideAndFigureEight) { raceLayouts({6, 7, 14, 15}, false); }

}  // namespace

namespace {

// The motorbike chosen in the garage races as the player's vehicle: slot 0
// on the grid, counted by its racer, driven by the stick like the car.
TEST(WholeRace, TheChosenMotorbikeRacesInSlotZero) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.chooseVehicle(8));
    ASSERT_TRUE(game.startRace(0));
    RaceHandler* race = RaceManager::currentRace.get();
    ASSERT_NE(race, nullptr);
    Motorcycle_Controller* bike = Motorcycle_Controller::playerCar();
    ASSERT_TRUE(bike && bike->_bikeControl) << "the player rides the bike";
    EXPECT_EQ(race->spawnedCars.front().get(), bike);
    AutoDriver driver(game);
    driver.followRace();
    ASSERT_TRUE(driver.driveUntil([] { return RaceManager::IsRaceStarted; }, 10 * 60));
    driver.drive(30 * 60);
    ASSERT_TRUE(bike->competitor);
    EXPECT_GE(bike->competitor->currentID, 8) << "the bike is on its way round";
}

}  // namespace
