// The world-object grid in the city: the whole city (no navigation bake),
// every world object, a parked player car, and the game camera flying the
// ring road and the x = 500 street at 30 m/s, facing its way.
//
//   BM_GridPass                the grid's per-step pass alone, one call per
//                              0.02 s step of the flight; `mean_us` and
//                              `worst_us` per step (the targets: 1 % and 5 %
//                              of a 16.7 ms frame, 167 and 835 us)
//   BM_FrameWithWorldObjects   one whole headless frame of 1/60 s, physics
//   BM_FrameWithoutObjects     included, with and without the objects; the
//                              second reports `objects_share`, what the
//                              objects add to the frame (target: 5 %)
//
// Each frame benchmark reports its per-frame median, 99th percentile and
// worst frame. "Every world object" includes the packages, their zombies,
// the lake park's zombies, the minefield and the plane.
//
//   BM_MinefieldLayout/Content   the start trigger's layout of the city's
//   BM_MinefieldLayout/Defaults  field (60 mines, 40 tries, 9 m apart; the
//                                target: 1 ms) and of the same rectangle
//                                with the field's own defaults (200 mines,
//                                40 tries, 32 m); `laid` counts the mines

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/src/city/city.h"
#include "content/src/pools.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "content/src/world/package_layout.h"
#include "content/src/world/world_objects.h"
#include "content/src/world/world_packages.h"
#include "core/game_manager.h"
#include "core/pool_manager.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object.h"
#include "world/c_object_manager.h"
#include "world/mine_field.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vector3;

constexpr float kSpeed = 30.0f;  // m/s
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;

// The flight: round the ring road (its corners cut square), then up and
// down the x = 500 street, and again.
const std::vector<Vector3> kPath = {{100, 3, 100},  {1100, 3, 100}, {1100, 3, 1100}, {100, 3, 1100},
                                    {100, 3, 100},  {500, 3, 100},  {500, 3, 1100},  {500, 3, 100}};

struct Flight {
    size_t leg = 0;
    float along = 0.0f;
    // Moves the camera `distance` on and turns it along its leg.
    void advance(engine::Transform* camera, float distance) {
        along += distance;
        for (;;) {
            const Vector3 a = kPath[leg], b = kPath[(leg + 1) % kPath.size()];
            const float length = (b - a).magnitude();
            if (along <= length) {
                const Vector3 dir = (b - a) / length;
                camera->setPositionAndRotation(a + dir * along, engine::Quaternion::lookRotation(dir));
                return;
            }
            along -= length;
            leg = (leg + 1) % kPath.size();
        }
    }
};

struct City {
    engine::Camera* camera = nullptr;
    Flight flight;

    explicit City(bool objects) {
        engine::Log::setConsoleOutput(false);
        engine::Engine::resetForTests();
        engine::PhysicsWorld::install();
        registerPools();
        world_objects::registerWorldTemplates();
        world_packages::registerPackageTemplates();
        vehicle_catalogue::registerVehicleTemplates();
        engine::GameObject* managers = engine::GameObject::create("managers");
        managers->addComponent<GameManager>();
        managers->addComponent<PoolManager>();
        GameManager::setPlayerInGame(true);
        CityOptions options;
        options.bakeNavigation = false;
        buildCity(options);
        if (objects) {
            world_objects::placeWorldObjects(options.seed);
            world_packages::placePackages();
        }
        engine::GameObject* cam = engine::GameObject::create("Main Camera");
        camera = cam->addComponent<engine::Camera>();
        cam->addComponent<CamEffects>();
        // The player's car, parked on the start road.
        engine::GameObject* car =
            engine::Object::instantiate(engine::Resources::load("car_1"), {310, 0.1f, 494.5f}, engine::Quaternion::euler(0, 90, 0));
        car->setActive(true);
        flight.advance(camera->transform(), 0.0f);
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
    }
    ~City() {
        engine::Engine::resetForTests();
        engine::Log::setConsoleOutput(true);
    }
    void frame() {
        flight.advance(camera->transform(), kSpeed * kFrame);
        engine::Engine::runFrame(kFrame);
    }
};

double micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_ms"] = us[us.size() / 2] / 1000.0;
    state.counters["p99_ms"] = us[std::min(us.size() - 1, us.size() * 99 / 100)] / 1000.0;
    state.counters["worst_ms"] = us.back() / 1000.0;
}

void BM_GridPass(benchmark::State& state) {
    City city(true);
    std::vector<double> us;
    for (auto _ : state) {
        city.flight.advance(city.camera->transform(), kSpeed * 0.02f);
        const auto a = Clock::now();
        CObjectManager::runPass();
        us.push_back(micros(a, Clock::now()));
    }
    double total = 0.0;
    for (double u : us) total += u;
    std::sort(us.begin(), us.end());
    state.counters["mean_us"] = us.empty() ? 0.0 : total / static_cast<double>(us.size());
    state.counters["p99_us"] = us.empty() ? 0.0 : us[us.size() * 99 / 100];
    state.counters["worst_us"] = us.empty() ? 0.0 : us.back();
    state.counters["objects"] = static_cast<double>(CObject::activeZombieCount());
}
// 8,000 steps: 160 s of flight, the whole path once.
BENCHMARK(BM_GridPass)->Unit(benchmark::kMicrosecond)->Iterations(8000);

double withObjectsMedian = 0.0;

void frames(benchmark::State& state, bool objects) {
    City city(objects);
    std::vector<double> us;
    for (auto _ : state) {
        const auto a = Clock::now();
        city.frame();
        us.push_back(micros(a, Clock::now()));
    }
    report(state, us);
    const double median = us.empty() ? 0.0 : us[us.size() / 2];
    if (objects) {
        withObjectsMedian = median;
    } else if (median > 0.0 && withObjectsMedian > 0.0) {
        state.counters["objects_share"] = (withObjectsMedian - median) / median;
    }
}

void BM_FrameWithWorldObjects(benchmark::State& state) { frames(state, true); }
void BM_FrameWithoutObjects(benchmark::State& state) { frames(state, false); }
// 3,000 frames: 50 s of flight, the ring road and more.
BENCHMARK(BM_FrameWithWorldObjects)->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(BM_FrameWithoutObjects)->Unit(benchmark::kMillisecond)->Iterations(3000);

// The layout alone, in a scene of its own: the field's rectangle, its
// source mine and the mine pool. Each laid field is cleared (and a frame run
// to return its mines) outside the timing.
void minefieldLayout(benchmark::State& state, int mines, int tries, float minDistance) {
    using namespace package_layout;
    engine::Log::setConsoleOutput(false);
    engine::Engine::resetForTests();
    engine::PhysicsWorld::install();
    registerPools();
    engine::GameObject::create("managers")->addComponent<PoolManager>();
    engine::GameObject* go = engine::GameObject::create("field");
    go->transform()->setPosition(kFieldCentre);
    auto* field = go->addComponent<MineField>();
    field->numMines = mines;
    field->numTries = tries;
    field->minDistance = minDistance;
    const struct {
        Vector3 at;
        engine::Handle<engine::Transform> MineField::*slot;
    } edges[] = {{{kFieldLeft, 0, kFieldCentre.z}, &MineField::leftPoint},
                 {{kFieldRight, 0, kFieldCentre.z}, &MineField::rightPoint},
                 {{kFieldCentre.x, 0, kFieldBack}, &MineField::backPoint},
                 {{kFieldCentre.x, 0, kFieldFront}, &MineField::frontPoint}};
    for (const auto& e : edges) {
        engine::GameObject* point = engine::GameObject::create("edge", go->transform());
        point->transform()->setPosition(e.at);
        field->*e.slot = point->transform();
    }
    engine::GameObject* source = engine::Resources::instantiate(MineField::kPoolName);
    source->transform()->setPosition(kSourceMine);
    source->setActive(true);
    field->source_object = source->getComponent<Mine>();
    engine::Engine::runFrame(kFrame);

    std::vector<double> us;
    size_t laid = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        field->newSpawn();
        us.push_back(micros(a, Clock::now()));
        laid = field->spawnList.size();
        state.PauseTiming();
        field->clearSpawnList();
        engine::Engine::runFrame(kFrame);
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    state.counters["median_ms"] = us[us.size() / 2] / 1000.0;
    state.counters["worst_ms"] = us.back() / 1000.0;
    state.counters["laid"] = static_cast<double>(laid);
    engine::Engine::resetForTests();
    engine::Log::setConsoleOutput(true);
}

void BM_MinefieldLayout_Content(benchmark::State& state) {
    using namespace package_layout;
    minefieldLayout(state, kFieldMines, kFieldTries, kFieldMinDistance);
}
void BM_MinefieldLayout_Defaults(benchmark::State& state) { minefieldLayout(state, 200, 40, 32.0f); }
BENCHMARK(BM_MinefieldLayout_Content)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_MinefieldLayout_Defaults)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

