#pragma once
// Internal: the list of running routines, resumed by the frame loop.

#include <coroutine>
#include <memory>
#include <vector>

#include "engine/scene/routine.h"

namespace engine {

namespace detail {
struct RoutineTask {
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost nested routine, where the wait is
    RoutineWait wait;
    int frame = 0;                 // frame of the wait
    unsigned long long fixedSerial = 0;
    unsigned long long endSerial = 0;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
    std::shared_ptr<void> keepAlive;  // the callable a routine was made from
};
}  // namespace detail

class RoutineScheduler {
public:
    static RoutineHandle start(Component* owner, Routine routine, std::shared_ptr<void> keepAlive);
    static void stop(const RoutineHandle& routine);
    static void stopAll(Component* owner);
    static void resumeFrameWaits();   // phase 5
    static void resumeFixedStep();    // phase 3d
    static void resumeEndOfFrame();   // phase 8
    static void clear();
    static size_t runningCount();
    static void countRoutine(Component* owner, int delta);
};

}  // namespace engine
