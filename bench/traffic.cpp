// The city's traffic in the real game: the executable's own start-up
// (app/boot.h), headless, seeded, fixed 1/60 s frames, booted into the
// garage and taken into free play by the garage's "Races" and the race
// select's "Free drive", as a player goes. The player's car stands at the
// free-drive start throughout.
//
//   BM_SpawnFrame              the frame in which the forty traffic cars are
//                              made (the late pass of the first frame in the
//                              game): `spawn_frame_ms`, and the slowest of
//                              the frames round it, `slowest_other_ms`
//   BM_FreePlayWithTraffic     free play with the traffic as the grid shows it
//                              (only the cars the camera can see drive);
//                              `cars_shown` on average
//   BM_FreePlayAllTrafficShown every traffic car shown and driving (the
//                              grid's debug switch), the worst case
//   BM_FreePlayWithoutTraffic  the traffic cars removed; `traffic_share` and
//                              `all_shown_share` are what the two runs above
//                              add to this median
//
// Each frame benchmark reports the per-frame median, 99th percentile and
// worst frame. They run in the order above (the last removes the traffic).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/boot.h"
#include "bench/support/frame_timing.h"
#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_menu.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/simple_traffic_spawner.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"
#include "world/c_vehicle.h"

namespace {

using bench::Clock;
using bench::seconds;
using engine::GameObject;

constexpr int kMeasuredFrames = 900;  // 15 s of game time
constexpr int kWarmUpFrames = 120;

bool garageUp() {
    return StateManager::levelLoaded && !StateManager::_currentlyLoading && Quib_Purchase::isOpen &&
           GameManager::playerInGarage();
}

bool driving() { return GameManager::playerInGame() && Motorcycle_Controller::playerCar() && CarMain::Instance; }

std::vector<CVehicle*> trafficCars() {
    std::vector<CVehicle*> cars;
    for (CVehicle* car : engine::Object::findObjectsOfType<CVehicle>(true)) {
        const engine::Transform* parent = car->transform()->parent();
        if (parent && parent->gameObject()->name() == SimpleTrafficSpawner::kParentName) cars.push_back(car);
    }
    return cars;
}

struct Game {
    citydrive_app::Session session;
    bool up = false;
    std::string failure;
    double spawnFrame = 0.0, slowestOther = 0.0;
    double withoutTrafficMedian = 0.0, withTrafficMedian = 0.0, allShownMedian = 0.0;

    Game() {
        engine::Log::setConsoleOutput(false);
        const citydrive_app::Options options = bench::freshHeadlessRun("traffic");
        session = citydrive_app::start(options);
        if (!session.ok()) {
            failure = "the game did not start";
            return;
        }
        if (!runUntil(garageUp, 1800)) {
            failure = "the game did not boot to the garage";
            return;
        }
        // The garage's "Races", then the race select's "Free drive".
        if (!Quib_Purchase::self) {
            failure = "no garage screen";
            return;
        }
        Quib_Purchase::self->buttonPressed("btn_gotoRaces");
        if (!runUntil([] { return Quib_Select::self && Quib_Select::self->state() == QuibMenu::state_up; }, 120))
            {
            failure = "the race select did not come up";
            return;
        }
        Quib_Select::self->buttonPressed("btn_freeplay");
        // Every frame timed until the traffic is in; the one that made it is the spawn frame.
        for (int i = 0; i < 240 && trafficCars().empty(); ++i) {
            const double t = frame();
            if (trafficCars().empty()) slowestOther = std::max(slowestOther, t);
            else spawnFrame = t;
        }
        if (!driving() || trafficCars().empty()) {
            failure = "free play began without traffic";
            return;
        }
        for (int i = 0; i < 10; ++i) slowestOther = std::max(slowestOther, frame());
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        up = true;
    }
    bool runUntil(bool (*condition)(), int maxFrames) {
        for (int i = 0; i < maxFrames && !condition(); ++i) frame();
        return condition();
    }
    double frame() { return bench::timedFrame(session); }
};

Game& game() {
    static Game* g = new Game;
    return *g;
}

// Times every frame; returns the median. Counts the traffic cars shown.
double measureFrames(benchmark::State& state, Game& g) {
    const std::vector<CVehicle*> cars = trafficCars();
    double shown = 0.0;
    int frames = 0;
    const double median = bench::reportFrames(state, kMeasuredFrames, [&g] { return g.frame(); }, [&] {
        ++frames;
        for (CVehicle* car : cars) shown += car->currentlyEnabled() ? 1.0 : 0.0;
    });
    if (frames > 0) state.counters["cars_shown"] = shown / static_cast<double>(frames);
    return median;
}

bool ready(benchmark::State& state, Game& g) {
    if (!g.up) state.SkipWithError(g.failure.c_str());
    return g.up;
}

void BM_SpawnFrame(benchmark::State& state) {
    Game& g = game();
    for (auto _ : state) state.SetIterationTime(g.spawnFrame);
    if (!ready(state, g)) return;
    state.counters["spawn_frame_ms"] = g.spawnFrame * 1e3;
    state.counters["slowest_other_ms"] = g.slowestOther * 1e3;
    state.counters["cars"] = static_cast<double>(trafficCars().size());
}
BENCHMARK(BM_SpawnFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FreePlayWithTraffic(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    g.withTrafficMedian = measureFrames(state, g);
}
BENCHMARK(BM_FreePlayWithTraffic)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FreePlayAllTrafficShown(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    CObjectManager::debugEverything = true;
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
    g.allShownMedian = measureFrames(state, g);
    CObjectManager::debugEverything = false;
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
}
BENCHMARK(BM_FreePlayAllTrafficShown)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FreePlayWithoutTraffic(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    for (CVehicle* car : trafficCars()) engine::Object::destroy(car->gameObject());
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
    const double median = measureFrames(state, g);
    if (median > 0.0) {
        if (g.withTrafficMedian > 0.0) state.counters["traffic_share"] = g.withTrafficMedian / median - 1.0;
        if (g.allShownMedian > 0.0) state.counters["all_shown_share"] = g.allShownMedian / median - 1.0;
    }
}
BENCHMARK(BM_FreePlayWithoutTraffic)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
