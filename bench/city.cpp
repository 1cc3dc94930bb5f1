// Generating the whole city: roads and buildings with their meshes and
// colliders (the collision shapes are built by the first physics query, so
// one is made inside the timing). The navigation bake is left out: it is
// cached in the data folder and timed by the navigation benchmarks.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "content/src/city/city.h"
#include "content/src/city/city_view.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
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

// One frame of the whole city drawn offscreen (640 x 360, the software
// renderer here): from a street, where buildings fill the view, and from
// 250 m up, where all of it is in sight. Each frame waits for the drawing to
// finish; the first frames (uploads, the still scenery settling into its
// batches) stay out of the timing.
void drawCity(benchmark::State& state, engine::Vector3 eye, engine::Vector3 target) {
    engine::Log::setConsoleOutput(false);
    engine::Engine::resetForTests();
    CityOptions options;
    options.bakeNavigation = false;
    buildCity(options);
    const auto path = std::filesystem::temp_directory_path() / "citydrive_bench_city_view.png";
    std::string error;
    if (!renderCityView(path.string(), 640, 360, eye, target, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::filesystem::remove(path);
    auto* system = engine::Engine::findSystem<engine::RenderSystem>();
    for (int i = 0; i < 60; ++i) engine::Engine::runFrame(1.0f / 60.0f);
    system->backend().finish();
    for (auto _ : state) {
        engine::Engine::runFrame(1.0f / 60.0f);
        system->backend().finish();
    }
    state.counters["draws"] = system->backend().stats().drawCalls;
    state.counters["triangles"] = system->backend().stats().triangles;
    engine::Engine::resetForTests();
    engine::Log::setConsoleOutput(true);
}

void BM_DrawCityFromTheStreet(benchmark::State& state) { drawCity(state, {330, 1.6f, 496.5f}, {480, 0.5f, 496.5f}); }
void BM_DrawCityFromAbove(benchmark::State& state) { drawCity(state, {250, 250, 250}, {700, 0, 700}); }
BENCHMARK(BM_DrawCityFromTheStreet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DrawCityFromAbove)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
