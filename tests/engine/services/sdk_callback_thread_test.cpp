/*
 * Checks a worker thread that runs posted callbacks in order of their due time, on real time or on
 * a clock the test moves. With the manual clock, advance() makes delayed callbacks due and
 * waitIdle() then blocks until the due ones have run, so checks follow that order. Results come
 * back through MainThreadQueue or atomics because the callbacks run on another thread.
 */
#include "services_fixture.h"

#include <atomic>
#include <vector>

#include "engine/services/sdk_callback_thread.h"

using namespace engine;
using namespace std::chrono_literals;

class SdkCallbackThreadTest : public ServicesTest {};

TEST_F(SdkCallbackThreadTest, CallbacksRunOffTheMainThreadInDueOrderAndReachGameStateThroughTheQueue) {
    SdkCallbackThread sdk("test-sdk");
    // Time stands still while posting, so a busy machine cannot reorder the due times.
    sdk.setManualClock(true);
    std::vector<int> gameState;  // touched on the main thread only
    std::atomic<bool> offMain{true};
    auto mainThread = std::this_thread::get_id();
    // Posted as 3, 1, 2 with delays of 15, 5 and 10 ms, so the due order 1, 2, 3 differs from the
    // posting order.
    for (int i : {3, 1, 2}) {
        sdk.post(
            [&, i] {
                if (std::this_thread::get_id() == mainThread) offMain = false;
                MainThreadQueue::post([&, i] { gameState.push_back(i); });
            },
            std::chrono::milliseconds(i * 5));
    }
    // This equals the longest delay, so all three callbacks become due.
    sdk.advance(15ms);
    sdk.waitIdle();
    EXPECT_TRUE(gameState.empty());  // nothing happens before the frame drains the queue
    MainThreadQueue::drain();
    EXPECT_EQ(gameState, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(offMain);
    EXPECT_NE(sdk.threadId(), mainThread);
}

TEST_F(SdkCallbackThreadTest, AManualClockHoldsDelayedCallbacksUntilAdvanced) {
    SdkCallbackThread sdk("manual");
    sdk.setManualClock(true);
    std::atomic<int> ran{0};
    // Adding 1 and 10 makes the total show which of the two callbacks has run.
    sdk.post([&] { ran += 1; });
    sdk.post([&] { ran += 10; }, 5000ms);
    sdk.waitIdle();
    EXPECT_EQ(ran, 1);
    // waitIdle() returns although a callback that is not yet due is still waiting.
    EXPECT_EQ(sdk.pending(), 1u);
    sdk.advance(4999ms);
    sdk.waitIdle();
    EXPECT_EQ(ran, 1);
    sdk.advance(1ms);
    sdk.waitIdle();
    EXPECT_EQ(ran, 11);
}

TEST_F(SdkCallbackThreadTest, DestroyingDropsPendingCallbacks) {
    // Declared outside the block because the callback refers to it and it is read after the thread
    // has gone.
    std::atomic<int> ran{0};
    {
        SdkCallbackThread sdk("dropped");
        sdk.setManualClock(true);
        sdk.post([&] { ++ran; }, 1000ms);
    }
    EXPECT_EQ(ran, 0);
}

TEST_F(SdkCallbackThreadTest, AThrowingCallbackIsLoggedAndLaterOnesStillRun) {
    LogCapture log;
    std::atomic<int> ran{0};
    {
        SdkCallbackThread sdk("ads");
        sdk.post([] { throw std::runtime_error("no fill"); });
        // An int carries no message text, so this throw counts in the second log check below but
        // not in the first.
        sdk.post([] { throw 42; });
        sdk.post([&] { ++ran; });
        sdk.waitIdle();
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.count("Exception in a callback of ads: no fill"), 1u);
    EXPECT_EQ(log.count("Exception in a callback of ads"), 2u);
}
