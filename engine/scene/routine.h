#pragma once
// Routines: C++20 coroutines that run across frames, owned by the component
// that starts them (Component::startRoutine).
//
//   Routine Blinker::blink(int times) {
//       for (int i = 0; i < times; ++i) {
//           light_->setEnabled(!light_->enabled());
//           co_await waitSeconds(0.5f);
//       }
//   }
//   ... startRoutine(blink(3));
//
// A routine runs at once up to its first co_await. It is stopped (its frame
// destroyed, locals included) when its component or object is destroyed,
// when the object is deactivated, or by stopRoutine / stopAllRoutines.
// Disabling the component does not stop it.
//
// Take parameters by value: a routine outlives the caller's references.
// When starting a lambda, pass the lambda itself (startRoutine([this] ...)),
// not its result, so that its captures live as long as the routine.
//
// Where each wait resumes, in frame-phase terms (see frame_loop.h):
//   nextFrame()          phase 5 of the next frame
//   waitSeconds(s)       phase 5 of the first later frame where Time::time() >= start + s
//   waitRealSeconds(s)   the same against Time::unscaledTime() (ignores timeScale)
//   waitUntil(pred)      phase 5 of the first later frame where pred() is true
//   waitWhile(pred)      the same with the test inverted
//   waitFor(op)          phase 5 of the first later frame where op.isDone()
//   endOfFrame()         phase 8 of this frame (next frame's when already in phase 8)
//   nextFixedStep()      after the next fixed step's physics and contacts (phase 3d)
//   co_await other()     runs `other` as a nested routine; resumes when it returns
//
// The compiler this project builds with (GCC 12) destroys a temporary made
// inside a co_await operand twice: `co_await waitUntil([sp] { ... })` with a
// shared_ptr or Handle capture, or `co_await waitFor(loadSceneAsync(...))`,
// frees what the routine still uses. So the predicate and the operation must
// be named objects; a predicate whose captures need no destructor (this,
// pointers, references, numbers) may stay a temporary. Anything else does not
// compile:
//   auto loaded = [op] { return op.isDone(); };
//   co_await waitUntil(loaded);

#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/scene/async_operation.h"

namespace engine {

class Component;

namespace detail {
struct RoutineTask;

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until, Operation, EndOfFrame, FixedStep };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;  // Seconds / RealSeconds deadline
    std::function<bool()> predicate;
    AsyncOperation operation;
};

// Records what the task waits for and which coroutine to resume.
void suspendTask(RoutineTask* task, RoutineWait wait, std::coroutine_handle<> leaf);
void reportRoutineException();
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        bool finished = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                h.promise().finished = true;
                if (h.promise().continuation) return h.promise().continuation;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {
            finished = true;
            detail::reportRoutineException();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over (to the scheduler).
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it nested inside the awaiting one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().task = parent.promise().task;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// A weak reference to a started routine, for stopRoutine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> task) : task_(std::move(task)) {}
    // False once the routine has returned or been stopped.
    bool running() const;
    explicit operator bool() const { return running(); }
    const std::weak_ptr<detail::RoutineTask>& task() const { return task_; }

private:
    std::weak_ptr<detail::RoutineTask> task_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        suspendTask(h.promise().task, std::move(wait), h);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter nextFrame();
detail::WaitAwaiter waitSeconds(float seconds);
detail::WaitAwaiter waitRealSeconds(float seconds);
namespace detail {
WaitAwaiter waitUntilPredicate(std::function<bool()> predicate);
WaitAwaiter waitWhilePredicate(std::function<bool()> predicate);
// A named predicate, or a temporary that is safe to destroy twice (see above).
template <class F>
concept SafeAwaitOperand = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
}  // namespace detail

template <class F>
    requires detail::SafeAwaitOperand<F>
detail::WaitAwaiter waitUntil(F&& predicate) {
    return detail::waitUntilPredicate(std::function<bool()>(predicate));
}
template <class F>
    requires detail::SafeAwaitOperand<F>
detail::WaitAwaiter waitWhile(F&& predicate) {
    return detail::waitWhilePredicate(std::function<bool()>(predicate));
}
detail::WaitAwaiter waitFor(const AsyncOperation& operation);
detail::WaitAwaiter waitFor(AsyncOperation&& operation) = delete;  // name it first (see above)
detail::WaitAwaiter endOfFrame();
detail::WaitAwaiter nextFixedStep();

}  // namespace engine
