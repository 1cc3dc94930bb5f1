#include "app/boot.h"

#include <chrono>
#include <memory>

#include "content/src/content.h"
#include "content/src/service_settings.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/frame_pacer.h"
#include "engine/render/render_system.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"

namespace citydrive_app {

namespace {

// ---------------------------------------------------------------------------
// Backend selection: the one place that decides which platform, render and
// audio systems run. Each backend adds its EngineSystem here.
// ---------------------------------------------------------------------------
void selectBackends(const Options& o, Session& s) {
    s.mode = o.headless ? DisplayMode::Headless : (o.offscreen ? DisplayMode::Offscreen : DisplayMode::Windowed);
    const char* display =
        s.mode == DisplayMode::Headless ? "headless" : (s.mode == DisplayMode::Offscreen ? "offscreen" : "windowed");
    // Platform first, then render (added together), then the widgets, which
    // read this frame's input, then audio. A mode that cannot start falls back
    // (windowed -> offscreen -> headless) with a log line.
    engine::DisplaySystems d = engine::addDisplaySystems(display);
    if (d.mode == "headless") s.mode = DisplayMode::Headless;
    if (d.mode == "offscreen") s.mode = DisplayMode::Offscreen;
    engine::Engine::addSystem(std::make_unique<engine::UISystem>());
    engine::PhysicsWorld::install();
    engine::Engine::addSystem(engine::createAudioSystem(s.mode == DisplayMode::Windowed ? "device" : "null"));
    if (engine::RenderSystem* render = d.render; render && s.mode != DisplayMode::Headless)
        s.writeScreenshot = [render](const std::string& file) { return render->saveScreenshot(file); };

    engine::Application::setBatchMode(s.mode != DisplayMode::Windowed);
    if (s.mode == DisplayMode::Windowed) {
        // Real time: the frame loop and realtimeSinceStartup follow the steady clock.
        engine::Engine::setClock([] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        });
    }
}

// Vsync and the frame cap the graphics presets choose (Application::targetFrameRate).
std::unique_ptr<engine::FramePacer> g_pacer;

}  // namespace

Session start(const Options& o) {
    Session s;
    engine::Paths::setDataDir(o.dataDir.empty() ? engine::Paths::defaultDataDir() : o.dataDir);
    engine::PlayerPrefs::open(engine::Paths::dataDir() / engine::PlayerPrefs::kFileName);
    if (o.hasSeed) engine::Random::initState(o.seed);

    selectBackends(o, s);
    // Before the first scene: its service managers read these as they are made.
    applyServiceSettings(makeServiceSettings({o.promoServer, o.store}), s.mode == DisplayMode::Windowed);
    registerContent();
    if (engine::SceneManager::sceneCountInBuildSettings() == 0) {
        s.error = "no scenes registered";
        return s;
    }
    // Every load is logged, so a headless run shows the way it took.
    engine::SceneManager::addSceneLoadedListener(
        [](const engine::Scene& scene) { engine::Log::log("Loaded scene " + scene.name); });
    engine::SceneManager::loadScene(0);
    g_pacer = std::make_unique<engine::FramePacer>();
    return s;
}

void runFrame(Session& s) {
    if (s.mode != DisplayMode::Windowed) {
        engine::Engine::runFrame(1.0f / 60.0f);
        return;
    }
    engine::Engine::runFrame();
    if (g_pacer) g_pacer->endFrame();
}

void stop(Session&) {
    engine::Engine::shutdown();  // onApplicationQuit, preferences saved
    engine::PlayerPrefs::close();
}

}  // namespace citydrive_app
