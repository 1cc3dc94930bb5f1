// citydrive: boots the engine, opens the preferences store, registers the
// content, loads the first scene and runs frames until --frames or a quit.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/options.h"
#include "content/src/content.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void onSignal(int) { g_interrupted = true; }

enum class Mode { Headless, Offscreen, Windowed };

struct Backends {
    Mode mode = Mode::Headless;
    // Writes the last drawn frame as a PNG; null while no renderer draws.
    std::function<bool(const std::string&)> writeScreenshot;
};

// ---------------------------------------------------------------------------
// Backend selection: the one place that decides which platform, render and
// audio systems run. Each backend adds its EngineSystem here.
// ---------------------------------------------------------------------------
Backends selectBackends(const citydrive_app::Options& o) {
    Backends b;
    b.mode = o.headless ? Mode::Headless : (o.offscreen ? Mode::Offscreen : Mode::Windowed);
    const char* display = b.mode == Mode::Headless ? "headless" : (b.mode == Mode::Offscreen ? "offscreen" : "windowed");
    // Platform first, then render (added together), then the widgets, which
    // read this frame's input, then audio. A mode that cannot start falls back
    // (windowed -> offscreen -> headless) with a log line.
    engine::DisplaySystems d = engine::addDisplaySystems(display);
    if (d.mode == "headless") b.mode = Mode::Headless;
    if (d.mode == "offscreen") b.mode = Mode::Offscreen;
    engine::Engine::addSystem(std::make_unique<engine::UISystem>());
    engine::PhysicsWorld::install();
    engine::Engine::addSystem(engine::createAudioSystem(b.mode == Mode::Windowed ? "device" : "null"));
    if (engine::RenderSystem* render = d.render; render && b.mode != Mode::Headless)
        b.writeScreenshot = [render](const std::string& file) { return render->saveScreenshot(file); };

    engine::Application::setBatchMode(b.mode != Mode::Windowed);
    if (b.mode == Mode::Windowed) {
        // Real time: the frame loop and realtimeSinceStartup follow the steady clock.
        engine::Engine::setClock([] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        });
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    citydrive_app::ParseResult parsed = citydrive_app::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "citydrive: %s\n", parsed.error.c_str());
        return 2;
    }
    const citydrive_app::Options& opt = parsed.options;
    if (opt.help) {
        std::fputs(citydrive_app::usage(), stdout);
        return 0;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    engine::Paths::setDataDir(opt.dataDir.empty() ? engine::Paths::defaultDataDir() : opt.dataDir);
    engine::PlayerPrefs::open(engine::Paths::dataDir() / engine::PlayerPrefs::kFileName);
    if (opt.hasSeed) engine::Random::initState(opt.seed);

    Backends backends = selectBackends(opt);
    registerContent();
    if (engine::SceneManager::sceneCountInBuildSettings() == 0) {
        std::fprintf(stderr, "citydrive: no scenes registered\n");
        return 1;
    }
    // Every load is logged, so a headless run shows the way it took.
    engine::SceneManager::addSceneLoadedListener(
        [](const engine::Scene& scene) { engine::Log::log("Loaded scene " + scene.name); });
    engine::SceneManager::loadScene(0);

    const bool fixedTime = backends.mode != Mode::Windowed;
    const auto framePeriod = std::chrono::microseconds(16667);
    auto nextFrame = std::chrono::steady_clock::now();
    long long frames = 0;
    while (!engine::Application::quitRequested() && !g_interrupted) {
        if (opt.frames >= 0 && frames >= opt.frames) break;
        if (fixedTime) {
            engine::Engine::runFrame(1.0f / 60.0f);
        } else {
            engine::Engine::runFrame();
            // Vsync normally paces a window; this only stops a spin when it does not.
            nextFrame += framePeriod;
            std::this_thread::sleep_until(nextFrame);
            if (std::chrono::steady_clock::now() > nextFrame + framePeriod * 4) nextFrame = std::chrono::steady_clock::now();
        }
        ++frames;
    }
    engine::Log::log("Ran " + std::to_string(frames) + " frames");

    int exitCode = 0;
    if (!opt.screenshot.empty()) {
        if (backends.writeScreenshot && backends.writeScreenshot(opt.screenshot)) {
            engine::Log::log("Screenshot written to " + opt.screenshot);
        } else {
            // A missing picture must not pass for a written one.
            std::fprintf(stderr, "citydrive: screenshot not written: no frame was drawn\n");
            exitCode = 1;
        }
    }

    engine::Engine::shutdown();  // onApplicationQuit, preferences saved
    engine::PlayerPrefs::close();
    return exitCode;
}
