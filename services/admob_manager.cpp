// AdMob_Manager: creation, start-up, consent and request building. The slots
// of both rewarded kinds are in admob_slots.cpp.

#include "services/admob_manager.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/preferences.h"
#include "engine/scene/time.h"
#include "engine/services/platform_services.h"
#include "services/firebase_analytics_manager.h"
#include "services/firebase_manager.h"
#include "services/jar_loader.h"

// Brings the advertising SDK up in stages and gives each load its request. awake() sizes the
// per-slot state from the active platform record. start() subscribes to the initialization event
// and then queues the SDK's start, whose answer returns through that event to a routine that waits
// for the adapters. isAdMobInitialized becomes true only at the end of that routine, and the slot
// code refuses loads and shows until then. The events are static, so their subscribers outlast a
// single manager until resetStatics() clears them.
engine::Handle<AdMob_Manager> AdMob_Manager::instance;

ServiceEvent<const std::optional<engine::InitializationStatus>&> AdMob_Manager::OnInitializationComplete;
ServiceEvent<> AdMob_Manager::OnAdMobReady;
ServiceEvent<> AdMob_Manager::OnRewardAdReady;
ServiceEvent<> AdMob_Manager::OnRewardAdShown;
ServiceEvent<> AdMob_Manager::OnRewardAdClosed;
ServiceEvent<const engine::AdReward&> AdMob_Manager::OnRewardAdRewarded;
ServiceEvent<const engine::AdError&> AdMob_Manager::OnRewardAdFailedToShow;
ServiceEvent<const engine::AdError&> AdMob_Manager::OnRewardAdFailedToLoad;
ServiceEvent<> AdMob_Manager::OnRewardedInterstitialAdReady;
ServiceEvent<> AdMob_Manager::OnRewardedInterstitialAdShown;
ServiceEvent<> AdMob_Manager::OnRewardedInterstitialAdClosed;
ServiceEvent<const engine::AdReward&> AdMob_Manager::OnRewardedInterstitialAdRewarded;
ServiceEvent<const engine::AdError&> AdMob_Manager::OnRewardedInterstitialAdFailedToShow;
ServiceEvent<const engine::AdError&> AdMob_Manager::OnRewardedInterstitialAdFailedToLoad;

namespace {

constexpr const char* kDebug = "AdMob Debug - ";

// Seconds since the application started, as the start-up analytics report it.
float secondsSinceStart() { return engine::Time::realtimeSinceStartup(); }

// The time is taken here and not in the queued step, so a delay in the queue does not inflate the
// figure. The label is captured as a bare pointer: pass string literals, or text that outlives the
// queue.
void postTimeToLoad(const char* label) {
    const float t = secondsSinceStart();
    engine::MainThreadQueue::post([label, t] { FirebaseAnalyticsManager::LogEvent("admob_ttl", label, t); });
}

}  // namespace

// --- platform records ----------------------------------------------------------------

AdMob_Manager::RuntimePlatform AdMob_Manager::currentPlatform() {
#if defined(__ANDROID__)
    // Tested before Linux because Android toolchains define __linux__ as well.
    return RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return RuntimePlatform::IPhone;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXEditor;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsEditor;
#elif defined(__linux__)
    return RuntimePlatform::LinuxEditor;
#else
    return RuntimePlatform::Other;
#endif
}

// The desktops borrow the Android record. An entry the scene left out gives null without a log
// line here; only Other is reported. The pointer refers into this object's own optional and lasts
// no longer than that entry.
const AdMob_Manager::PlatformAdData* AdMob_Manager::PlatformData::GetActive(RuntimePlatform platform) const {
    switch (platform) {
        case RuntimePlatform::Android:
        case RuntimePlatform::LinuxEditor:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
            return AndroidAdData ? &*AndroidAdData : nullptr;
        case RuntimePlatform::IPhone:
            return IosAdData ? &*IosAdData : nullptr;
        case RuntimePlatform::Other:
            break;
    }
    engine::Log::error("Unknown runtime platform! We don't know which admob ids to use!");
    return nullptr;
}

// The first result is kept, even a missing one, which is why a separate flag records the lookup.
// The record is copied, so later changes to platformAdData have no effect. Pointers returned here
// refer into that copy.
const AdMob_Manager::PlatformAdData* AdMob_Manager::GetPlatformAdData() {
    if (!platformLookedUp_) {
        platformLookedUp_ = true;
        if (const PlatformAdData* active = platformAdData.GetActive())
            cachedPlatformDataRef = *active;
        else if (currentPlatform() != RuntimePlatform::Other)
            engine::Log::warning("AdMob: no advert configuration for this platform; no advert slots");
    }
    return cachedPlatformDataRef ? &*cachedPlatformDataRef : nullptr;
}

// --- creation and start-up -------------------------------------------------------------

void AdMob_Manager::awake() {
    if (!instance) instance = this;

    const PlatformAdData* data = GetPlatformAdData();
    // Without a record both counts are 0, and the slot methods then return before they index a
    // per-slot vector.
    totalRewardSlots = data ? int(data->rewardFloorData.size()) : 0;
    totalRewardedIntSlots = data ? int(data->rewardedInterstitialFloorData.size()) : 0;
    // These counts tell a retry when it has gone through a slot's list: a slot with three ids gets
    // 3, so index 3 ends the pass.
    totalRewardFloors.assign(size_t(totalRewardSlots), 0);
    for (int s = 0; s < totalRewardSlots; ++s) totalRewardFloors[size_t(s)] = int(data->rewardFloorData[size_t(s)].floorId.size());
    totalRewardedIntFloors.assign(size_t(totalRewardedIntSlots), 0);
    for (int s = 0; s < totalRewardedIntSlots; ++s)
        totalRewardedIntFloors[size_t(s)] = int(data->rewardedInterstitialFloorData[size_t(s)].floorId.size());

    // Each vector must have its kind's slot count, since the range checks compare with the count
    // alone and the vectors are then indexed unchecked.
    const size_t n = size_t(totalRewardSlots), m = size_t(totalRewardedIntSlots);
    adMobRewardedAd.assign(n, nullptr);
    rewardIsReady.assign(n, false);
    rewardIsLoading.assign(n, false);
    rewardIsVisible.assign(n, false);
    rewardWantedVisible.assign(n, false);
    rewardFloorGroupAttemptedRetries.assign(n, 0);
    adMobRewardedInterstitialAd.assign(m, nullptr);
    rewardedIntIsReady.assign(m, false);
    rewardedIntIsLoading.assign(m, false);
    rewardedIntIsVisible.assign(m, false);
    rewardedIntWantedVisible.assign(m, false);
    rewardedIntFloorGroupAttemptedRetries.assign(m, 0);

    scrDPI = float(JarLoader::GetDensity());
    if (scrDPI <= 0.0f) {
        engine::Log::error("DPI checks failed! Falling back to default!");
        scrDPI = 160.0f;
    }

    // A missing key reads as 0, so a player who has not answered counts as not having granted
    // personalisation.
    isGrantedPersonalisation = engine::PlayerPrefs::getInt("personalisation_granted", 0) == 1;
    isMatureUser = engine::PlayerPrefs::getInt("mature_user", 0) == 1;
}

void AdMob_Manager::start() {
    if (!enableAdMob) {
        engine::Log::log("AdMob is not enabled, no adverts will be triggered!");
        return;
    }
    if (debugLogging) {
        const PlatformAdData* data = GetPlatformAdData();
        debug("App ID: " + (data ? data->appId : std::string()));
        debug("Child Directed Treatment: " + engine::toString(data && data->tagForChildDirectedTreatment));
    }
    const engine::Handle<AdMob_Manager> self(this);
    // Subscribed before the SDK's start is queued, so its answer cannot arrive unheard.
    initToken_ = OnInitializationComplete.subscribe([self](const std::optional<engine::InitializationStatus>& status) {
        if (AdMob_Manager* m = self.get()) m->InitializationCompleteHandler(status);
    });
    initSubscribed_ = true;
    engine::MainThreadQueue::post([] {
        engine::PlatformServices::adverts().initialize([](const std::optional<engine::InitializationStatus>& status) {
            // The SDK's thread: the whole answer goes to the main thread first.
            engine::MainThreadQueue::post([status] { OnInitializationComplete.raise(status); });
        });
    });
}

void AdMob_Manager::onDestroy() {
    // The token means nothing until start() has subscribed, and with adverts disabled start()
    // returns before that.
    if (initSubscribed_) OnInitializationComplete.unsubscribe(initToken_);
    initSubscribed_ = false;
    // Only the registered manager clears the registration, so destroying a second one leaves the
    // first in place.
    if (instance.get() == this) instance.reset();
}

void AdMob_Manager::InitializationCompleteHandler(const std::optional<engine::InitializationStatus>& status) {
    if (!enableAdMob) return;
    // The SDK starts once per run: a second report (a second manager's start)
    // must not run the adapters' wait and the preload again.
    if (initRoutineStarted_) return;
    initRoutineStarted_ = true;
    postTimeToLoad("init_partial");
    startRoutine(InitializationRoutine(status));
}

// The status is taken by value because the routine runs on over several frames, after the
// handler's reference has ended. Adapters are waited for one after another, so the frames add up:
// three that never become ready cost 15 frames, plus the one before adverts start.
engine::Routine AdMob_Manager::InitializationRoutine(std::optional<engine::InitializationStatus> status) {
    debug("AdMob Initialization Complete!");
    if (status) {
        for (const std::shared_ptr<engine::AdapterStatus>& adapter : status->adapters) {
            if (!adapter) continue;
            debug("=======================================");
            debug("AdMob Adapter: " + adapter->name());
            debug(adapter->description());
            int counter = 0;
            // At most 5 frames per adapter: a network that never answers must not hold the game's adverts.
            while (adapter->state() != engine::AdapterState::Ready && counter <= 4) {
                ++counter;
                co_await engine::nextFrame();
            }
            // The state is read again because the fifth frame may have brought the adapter up;
            // counter is 5 then too, yet the wait succeeded.
            if (adapter->state() != engine::AdapterState::Ready)
                engine::Log::error("Waited " + std::to_string(counter) + " frames but " + adapter->name() +
                                   " never became ready..");
            else
                debug("Waited " + std::to_string(counter) + " frames until " + adapter->name() + " was ready!");
            if (debugLogging) engine::Log::log("=======================================");
        }
    }
    co_await engine::nextFrame();

    // Must be set before the event and the preloads below, since the load methods return at once
    // while it is false.
    isAdMobInitialized = true;
    postTimeToLoad("init_full");
    engine::PlatformServices::adverts().setAppPauseOnBackground(true);
    // Subscribers run before the preload and may already ask for an advert; the preload then finds
    // that slot pending and leaves it alone.
    OnAdMobReady.raise();
    if (totalRewardSlots > 0) PreloadRewardAd();
    if (totalRewardedIntSlots > 0) PreloadRewardedInterstitialAd();
}

// --- consent -------------------------------------------------------------------------------

void AdMob_Manager::SetPersonalisationGranted(bool isGranted) {
    engine::PlayerPrefs::setInt("personalisation_granted", isGranted ? 1 : 0);
    engine::PlayerPrefs::save();
    isGrantedPersonalisation = isGranted;
}

void AdMob_Manager::SetMatureUser(bool isMature) {
    engine::PlayerPrefs::setInt("mature_user", isMature ? 1 : 0);
    engine::PlayerPrefs::save();
    isMatureUser = isMature;
}

// Besides building the request, this writes the consent and the configuration to the network. It
// therefore has to run for each load, just before it, so that a changed choice takes effect with
// the next one.
engine::AdRequest AdMob_Manager::GenerateAdRequest() {
    const bool granted = isGrantedPersonalisation;
    engine::AdRequest request;
    // npa asks for non-personalised adverts, so the value is the reverse of the grant: granted
    // sends "0", refused or unanswered sends "1".
    request.extras["npa"] = granted ? "0" : "1";

    // Built from nothing on each call, so test mode switched on during the run takes effect with
    // the next load.
    engine::RequestConfiguration configuration;
    const PlatformAdData* data = GetPlatformAdData();
    if (enableTestMode) {
        configuration.testDeviceIds.push_back("SIMULATOR");
        if (data) configuration.testDeviceIds.insert(configuration.testDeviceIds.end(), data->testDeviceIds.begin(),
                                                     data->testDeviceIds.end());
    }

    std::string userId;
    if (FirebaseManager* firebase = FirebaseManager::instance.get()) {
        userId = firebase->persistantUserId();
    } else if (!userIdMissingLogged_) {
        userIdMissingLogged_ = true;
        engine::Log::warning("AdMob: no FirebaseManager, adverts are requested without a user id");
    }

    engine::AdvertNetwork& network = engine::PlatformServices::adverts();
    const std::string flag = granted ? "true" : "false";
    network.setMediationConsent("first", {{"data_use_consent", granted ? "behavioural" : "non-behavioural"}});
    network.setMediationConsent("second", {{"user_id", userId},
                                           {"test_mode", enableTestMode ? "true" : "false"},
                                           {"consent_regulation_applies", "true"},
                                           {"consent", granted ? "1" : "0"}});
    network.setMediationConsent("third", {{"gdpr.consent", flag}});
    network.setMediationConsent("fourth", {{"gdpr_consent_available", flag}, {"gdpr", "1"}});

    // Always explicit: "unspecified" would leave the choice to each network.
    configuration.tagForChildDirectedTreatment = data && data->tagForChildDirectedTreatment;
    // Test devices and the child-directed tag travel in this network-wide configuration and not in
    // the request, so it must be set before the caller hands the request over.
    network.setRequestConfiguration(configuration);
    return request;
}

// Both switches are raised before the inspector is queued, so they stay on even when it fails to
// open.
void AdMob_Manager::OpenAdInspector() {
    if (!isAdMobInitialized) return;
    debugLogging = true;
    enableTestMode = true;
    engine::MainThreadQueue::post([] {
        engine::PlatformServices::adverts().openAdInspector([](const std::optional<std::string>& error) {
            engine::MainThreadQueue::post([error] {
                if (error)
                    engine::Log::error("Failed to open ad inspector! (" + *error + ")");
                else
                    engine::Log::log("Ad inspector opened successfully!");
            });
        });
    });
}

void AdMob_Manager::debug(const std::string& line) const {
    if (debugLogging) engine::Log::log(kDebug + line);
}

// These members belong to the class, so destroying a manager does not empty them. An event added
// to the class needs its clear() here as well.
void AdMob_Manager::resetStatics() {
    instance.reset();
    OnInitializationComplete.clear();
    OnAdMobReady.clear();
    OnRewardAdReady.clear();
    OnRewardAdShown.clear();
    OnRewardAdClosed.clear();
    OnRewardAdRewarded.clear();
    OnRewardAdFailedToShow.clear();
    OnRewardAdFailedToLoad.clear();
    OnRewardedInterstitialAdReady.clear();
    OnRewardedInterstitialAdShown.clear();
    OnRewardedInterstitialAdClosed.clear();
    OnRewardedInterstitialAdRewarded.clear();
    OnRewardedInterstitialAdFailedToShow.clear();
    OnRewardedInterstitialAdFailedToLoad.clear();
}
