#pragma once
// The thread an SDK stand-in delivers its callbacks on, as the real SDKs call
// back on threads of their own. Callbacks run one at a time in due-time order
// (posting order for equal times). Game code must hand what it does to the
// main thread through MainThreadQueue before touching game state.
//
// Delays run on a real clock by default; with setManualClock(true) time stands
// still until advance(), so tests script delays without sleeping.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace engine {

class SdkCallbackThread {
public:
    using Callback = std::function<void()>;

    explicit SdkCallbackThread(std::string name);
    // Pending callbacks are dropped; a running one is finished first.
    ~SdkCallbackThread();
    SdkCallbackThread(const SdkCallbackThread&) = delete;
    SdkCallbackThread& operator=(const SdkCallbackThread&) = delete;

    void post(Callback callback, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    void setManualClock(bool manual);
    // Manual clock only: moves time on; callbacks that become due run on the thread.
    void advance(std::chrono::milliseconds step);
    // Blocks until every callback that is due (real clock: every callback) has run.
    void waitIdle();
    size_t pending() const;

    std::thread::id threadId() const { return thread_.get_id(); }
    const std::string& name() const { return name_; }

private:
    int64_t nowMs() const;
    void loop();

    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::multimap<std::pair<int64_t, uint64_t>, Callback> tasks_;
    uint64_t sequence_ = 0;
    bool manualClock_ = false;
    int64_t manualNowMs_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::thread thread_;
};

}  // namespace engine
