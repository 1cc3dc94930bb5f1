/*
 * Starts a platform system and a render system for the wanted mode and hands back borrowed
 * pointers to both, with the platform system added first. The two starters that need OpenGL create
 * their backend before they set batch mode or add a system, so a false return leaves the engine
 * without half a display and the next mode can begin afresh. Headless has no failure path here,
 * which is what ends the chain.
 */
#include "engine/render/display.h"

#include "engine/core/log.h"
#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"

namespace engine {
namespace {

DisplaySystems addHeadless(const DisplayOptions& options) {
    DisplaySystems out;
    Screen::setSize(options.width, options.height);
    Application::setBatchMode(true);
    out.platform = Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
    // The game's headless frames keep no passes: nothing reads them.
    auto* render = Engine::addSystem(std::make_unique<RenderSystem>(
        std::make_unique<HeadlessRenderBackend>(options.width, options.height, false)));
    // The downcast is unchecked and relies on addSystem returning the object it was just given.
    out.render = static_cast<RenderSystem*>(render);
    out.mode = "headless";
    return out;
}

bool addOffscreen(const DisplayOptions& options, DisplaySystems& out) {
    std::string error;
    auto backend = createOffscreenGlBackend(options.width, options.height, error);
    if (!backend) {
        Log::warning("Offscreen rendering unavailable (" + error + "); running headless");
        return false;
    }
    Screen::setSize(options.width, options.height);
    Application::setBatchMode(true);
    out.platform = Engine::addSystem(std::make_unique<HeadlessPlatformSystem>());
    out.render = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));
    out.mode = "offscreen";
    return true;
}

bool addWindowed(const DisplayOptions& options, DisplaySystems& out) {
    std::string error;
    Window::Options wo;
    wo.title = options.title;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    std::shared_ptr<Window> window = Window::create(wo, error);
    if (!window) {
        Log::warning("No window (" + error + "); rendering offscreen");
        return false;
    }
    auto backend = createWindowedGlBackend(window, error);
    if (!backend) {
        Log::warning("No OpenGL in the window (" + error + "); rendering offscreen");
        return false;
    }
    Application::setBatchMode(false);
    // The window went to the backend as a shared pointer too, so neither side is its only owner.
    out.platform = Engine::addSystem(std::make_unique<PlatformSystem>(window));
    out.render = static_cast<RenderSystem*>(Engine::addSystem(std::make_unique<RenderSystem>(std::move(backend))));
    out.mode = "windowed";
    return true;
}

}  // namespace

// Falling through the ifs is the retry: a failed starter rewrites mode and the next test picks it
// up. "windowed" on a machine without OpenGL logs two warnings and reaches addHeadless as
// "headless", which skips the unknown-mode warning.
DisplaySystems addDisplaySystems(std::string_view mode, const DisplayOptions& options) {
    DisplaySystems out;
    if (mode == "windowed") {
        if (addWindowed(options, out)) return out;
        mode = "offscreen";
    }
    if (mode == "offscreen") {
        if (addOffscreen(options, out)) return out;
        mode = "headless";
    }
    if (mode != "headless") Log::warning("Unknown display mode: " + std::string(mode) + "; running headless");
    return addHeadless(options);
}

}  // namespace engine
