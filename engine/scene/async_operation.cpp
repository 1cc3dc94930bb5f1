/*
 * Implements a completion flag with progress and callbacks, shared by every copy of an operation.
 * The producer moves it from setProgress to complete, which happens once.
 */
#include "engine/scene/async_operation.h"

#include <algorithm>

namespace engine {

AsyncOperation AsyncOperation::create() {
    AsyncOperation op;
    op.state_ = std::make_shared<State>();
    return op;
}

float AsyncOperation::progress() const { return state_ ? (state_->done ? 1.0f : state_->progress) : 1.0f; }

bool AsyncOperation::isDone() const { return !state_ || state_->done; }

void AsyncOperation::onCompleted(std::function<void()> callback) const {
    if (!callback) return;
    if (isDone())
        callback();
    else
        state_->callbacks.push_back(std::move(callback));
}

// Reaching 1 here does not complete the operation: setProgress(1.5f) stores 1.0, yet isDone()
// stays false until complete().
void AsyncOperation::setProgress(float progress) const {
    if (state_ && !state_->done) state_->progress = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::complete() const {
    if (!state_ || state_->done) return;
    state_->done = true;
    state_->progress = 1.0f;
    // Run from a local list, since a callback may drop the last copy of this operation and free
    // the state.
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& cb : callbacks) cb();
}

}  // namespace engine
