#include "engine/core/main_thread_queue.h"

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
    for (auto& action : batch) action();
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
