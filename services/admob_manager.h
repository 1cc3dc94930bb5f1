#pragma once
// AdMob_Manager: the one component that talks to the advertising SDK
// (PlatformServices::adverts()). It starts the SDK once, waits a few frames
// for the mediation adapters, then preloads its rewarded slots and keeps them
// filled: a floor list of unit ids per slot tried in waterfall order,
// automatic retries with a growing wait on real time, a reload 5 s after
// every close. Every advert request carries the player's consent as it
// stands when the load step runs.
//
// Threads: the SDK answers on a thread of its own. Each answer is posted
// whole to engine::MainThreadQueue before it reads or writes anything, so
// the slot state, the class-wide events, analytics and the timed routines
// live on the main thread only. The manager's own calls into the SDK (start,
// load, show, the inspector) are posted too and so run in queue order.
//
// Two kinds of rewarded advert share one machine: rewarded adverts (the
// reward buttons show slot 0) and rewarded interstitials, kept loaded but
// shown by nothing in the game. Per kind, the floor index is shared by all
// slots; retry counts are per slot. Nothing here is stored between runs but
// the consent ("personalisation_granted", "mature_user").

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/services/advert_network.h"
#include "services/service_event.h"

class AdMob_Manager : public engine::ComponentOf<AdMob_Manager> {
public:
    // One slot's unit ids, index 0 tried first.
    struct AdFloorIDs {
        std::vector<std::string> floorId;
    };

    // The advert configuration of one platform (scene data).
    struct PlatformAdData {
        // A placeholder in the SDK's application-id form.
        std::string appId = "ca-app-pub-xxxxxxxxxxxxxxxx~xxxxxxxxxx";
        std::vector<AdFloorIDs> rewardFloorData;
        std::vector<AdFloorIDs> rewardedInterstitialFloorData;
        bool tagForChildDirectedTreatment = false;
        std::vector<std::string> testDeviceIds;
    };

    enum class RuntimePlatform { Android, IPhone, LinuxEditor, WindowsEditor, OSXEditor, Other };

    // Both platform entries; one the scene leaves out is absent.
    struct PlatformData {
        std::optional<PlatformAdData> AndroidAdData;
        std::optional<PlatformAdData> IosAdData;
        // Android's on Android and the desktops, iOS's on iOS; null (logged) elsewhere.
        const PlatformAdData* GetActive(RuntimePlatform platform = currentPlatform()) const;
    };

    static RuntimePlatform currentPlatform();

    // --- configuration (scene data) ------------------------------------------------
    bool enableAdMob = true;
    bool debugLogging = false;
    bool enableTestMode = false;
    PlatformData platformAdData;
    // Seconds of real time per completed retry pass before a retry load.
    float timeBetweenAdLoadRetry = 10.0f;
    // Retry passes through a slot's floor list before automatic retries stop.
    int maxAutomaticAdLoadRetries = 5;

    AdMob_Manager() = default;
    explicit AdMob_Manager(PlatformData data) : platformAdData(std::move(data)) {}

    // --- state ------------------------------------------------------------------------
    static engine::Handle<AdMob_Manager> instance;
    bool isAdMobInitialized = false;
    // Read from the store when the manager is created.
    bool isGrantedPersonalisation = false;
    bool isMatureUser = false;
    // Dots per inch; 160 when the device gives none.
    float scrDPI = 160.0f;

    // Rewarded adverts, one element per slot.
    std::vector<std::shared_ptr<engine::RewardedAd>> adMobRewardedAd;
    std::vector<bool> rewardIsReady, rewardIsLoading, rewardIsVisible, rewardWantedVisible;
    std::vector<int> rewardFloorGroupAttemptedRetries;
    int totalRewardSlots = 0;
    std::vector<int> totalRewardFloors;
    int rewardWantedFloorId = 0;
    bool hasLoadedAnyReward = false;

    // Rewarded interstitials, the same per slot.
    std::vector<std::shared_ptr<engine::RewardedAd>> adMobRewardedInterstitialAd;
    std::vector<bool> rewardedIntIsReady, rewardedIntIsLoading, rewardedIntIsVisible, rewardedIntWantedVisible;
    std::vector<int> rewardedIntFloorGroupAttemptedRetries;
    int totalRewardedIntSlots = 0;
    std::vector<int> totalRewardedIntFloors;
    int rewardedIntWantedFloorId = 0;
    bool hasLoadedAnyRewardedInt = false;

    // --- consent ------------------------------------------------------------------------
    // Stored and saved at once: a crash right after the answer must not lose it.
    void SetPersonalisationGranted(bool isGranted);
    bool IsPersonalisationGranted() const { return isGrantedPersonalisation; }
    void SetMatureUser(bool isMature);
    bool IsMatureUser() const { return isMatureUser; }

    // Debug: from here on the run logs and requests test adverts.
    void OpenAdInspector();
    void ShowMediationTestSuite() { OpenAdInspector(); }

    // --- rewarded adverts ---------------------------------------------------------------
    void LoadRewardAd(bool displayImmediately, int rewardRefId);
    // True: slot 0, shown on arrival. False: every idle slot, slot 0 first.
    void LoadRewardAd(bool displayImmediately);
    // Shows the slot's advert, loading one first when none is ready.
    void ShowRewardAd(int rewardRefId);
    void DestroyRewardAd(int rewardRefId);
    void DestroyRewardAd();

    // --- rewarded interstitials -----------------------------------------------------------
    void LoadRewardedInterstitialAd(bool displayImmediately, int rewardIntRefId);
    void ShowRewardedInterstitialAd(int rewardIntRefId);
    void DestroyRewardedInterstitialAd(int rewardIntRefId);
    void DestroyRewardedInterstitialAd();

    // --- class-wide events, raised on the main thread ---------------------------------------
    static ServiceEvent<const std::optional<engine::InitializationStatus>&> OnInitializationComplete;
    static ServiceEvent<> OnAdMobReady;
    static ServiceEvent<> OnRewardAdReady, OnRewardAdShown, OnRewardAdClosed;
    static ServiceEvent<const engine::AdReward&> OnRewardAdRewarded;
    static ServiceEvent<const engine::AdError&> OnRewardAdFailedToShow, OnRewardAdFailedToLoad;
    static ServiceEvent<> OnRewardedInterstitialAdReady, OnRewardedInterstitialAdShown, OnRewardedInterstitialAdClosed;
    static ServiceEvent<const engine::AdReward&> OnRewardedInterstitialAdRewarded;
    static ServiceEvent<const engine::AdError&> OnRewardedInterstitialAdFailedToShow,
        OnRewardedInterstitialAdFailedToLoad;

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void resetStatics();

private:
    enum class Kind { Reward, RewardedInt };

    const PlatformAdData* GetPlatformAdData();
    engine::AdRequest GenerateAdRequest();
    void InitializationCompleteHandler(const std::optional<engine::InitializationStatus>& status);
    engine::Routine InitializationRoutine(std::optional<engine::InitializationStatus> status);
    void debug(const std::string& line) const;

    // The unit id the next load of a slot uses; null when the slot has none
    // (logged once per slot and kind).
    const std::string* wantedUnitId(Kind kind, int slot);
    bool validSlot(Kind kind, int slot, const char* operation) const;

    void LoadRewardAd(bool displayImmediately, int rewardRefId, bool forcedInternalCall);
    void PreloadRewardAd();
    void SetupRewardAdCallbacks(int rewardRefId);
    void RewardAdLoaded(int rewardRefId);
    void RewardAdVisible(int rewardRefId);
    void RewardAdRewarded(int rewardRefId, const engine::AdReward& reward);
    void RewardAdClosed(int rewardRefId);
    void RewardAdFailedToLoad(int rewardRefId, const engine::AdError& error);
    void RewardAdFailedToShow(int rewardRefId, const engine::AdError& error);
    void AttemptRewardAdRetry(int rewardRefId);
    engine::Routine RetryRewardAdLoad(int rewardRefId);
    engine::Routine DelayedRewardAdReload(int rewardRefId);

    void LoadRewardedInterstitialAd(bool displayImmediately, int rewardIntRefId, bool forcedInternalCall);
    void PreloadRewardedInterstitialAd();
    void RewardedInterstitialAdCallback(std::shared_ptr<engine::RewardedAd> ad,
                                        const std::optional<engine::AdError>& error, int rewardIntRefId);
    void RewardedInterstitialAdLoaded(int rewardIntRefId);
    void RewardedInterstitialAdVisible(int rewardIntRefId);
    void RewardedInterstitialAdRewarded(int rewardIntRefId, const engine::AdReward& reward);
    void RewardedInterstitialAdClosed(int rewardIntRefId);
    void RewardedInterstitialAdFailedToLoad(int rewardIntRefId, const engine::AdError& error);
    void RewardedInterstitialAdFailedToShow(int rewardIntRefId, const engine::AdError& error);
    void AttemptRewardedInterstitialAdRetry(int rewardIntRefId);
    engine::Routine RetryRewardedInterstitialAdLoad(int rewardIntRefId);
    engine::Routine DelayedRewardedInterstitialAdReload(int rewardIntRefId);

    // The active record, looked up once (a missing one is logged once).
    std::optional<PlatformAdData> cachedPlatformDataRef;
    bool platformLookedUp_ = false;
    int initToken_ = 0;
    bool initRoutineStarted_ = false;
    bool initSubscribed_ = false;
    bool userIdMissingLogged_ = false;
    std::set<std::pair<int, int>> noUnitLogged_;
};
