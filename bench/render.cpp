// Offscreen frames per second of a city-sized scene (2,000 meshes) at
// 1280x720 on the software rasteriser, with and without fog; and the city's
// dressing: what its per-frame work costs (billboards, sky, the minimap's
// material switcher over every building, the haze switch) and what the sky
// camera and the HUD's minimap camera add to a drawn frame of the generated city.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/support/allocation_counter.h"
#include "content/src/city/city.h"
#include "content/src/city/city_dressing.h"
#include "core/game_manager.h"
#include "engine/physics/rigidbody.h"
#include "tools/level_geometry/runtime/billboarder.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "tools/level_geometry/runtime/real_sky.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"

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
#include "hud/minimap_camera.h"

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

// --- the city's dressing ---------------------------------------------------------------

struct DressedCity {
    RenderSystem* system = nullptr;
    Camera* game = nullptr;
    Transform* player = nullptr;
};

// The generated city with its dressing (sky, minimap switcher over every
// building, haze, signs), `extraBillboards` more billboards on a grid around
// the player, a player car and the game in play.
DressedCity buildDressedCity(bool headless, int extraBillboards, int nearWanted, std::string& error) {
    DressedCity c;
    Engine::resetForTests();
    Camera::resetStatics();
    Light::resetStatics();
    RenderSettings::resetStatics();
    QualitySettings::resetStatics();
    Billboarder::resetStatics();
    MaterialSwitcher::resetStatics();
    Screen::setSize(kWidth, kHeight);
    std::unique_ptr<RenderBackend> backend;
    if (headless)
        backend = std::make_unique<HeadlessRenderBackend>(kWidth, kHeight);
    else
        backend = createOffscreenGlBackend(kWidth, kHeight, error);
    if (!backend) return c;
    c.system = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));

    GameObject::create("managers")->addComponent<GameManager>();
    GameManager::setPlayerInGame(true);
    GameObject* sun = GameObject::create("sun");
    sun->transform()->setRotation(Quaternion::euler(50, -30, 0));
    sun->addComponent<Light>();
    GameObject* eye = GameObject::create("Main Camera");
    eye->setTag("MainCamera");
    c.game = eye->addComponent<Camera>();
    c.game->farClipPlane = 600;
    eye->addComponent<CamEffects>();
    eye->transform()->setPosition({150, 2.5f, 300});
    eye->transform()->setRotation(Quaternion::euler(-8, 90, 0));

    CityOptions options;
    options.bakeNavigation = false;
    buildCity(options);
    buildCityDressing();

    GameObject* car = GameObject::create("player_car");
    car->transform()->setPosition({160, 0.5f, 300});
    auto* vehicle = car->addComponent<Motorcycle_Controller>();
    vehicle->body = car->addComponent<Rigidbody>();
    vehicle->body->setIsKinematic(true);
    Motorcycle_Controller::_playerCar = vehicle;
    c.player = car->transform();
    // More billboards: enough around the car for `nearWanted` in range (with
    // the junction signs already there), the rest in the far half of the city.
    int near = 0;
    for (Billboarder* b : Object::findObjectsOfType<Billboarder>()) {
        const Vector3 d = b->transform()->position() - car->transform()->position();
        near += d.x > -100 && d.x < 100 && d.z > -100 && d.z < 100;
    }
    for (int i = 0; i < extraBillboards; ++i) {
        GameObject* b = GameObject::create("bench_billboard");
        const float a = 0.7f * static_cast<float>(i);
        if (near < nearWanted) {
            b->transform()->setPosition({160.0f + 60.0f * std::cos(a), 5.0f, 300.0f + 60.0f * std::sin(a)});
            ++near;
        } else {
            b->transform()->setPosition({600.0f + 40.0f * static_cast<float>(i % 12), 5.0f,
                                         700.0f + 40.0f * static_cast<float>(i / 12)});
        }
        b->addComponent<Billboarder>();
    }
    Billboarder::currentCamera = c.game;
    return c;
}

// The dressing's own work in one frame, as the engine calls it.
void dressingFrame(MaterialSwitcher& switcher, Foggy& foggy, RealSky& sky) {
    Billboarder::StaticUpdate();
    sky.lateUpdate();
    switcher.onPreRender();
    switcher.onPostRender();
    foggy.onPreRender();
    foggy.onPostRender();
}

void BM_CityDressingPerFrame(benchmark::State& state) {
    Log::setConsoleOutput(false);
    std::string error;
    DressedCity c = buildDressedCity(true, 200 - city_dressing::kSignCount, 40, error);
    // The map camera and its switcher run while the HUD's map is shown.
    if (MinimapCamera* map = MinimapCamera::Instance.get()) map->gameObject()->setActive(true);
    Engine::runFrame(1.0f / 60.0f);  // every component started
    MaterialSwitcher* switcher = MaterialSwitcher::self.get();
    if (switcher) switcher->switcherEnabled = true;
    Foggy* foggy = c.game->getComponent<Foggy>();
    RealSky* sky = RealSky::Instance.get();
    if (!switcher || !foggy || !sky) {
        state.SkipWithError("the dressing is incomplete");
        return;
    }
    int near = 0;
    for (const auto& b : Billboarder::billboarderList) {
        const Vector3 d = b->transform()->position() - c.player->position();
        near += d.x > -100 && d.x < 100 && d.z > -100 && d.z < 100;
    }
    dressingFrame(*switcher, *foggy, *sky);
    const long long before = bench::allocationCount();
    const auto began = std::chrono::steady_clock::now();
    long long frames = 0;
    for (auto _ : state) {
        dressingFrame(*switcher, *foggy, *sky);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double perFrame = static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = perFrame;
    state.counters["billboards"] = static_cast<double>(Billboarder::billboarderList.size());
    state.counters["billboards_in_range"] = near;
    state.counters["switches"] = static_cast<double>(MaterialSwitcher::switchList.size());
    state.counters["pct_of_frame"] = seconds / static_cast<double>(frames) / (1.0 / 60.0) * 100.0;
    Engine::resetForTests();
    Log::setConsoleOutput(true);
}

// A drawn frame of the dressed city from a street, with the sky camera and
// dome on (arg 1) or off with the game camera clearing to the sky colour (0).
void BM_OffscreenCityFrameSky(benchmark::State& state) {
    Log::setConsoleOutput(false);
    std::string error;
    DressedCity c = buildDressedCity(false, 0, 0, error);
    if (!c.system) {
        state.SkipWithError(("offscreen rendering unavailable: " + error).c_str());
        return;
    }
    GameManager::setPlayerInGame(false);  // no minimap in this frame
    Engine::runFrame(1.0f / 60.0f);          // every component started
    const bool sky = state.range(0) != 0;
    if (!sky) {
        RealSky::Instance->skyCamera->setActive(false);
        RealSky::Instance->gameObject()->setActive(false);
        c.game->clearFlags = CameraClearFlags::SolidColor;
        c.game->backgroundColor = city_dressing::kHorizon;
    }
    Engine::runFrame(1.0f / 60.0f);
    c.system->backend().finish();
    for (auto _ : state) {
        Engine::runFrame(1.0f / 60.0f);
        c.system->backend().finish();
    }
    if (const char* shot = std::getenv("CITYDRIVE_BENCH_SHOT"))
        c.system->saveScreenshot(std::string(shot) + (sky ? ".sky.png" : ".nosky.png"));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = c.system->backend().stats().drawCalls;
    Engine::resetForTests();
    Log::setConsoleOutput(true);
}

// A drawn frame of the dressed city from a street with the HUD's minimap
// camera drawing the city from above into the map's texture as well, every
// other frame as in the game (arg 1), or without it (0).
void BM_OffscreenCityFrameMinimap(benchmark::State& state) {
    Log::setConsoleOutput(false);
    std::string error;
    DressedCity c = buildDressedCity(false, 0, 0, error);
    if (!c.system) {
        state.SkipWithError(("offscreen rendering unavailable: " + error).c_str());
        return;
    }
    MinimapCamera* map = MinimapCamera::Instance.get();
    if (!map) {
        state.SkipWithError("the city has no minimap camera");
        return;
    }
    const bool minimap = state.range(0) != 0;
    // What showing the HUD's map does.
    map->gameObject()->setActive(minimap);
    Engine::runFrame(1.0f / 60.0f);  // every component started
    Engine::runFrame(1.0f / 60.0f);
    c.system->backend().finish();
    for (auto _ : state) {
        Engine::runFrame(1.0f / 60.0f);
        c.system->backend().finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = c.system->backend().stats().drawCalls;
    Engine::resetForTests();
    Log::setConsoleOutput(true);
}

}  // namespace

BENCHMARK(BM_OffscreenCityFrameMinimap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_CityDressingPerFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_OffscreenCityFrameSky)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OffscreenCity2000Meshes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_OffscreenCity2000MeshesFog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_HeadlessCity2000Meshes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
