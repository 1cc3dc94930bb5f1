/*
 * Runs posted callbacks one by one on a single owned thread. post files each task under its due
 * time and a running number, and loop takes the earliest, sleeping on wake_ until it is due.
 * mutex_ guards the queue, the clock and the flags, and a change to any of these from outside loop
 * notifies wake_ so that loop looks again. idle_ carries the signal the other way, from loop to
 * waitIdle.
 */
#include "engine/services/sdk_callback_thread.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

SdkCallbackThread::SdkCallbackThread(std::string name) : name_(std::move(name)) {
    // thread_ is the last member declared, so the state that loop uses is already initialised when
    // it starts.
    thread_ = std::thread([this] { loop(); });
}

SdkCallbackThread::~SdkCallbackThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

int64_t SdkCallbackThread::nowMs() const {
    if (manualClock_) return manualNowMs_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

void SdkCallbackThread::post(Callback callback, std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        int64_t due = nowMs() + (delay.count() > 0 ? delay.count() : 0);
        // The sequence number breaks ties: two tasks due at 500 get keys such as (500, 0) and
        // (500, 1) and run in posting order.
        tasks_.emplace(std::make_pair(due, sequence_++), std::move(callback));
    }
    wake_.notify_all();
}

void SdkCallbackThread::setManualClock(bool manual) {
    {
        std::lock_guard lock(mutex_);
        if (manual == manualClock_) return;
        // Keep pending due times meaningful across the switch.
        int64_t now = nowMs();
        // nowMs depends on this flag, so the time is read before it flips. Leaving manual time at
        // 500 sets start_ 500 ms back, and nowMs goes on from 500.
        manualClock_ = manual;
        if (manual) manualNowMs_ = now;
        else start_ = std::chrono::steady_clock::now() - std::chrono::milliseconds(manualNowMs_);
    }
    wake_.notify_all();
}

void SdkCallbackThread::advance(std::chrono::milliseconds step) {
    {
        std::lock_guard lock(mutex_);
        if (manualClock_) manualNowMs_ += step.count();
    }
    wake_.notify_all();
}

void SdkCallbackThread::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] {
        // A callback being run has already left tasks_, so an empty queue alone does not mean
        // idle.
        if (running_) return false;
        if (tasks_.empty()) return true;
        return manualClock_ && tasks_.begin()->first.first > manualNowMs_;
    });
}

size_t SdkCallbackThread::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void SdkCallbackThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (tasks_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
        int64_t due = first->first.first;
        int64_t now = nowMs();
        if (due > now) {
            idle_.notify_all();
            if (manualClock_) wake_.wait(lock);
            else wake_.wait_for(lock, std::chrono::milliseconds(due - now));
            continue;
        }
        Callback callback = std::move(first->second);
        tasks_.erase(first);
        running_ = true;
        lock.unlock();
        // An exception out of a thread's function ends the whole program.
        try {
            callback();
        } catch (const std::exception& e) {
            Log::error("Exception in a callback of " + name_ + ": " + e.what());
        } catch (...) {
            Log::error("Exception in a callback of " + name_);
        }
        // Destroys the captures while the lock is free and running_ is still true, so a captured
        // object's destructor may call post, and waitIdle waits for it too.
        callback = nullptr;
        lock.lock();
        running_ = false;
    }
}

}  // namespace engine
