#pragma once
// The advertising SDK's stand-in. In the game it fills every load after a
// short delay, and a show puts the advert in the hands of a presenter (the
// desktop's stand-in panel), where the player watches it and closes it;
// without a presenter every show rewards. Tests script initialisation
// (adapters ready or not, no status at all), each load (loaded, no fill,
// failure with a code, delay) and each show (rewarded, closed early, failed
// to show); a show script queued with queueShow wins over the presenter.
// Every callback runs on the stand-in's own SdkCallbackThread.

#include <atomic>
#include <chrono>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "engine/services/advert_network.h"
#include "engine/services/sdk_callback_thread.h"

namespace engine {

struct AdLoadScript {
    enum class Outcome { Loaded, NoFill, Failed };
    Outcome outcome = Outcome::Loaded;
    int errorCode = AdErrorCode::InternalError;
    std::string message;
    std::string mediationResponse;
    std::chrono::milliseconds delay{0};

    static AdLoadScript loaded(std::chrono::milliseconds delay = {});
    static AdLoadScript noFill(std::chrono::milliseconds delay = {});
    static AdLoadScript failed(int code, std::string message, std::chrono::milliseconds delay = {});
};

struct AdShowScript {
    enum class Outcome { Rewarded, ClosedWithoutReward, FailedToShow };
    Outcome outcome = Outcome::Rewarded;
    int errorCode = AdErrorCode::InternalError;
    std::string message;
    AdReward reward;
    // From the show call to the advert opening, and from opening to the close.
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds watchTime{0};

    static AdShowScript rewarded(std::chrono::milliseconds watchTime = {});
    static AdShowScript closedWithoutReward(std::chrono::milliseconds watchTime = {});
    static AdShowScript failedToShow(int code, std::string message);
};

// One advert on screen, as the presenter gets it. complete() marks it
// watched to the end; close() ends it: the reward (only when completed) and
// then the close reach the advert's handlers on the SDK thread. Any thread;
// only the first close() counts.
class AdvertSession {
public:
    AdvertSession(std::string unitId, std::function<void(bool rewarded)> finish);
    const std::string& unitId() const { return unitId_; }
    void complete() { completed_ = true; }
    void close();
    bool completed() const { return completed_.load(); }
    bool closed() const { return closed_.load(); }

private:
    std::string unitId_;
    std::function<void(bool)> finish_;
    std::atomic<bool> completed_{false};
    std::atomic<bool> closed_{false};
};

class ScriptedAdvertNetwork : public AdvertNetwork {
public:
    struct LoadRecord {
        std::string unitId;
        AdRequest request;
        bool interstitial = false;
        // The global request configuration and the mediation consent as they
        // stood when this load started: what the network would have applied.
        RequestConfiguration configuration;
        std::map<std::string, std::map<std::string, std::string>> consent;
    };
    // Runs on the main thread (through MainThreadQueue), after `opening`.
    using ShowPresenter = std::function<void(std::shared_ptr<AdvertSession>)>;

    ScriptedAdvertNetwork();
    ~ScriptedAdvertNetwork() override;

    // The game's stand-in: one ready adapter, loads fill after 300 ms, shows reward.
    static std::unique_ptr<ScriptedAdvertNetwork> makeGameDefault();

    void initialize(InitializationCallback onComplete) override;
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;
    void loadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                    InterstitialLoadCallback onLoaded) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    void setMediationConsent(const std::string& network, const std::map<std::string, std::string>& values) override;
    void setAppPauseOnBackground(bool pause) override;
    void openAdInspector(std::function<void(const std::optional<std::string>& error)> onClosed) override;

    // --- scripting ---
    SdkCallbackThread& callbackThread();
    void setAdapters(const std::vector<std::pair<std::string, AdapterState>>& adapters);
    // Changes an adapter's live state (after initialisation has reported).
    void setAdapterState(const std::string& name, AdapterState state);
    void setInitializationDelay(std::chrono::milliseconds delay);
    // Completion reports no status (and so no adapter map).
    void setInitializationWithoutStatus(bool withoutStatus);
    // Scripts for the next loads of one unit id ("" for any unit), used in order;
    // when none is queued the default applies.
    void queueLoad(const std::string& unitId, AdLoadScript script);
    void setDefaultLoad(AdLoadScript script);
    void queueShow(AdShowScript script);
    void setDefaultShow(AdShowScript script);
    void setInspectorError(std::optional<std::string> error);
    // With a presenter, a show of a loaded advert sends `opening` and hands
    // the session to it; the advert stays open until the session closes.
    void setShowPresenter(ShowPresenter presenter);
    void setLogActivity(bool log);

    // --- records ---
    int initializeCalls() const;
    std::vector<LoadRecord> loads() const;
    int showCalls() const;
    RequestConfiguration requestConfiguration() const;
    std::map<std::string, std::map<std::string, std::string>> mediationConsent() const;
    std::optional<bool> pauseOnBackground() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace engine
