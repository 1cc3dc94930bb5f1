#pragma once
// The mobile advertising SDK as the game sees it: initialisation with the
// state of each mediation adapter, rewarded adverts (load, show, reward,
// close, failures with the network's error code), rewarded interstitials,
// request configuration and consent. Every callback arrives on a thread of the
// SDK's own; handlers must post their work to MainThreadQueue.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AdapterState { NotReady, Ready };

// One mediation adapter. Its state may change after initialisation reports in,
// so it is read live.
class AdapterStatus {
public:
    AdapterStatus(std::string name, AdapterState state, std::string description = {}, int latencyMs = 0)
        : name_(std::move(name)), description_(std::move(description)), latencyMs_(latencyMs), state_(state) {}
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    int latencyMs() const { return latencyMs_; }
    AdapterState state() const { return state_.load(); }
    void setState(AdapterState state) { state_.store(state); }

private:
    std::string name_;
    std::string description_;
    int latencyMs_;
    std::atomic<AdapterState> state_;
};

struct InitializationStatus {
    // In the network's order.
    std::vector<std::shared_ptr<AdapterStatus>> adapters;
};

// Error codes as the network reports them.
struct AdErrorCode {
    static constexpr int InternalError = 0;
    static constexpr int InvalidRequest = 1;
    static constexpr int NetworkError = 2;
    static constexpr int NoFill = 3;
    static constexpr int AdAlreadyUsed = 4;  // show failures
    static constexpr int AdNotReady = 5;
};

struct AdError {
    int code = AdErrorCode::InternalError;
    std::string message;
    std::string domain = "com.google.android.gms.ads";
    // Empty when the failure came without a mediation response.
    std::string mediationResponse;
    // "Code: 3, Message: No fill., Domain: ..." as the network prints its errors.
    std::string toString() const;
};

struct AdReward {
    std::string type = "coins";
    double amount = 1;
};

struct AdRequest {
    std::map<std::string, std::string> extras;
    std::vector<std::string> keywords;
};

struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
    // Unset means "unspecified"; the game always sets it.
    std::optional<bool> tagForChildDirectedTreatment;
};

// What a rewarded advert reports. Set the handlers before load(); they run on the SDK's thread.
struct RewardedAdHandlers {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const AdReward&)> userEarnedReward;
    std::function<void()> closed;
    std::function<void(const AdError&)> failedToShow;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    const std::string& unitId() const { return unitId_; }
    void setHandlers(RewardedAdHandlers handlers);
    RewardedAdHandlers handlers() const;

    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

protected:
    explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}

private:
    std::string unitId_;
    mutable std::mutex handlersMutex_;
    RewardedAdHandlers handlers_;
};

class AdvertNetwork {
public:
    using InitializationCallback = std::function<void(const std::optional<InitializationStatus>&)>;
    using InterstitialLoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error)>;

    virtual ~AdvertNetwork() = default;

    virtual void initialize(InitializationCallback onComplete) = 0;
    virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) = 0;
    // Rewarded interstitials load through a completion callback that gives the advert or the error.
    // The advert delivered has its handlers' `loaded` and `failedToLoad` unused.
    virtual void loadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                            InterstitialLoadCallback onLoaded) = 0;

    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // Consent handed to one mediation network ("first" .. "fourth" role), as name/value pairs.
    virtual void setMediationConsent(const std::string& network, const std::map<std::string, std::string>& values) = 0;
    virtual void setAppPauseOnBackground(bool pause) = 0;
    // The callback gets an error message, or nullopt when the inspector opened.
    virtual void openAdInspector(std::function<void(const std::optional<std::string>& error)> onClosed) = 0;
};

}  // namespace engine
