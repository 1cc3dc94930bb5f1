#pragma once
// Engine: the frame loop, the registered backend systems and the one reset
// path for tests.
//
// One frame (runFrame) runs these phases in order:
//   1. platform events (systems' platformEvents)
//   2. start: components enabled since the last frame get start, before any
//      of their step callbacks
//   3. fixed steps: the scaled frame time (at most maximumDeltaTime) is added
//      to an accumulator; while it holds a whole step, one fixed step runs:
//        a. fixedUpdate of every enabled component (scene order)
//        b. systems' physicsStep (wheels, then one library step)
//        c. systems' contactCallbacks (trigger / collision callbacks)
//        d. routines waiting for nextFixedStep resume
//   4. update
//   5. routines resume (next frame, seconds, real seconds, conditions, operations)
//   6. lateUpdate
//   7. render (systems' render)
//   8. routines waiting for endOfFrame resume
//   9. deferred destroys, pending scene loads, systems' endOfFrame, the
//      main-thread queue drained in posting order
//
// Tests drive it with a fixed frame time: Engine::runFrame(1.0f / 60.0f).

#include <functional>
#include <memory>

#include "engine/scene/engine_system.h"

namespace engine {

class Component;
class EngineSystem;

enum class FramePhase {
    Idle,  // between frames
    PlatformEvents,
    Start,
    FixedUpdate,
    Physics,
    Contacts,
    FixedRoutines,
    Update,
    Routines,
    LateUpdate,
    Render,
    EndOfFrameRoutines,
    EndOfFrame,
};

class Engine {
public:
    // One frame with the given unscaled frame time (seconds, >= 0).
    static void runFrame(float unscaledDeltaTime);
    // One frame timed by the clock since the previous call (the first frame gets 0).
    static void runFrame();
    static FramePhase phase();
    static bool inFrame() { return phase() != FramePhase::Idle; }

    // The real-time clock in seconds (realtimeSinceStartup, and runFrame()'s
    // frame time). Null goes back to the steady clock. When no clock is set and
    // frames are driven with a fixed time, realtimeSinceStartup is the sum of
    // the frame times, so headless runs are deterministic.
    static void setClock(std::function<double()> now);

    // Systems are called in the order added. The engine owns them.
    static EngineSystem* addSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    static T* findSystem();
    static void removeSystem(EngineSystem* system);
    static void forEachSystem(const std::function<void(EngineSystem&)>& fn);

    // For backends: every enabled component on an active object, scene order
    // (e.g. the immediate GUI's onGui pass).
    static void forEachEnabledComponent(const std::function<void(Component&)>& fn);
    // The immediate GUI's pass: onGui on every enabled component of an active
    // object whose class implements it, scene order. One that throws is logged.
    static void runGuiCallbacks();

    // Ends the run: onApplicationQuit to every component, preferences saved,
    // systems' shutdown, every object destroyed, systems removed.
    static void shutdown();

    // Clears the scene (without callbacks), time, routines, pending destroys
    // and loads, systems, scene and template registrations, layers, the
    // application state and the main-thread queue. Test fixtures call it.
    static void resetForTests();
};

template <class T>
T* Engine::findSystem() {
    T* found = nullptr;
    forEachSystem([&](EngineSystem& s) {
        if (!found) found = dynamic_cast<T*>(&s);
    });
    return found;
}

}  // namespace engine
