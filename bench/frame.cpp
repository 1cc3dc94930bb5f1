// The real game's frame: the executable's own start-up (app/boot.h), headless,
// seeded, fixed 1/60 s frames, booted into the garage once for the whole run.
//
//   BM_StartUp          the boot to the garage; `first_garage_frame_ms` is the
//                       slowest frame from the end of the city's scene load to
//                       the first frame of the garage (where a hitch shows),
//                       `slowest_load_frame_ms` the slowest under the loading
//                       screen
//   BM_GarageWithCity   the garage with the whole city loaded behind it
//   BM_CityWith46Cars   the same with 46 basic cars driving the city's roads
//                       on scripted inputs (throttle, steering), then removed
//   BM_Race             race 08 (the figure eight) 20 s in: the player's car
//                       and the five opponents racing, the computer at every
//                       wheel; the race is left through the result screen
//                       back to the garage afterwards
//   BM_GarageOnly       the city taken away: the garage objects alone
//
// Each frame benchmark reports the per-frame median, 99th percentile and
// worst frame; `city_share` on BM_GarageOnly is what the city adds to the
// garage-only median. The order above is the order they run in (the last
// one takes the city away); a filter that skips the city benchmarks still
// measures the garage alone.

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
#include "content/src/vehicles/car_template.h"
#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "core/level_manager.h"
#include "menus/quib_eval.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"

namespace {

using bench::Clock;
using bench::seconds;
using engine::GameObject;

constexpr int kMeasuredFrames = 900;  // 15 s of game time
constexpr int kWarmUpFrames = 120;
constexpr int kCars = 46;

bool garageUp() {
    return StateManager::levelLoaded && !StateManager::_currentlyLoading && Quib_Purchase::isOpen &&
           GameManager::playerInGarage();
}

struct Game {
    citydrive_app::Session session;
    bool up = false;
    double bootSeconds = 0.0;
    double firstGarageFrame = 0.0;
    double slowestLoadFrame = 0.0;
    int bootFrames = 0;
    double garageWithCityMedian = 0.0;

    Game() {
        engine::Log::setConsoleOutput(false);
        const citydrive_app::Options options = bench::freshHeadlessRun("frame");
        auto t0 = Clock::now();
        session = citydrive_app::start(options);
        if (!session.ok()) return;
        static bool cityLoaded = false;
        engine::SceneManager::addSceneLoadedListener([](const engine::Scene& scene) {
            if (scene.name == "scene_TheCrazy") cityLoaded = true;
        });
        // Until the scene is in, frames are the loading screen's; from then on
        // until the garage is up (and its first frame) they are the hand-over
        // a player sees as a hitch.
        for (; bootFrames < 1800 && !garageUp(); ++bootFrames) {
            const bool handedOver = cityLoaded;
            double t = frame();
            double& slowest = handedOver ? firstGarageFrame : slowestLoadFrame;
            slowest = std::max(slowest, t);
        }
        up = garageUp();
        if (!up) return;
        firstGarageFrame = std::max(firstGarageFrame, frame());
        bootSeconds = seconds(t0, Clock::now());
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
    }
    double frame() { return bench::timedFrame(session); }
};

Game& game() {
    static Game* g = new Game;
    return *g;
}

// Times every frame; returns the median.
double measureFrames(benchmark::State& state, Game& g) {
    return bench::reportFrames(state, kMeasuredFrames, [&g] { return g.frame(); });
}

bool ready(benchmark::State& state, Game& g) {
    if (!g.up) state.SkipWithError("the game did not boot to the garage");
    return g.up;
}

void BM_StartUp(benchmark::State& state) {
    Game& g = game();
    for (auto _ : state) state.SetIterationTime(g.bootSeconds);
    if (!ready(state, g)) return;
    state.counters["boot_frames"] = g.bootFrames;
    state.counters["first_garage_frame_ms"] = g.firstGarageFrame * 1e3;
    state.counters["slowest_load_frame_ms"] = g.slowestLoadFrame * 1e3;
}
BENCHMARK(BM_StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GarageWithCity(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    if (!GameObject::find("City")) {
        state.SkipWithError("the city is gone (run this before BM_GarageOnly)");
        return;
    }
    g.garageWithCityMedian = measureFrames(state, g);
}
BENCHMARK(BM_GarageWithCity)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CityWith46Cars(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    if (!GameObject::find("City")) {
        state.SkipWithError("the city is gone (run this before BM_GarageOnly)");
        return;
    }
    // Spread over the city's restore points, which stand on its roads.
    std::vector<GameObject*> points = GameObject::findGameObjectsWithTag("Respawn");
    GameObject* original = engine::Resources::load(car_template::kCarTemplate);
    if (points.empty() || !original) {
        state.SkipWithError("no restore points or no car template");
        return;
    }
    std::vector<engine::Handle<GameObject>> cars;
    for (int i = 0; i < kCars; ++i) {
        engine::Transform* at = points[static_cast<size_t>(i) * points.size() / kCars]->transform();
        GameObject* car = engine::Object::instantiate(original, at->position() + engine::Vector3(0, 0.5f, 0),
                                                      at->rotation());
        if (auto* vc = car->getComponent<VehicleController>()) {
            vc->throttleInput = 0.4f + 0.1f * static_cast<float>(i % 4);
            vc->steerInput = -0.3f + 0.15f * static_cast<float>(i % 5);
        }
        cars.emplace_back(car);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
    measureFrames(state, g);
    for (auto& car : cars)
        if (GameObject* c = car.get()) engine::Object::destroy(c);
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
}
BENCHMARK(BM_CityWith46Cars)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Race(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    RaceHandler* race = LevelManager::raceForLevel(7);
    if (!race) {
        state.SkipWithError("no race 08");
        return;
    }
    // The route the race select's play button takes.
    Quib_Select::show();
    for (int i = 0; i < kWarmUpFrames && !Quib_Select::self; ++i) g.frame();
    if (!Quib_Select::self) {
        state.SkipWithError("the race select did not come up");
        return;
    }
    Quib_Select::self->startRace(race);
    // Until the intro hands the wheel to the player.
    for (int i = 0; i < 600 && race->myState != RaceHandler::RaceState::PLAYING; ++i) g.frame();
    for (int i = 0; i < 10; ++i) g.frame();
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!RaceManager::IsRaceStarted || !player || !player->competitor) {
        state.SkipWithError("the race did not start");
        return;
    }
    // The computer drives the player's car as it does after the finish.
    player->competitor->AIOutro();
    for (int i = 0; i < 20 * 60; ++i) g.frame();
    int racers = 0;
    for (const auto& car : race->spawnedCars) racers += car ? 1 : 0;
    measureFrames(state, g);
    state.counters["racers"] = racers;
    RaceManager::cancelRace(false);
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
    Quib_Eval::evalClose(true);
    for (int i = 0; i < 600 && !garageUp(); ++i) g.frame();
    for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
}
BENCHMARK(BM_Race)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GarageOnly(benchmark::State& state) {
    Game& g = game();
    if (!ready(state, g)) return;
    if (GameObject* city = GameObject::find("City")) {
        engine::Object::destroy(city);
        for (int i = 0; i < kWarmUpFrames; ++i) g.frame();
    }
    double median = measureFrames(state, g);
    if (g.garageWithCityMedian > 0.0 && median > 0.0)
        state.counters["city_share"] = g.garageWithCityMedian / median - 1.0;
}
BENCHMARK(BM_GarageOnly)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
