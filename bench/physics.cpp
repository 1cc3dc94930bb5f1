// One fixed step of 40 cars on four wheel colliders each, driving in circles
// over a 1 km x 1 km triangle-mesh ground with gentle bumps, against the same
// world's bare library step (and that step plus one library ray per wheel, the
// least a program on the bare library would add to drive the cars). Every run
// starts each iteration from the same saved state, so they time the same
// work; the difference is our layer: transform sync, the 160 wheel rays,
// suspension and tyre forces, and the contact reports.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "content/src/city/city.h"
#include "content/src/city/city_layout.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/road/mc_road.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kCars = 40;
constexpr float kSize = 1000.0f;
constexpr int kCells = 200;  // 5 m cells: 80,000 triangles

float groundHeight(float x, float z) { return 0.25f * std::sin(x * 0.31f) * std::cos(z * 0.23f); }

void buildGround() {
    std::vector<Vector3> v;
    std::vector<int> tris;
    const float step = kSize / kCells;
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            float x = -kSize / 2 + i * step, z = -kSize / 2 + j * step;
            v.push_back({x, groundHeight(x, z), z});
        }
    }
    auto at = [](int i, int j) { return j * (kCells + 1) + i; };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            // Clockwise seen from above: faces up.
            tris.insert(tris.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    GameObject* g = GameObject::create("Ground");
    g->addComponent<MeshCollider>()->setMesh(std::move(v), std::move(tris));
}

void buildCar(int index) {
    GameObject* car = GameObject::create("Car" + std::to_string(index));
    float x = -100.0f + 30.0f * static_cast<float>(index % 8), z = -60.0f + 30.0f * static_cast<float>(index / 8);
    car->transform()->setPosition({x, 0.6f, z});
    auto* body = car->addComponent<Rigidbody>();
    body->setMass(1200.0f);
    auto* chassis = car->addComponent<BoxCollider>();
    chassis->setCenter({0, 0.5f, 0});
    chassis->setSize({1.8f, 0.5f, 4.0f});
    const Vector3 at[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::create("Wheel", car->transform());
        w->transform()->setLocalPosition(at[i]);
        auto* wc = w->addComponent<WheelCollider>();
        wc->setRadius(0.35f);
        if (i < 2) wc->setSteerAngle(8.0f + static_cast<float>(index % 5));
        else wc->setMotorTorque(250.0f);
    }
}

struct World {
    std::vector<float> state;
    std::vector<std::pair<Vector3, Vector3>> wheelRays;
    World() {
        Engine::resetForTests();
        Physics::resetStatics();
        PhysicsWorld::install();
        buildGround();
        for (int i = 0; i < kCars; ++i) buildCar(i);
        // Settle on the suspension and get going.
        for (int i = 0; i < 150; ++i) Engine::runFrame(0.02f);
        state = PhysicsWorld::captureBodies();
        for (WheelCollider* w : Object::findObjectsOfType<WheelCollider>()) {
            Vector3 top = w->transform()->transformPoint(w->center());
            Vector3 down = -w->transform()->parent()->up();
            wheelRays.emplace_back(top, top + down * (w->suspensionDistance() + w->radius()));
        }
    }
};

World& world() {
    static World w;
    return w;
}

void BM_LayerFixedStep(benchmark::State& s) {
    World& w = world();
    PhysicsWorld* system = PhysicsWorld::install();
    for (auto _ : s) {
        s.PauseTiming();
        PhysicsWorld::restoreBodies(w.state);
        s.ResumeTiming();
        system->physicsStep(0.02f);
        system->contactCallbacks();
    }
}
BENCHMARK(BM_LayerFixedStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RawLibraryStep(benchmark::State& s) {
    World& w = world();
    for (auto _ : s) {
        s.PauseTiming();
        PhysicsWorld::restoreBodies(w.state);
        s.ResumeTiming();
        PhysicsWorld::libraryStepOnly(0.02f);
    }
}
BENCHMARK(BM_RawLibraryStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same step with the wheel colliders switched off: what the layer costs
// beyond the wheels themselves (transform sync, bookkeeping, reports).
void BM_LayerFixedStepWithoutWheels(benchmark::State& s) {
    World& w = world();
    PhysicsWorld* system = PhysicsWorld::install();
    auto wheels = Object::findObjectsOfType<WheelCollider>();
    PhysicsWorld::restoreBodies(w.state);
    for (WheelCollider* wc : wheels) wc->setEnabled(false);
    // The same poses and motion, without the wheels' spin in the record.
    const std::vector<float> state = PhysicsWorld::captureBodies();
    for (auto _ : s) {
        s.PauseTiming();
        PhysicsWorld::restoreBodies(state);
        s.ResumeTiming();
        system->physicsStep(0.02f);
        system->contactCallbacks();
    }
    for (WheelCollider* wc : wheels) wc->setEnabled(true);
    PhysicsWorld::restoreBodies(w.state);
}
BENCHMARK(BM_LayerFixedStepWithoutWheels)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The least the bare library must add to drive these cars: one ground ray per
// wheel through its own ray test (no suspension or tyre arithmetic at all).
void BM_RawLibraryStepWithWheelRays(benchmark::State& s) {
    World& w = world();
    for (auto _ : s) {
        s.PauseTiming();
        PhysicsWorld::restoreBodies(w.state);
        s.ResumeTiming();
        benchmark::DoNotOptimize(PhysicsWorld::libraryRays(w.wheelRays));
        PhysicsWorld::libraryStepOnly(0.02f);
    }
}
BENCHMARK(BM_RawLibraryStepWithWheelRays)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The ratios above taken turn about within each iteration, from the same
// saved state, so both sides see the same memory and the same load on the
// machine: our step against the bare library's step plus one ray per wheel,
// and, with the wheels switched off, against the bare library's step alone.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_FortyCarsTurnAbout(benchmark::State& s) {
    World& w = world();
    PhysicsWorld* system = PhysicsWorld::install();
    double layer = 0.0, library = 0.0;
    for (auto _ : s) {
        PhysicsWorld::restoreBodies(w.state);
        auto t0 = Clock::now();
        system->physicsStep(0.02f);
        system->contactCallbacks();
        auto t1 = Clock::now();
        PhysicsWorld::restoreBodies(w.state);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(PhysicsWorld::libraryRays(w.wheelRays));
        PhysicsWorld::libraryStepOnly(0.02f);
        auto t3 = Clock::now();
        layer += seconds(t0, t1);
        library += seconds(t2, t3);
        s.SetIterationTime(seconds(t0, t1));
    }
    double n = static_cast<double>(s.iterations());
    s.counters["layer_us"] = layer / n * 1e6;
    s.counters["library_with_rays_us"] = library / n * 1e6;
    s.counters["layer_over_library_with_rays"] = layer / library;
}
BENCHMARK(BM_FortyCarsTurnAbout)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_FortyCarsWithoutWheelsTurnAbout(benchmark::State& s) {
    World& w = world();
    PhysicsWorld* system = PhysicsWorld::install();
    auto wheels = Object::findObjectsOfType<WheelCollider>();
    PhysicsWorld::restoreBodies(w.state);
    for (WheelCollider* wc : wheels) wc->setEnabled(false);
    const std::vector<float> state = PhysicsWorld::captureBodies();
    double layer = 0.0, library = 0.0;
    for (auto _ : s) {
        PhysicsWorld::restoreBodies(state);
        auto t0 = Clock::now();
        system->physicsStep(0.02f);
        system->contactCallbacks();
        auto t1 = Clock::now();
        PhysicsWorld::restoreBodies(state);
        auto t2 = Clock::now();
        PhysicsWorld::libraryStepOnly(0.02f);
        auto t3 = Clock::now();
        layer += seconds(t0, t1);
        library += seconds(t2, t3);
        s.SetIterationTime(seconds(t0, t1));
    }
    double n = static_cast<double>(s.iterations());
    s.counters["layer_us"] = layer / n * 1e6;
    s.counters["library_us"] = library / n * 1e6;
    s.counters["layer_over_library"] = layer / library;
    for (WheelCollider* wc : wheels) wc->setEnabled(true);
    PhysicsWorld::restoreBodies(w.state);
}
BENCHMARK(BM_FortyCarsWithoutWheelsTurnAbout)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A field of static scenery (3,000 boxes, nothing moving): what the
// per-step check for scenery moved by its transform costs.
void BM_StaticSceneryStep(benchmark::State& s) {
    Engine::resetForTests();
    Physics::resetStatics();
    PhysicsWorld* system = PhysicsWorld::install();
    GameObject* city = GameObject::create("City");
    for (int i = 0; i < 3000; ++i) {
        GameObject* o = GameObject::create("Block", city->transform());
        o->transform()->setLocalPosition({static_cast<float>(i % 60) * 12.0f, 2.0f, static_cast<float>(i / 60) * 12.0f});
        o->addComponent<BoxCollider>()->setSize({8, 4, 8});
    }
    system->physicsStep(0.02f);
    for (auto _ : s) {
        system->physicsStep(0.02f);
        system->contactCallbacks();
    }
    Engine::resetForTests();
}
BENCHMARK(BM_StaticSceneryStep)->Unit(benchmark::kMicrosecond);

// --- the generated city ----------------------------------------------------------
// The real city (roads, junctions, buildings, ground, about 1,500 static
// colliders) with nothing driving: the physics part of the garage's
// headless frame.

// Hidden world objects the way the game keeps them: a fence beside the road
// every few metres, each a kinematic body with frozen constraints, put to
// sleep, carrying one trigger box.
void placeHiddenFences(int count) {
    std::vector<std::pair<Vector3, Vector3>> spots;  // point on a road's spine, its forward
    for (VaroZuva::MCRoad* road : Object::findObjectsOfType<VaroZuva::MCRoad>()) {
        for (size_t i = 0; i + 1 < road->spineSegs.size(); ++i) {
            Vector3 f = road->spineSegs[i + 1] - road->spineSegs[i];
            f.y = 0;
            if (f.sqrMagnitude() > 1e-4f) spots.emplace_back(road->spineSegs[i], f.normalized());
        }
    }
    GameObject* root = GameObject::create("WorldObjects");
    const float verge = city_layout::kStreetHalf - 0.5f * city_layout::kVergeWidth;
    for (int i = 0; i < count && !spots.empty(); ++i) {
        const auto& [at, forward] = spots[static_cast<size_t>(i) * spots.size() / static_cast<size_t>(count)];
        const Vector3 right = Vector3::cross(Vector3::up, forward);
        GameObject* fence = GameObject::create("Fence", root->transform());
        fence->transform()->setPositionAndRotation(at + right * ((i % 2) ? verge : -verge) + Vector3(0, 0.6f, 0),
                                                   Quaternion::lookRotation(forward));
        auto* box = fence->addComponent<BoxCollider>();
        box->setSize({2.5f, 1.2f, 0.15f});
        box->setIsTrigger(true);
        auto* body = fence->addComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setConstraints(FreezeAll);
        body->setSolverIterations(2);
        body->setSolverVelocityIterations(2);
        body->sleep();
    }
}

void buildCityWorld(int fences) {
    Log::setConsoleOutput(false);
    Engine::resetForTests();
    Physics::resetStatics();
    PhysicsWorld::install();
    CityOptions options;
    options.bakeNavigation = false;
    buildCity(options);
    placeHiddenFences(fences);
    // As the city's scene does at the end of its load.
    PhysicsWorld::buildPendingShapes();
    for (int i = 0; i < 30; ++i) Engine::runFrame(1.0f / 60.0f);
}

// One headless frame of 1/60 s (a fixed step in five frames of six) with
// the city standing, bare and with 2,000 hidden fences: those should add
// next to nothing.
void BM_CityHeadlessFrame(benchmark::State& s) {
    buildCityWorld(static_cast<int>(s.range(0)));
    for (auto _ : s) Engine::runFrame(1.0f / 60.0f);
    Engine::resetForTests();
    Log::setConsoleOutput(true);
}
BENCHMARK(BM_CityHeadlessFrame)->ArgName("fences")->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// One fixed step of the standing city through our layer against the bare
// library's own step of the same world, taken turn about in each iteration so
// both see the same memory; bare, and with the hidden fences.
void BM_CityStep(benchmark::State& s) {
    buildCityWorld(static_cast<int>(s.range(0)));
    PhysicsWorld* system = PhysicsWorld::install();
    double layer = 0.0, library = 0.0;
    for (auto _ : s) {
        auto t0 = Clock::now();
        system->physicsStep(0.02f);
        system->contactCallbacks();
        auto t1 = Clock::now();
        PhysicsWorld::libraryStepOnly(0.02f);
        auto t2 = Clock::now();
        double a = seconds(t0, t1), b = seconds(t1, t2);
        layer += a;
        library += b;
        s.SetIterationTime(a);
    }
    double n = static_cast<double>(s.iterations());
    s.counters["layer_us"] = layer / n * 1e6;
    s.counters["library_us"] = library / n * 1e6;
    s.counters["layer_over_library"] = layer / library;
    Engine::resetForTests();
    Log::setConsoleOutput(true);
}
BENCHMARK(BM_CityStep)->ArgName("fences")->Arg(0)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

}  // namespace
