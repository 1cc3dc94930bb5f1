// The advertising manager: start-up with the network's adapters, the consent
// every request carries, the waterfall of retries along a slot's floors, and
// how slot 0 answers the reward button.

#include "engine/core/preferences.h"
#include "engine/scene/time.h"
#include "engine/services/native_plugin.h"
#include "engine/services/platform_services.h"
#include "services/ad_handler.h"
#include "services/firebase_manager.h"
#include "tests/services/adverts_fixture.h"

using engine::AdapterState;
using engine::AdLoadScript;
using engine::AdShowScript;

namespace {

const std::vector<std::string> kThreeFloors{"unit-high", "unit-mid", "unit-low"};

int floorOf(const std::string& unit) {
    for (size_t i = 0; i < kThreeFloors.size(); ++i)
        if (kThreeFloors[i] == unit) return int(i);
    return -1;
}

}  // namespace

using AdMobStartUpTest = AdvertsTest;

TEST_F(AdMobStartUpTest, AdaptersAreWaitedForAFewFramesThenTheSlotsPreload) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, AdapterState>> adapters;
        bool withoutStatus;
        int framesToInitialise;  // from the completion routine's first line
        const char* errorLine;
    } cases[] = {
        {"every adapter ready", {{"first", AdapterState::Ready}, {"second", AdapterState::Ready}}, false, 1, nullptr},
        {"one adapter never ready", {{"first", AdapterState::Ready}, {"slowpoke", AdapterState::NotReady}}, false, 6,
         "Waited 5 frames but slowpoke never became ready.."},
        {"no status at all", {}, true, 1, nullptr},
    };
    for (const Case& c : cases) {
        restart();
        installServices();
        network->setAdapters(c.adapters);
        network->setInitializationWithoutStatus(c.withoutStatus);
        createManager(record({kThreeFloors}, {{"unit-inter"}}))->debugLogging = true;
        int frames = 0;
        for (int i = 0; i < 20 && !log().contains("AdMob Debug - AdMob Initialization Complete!"); ++i) tick();
        while (!manager->isAdMobInitialized && frames < 20) {
            tick();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToInitialise) << c.what;
        EXPECT_EQ(log().count("never became ready"), c.errorLine ? 1u : 0u) << c.what;
        if (c.errorLine) {
            EXPECT_TRUE(log().contains(c.errorLine)) << c.what;
        }
        tick();
        EXPECT_EQ(network->initializeCalls(), 1) << c.what;
        EXPECT_EQ(network->pauseOnBackground(), std::optional<bool>(true)) << c.what;
        // Both kinds preload, the rewarded slot first, each at the top of its floors.
        EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"unit-high", "unit-inter"})) << c.what;
        tick();
        EXPECT_TRUE(manager->rewardIsReady[0]) << c.what;
        EXPECT_TRUE(manager->rewardedIntIsReady[0]) << c.what;
        EXPECT_EQ(eventsNamed("admob_ttl"), (std::vector<std::string>{"init_partial=float", "init_full=float",
                                                                       "first_rw_load=float", "first_rwint_load=float"}))
            << c.what;
    }
}

TEST_F(AdMobStartUpTest, SwitchedOffNothingStartsAndAPressOnlyChoosesTheReward) {
    createManager(record({kThreeFloors}))->enableAdMob = false;
    auto* adverts = manager->gameObject()->addComponent<AdHandler>();
    ticks(10);
    EXPECT_TRUE(log().contains("AdMob is not enabled, no adverts will be triggered!"));
    EXPECT_EQ(network->initializeCalls(), 0);
    engine::GameObject* life = engine::GameObject::create("Ad_FreeLife_btn");
    adverts->OnClickReward(life);
    ticks(3);
    EXPECT_EQ(adverts->currentReward, AdHandler::RewardType::life);
    EXPECT_FALSE(manager->isAdMobInitialized);
    EXPECT_TRUE(network->loads().empty());
    EXPECT_EQ(network->showCalls(), 0);
    EXPECT_FALSE(manager->rewardWantedVisible[0]);
}

TEST_F(AdMobStartUpTest, CreationReadsDensityAndConsentAndASecondManagerStaysOutOfTheReference) {
    auto plugin = std::make_unique<engine::ScriptedNativePlugin>();
    plugin->density = 0;
    engine::PlatformServices::setNativePlugin(std::move(plugin));
    engine::PlayerPrefs::setInt("mature_user", 1);
    AdMob_Manager* first = createManager(record({kThreeFloors, {"other"}}, {{"inter"}}));
    EXPECT_TRUE(log().contains("DPI checks failed! Falling back to default!"));
    EXPECT_EQ(first->scrDPI, 160.0f);
    EXPECT_TRUE(first->isMatureUser);
    EXPECT_FALSE(first->isGrantedPersonalisation);
    EXPECT_EQ(first->totalRewardSlots, 2);
    EXPECT_EQ(first->totalRewardFloors, (std::vector<int>{3, 1}));
    EXPECT_EQ(first->totalRewardedIntSlots, 1);
    EXPECT_EQ(AdMob_Manager::instance.get(), first);

    auto* second = engine::GameObject::create("AdMob2")->addComponent<AdMob_Manager>(record({}));
    EXPECT_EQ(AdMob_Manager::instance.get(), first);
    // Before start-up has finished, a press and a report are both ignored.
    first->ShowRewardAd(0);
    EXPECT_FALSE(first->rewardWantedVisible[0]);
    // The second still starts, but the network starts once and the slots preload once.
    ASSERT_TRUE(initialise());
    ticks(5);
    EXPECT_TRUE(second->isAdMobInitialized);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"unit-high", "other", "inter"}));
}

TEST_F(AdMobStartUpTest, AnUnknownPlatformOrAMissingRecordLeavesNoSlots) {
    AdMob_Manager::PlatformData data = record({kThreeFloors});
    EXPECT_EQ(data.GetActive(AdMob_Manager::RuntimePlatform::Other), nullptr);
    EXPECT_TRUE(log().contains("Unknown runtime platform! We don't know which admob ids to use!"));
    EXPECT_EQ(data.GetActive(AdMob_Manager::RuntimePlatform::IPhone), nullptr);
    EXPECT_NE(data.GetActive(AdMob_Manager::RuntimePlatform::LinuxEditor), nullptr);

    createManager(AdMob_Manager::PlatformData{});
    EXPECT_EQ(log().count("AdMob: no advert configuration for this platform; no advert slots"), 1u);
    ASSERT_TRUE(initialise());
    EXPECT_EQ(manager->totalRewardSlots, 0);
    manager->ShowRewardAd(0);
    tick();
    EXPECT_TRUE(network->loads().empty());
}

// --- consent in every request -------------------------------------------------------------------

using AdMobConsentTest = AdvertsTest;

TEST_F(AdMobConsentTest, EveryKindOfLoadCarriesTheConsentStoredWhenItsStepRuns) {
    struct Case {
        const char* what;
        int stored;          // -1: never answered
        bool declineLater;   // declined after the grant, before any load
        const char* npa;
        const char* consentString;
        const char* gdprConsent;
        const char* available;
        const char* dataUse;
    } cases[] = {
        {"first run", -1, false, "1", "0", "false", "false", "non-behavioural"},
        {"granted", 1, false, "0", "1", "true", "true", "behavioural"},
        {"granted, then declined", 1, true, "1", "0", "false", "false", "non-behavioural"},
    };
    for (const Case& c : cases) {
        restart();
        installServices();
        if (c.stored >= 0) engine::PlayerPrefs::setInt("personalisation_granted", c.stored);
        // Preload fails (no fill), the retry at the next floor fills.
        network->queueLoad("unit-high", AdLoadScript::noFill());
        network->setShowPresenter([](std::shared_ptr<engine::AdvertSession> s) { s->close(); });
        createManager(record({kThreeFloors}, {{"unit-inter"}}));
        if (c.declineLater) manager->SetPersonalisationGranted(false);
        ASSERT_TRUE(initialise()) << c.what;
        ticks(4);
        ASSERT_TRUE(manager->rewardIsReady[0]) << c.what;
        // Shown and closed: the slot reloads 5 s later.
        manager->ShowRewardAd(0);
        ticks(4);
        ticks(6, 1.0f);
        ASSERT_TRUE(manager->rewardIsReady[0]) << c.what;
        // A press on a slot that has nothing loads at once.
        manager->DestroyRewardAd(0);
        manager->ShowRewardAd(0);
        ticks(3);

        const auto loads = network->loads();
        ASSERT_EQ(loadedUnits(), (std::vector<std::string>{"unit-high", "unit-inter", "unit-mid", "unit-high",
                                                           "unit-high"}))
            << c.what << ": preload, interstitial preload, retry, delayed reload, press";
        for (size_t i = 0; i < loads.size(); ++i) {
            const auto& load = loads[i];
            const std::string at = std::string(c.what) + ", load " + std::to_string(i);
            EXPECT_EQ(load.request.extras.at("npa"), c.npa) << at;
            EXPECT_EQ(load.consent.at("second").at("consent"), c.consentString) << at;
            EXPECT_EQ(load.consent.at("second").at("consent_regulation_applies"), "true") << at;
            EXPECT_EQ(load.consent.at("second").at("user_id"), FirebaseManager::instance->persistantUserId()) << at;
            EXPECT_EQ(load.consent.at("third").at("gdpr.consent"), c.gdprConsent) << at;
            EXPECT_EQ(load.consent.at("fourth").at("gdpr_consent_available"), c.available) << at;
            EXPECT_EQ(load.consent.at("fourth").at("gdpr"), "1") << at;
            EXPECT_EQ(load.consent.at("first").at("data_use_consent"), c.dataUse) << at;
            // Never left to each network to guess.
            EXPECT_EQ(load.configuration.tagForChildDirectedTreatment, std::optional<bool>(false)) << at;
            EXPECT_TRUE(load.configuration.testDeviceIds.empty()) << at;
        }
    }

    // A grant given during the run reaches the next load, and is on disk at once.
    manager->SetPersonalisationGranted(true);
    manager->DestroyRewardAd(0);
    manager->ShowRewardAd(0);
    ticks(2);
    EXPECT_EQ(network->loads().back().request.extras.at("npa"), "0");
    restart();
    EXPECT_EQ(engine::PlayerPrefs::getInt("personalisation_granted", 0), 1);
}

TEST_F(AdMobConsentTest, TestModeWithoutDeviceIdsAsksForTheSimulatorAlone) {
    // No FirebaseManager: the second network gets an empty user id, said once.
    createManager(record({kThreeFloors}, {{"unit-inter"}}), false)->enableTestMode = true;
    ASSERT_TRUE(initialise());
    const auto loads = network->loads();
    ASSERT_EQ(loads.size(), 2u);
    for (const auto& load : loads) {
        EXPECT_EQ(load.configuration.testDeviceIds, std::vector<std::string>{"SIMULATOR"});
        EXPECT_EQ(load.consent.at("second").at("test_mode"), "true");
        EXPECT_EQ(load.consent.at("second").at("user_id"), "");
    }
    EXPECT_EQ(log().count("without a user id"), 1u);
}

TEST_F(AdMobConsentTest, TheInspectorOpensOnlyOnceInitialised) {
    createManager(record({kThreeFloors}));
    manager->OpenAdInspector();
    EXPECT_FALSE(manager->debugLogging);
    EXPECT_FALSE(manager->enableTestMode);
    ASSERT_TRUE(initialise());
    network->setInspectorError("no inspector here");
    manager->OpenAdInspector();
    ticks(3);
    EXPECT_TRUE(manager->debugLogging);
    EXPECT_TRUE(manager->enableTestMode);
    EXPECT_TRUE(log().contains("Failed to open ad inspector! (no inspector here)"));
}

// --- the waterfall ---------------------------------------------------------------------------------

using AdMobWaterfallTest = AdvertsTest;

TEST_F(AdMobWaterfallTest, ThreeFailingFloorsAreTriedSixteenTimesOverFiveMinutesThenLeftAlone) {
    network->setDefaultLoad(AdLoadScript::noFill());
    createManager(record({kThreeFloors}))->debugLogging = true;
    ASSERT_TRUE(initialise());
    // Frames of 50 ms of real time for six and a half minutes.
    std::vector<int> floors;
    std::vector<double> at;
    for (int i = 0; i < 7800; ++i) {
        tick(0.05f);
        while (floors.size() < network->loads().size()) {
            floors.push_back(floorOf(network->loads()[floors.size()].unitId));
            at.push_back(engine::Time::unscaledTimeAsDouble());
        }
    }
    // The first pass runs at once, then each pass waits 10 s longer before every floor.
    EXPECT_EQ(floors, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
    ASSERT_EQ(at.size(), 16u);
    const double waits[] = {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
    double waited = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_NEAR(at[i] - at[i - 1], waits[i - 1], 0.25) << "load " << i;
        waited += at[i] - at[i - 1];
    }
    EXPECT_NEAR(waited, 300.0, 3.0);
    EXPECT_EQ(manager->rewardFloorGroupAttemptedRetries[0], 5);
    EXPECT_EQ(eventsNamed("reward_ad_load_failed").size(), 16u);
    EXPECT_EQ(eventsNamed("reward_ad_load_failed")[0], "error=3");
    EXPECT_TRUE(log().contains("AdMob Debug - Waiting 40 seconds to retry reward ad loading.."));

    // A success sets the count and the floor back: the next failure retries at once.
    network->setDefaultLoad(AdLoadScript::loaded());
    manager->ShowRewardAd(0);
    network->queueShow(AdShowScript::failedToShow(engine::AdErrorCode::InternalError, "Internal error."));
    ticks(4);
    EXPECT_EQ(manager->rewardFloorGroupAttemptedRetries[0], 0);
    ticks(4);
    ASSERT_EQ(floors.size() + 2, network->loads().size());
    EXPECT_EQ(network->loads().back().unitId, "unit-mid");
}

TEST_F(AdMobWaterfallTest, WithoutNetworkAFailureStartsNoRetry) {
    http->setReachability(engine::NetworkReachability::NotReachable);
    network->setDefaultLoad(AdLoadScript::noFill());
    createManager(record({kThreeFloors}));
    ASSERT_TRUE(initialise());
    ticks(120, 1.0f);
    EXPECT_EQ(network->loads().size(), 1u);
    // The next press loads again, at the floor where the waterfall stood.
    manager->ShowRewardAd(0);
    ticks(2);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"unit-high", "unit-high"}));
}

TEST_F(AdMobWaterfallTest, TwoSlotsFailingTogetherMoveTheSharedFloorIndexTwice) {
    network->queueLoad("a-0", AdLoadScript::noFill());
    network->queueLoad("b-0", AdLoadScript::noFill());
    createManager(record({{"a-0", "a-1", "a-2"}, {"b-0", "b-1", "b-2"}}));
    ASSERT_TRUE(initialise());
    ticks(4);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"a-0", "b-0", "a-2", "b-2"}));
    EXPECT_TRUE(manager->rewardIsReady[0] && manager->rewardIsReady[1]);
    EXPECT_EQ(manager->rewardWantedFloorId, 0);
}

TEST_F(AdMobWaterfallTest, FloorListsThatCannotBeLoadedAreSkippedAndSaidOnce) {
    // Slot 1 is shorter than the shared index reaches: it starts again at its top.
    // Slot 2 has no floors, slot 3 an empty unit id: they stay empty.
    network->queueLoad("a-0", AdLoadScript::noFill(std::chrono::milliseconds(1000)));
    createManager(record({{"a-0", "a-1"}, {"b-0"}, {}, {""}}));
    ASSERT_TRUE(initialise());
    ASSERT_TRUE(manager->rewardIsReady[1]);
    manager->DestroyRewardAd(1);
    advanceNetwork(1000);  // slot 0 fails: the index moves to 1, every idle slot loads
    ticks(4);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"a-0", "b-0", "a-1", "b-0"}));
    manager->ShowRewardAd(2);
    manager->ShowRewardAd(3);
    ticks(3);
    EXPECT_EQ(network->loads().size(), 4u);
    EXPECT_EQ(log().count("has no unit id to load"), 2u);
    // Callbacks for slots that do not exist are ignored, and said.
    manager->ShowRewardAd(7);
    EXPECT_TRUE(log().contains("ShowRewardAd for advert slot 7 of 4; ignored"));
}

// --- slot 0 and the reward button ------------------------------------------------------------------

using AdMobShowTest = AdvertsTest;

TEST_F(AdMobShowTest, PressesOpenTheAdvertWhenItIsReadyOrTheMomentItArrives) {
    std::vector<std::shared_ptr<engine::AdvertSession>> shown;
    network->setShowPresenter([&shown](std::shared_ptr<engine::AdvertSession> s) { shown.push_back(std::move(s)); });
    network->setDefaultLoad(AdLoadScript::loaded(std::chrono::milliseconds(1000)));
    createManager(record({kThreeFloors}));
    ASSERT_TRUE(initialise());

    // Ready: one press, one show.
    advanceNetwork(1000);
    ticks(2);
    ASSERT_TRUE(manager->rewardIsReady[0]);
    manager->ShowRewardAd(0);
    ticks(3);
    EXPECT_EQ(network->showCalls(), 1);
    ASSERT_EQ(shown.size(), 1u);
    shown[0]->close();
    shown.clear();

    // Still loading (the reload 5 s after the close): the press only asks; the
    // advert opens when it arrives.
    ticks(2);
    ticks(6, 1.0f);
    ASSERT_TRUE(manager->rewardIsLoading[0]);
    manager->ShowRewardAd(0);
    ticks(3);
    EXPECT_EQ(network->showCalls(), 1);
    advanceNetwork(1000);
    ticks(3);
    EXPECT_EQ(network->showCalls(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(manager->rewardIsVisible[0]);

    // Closed; pressed 2 s later, while the reload is not yet due: that load is
    // still under way when the reload comes, and its advert must still open.
    shown[0]->close();
    ticks(2);
    EXPECT_FALSE(manager->rewardIsVisible[0]);
    ticks(2, 1.0f);
    manager->ShowRewardAd(0);
    ticks(1);
    ASSERT_EQ(network->loads().size(), 3u);
    ticks(4, 1.0f);  // the delayed reload finds the load under way
    EXPECT_EQ(network->loads().size(), 3u);
    advanceNetwork(1000);
    ticks(3);
    EXPECT_EQ(network->showCalls(), 3);
    EXPECT_EQ(shown.size(), 2u);

    // Ready, two presses before it opens: two show calls; the network opens
    // the advert once and fails the second show.
    shown[1]->close();
    ticks(2);
    ticks(6, 1.0f);
    advanceNetwork(1000);
    ticks(3);
    ASSERT_TRUE(manager->rewardIsReady[0]);
    const int before = network->showCalls();
    manager->ShowRewardAd(0);
    manager->ShowRewardAd(0);
    ticks(3);
    EXPECT_EQ(network->showCalls(), before + 2);
    EXPECT_EQ(eventsNamed("reward_ad_show_failed"), std::vector<std::string>{"error=5"});
}

TEST_F(AdMobShowTest, AFailedShowLoadsTheNextFloorAtOnceAndOpensItOnArrival) {
    std::vector<std::shared_ptr<engine::AdvertSession>> shown;
    network->setShowPresenter([&shown](std::shared_ptr<engine::AdvertSession> s) { shown.push_back(std::move(s)); });
    createManager(record({kThreeFloors}));
    ASSERT_TRUE(initialise());
    network->queueShow(AdShowScript::failedToShow(engine::AdErrorCode::InternalError, "Internal error."));
    manager->ShowRewardAd(0);
    ticks(8);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"unit-high", "unit-mid"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->unitId(), "unit-mid");
    EXPECT_EQ(eventsNamed("reward_ad_show_failed"), std::vector<std::string>{"error=0"});
}

TEST_F(AdMobShowTest, RewardedInterstitialsLoadRetryShowAndReloadOnTheirOwnSlot) {
    std::vector<std::shared_ptr<engine::AdvertSession>> shown;
    network->setShowPresenter([&shown](std::shared_ptr<engine::AdvertSession> s) { shown.push_back(std::move(s)); });
    network->queueLoad("inter-a", AdLoadScript::noFill());
    int rewarded = 0, closed = 0;
    AdMob_Manager::OnRewardedInterstitialAdRewarded.subscribe([&rewarded](const engine::AdReward&) { ++rewarded; });
    AdMob_Manager::OnRewardedInterstitialAdClosed.subscribe([&closed] { ++closed; });
    createManager(record({}, {{"inter-a", "inter-b"}}))->debugLogging = true;
    ASSERT_TRUE(initialise());
    ticks(4);
    // The failed floor is retried at the next one, at once.
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{"inter-a", "inter-b"}));
    ASSERT_TRUE(manager->rewardedIntIsReady[0]);
    EXPECT_EQ(eventsNamed("reward_ad_load_failed"), std::vector<std::string>{"error=3"});
    EXPECT_EQ(eventsNamed("admob_ttl").back(), "first_rwint_load=float");

    manager->ShowRewardedInterstitialAd(0);
    ticks(3);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(manager->rewardedIntIsVisible[0]);
    shown[0]->complete();
    shown[0]->close();
    ticks(2);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(manager->rewardedIntIsVisible[0]);
    ticks(6, 1.0f);
    EXPECT_EQ(loadedUnits().back(), "inter-a");
    EXPECT_EQ(network->loads().size(), 3u);
    EXPECT_TRUE(log().contains("AdMob Debug - Rewarded Interstitial ad closed"));
}
