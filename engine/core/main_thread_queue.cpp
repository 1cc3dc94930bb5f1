#include "engine/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<MainThreadQueue::Action> g_actions;
}  // namespace

void MainThreadQueue::post(Action action) {
    std::lock_guard lock(g_mutex);
    g_actions.push_back(std::move(action));
}

void MainThreadQueue::drain() {
    std::vector<Action> batch;
    {
        std::lock_guard lock(g_mutex);
        batch.swap(g_actions);
    }
    // One failing action must not take the rest of the batch with it: an
    // advert reward or a purchase may sit behind it.
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a main-thread action: ") + e.what());
        } catch (...) {
            Log::error("Exception in a main-thread action");
        }
    }
}

size_t MainThreadQueue::pending() {
    std::lock_guard lock(g_mutex);
    return g_actions.size();
}

void MainThreadQueue::resetForTests() {
    std::lock_guard lock(g_mutex);
    g_actions.clear();
}

}  // namespace engine
