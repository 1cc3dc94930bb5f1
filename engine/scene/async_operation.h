#pragma once
// An operation that completes on a later frame (an asynchronous scene load,
// a download). A small shared value: copies observe the same operation.
// Routines wait for one with `co_await waitFor(op)`. Main thread only: a
// producer working on another thread completes it through the main-thread queue.

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    // An empty operation reads as done (progress 1), so waiting on it never hangs.
    AsyncOperation() = default;
    static AsyncOperation create();

    bool valid() const { return state_ != nullptr; }
    // 0 .. 1; 1 once done.
    float progress() const;
    bool isDone() const;
    // Called once when the operation completes (at once when it already has).
    void onCompleted(std::function<void()> callback) const;

    // For the producer.
    void setProgress(float progress) const;
    void complete() const;

    bool operator==(const AsyncOperation& o) const { return state_ == o.state_; }

private:
    struct State {
        float progress = 0.0f;
        bool done = false;
        std::vector<std::function<void()>> callbacks;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
