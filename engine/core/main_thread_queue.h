#pragma once
// A locked first-in-first-out queue of actions. Any thread may post; the main
// thread drains it once per frame, at the end of the frame, in posting order.
// Outside SDK callbacks reach game state only through here.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    static void post(Action action);
    // Runs every action posted before the call; actions posted while draining wait for the next drain.
    static void drain();
    static size_t pending();
    static void resetForTests();
};

}  // namespace engine
