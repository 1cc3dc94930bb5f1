/*
 * Turns a frame time into clock advances and a fixed order of component callbacks, system hooks,
 * routine resumes and end-of-frame clean-up, and handles the end of a run and the reset between
 * tests. One function-local state holds the phase, the owned systems and the clock readings. The
 * phase doubles as a guard: a frame starts only from Idle, and systems removed during a frame are
 * parked until it is over. Scene objects, routines and game time live in other modules, which are
 * called here in sequence.
 */
#include "engine/scene/frame_loop.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/math/mathf.h"
#include "engine/scene/application.h"
#include "engine/scene/detail/routine_scheduler.h"
#include "engine/scene/detail/scene_loader.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/detail/time_state.h"
#include "engine/scene/layer_mask.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"

namespace engine {

namespace {

// `lastFrameClock` means something only while `haveLastFrame` is set, and `clockStart` only while
// `clockStarted` is. `retired` owns systems taken out during a frame; their slots in `systems`
// stay null until that frame ends.
struct LoopState {
    FramePhase phase = FramePhase::Idle;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::vector<std::unique_ptr<EngineSystem>> retired;
    std::function<double()> clock;
    double clockStart = 0.0;
    bool clockStarted = false;
    double lastFrameClock = 0.0;
    bool haveLastFrame = false;
};

LoopState& loop() {
    static LoopState s;
    return s;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double clockNow() { return loop().clock ? loop().clock() : steadySeconds(); }

// By index: a system's hook may add systems.
template <class F>
void eachSystem(F&& f) {
    auto& systems = loop().systems;
    // The size is read again on each pass, so a system added by a hook is still reached by the
    // same pass. Growth of the vector moves only the pointers, so the running system stays where
    // it is. Null slots belong to systems removed during this frame.
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i]) f(*systems[i]);
}

void setPhase(FramePhase p) { loop().phase = p; }

}  // namespace

// With an injected clock, the first query after `setClock` fixes the origin, so that query gives
// about 0 and later ones count from it.
double detail::realtimeNow() {
    if (!loop().clock) return timeState().manualRealtime;
    if (!loop().clockStarted) {
        loop().clockStarted = true;
        loop().clockStart = loop().clock();
    }
    return loop().clock() - loop().clockStart;
}

FramePhase Engine::phase() { return loop().phase; }

// Two clocks may count from unrelated origins, so both baselines are dropped. Going from a clock
// at 3 s to one at 5000 s gives a next timed frame of 0, not 4997.
void Engine::setClock(std::function<double()> now) {
    loop().clock = std::move(now);
    loop().clockStarted = false;
    loop().haveLastFrame = false;
}

void Engine::runFrame() {
    double now = clockNow();
    double dt = loop().haveLastFrame ? now - loop().lastFrameClock : 0.0;
    loop().lastFrameClock = now;
    loop().haveLastFrame = true;
    runFrame(static_cast<float>(dt));
}

void Engine::runFrame(float unscaledDeltaTime) {
    if (loop().phase != FramePhase::Idle) {
        Log::error("runFrame called from inside a frame");
        return;
    }
    // Smooth damps called without a step follow the game clock, fixed step included.
    mathf::setDefaultDeltaTimeSource(&Time::deltaTime);
    auto& ts = detail::timeState();
    // NaN fails the comparison, so it counts as 0, as do negative and infinite times.
    float dt = (unscaledDeltaTime >= 0.0f && std::isfinite(unscaledDeltaTime)) ? unscaledDeltaTime : 0.0f;
    ++ts.frameCount;
    ts.unscaledDeltaTime = dt;
    ts.unscaledTime += dt;
    ts.manualRealtime += dt;
    float scaled = dt * ts.timeScale;
    // The cap bounds the fixed steps a long stall can cause. With the defaults, a 1 s frame
    // advances unscaled time by 1 but scaled time by 0.3333: from an empty accumulator that is 16
    // steps of 0.02, with about 0.0133 carried over.
    if (scaled > ts.maximumDeltaTime) scaled = ts.maximumDeltaTime;
    ts.deltaTime = scaled;
    ts.time += scaled;

    setPhase(FramePhase::PlatformEvents);
    eachSystem([](EngineSystem& s) { s.platformEvents(); });

    setPhase(FramePhase::Start);
    SceneRegistry::runStarts();

    // A tiny tolerance keeps frame times that are whole multiples of the step
    // (0.02, 0.04) from losing a step to rounding.
    ts.accumulator += scaled;
    const double step = ts.fixedDeltaTime;
    while (ts.accumulator + 1e-9 >= step) {
        ts.accumulator -= step;
        // The tolerance can admit a step slightly larger than what has accumulated; the tiny
        // negative rest is dropped.
        if (ts.accumulator < 0.0) ts.accumulator = 0.0;
        ts.fixedTime += step;
        // `time` has already moved on by the whole frame, so this flag makes `gameTime` report the
        // time of the current step instead.
        ts.inFixedStep = true;
        setPhase(FramePhase::FixedUpdate);
        SceneRegistry::tick(&Component::fixedUpdate);
        setPhase(FramePhase::Physics);
        eachSystem([&](EngineSystem& s) { s.physicsStep(ts.fixedDeltaTime); });
        setPhase(FramePhase::Contacts);
        eachSystem([](EngineSystem& s) { s.contactCallbacks(); });
        setPhase(FramePhase::FixedRoutines);
        RoutineScheduler::resumeFixedStep();
        ts.inFixedStep = false;
    }

    setPhase(FramePhase::Update);
    SceneRegistry::tick(&Component::update);
    setPhase(FramePhase::Routines);
    RoutineScheduler::resumeFrameWaits();
    setPhase(FramePhase::LateUpdate);
    SceneRegistry::tick(&Component::lateUpdate);
    setPhase(FramePhase::Render);
    eachSystem([](EngineSystem& s) { s.render(); });
    setPhase(FramePhase::EndOfFrameRoutines);
    RoutineScheduler::resumeEndOfFrame();

    setPhase(FramePhase::EndOfFrame);
    SceneRegistry::runDeferredDestroys();
    detail::runSceneLoads();
    eachSystem([](EngineSystem& s) { s.endOfFrame(); });
    MainThreadQueue::drain();
    // Destroys the queue's actions asked for wait for the next frame's end.
    SceneRegistry::flushGraveyard();
    setPhase(FramePhase::Idle);
    if (!loop().retired.empty()) {
        // Erasing waits until no hook is running, because `eachSystem` walks by index and a shift
        // would make it skip a system.
        std::erase_if(loop().systems, [](const std::unique_ptr<EngineSystem>& s) { return !s; });
        loop().retired.clear();
    }
}

EngineSystem* Engine::addSystem(std::unique_ptr<EngineSystem> system) {
    EngineSystem* raw = system.get();
    if (raw) loop().systems.push_back(std::move(system));
    return raw;
}

// Within a frame the system leaves only a null slot and gets no further hooks; when idle it is
// freed before this returns. A pointer that isn't registered changes nothing.
void Engine::removeSystem(EngineSystem* system) {
    for (auto& s : loop().systems)
        if (s.get() == system) {
            // A system may remove itself from inside its own hook: it is freed once the frame is over.
            loop().retired.push_back(std::move(s));
        }
    if (loop().phase == FramePhase::Idle) {
        std::erase_if(loop().systems, [](const std::unique_ptr<EngineSystem>& s) { return !s; });
        loop().retired.clear();
    }
}

void Engine::forEachSystem(const std::function<void(EngineSystem&)>& fn) { eachSystem(fn); }

void Engine::forEachEnabledComponent(const std::function<void(Component&)>& fn) {
    GameObject::forEachObject([&](GameObject& go) {
        Handle<GameObject> alive(&go);
        go.forEachComponent([&](Component& c) {
            // `fn` may destroy the object or disable its components, so the state is checked again
            // for each component. The handle has to come first, since it guards the use of `go`.
            if (alive && go.activeInHierarchy() && c.isActiveAndEnabled() && !SceneRegistry::isTransform(&c)) fn(c);
        });
    });
}

void Engine::runGuiCallbacks() { SceneRegistry::tick(&Component::onGui); }

void Engine::shutdown() {
    // A throwing quit handler must not stop the preferences save below.
    forEachEnabledComponent([](Component& c) {
        detail::guardedCallback(&c, "onApplicationQuit", [&] { c.onApplicationQuit(); });
    });
    PlayerPrefs::onApplicationQuit();
    // Systems get their hook while the scene still exists, and are freed only after the objects,
    // so teardown callbacks can still find them.
    eachSystem([](EngineSystem& s) { s.shutdown(); });
    auto& objs = SceneRegistry::objects();
    // Only roots are destroyed directly. The index and the fresh size allow for callbacks that
    // change the store during the walk.
    for (size_t i = 0; i < objs.size(); ++i)
        if (GameObject* go = objs[i].get(); go && !go->transform()->parent()) SceneRegistry::destroyNow(go);
    RoutineScheduler::clear();
    SceneRegistry::flushGraveyard();
    Resources::resetStatics();
    SceneRegistry::flushGraveyard();
    loop().systems.clear();
    MainThreadQueue::drain();
}

// Unlike `shutdown`, this runs neither quit handlers nor the systems' shutdown hooks. Forcing Idle
// first matters after a frame cut short by an exception, since `runFrame` would otherwise refuse
// each later frame.
void Engine::resetForTests() {
    loop().phase = FramePhase::Idle;
    SceneRegistry::clearAll();
    Resources::resetStatics();
    SceneRegistry::flushGraveyard();
    loop().systems.clear();
    loop().retired.clear();
    loop().clock = nullptr;
    loop().clockStarted = false;
    loop().haveLastFrame = false;
    Time::resetStatics();
    // Until the next frame, smooth damps step 0.02 s as before any frame ran.
    mathf::setDefaultDeltaTimeSource(nullptr);
    SceneManager::resetStatics();
    LayerMask::resetStatics();
    Application::resetStatics();
    MainThreadQueue::resetForTests();
}

}  // namespace engine
