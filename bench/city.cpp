// Generating the whole city: roads and buildings with their meshes and
// colliders (the collision shapes are built by the first physics query, so
// one is made inside the timing). The navigation bake is left out: it is
// cached in the data folder and timed by the navigation benchmarks.

#include <benchmark/benchmark.h>

#include "content/src/city/city.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/frame_loop.h"

namespace {

void BM_GenerateCity(benchmark::State& state) {
    engine::Log::setConsoleOutput(false);
    CityStats stats;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::resetForTests();
        engine::PhysicsWorld::install();
        state.ResumeTiming();
        CityOptions options;
        options.bakeNavigation = false;
        buildCity(options, &stats);
        benchmark::DoNotOptimize(engine::Physics::raycast({600, 50, 600}, engine::Vector3::down, 100.0f));
    }
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["vertices"] = static_cast<double>(stats.vertices);
    state.counters["roadSections"] = stats.roadSections;
    state.counters["buildings"] = stats.buildings;
    state.counters["streetLights"] = stats.streetLights;
    engine::Engine::resetForTests();
    engine::Log::setConsoleOutput(true);
}
BENCHMARK(BM_GenerateCity)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
