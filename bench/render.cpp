// Offscreen frames per second of a city-sized scene (2,000 meshes) at
// 1280x720 on the software rasteriser, with and without fog.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

using namespace engine;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kMeshes = 2000;

RenderSystem* buildCity(bool fog, bool headless, std::string& error) {
    Engine::resetForTests();
    Camera::resetStatics();
    Light::resetStatics();
    RenderSettings::resetStatics();
    Screen::setSize(kWidth, kHeight);
    std::unique_ptr<RenderBackend> backend;
    if (headless)
        backend = std::make_unique<HeadlessRenderBackend>(kWidth, kHeight);
    else
        backend = createOffscreenGlBackend(kWidth, kHeight, error);
    if (!backend) return nullptr;
    auto* system = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));

    RenderSettings::fog = fog;
    RenderSettings::fogColor = Color(0.7f, 0.75f, 0.8f, 1.0f);
    RenderSettings::fogDensity = 0.006f;
    RenderSettings::ambientLight = Color(0.35f, 0.35f, 0.4f, 1.0f);

    // A block grid of buildings: one shared box mesh, a handful of shared materials.
    MeshPtr box = Primitives::cube();
    std::vector<MaterialPtr> materials;
    for (int i = 0; i < 6; ++i) {
        auto m = std::make_shared<Material>("Standard");
        m->setColor(Color(0.4f + 0.1f * i, 0.45f, 0.5f - 0.05f * i, 1.0f));
        materials.push_back(m);
    }
    RandomStream random(42);
    constexpr int columns = 50;
    for (int i = 0; i < kMeshes - 1; ++i) {
        int cx = i % columns, cz = i / columns;
        GameObject* go = GameObject::create("building");
        float height = random.range(4.0f, 30.0f);
        go->transform()->setPosition(Vector3((cx - columns / 2) * 12.0f, height * 0.5f, cz * 12.0f));
        go->transform()->setLocalScale(Vector3(8, height, 8));
        go->addComponent<MeshFilter>()->setSharedMesh(box);
        go->addComponent<MeshRenderer>()->setSharedMaterial(materials[static_cast<size_t>(i) % materials.size()]);
    }
    GameObject* ground = Primitives::create(PrimitiveType::Plane, "ground");
    ground->transform()->setLocalScale(Vector3(80, 1, 80));
    ground->transform()->setPosition(Vector3(0, 0, 220));

    GameObject* sun = GameObject::create("sun");
    sun->transform()->setRotation(Quaternion::euler(45, 30, 0));
    sun->addComponent<Light>();

    GameObject* eye = GameObject::create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition(Vector3(0, 40, -40));
    eye->transform()->lookAt(Vector3(0, 0, 150));
    auto* cam = eye->addComponent<Camera>();
    cam->farClipPlane = 600;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = RenderSettings::fogColor;
    return system;
}

void renderCity(benchmark::State& state, bool fog, bool headless = false) {
    Log::setConsoleOutput(false);
    std::string error;
    RenderSystem* system = buildCity(fog, headless, error);
    if (!system) {
        state.SkipWithError(("offscreen rendering unavailable: " + error).c_str());
        return;
    }
    Engine::runFrame(1.0f / 60.0f);  // uploads and shader builds stay out of the timing
    system->backend().finish();
    for (auto _ : state) {
        Engine::runFrame(1.0f / 60.0f);
        system->backend().finish();
    }
    // CITYDRIVE_BENCH_SHOT=<file.png> keeps the last frame, to see what was timed.
    if (const char* shot = std::getenv("CITYDRIVE_BENCH_SHOT"))
        system->saveScreenshot(std::string(shot) + (fog ? ".fog.png" : ".png"));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = system->backend().stats().drawCalls;
    state.counters["meshes"] = kMeshes;
    Engine::resetForTests();
    Log::setConsoleOutput(true);
}

void BM_OffscreenCity2000Meshes(benchmark::State& state) { renderCity(state, false); }
void BM_OffscreenCity2000MeshesFog(benchmark::State& state) { renderCity(state, true); }
// The same frame with the headless backend: what culling, sorting and the
// frame loop cost on their own, without any drawing.
void BM_HeadlessCity2000Meshes(benchmark::State& state) { renderCity(state, true, true); }

}  // namespace

BENCHMARK(BM_OffscreenCity2000Meshes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OffscreenCity2000MeshesFog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_HeadlessCity2000Meshes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
