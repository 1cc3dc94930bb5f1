/*
 * Tests the handoff from background threads to the main thread. Callbacks do not touch test state
 * directly but post actions to MainThreadQueue, and the actions run when the main thread drains
 * it, so the containers they fill need no lock. The tests cover ordering under load, an action
 * that throws, and the default platform services all delivering at once.
 */
#include "services_fixture.h"

#include <atomic>
#include <map>

#include "engine/services/local_analytics.h"
#include "engine/services/push_messaging.h"
#include "engine/services/scripted_advert_network.h"

using namespace engine;
using namespace std::chrono_literals;

class MainThreadHandoffTest : public ServicesTest {};

// Several SDK threads post at once while the main thread drains frame by
// frame: every action runs once, on the main thread, each thread's in order.
TEST_F(MainThreadHandoffTest, ManyPostingThreadsWhileTheMainThreadDrains) {
    constexpr int kThreads = 4, kPerThread = 2000;
    // The posted actions hold references to these locals, so the queue has to be drained before
    // the test returns.
    std::map<int, std::vector<int>> seen;  // main thread only
    auto mainThread = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    // The threads spin on this flag, so they begin posting together instead of one after another
    // as they are created.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                MainThreadQueue::post([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[t].push_back(i);
                });
        });
    }
    go = true;
    size_t total = 0;
    // Ends only when 4 x 2000 = 8000 actions have run. A drain may find the queue empty while the
    // threads are still posting, so the total is counted afresh on each pass.
    while (total < size_t(kThreads * kPerThread)) {
        MainThreadQueue::drain();
        total = 0;
        for (auto& [t, v] : seen) total += v.size();
    }
    for (auto& th : threads) th.join();
    // Picks up anything posted beyond the expected number; an action that ran twice would then
    // make a thread's list longer than 2000.
    MainThreadQueue::drain();
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(MainThreadHandoffTest, AThrowingActionIsLoggedAndTheRestOfTheBatchRuns) {
    LogCapture log;
    std::vector<int> ran;
    MainThreadQueue::post([&] { ran.push_back(1); });
    // Placed between two good actions to show that the exception neither stops the batch nor
    // reaches the caller of drain().
    MainThreadQueue::post([] { throw std::runtime_error("bad reward"); });
    MainThreadQueue::post([&] { ran.push_back(3); });
    MainThreadQueue::drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    // The failed action is used up as well and is not put back for the next drain.
    EXPECT_EQ(MainThreadQueue::pending(), 0u);
    EXPECT_TRUE(log.contains("Exception in a main-thread action: bad reward"));
}

// The game's default stand-ins, driven as the services will drive them, with
// all their threads running at once.
TEST_F(MainThreadHandoffTest, TheGameDefaultsRunTogether) {
    std::vector<std::string> events;  // main thread only
    // May be called from any service's thread: it only posts, and the push_back runs in the drain.
    // The text is captured by value because the action runs after the call has returned.
    auto note = [&events](std::string what) { MainThreadQueue::post([&events, what] { events.push_back(what); }); };

    PlatformServices::serviceSdk().checkAndFixDependencies(
        [note](DependencyStatus s) { note(std::string("dependencies ") + dependencyStatusName(s)); });
    PlatformServices::pushMessaging().setTokenReceivedHandler([note](const std::string&) { note("token"); });
    PlatformServices::pushMessaging().subscribe("REMOTE_CONFIG", [note](const TaskResult&) { note("subscribed"); });
    PlatformServices::adverts().initialize([note](const std::optional<InitializationStatus>& s) {
        note("adverts " + std::to_string(s ? s->adapters.size() : 0));
    });
    auto ad = PlatformServices::adverts().createRewardedAd("unit-0");
    RewardedAdHandlers handlers;
    handlers.loaded = [note] { note("loaded"); };
    // The handlers are set before load(), so the loaded callback cannot come too early to be
    // noted.
    ad->setHandlers(handlers);
    ad->load(AdRequest{});
    PlatformServices::inAppReview().requestReviewFlow(
        [note](std::shared_ptr<ReviewInfo> info, ReviewErrorCode) { note(info ? "review ready" : "review failed"); });
    PlatformServices::storePortal().initialize([note](const PortalUserInfo&) { note("portal"); },
                                               [note](const std::string&) { note("portal failed"); });
    // Seven is one note from each callback expected to fire; a failure callback would add a
    // different text and break the comparison below.
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 7; }));
    // The services finish in no fixed order relative to each other, so the notes are sorted before
    // comparing.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"adverts 1", "dependencies Available", "loaded", "portal",
                                                "review ready", "subscribed", "token"}));
    // No pumping follows, so the event file must exist as soon as logEvent returns.
    PlatformServices::analytics().logEvent("app_open", {});
    EXPECT_TRUE(std::filesystem::exists(dataDir() / JsonLinesSink::kDefaultFileName));
}
