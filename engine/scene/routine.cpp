/*
 * Runs coroutines as tasks owned by components. Starting one resumes it at once; when it waits,
 * suspendTask stores the innermost coroutine, the wait and the current frame and pass numbers in
 * its task. The frame, fixed-step and end-of-frame passes each walk the shared task list and
 * resume the tasks whose wait is due. Finished tasks are only marked done and stay listed until
 * the end of a pass, so code walking the list by index does not see entries shift when one is
 * stopped.
 */
#include "engine/scene/routine.h"

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/detail/routine_scheduler.h"
#include "engine/scene/detail/time_state.h"

namespace engine {

namespace {

// Clocks sum float frame times: waitSeconds(0.1f) after five 0.02 s frames is due.
constexpr double kTimeTolerance = 1e-6;

struct SchedulerState {
    std::vector<std::shared_ptr<detail::RoutineTask>> tasks;
    unsigned long long fixedSerial = 0;
    unsigned long long endSerial = 0;
};

SchedulerState& sched() {
    static SchedulerState s;
    return s;
}

// Marks the task done before destroying the frame, so a destructor in the frame that calls stop on
// this routine returns early. keepAlive is released after the frame, which may still use what it
// holds. The leaf is only cleared, as the root is the frame the task owns.
void finish(detail::RoutineTask& t) {
    if (t.done) return;
    t.done = true;
    if (t.root) t.root.destroy();
    t.root = nullptr;
    t.leaf = nullptr;
    t.keepAlive.reset();
    if (t.owner) RoutineScheduler::countRoutine(t.owner, -1);
}

// Clears the leaf before running; a new wait sets it again through suspendTask. A leaf still null
// afterwards means nothing could ever wake the routine, so it is finished. The first check also
// covers a wait condition that stopped its own routine: its frame is already gone.
void resume(const std::shared_ptr<detail::RoutineTask>& task) {
    detail::RoutineTask& t = *task;
    if (t.done || !t.leaf) return;
    t.wait = {};
    std::coroutine_handle<> leaf = t.leaf;
    t.leaf = nullptr;
    t.running = true;
    leaf.resume();
    t.running = false;
    if (t.root.promise().finished || t.stopRequested || !t.leaf) finish(t);
}

void compact() {
    std::erase_if(sched().tasks, [](const std::shared_ptr<detail::RoutineTask>& t) { return t->done; });
}

template <class Ready>
void resumeWhere(Ready ready) {
    auto& tasks = sched().tasks;
    const size_t n = tasks.size();  // routines started during the pass wait for the next
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, because a resumed routine may start others and reallocate the
        // list.
        std::shared_ptr<detail::RoutineTask> t = tasks[i];
        if (!t->done && !t->running && t->leaf && ready(*t)) resume(t);
    }
    compact();
}

}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool RoutineHandle::running() const {
    auto t = task_.lock();
    return t && !t->done;
}

namespace detail {

void suspendTask(RoutineTask* task, RoutineWait wait, std::coroutine_handle<> leaf) {
    if (!task) {
        // Awaited outside a started routine: nobody will resume it.
        Log::error("A routine waited without having been started with startRoutine");
        return;
    }
    // Delays become deadlines here, so they count from the moment of waiting, not from the making
    // of the awaiter: 2 real seconds awaited at 10 are due at 12.
    const TimeState& ts = timeState();
    if (wait.kind == WaitKind::Seconds) wait.until += ts.gameTime();
    if (wait.kind == WaitKind::RealSeconds) wait.until += ts.unscaledTime;
    task->wait = std::move(wait);
    task->leaf = leaf;
    task->frame = ts.frameCount;
    task->fixedSerial = sched().fixedSerial;
    task->endSerial = sched().endSerial;
}

void reportRoutineException() { Log::error("A routine stopped on an exception"); }

}  // namespace detail

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine, std::shared_ptr<void> keepAlive) {
    auto task = std::make_shared<detail::RoutineTask>();
    task->owner = owner;
    task->root = routine.release();
    task->root.promise().task = task.get();
    task->leaf = task->root;
    task->keepAlive = std::move(keepAlive);
    // Counted and listed before the first run, since the routine may finish or call stopAll during
    // it.
    countRoutine(owner, 1);
    sched().tasks.push_back(task);
    // Runs at once up to its first wait, like a function call.
    resume(task);
    return RoutineHandle(task);
}

void RoutineScheduler::stop(const RoutineHandle& routine) {
    auto t = routine.task().lock();
    if (!t || t->done) return;
    // A coroutine frame must not be destroyed while it executes, so a routine stopped from inside
    // is only flagged; resume finishes it once it suspends.
    if (t->running)
        t->stopRequested = true;
    else
        finish(*t);
}

// The size is read again on each turn, so routines started by destructors of the stopped frames
// are caught too.
void RoutineScheduler::stopAll(Component* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    for (size_t i = 0; i < sched().tasks.size(); ++i) {
        auto t = sched().tasks[i];
        if (t->owner != owner || t->done) continue;
        if (t->running)
            t->stopRequested = true;
        else
            finish(*t);
    }
}

void RoutineScheduler::resumeFrameWaits() {
    const detail::TimeState& ts = detail::timeState();
    resumeWhere([&](detail::RoutineTask& t) {
        // A wait begun in frame 7 is first looked at in frame 8, so even waitSeconds(0) skips to
        // the next frame.
        if (t.frame >= ts.frameCount) return false;
        switch (t.wait.kind) {
            case detail::WaitKind::NextFrame: return true;
            case detail::WaitKind::Seconds: return ts.time + kTimeTolerance >= t.wait.until;
            case detail::WaitKind::RealSeconds: return ts.unscaledTime + kTimeTolerance >= t.wait.until;
            case detail::WaitKind::Until:
                if (!t.wait.predicate) return true;
                // The condition is game code run by the frame loop: one that throws
                // stops its routine, like an exception inside the routine does.
                try {
                    return t.wait.predicate();
                } catch (...) {
                    detail::reportRoutineException();
                    finish(t);
                    return false;
                }
            case detail::WaitKind::Operation: return t.wait.operation.isDone();
            default: return false;
        }
    });
}

void RoutineScheduler::resumeFixedStep() {
    // The number moves before the pass: a wait stored at 4 resumes in pass 5, and one begun during
    // pass 5 holds until 6.
    unsigned long long serial = ++sched().fixedSerial;
    resumeWhere([&](detail::RoutineTask& t) { return t.wait.kind == detail::WaitKind::FixedStep && t.fixedSerial < serial; });
}

void RoutineScheduler::resumeEndOfFrame() {
    unsigned long long serial = ++sched().endSerial;
    resumeWhere([&](detail::RoutineTask& t) { return t.wait.kind == detail::WaitKind::EndOfFrame && t.endSerial < serial; });
}

void RoutineScheduler::clear() {
    // Taken out of the shared state first, so destructors run below cannot alter the list being
    // walked.
    auto tasks = std::move(sched().tasks);
    sched().tasks.clear();
    for (auto& t : tasks) {
        t->owner = nullptr;  // owners may already be gone
        finish(*t);
    }
    sched().fixedSerial = 0;
    sched().endSerial = 0;
}

// Raised by start and lowered by finish, this count lets stopAll skip the walk for components
// without routines.
void RoutineScheduler::countRoutine(Component* owner, int delta) { owner->routineCount_ += delta; }

size_t RoutineScheduler::runningCount() {
    size_t n = 0;
    for (auto& t : sched().tasks)
        if (!t->done) ++n;
    return n;
}

// --- waits -----------------------------------------------------------------------

namespace {
detail::WaitAwaiter make(detail::WaitKind kind, double seconds = 0.0) {
    detail::WaitAwaiter a;
    a.wait.kind = kind;
    a.wait.until = seconds;
    return a;
}
}  // namespace

detail::WaitAwaiter nextFrame() { return make(detail::WaitKind::NextFrame); }
detail::WaitAwaiter waitSeconds(float seconds) { return make(detail::WaitKind::Seconds, seconds); }
detail::WaitAwaiter waitRealSeconds(float seconds) { return make(detail::WaitKind::RealSeconds, seconds); }
detail::WaitAwaiter detail::waitUntilPredicate(std::function<bool()> predicate) {
    auto a = make(detail::WaitKind::Until);
    a.wait.predicate = std::move(predicate);
    return a;
}
detail::WaitAwaiter detail::waitWhilePredicate(std::function<bool()> predicate) {
    return waitUntilPredicate([p = std::move(predicate)] { return !p(); });
}
detail::WaitAwaiter waitFor(const AsyncOperation& operation) {
    auto a = make(detail::WaitKind::Operation);
    a.wait.operation = operation;
    return a;
}
detail::WaitAwaiter endOfFrame() { return make(detail::WaitKind::EndOfFrame); }
detail::WaitAwaiter nextFixedStep() { return make(detail::WaitKind::FixedStep); }

}  // namespace engine
