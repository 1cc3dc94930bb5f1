/*
 * Checks a scripted advert network by comparing the events a game would see with a list of those
 * expected. Handlers run on the network's callback thread, where they note the thread and post a
 * text to the main-thread queue; the text reaches the list when the test drains or pumps that
 * queue. A test therefore queues its script and sets its handlers, starts the load or show, lets
 * the callback thread go idle and then drains, in that order. Draining first could miss an event
 * not yet posted.
 */
#include "services_fixture.h"

#include "engine/services/scripted_advert_network.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// What a game-side slot sees, written on the main thread only.
struct SlotEvents {
    std::vector<std::string> events;
    // Set inside the callback itself, before its event is posted, so it holds the thread of the
    // latest callback. Read it after waitIdle, when no callback is still running.
    std::thread::id callbackThread;
};

// Builds handlers that turn callbacks into texts such as "reward coins". They hold the slot by
// reference, so it must outlive both the handlers' last call and the last posted task.
RewardedAdHandlers recordingHandlers(SlotEvents& slot) {
    auto note = [&slot](std::string what) {
        slot.callbackThread = std::this_thread::get_id();
        // The text is copied into the task because the parameter is gone by the time the main
        // thread runs it.
        MainThreadQueue::post([&slot, what] { slot.events.push_back(what); });
    };
    RewardedAdHandlers h;
    h.loaded = [note] { note("loaded"); };
    h.failedToLoad = [note](const AdError& e) { note("failedToLoad " + std::to_string(e.code) + " " + e.message); };
    h.opening = [note] { note("opening"); };
    h.userEarnedReward = [note](const AdReward& r) { note("reward " + r.type); };
    h.closed = [note] { note("closed"); };
    h.failedToShow = [note](const AdError& e) { note("failedToShow " + std::to_string(e.code)); };
    return h;
}

}  // namespace

class AdvertNetworkTest : public ServicesTest {
protected:
    ScriptedAdvertNetwork network;
};

TEST_F(AdvertNetworkTest, InitialisationReportsAdaptersWhoseStateIsReadLive) {
    network.setAdapters({{"first", AdapterState::Ready}, {"second", AdapterState::NotReady}});
    std::optional<InitializationStatus> status;
    bool done = false;
    // The status arrives by reference, so the posted task takes its own copy. The locals are
    // captured by reference, which relies on the test pumping until done is set.
    network.initialize([&](const std::optional<InitializationStatus>& s) {
        MainThreadQueue::post([&, s] {
            status = s;
            done = true;
        });
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_TRUE(status);
    ASSERT_EQ(status->adapters.size(), 2u);
    EXPECT_EQ(status->adapters[0]->name(), "first");
    EXPECT_EQ(status->adapters[1]->state(), AdapterState::NotReady);
    // The status from the one initialize call is reused: its adapter answered NotReady above and
    // must answer Ready now, without a second report.
    network.setAdapterState("second", AdapterState::Ready);
    EXPECT_EQ(status->adapters[1]->state(), AdapterState::Ready);

    ScriptedAdvertNetwork bare;
    bare.setInitializationWithoutStatus(true);
    // hadStatus starts as true so that the final check passes only if the callback really ran and
    // found no status.
    bool reported = false, hadStatus = true;
    bare.initialize([&](const std::optional<InitializationStatus>& s) {
        MainThreadQueue::post([&, has = s.has_value()] {
            hadStatus = has;
            reported = true;
        });
    });
    ASSERT_TRUE(pumpUntil([&] { return reported; }));
    EXPECT_FALSE(hadStatus);
}

TEST_F(AdvertNetworkTest, ScriptedLoadsAndShowsGiveTheirCallbacksInOrder) {
    struct Case {
        const char* what;
        AdLoadScript load;
        std::optional<AdShowScript> show;
        std::vector<std::string> expected;
    } cases[] = {
        {"rewarded", AdLoadScript::loaded(), AdShowScript::rewarded(), {"loaded", "opening", "reward coins", "closed"}},
        {"closed early", AdLoadScript::loaded(), AdShowScript::closedWithoutReward(), {"loaded", "opening", "closed"}},
        {"show fails", AdLoadScript::loaded(), AdShowScript::failedToShow(AdErrorCode::AdAlreadyUsed, "used"),
         {"loaded", "failedToShow 4"}},
        {"no fill", AdLoadScript::noFill(), std::nullopt, {"failedToLoad 3 No fill."}},
        {"network error", AdLoadScript::failed(AdErrorCode::NetworkError, "Network error."), std::nullopt,
         {"failedToLoad 2 Network error."}},
    };
    for (auto& c : cases) {
        SlotEvents slot;
        auto ad = network.createRewardedAd("unit-0");
        ad->setHandlers(recordingHandlers(slot));
        // Queued before the load that is to follow it. One queued script serves one load, so every
        // case queues its own.
        network.queueLoad("unit-0", c.load);
        ad->load(AdRequest{});
        network.callbackThread().waitIdle();
        MainThreadQueue::drain();
        EXPECT_EQ(ad->isLoaded(), c.load.outcome == AdLoadScript::Outcome::Loaded) << c.what;
        if (c.show) {
            network.queueShow(*c.show);
            ad->show();
            network.callbackThread().waitIdle();
            MainThreadQueue::drain();
            EXPECT_FALSE(ad->isLoaded()) << c.what;  // an advert is shown once
        }
        EXPECT_EQ(slot.events, c.expected) << c.what;
        EXPECT_EQ(slot.callbackThread, network.callbackThread().threadId()) << c.what;
    }
}

TEST_F(AdvertNetworkTest, ShowingWithoutALoadedAdvertFailsToShow) {
    SlotEvents slot;
    auto ad = network.createRewardedAd("unit-0");
    ad->setHandlers(recordingHandlers(slot));
    ad->show();
    network.callbackThread().waitIdle();
    MainThreadQueue::drain();
    EXPECT_EQ(slot.events, (std::vector<std::string>{"failedToShow 5"}));
}

TEST_F(AdvertNetworkTest, DelaysFollowTheManualClockAndLoadsAreRecorded) {
    // With the manual clock, scripted delays pass only through advance, so the test neither sleeps
    // nor depends on the machine's speed.
    network.callbackThread().setManualClock(true);
    network.queueLoad("", AdLoadScript::loaded(5000ms));
    SlotEvents slot;
    auto ad = network.createRewardedAd("unit-7");
    ad->setHandlers(recordingHandlers(slot));
    AdRequest request;
    request.extras["npa"] = "1";
    ad->load(request);
    // The thread counts as idle although the load still has 5000 ms to run, so the empty list
    // below shows that the event is held back by the clock and not merely late.
    network.callbackThread().waitIdle();
    MainThreadQueue::drain();
    EXPECT_TRUE(slot.events.empty());
    network.callbackThread().advance(5000ms);
    network.callbackThread().waitIdle();
    MainThreadQueue::drain();
    EXPECT_EQ(slot.events, (std::vector<std::string>{"loaded"}));
    ASSERT_EQ(network.loads().size(), 1u);
    EXPECT_EQ(network.loads()[0].unitId, "unit-7");
    EXPECT_EQ(network.loads()[0].request.extras.at("npa"), "1");
}

TEST_F(AdvertNetworkTest, RewardedInterstitialsLoadThroughTheirCompletion) {
    // One script for two loads: the first gets the no-fill error, and the second, with no script
    // left, succeeds, giving "error 3" and then "ad inter-0".
    network.queueLoad("inter-0", AdLoadScript::noFill());
    std::vector<std::string> results;
    auto record = [&](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error) {
        // The error is tested first, so the advert is used only when the load succeeded. The text
        // is made here, within the callback, and the task needs neither argument afterwards.
        std::string what = error ? "error " + std::to_string(error->code) : "ad " + ad->unitId();
        MainThreadQueue::post([&, what] { results.push_back(what); });
    };
    network.loadRewardedInterstitialAd("inter-0", AdRequest{}, record);
    network.loadRewardedInterstitialAd("inter-0", AdRequest{}, record);
    network.callbackThread().waitIdle();
    MainThreadQueue::drain();
    EXPECT_EQ(results, (std::vector<std::string>{"error 3", "ad inter-0"}));
    EXPECT_TRUE(network.loads()[0].interstitial);
}

TEST_F(AdvertNetworkTest, ConfigurationConsentAndInspectorAreRecorded) {
    RequestConfiguration config;
    config.testDeviceIds = {"SIMULATOR"};
    config.tagForChildDirectedTreatment = false;
    network.setRequestConfiguration(config);
    network.setMediationConsent("fourth", {{"gdpr", "1"}, {"gdpr_consent_available", "false"}});
    network.setAppPauseOnBackground(true);
    EXPECT_EQ(network.requestConfiguration().testDeviceIds, std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(network.requestConfiguration().tagForChildDirectedTreatment, std::optional<bool>(false));
    EXPECT_EQ(network.mediationConsent()["fourth"]["gdpr"], "1");
    EXPECT_EQ(network.pauseOnBackground(), std::optional<bool>(true));

    network.setInspectorError("Ad inspector is not available");
    std::optional<std::string> inspector;
    bool closed = false;
    network.openAdInspector([&](const std::optional<std::string>& e) {
        MainThreadQueue::post([&, e] {
            inspector = e;
            closed = true;
        });
    });
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    EXPECT_EQ(inspector.value_or(""), "Ad inspector is not available");
}

TEST_F(AdvertNetworkTest, TheGameDefaultFillsAndRewardsAfterShortDelays) {
    auto game = ScriptedAdvertNetwork::makeGameDefault();
    game->callbackThread().setManualClock(true);
    SlotEvents slot;
    auto ad = game->createRewardedAd("unit-0");
    ad->setHandlers(recordingHandlers(slot));
    ad->load(AdRequest{});
    // The load's delay must fit in these 300 ms and the show's events in the later 500 ms. The
    // load has to be delivered before show is called, or the show would fail as it does without a
    // loaded advert.
    game->callbackThread().advance(300ms);
    game->callbackThread().waitIdle();
    MainThreadQueue::drain();
    ad->show();
    game->callbackThread().advance(500ms);
    game->callbackThread().waitIdle();
    MainThreadQueue::drain();
    EXPECT_EQ(slot.events, (std::vector<std::string>{"loaded", "opening", "reward coins", "closed"}));
    EXPECT_TRUE(log().contains("Advert stand-in: showing unit-0"));
}

// The test plays the part of the player: the presenter hands over a session, the advert stays open
// while nothing is done with it, and calling complete before close decides whether the reward is
// given.
TEST_F(AdvertNetworkTest, APresenterHoldsTheShownAdvertUntilItsSessionCloses) {
    // The presenter writes into the same list as the advert's handlers (both on
    // the main thread), so the list shows the order the game sees.
    SlotEvents slot;
    std::shared_ptr<AdvertSession> session;
    network.setShowPresenter([&](std::shared_ptr<AdvertSession> s) {
        slot.events.push_back("presented " + s->unitId());
        session = std::move(s);
    });
    struct Case {
        const char* what;
        bool complete;
        std::vector<std::string> expected;
    } cases[] = {
        {"closed before the end: no reward", false, {"loaded", "opening", "presented unit-3", "closed"}},
        {"watched to the end", true, {"loaded", "opening", "presented unit-3", "reward coins", "closed"}},
    };
    for (const Case& c : cases) {
        slot.events.clear();
        // Without the reset, the wait for a session further down would be satisfied at once by the
        // one from the previous case.
        session.reset();
        auto ad = network.createRewardedAd("unit-3");
        ad->setHandlers(recordingHandlers(slot));
        ad->load(AdRequest{});
        ASSERT_TRUE(pumpUntil([&] { return !slot.events.empty(); })) << c.what;
        ad->show();
        ASSERT_TRUE(pumpUntil([&] { return session != nullptr; })) << c.what;
        // Nothing more happens while the player looks at it.
        network.callbackThread().waitIdle();
        MainThreadQueue::drain();
        EXPECT_EQ(slot.events.size(), 3u) << c.what;
        if (c.complete) session->complete();
        session->close();
        session->close();  // only the first close counts
        ASSERT_TRUE(pumpUntil([&] { return slot.events.back() == "closed"; })) << c.what;
        // Pumping stops at the first "closed", so wait and drain once more: a second one, caused
        // by the repeated close, would then show up in the comparison.
        network.callbackThread().waitIdle();
        MainThreadQueue::drain();
        EXPECT_EQ(slot.events, c.expected) << c.what;
    }

    // A show script queued by a test wins over the presenter.
    slot.events.clear();
    session.reset();
    auto ad = network.createRewardedAd("unit-4");
    ad->setHandlers(recordingHandlers(slot));
    ad->load(AdRequest{});
    ASSERT_TRUE(pumpUntil([&] { return !slot.events.empty(); }));
    network.queueShow(AdShowScript::failedToShow(AdErrorCode::InternalError, "Internal error."));
    ad->show();
    ASSERT_TRUE(pumpUntil([&] { return slot.events.size() == 2; }));
    EXPECT_EQ(slot.events[1], "failedToShow 0");
    // Still empty since the reset, so the presenter was not called for the scripted show.
    EXPECT_EQ(session, nullptr);
}

TEST_F(AdvertNetworkTest, EachLoadRecordsTheConfigurationAndConsentItWasMadeUnder) {
    RequestConfiguration config;
    config.tagForChildDirectedTreatment = true;
    network.setRequestConfiguration(config);
    network.setMediationConsent("third", {{"gdpr.consent", "false"}});
    network.createRewardedAd("unit-a")->load(AdRequest{});
    network.setMediationConsent("third", {{"gdpr.consent", "true"}});
    network.loadRewardedInterstitialAd("unit-b", AdRequest{}, nullptr);
    // Both loads are read back without waiting, so the record has to be made during the call
    // itself and not when the load completes.
    const auto loads = network.loads();
    ASSERT_EQ(loads.size(), 2u);
    // The consent was replaced between the loads, so the first record can only still say false if
    // it kept a copy from its own time.
    EXPECT_EQ(loads[0].consent.at("third").at("gdpr.consent"), "false");
    EXPECT_EQ(loads[1].consent.at("third").at("gdpr.consent"), "true");
    EXPECT_EQ(loads[0].configuration.tagForChildDirectedTreatment, std::optional<bool>(true));
}
