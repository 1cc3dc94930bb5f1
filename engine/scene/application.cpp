/*
 * Keeps the application's focus, pause, quit and identity state in one process-wide object and
 * passes focus and pause changes on. A change is stored first, then sent to the enabled
 * components, then to the preferences, so a component's callback already reads the new state and
 * can still write preferences before they are told. The remaining functions read or write a single
 * field.
 */
#include "engine/scene/application.h"

#include "engine/core/preferences.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
struct AppState {
    bool quitRequested = false;
    bool focused = true;
    bool paused = false;
    bool batchMode = false;
    int targetFrameRate = -1;
    Application::Identity identity;
};
AppState& app() {
    static AppState s;
    return s;
}
}  // namespace

void Application::quit() { app().quitRequested = true; }
bool Application::quitRequested() { return app().quitRequested; }
bool Application::isFocused() { return app().focused; }
bool Application::isPaused() { return app().paused; }

void Application::setFocus(bool hasFocus) {
    // The platform may report the same state twice; without this check components would get a
    // second callback for one change.
    if (app().focused == hasFocus) return;
    app().focused = hasFocus;
    Engine::forEachEnabledComponent([&](Component& c) {
        detail::guardedCallback(&c, "onApplicationFocus", [&] { c.onApplicationFocus(hasFocus); });
    });
    // Goes last so that values a component stores in its onApplicationFocus are included when
    // losing focus saves the preferences.
    PlayerPrefs::onApplicationFocus(hasFocus);
}

void Application::setPaused(bool paused) {
    if (app().paused == paused) return;
    app().paused = paused;
    Engine::forEachEnabledComponent([&](Component& c) {
        detail::guardedCallback(&c, "onApplicationPause", [&] { c.onApplicationPause(paused); });
    });
    PlayerPrefs::onApplicationPause(paused);
}

bool Application::isBatchMode() { return app().batchMode; }
void Application::setBatchMode(bool batch) { app().batchMode = batch; }
int Application::targetFrameRate() { return app().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { app().targetFrameRate = fps; }

const Application::Identity& Application::identity() { return app().identity; }
void Application::setIdentity(Identity identity) { app().identity = std::move(identity); }

// Assigns over the same static object, so a reference obtained from identity() stays valid but
// then reads the default identity.
void Application::resetStatics() { app() = AppState{}; }

}  // namespace engine
