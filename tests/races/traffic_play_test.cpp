// The city's traffic as a player meets it: free play started from the race
// select, the player driving the lane one of the traffic loops drives, then
// a race start. The game boots once; the checks run along the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/traffic/traffic.h"
#include "core/level_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "races/ai_handler.h"
#include "races/race_manager.h"
#include "races/simple_traffic_spawner.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object.h"
#include "world/c_vehicle.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Handle;
using engine::Vector3;

// The spawned traffic cars (the templates the spawner copies are not among them).
std::vector<CVehicle*> trafficCars() {
    std::vector<CVehicle*> cars;
    for (CVehicle* car : engine::Object::findObjectsOfType<CVehicle>(true)) {
        const engine::Transform* parent = car->transform()->parent();
        if (parent && parent->gameObject()->name() == SimpleTrafficSpawner::kParentName) cars.push_back(car);
    }
    return cars;
}

float groundDistance(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, 0, a.z - b.z).magnitude(); }

// Metres from the nearest street's centre line; the carriageway is
// kCarriageHalf either side of it, and a car's side may reach a metre past.
float offStreet(Vector3 at) {
    float best = 1e9f;
    for (float line : city_layout::kGrid) best = std::min({best, std::fabs(at.x - line), std::fabs(at.z - line)});
    return best;
}

// One traffic car as the test sees it over the drive.
struct Watch {
    Handle<CVehicle> car;
    Vector3 last;
    bool wasShown = false;
    float drivenWhileShown = 0.0f;
    int shownFrames = 0, offRoadFrames = 0, pointsReached = 0;
    int lastWaypoint = -1;
};

// The player's free play: booted, into free play by the buttons, then once
// round the lane of the loop round the block south-east of the start, the
// way the traffic on it does and at its speed (from the first of its points
// east of the start), for 60 s. Every car is watched each frame; a race
// start ends it. Answers where each car was before the race start.
std::vector<Vector3> playOnce(int* parkedOut = nullptr) {
    std::vector<Vector3> ends;
    GameHarness game;
    EXPECT_TRUE(game.bootToGarage());
    EXPECT_TRUE(trafficCars().empty()) << "no traffic before the player drives";
    EXPECT_TRUE(game.startFreePlay());
    if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) return ends;
    game.frames(2);

    // Spawned once, forty cars, and the spawner switched off.
    const std::vector<CVehicle*> spawned = trafficCars();
    EXPECT_EQ(spawned.size(), 40u);
    EXPECT_TRUE(SimpleTrafficSpawner::self && !SimpleTrafficSpawner::self->gameObject()->activeSelf());
    int parked = 0;
    std::vector<Watch> watched;
    for (CVehicle* car : spawned) {
        parked += car->parked ? 1 : 0;
        Watch w;
        w.car = Handle<CVehicle>(car);
        w.last = car->transform()->position();
        watched.push_back(w);
    }
    if (parkedOut) *parkedOut = parked;

    std::vector<Vector3> route;
    for (const traffic::PointPlace& p : traffic::layoutPoints())
        if (p.group == 6 && p.id > 0) route.push_back(p.position);
    const Vector3 start = Motorcycle_Controller::playerCar()->transform()->position();
    size_t first = 0;
    while (first < route.size() && !(route[first].x > start.x + 40.0f && std::fabs(route[first].z - start.z) < 10.0f))
        ++first;
    EXPECT_LT(first, route.size()) << "no loop point east of the start";
    if (first == route.size()) return ends;
    std::rotate(route.begin(), route.begin() + static_cast<long>(first), route.end());
    AutoDriver driver(game);
    driver.setSpeedLimit(traffic::kTopSpeed);
    driver.followRoute(route, 0, 14.0f);

    int appeared = 0, closeAppearances = 0, offTheStreets = 0, onRoof = 0, fallen = 0, routePoints = 0;
    std::set<const CVehicle*> seen;
    for (int frame = 0; frame < 3600; ++frame) {
        const size_t aimedAt = driver.routeIndex();
        driver.drive(1);
        if (driver.routeIndex() != aimedAt) ++routePoints;
        const Vector3 viewpoint(CObject::lastPlayerX, 0, CObject::lastPlayerZ);
        for (Watch& w : watched) {
            CVehicle* car = w.car.get();
            if (!car) {
                ADD_FAILURE() << "a traffic car was destroyed";
                return ends;
            }
            const Vector3 at = car->transform()->position();
            const bool shown = car->currentlyEnabled();
            if (shown && !w.wasShown) {
                ++appeared;
                // Appearing within 50 m of the viewpoint would be a car popping up in sight.
                if (frame > 0 && groundDistance(at, viewpoint) < 49.0f) ++closeAppearances;
            }
            if (shown) {
                seen.insert(car);
                ++w.shownFrames;
                if (w.wasShown) w.drivenWhileShown += groundDistance(at, w.last);
                if (offStreet(at) > city_layout::kCarriageHalf + 1.0f) ++offTheStreets;
                if (at.y < -1.0f) ++fallen;
                if (car->transform()->up().y < 0.5f) ++onRoof;
                // In the air (dropped at its spawn point, over a bump) it is on no ground at all.
                if (const Motorcycle_Controller* mc = car->myController.get(); mc && mc->isGrounded() && !mc->isOnRoad())
                    ++w.offRoadFrames;
                if (const AIHandler* handler = car->myHandler.get()) {
                    if (w.lastWaypoint >= 0 && handler->currentWaypoint != w.lastWaypoint) ++w.pointsReached;
                    w.lastWaypoint = handler->currentWaypoint;
                }
                if (car->parked) {
                    EXPECT_LT(groundDistance(at, car->getStartPosition()), 0.5f) << car->gameObject()->name();
                }
            }
            w.wasShown = shown;
            w.last = at;
        }
    }
    driver.release();
    EXPECT_GE(routePoints, static_cast<int>(route.size())) << "the player's car did not get round the block";
    EXPECT_GE(appeared, 4);
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(closeAppearances, 0);
    EXPECT_EQ(offTheStreets, 0);
    EXPECT_EQ(fallen, 0);
    EXPECT_EQ(onRoof, 0);
    int drove = 0;
    for (const Watch& w : watched) {
        SCOPED_TRACE(w.car->gameObject()->name());
        if (!w.car->parked && w.drivenWhileShown > 40.0f) ++drove;
        // On the road, pavement and kerbs aside, for nine tenths of the time it is seen.
        if (w.shownFrames > 0 && !w.car->parked) {
            EXPECT_LE(w.offRoadFrames, w.shownFrames / 10);
        }
        // In sight for 30 s, a driving car gets on past its loop points.
        if (w.shownFrames >= 30 * 60 && !w.car->parked) {
            EXPECT_GE(w.pointsReached, 2);
        }
        ends.push_back(w.car->transform()->position());
    }
    // Cars seen driving: some covered a good stretch of street while in sight.
    EXPECT_GE(drove, 2);

    // A race start: every car at its placed pose, its driver back at its first point.
    RaceHandler* race = LevelManager::raceForLevel(0);
    EXPECT_NE(race, nullptr);
    if (!race) return ends;
    RaceManager::startRace(race);
    for (const Watch& w : watched) {
        CVehicle* car = w.car.get();
        SCOPED_TRACE(car->gameObject()->name());
        EXPECT_LT((car->transform()->position() - car->getStartPosition()).magnitude(), 0.01f);
        if (AIHandler* handler = car->myHandler.get()) {
            EXPECT_EQ(handler->currentWaypoint, handler->initialWaypoint);
        }
    }
    game.frames(2);
    return ends;
}

TEST(TrafficInPlay, CarsDriveTheStreetsAppearFarOffTheSameEachRunAndARaceStartPutsThemBack) {
    int parked = 0;
    const std::vector<Vector3> firstRun = playOnce(&parked);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(parked, 8);
    // The same seed, the same traffic.
    const std::vector<Vector3> secondRun = playOnce();
    ASSERT_EQ(secondRun.size(), firstRun.size());
    for (size_t i = 0; i < firstRun.size(); ++i) EXPECT_LT((secondRun[i] - firstRun[i]).magnitude(), 0.01f) << "car " << i;
}

}  // namespace
