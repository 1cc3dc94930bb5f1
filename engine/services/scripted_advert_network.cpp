/*
 * Plays the part of an advertising SDK from scripts instead of a real network. The setters and
 * queues fill a mutex-guarded Core, and each initialise, load or show call takes its script from
 * there under the lock, then posts the outcome to Core's callback thread after the lock is
 * released. Adverts refer to Core weakly, so one that outlives the network does nothing when
 * loaded or shown. An advert must finish loading before each show. A show then either plays a
 * script on timers or hands a session to the presenter, whose close() brings the final callbacks.
 */
#include "engine/services/scripted_advert_network.h"

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"

namespace engine {

using std::chrono::milliseconds;

AdLoadScript AdLoadScript::loaded(milliseconds delay) {
    AdLoadScript s;
    s.delay = delay;
    return s;
}

// NoFill is reported through the same failure path as Failed; only the code and message differ.
AdLoadScript AdLoadScript::noFill(milliseconds delay) {
    AdLoadScript s;
    s.outcome = Outcome::NoFill;
    s.errorCode = AdErrorCode::NoFill;
    s.message = "No fill.";
    s.delay = delay;
    return s;
}

// An empty message is allowed here; errorOf replaces it when the error is reported.
AdLoadScript AdLoadScript::failed(int code, std::string message, milliseconds delay) {
    AdLoadScript s;
    s.outcome = Outcome::Failed;
    s.errorCode = code;
    s.message = std::move(message);
    s.delay = delay;
    return s;
}

// Relies on the default outcome being Rewarded, and leaves the reward itself at its default.
AdShowScript AdShowScript::rewarded(milliseconds watchTime) {
    AdShowScript s;
    s.watchTime = watchTime;
    return s;
}

AdShowScript AdShowScript::closedWithoutReward(milliseconds watchTime) {
    AdShowScript s;
    s.outcome = Outcome::ClosedWithoutReward;
    s.watchTime = watchTime;
    return s;
}

// watchTime is not set because a show that fails never opens, so nothing reads it.
AdShowScript AdShowScript::failedToShow(int code, std::string message) {
    AdShowScript s;
    s.outcome = Outcome::FailedToShow;
    s.errorCode = code;
    s.message = std::move(message);
    return s;
}

AdvertSession::AdvertSession(std::string unitId, std::function<void(bool rewarded)> finish)
    : unitId_(std::move(unitId)), finish_(std::move(finish)) {}

void AdvertSession::close() {
    // The exchange lets exactly one caller through, even when two threads close together. The
    // completed flag is read at that moment, so a complete() that comes after close() earns no
    // reward.
    if (closed_.exchange(true)) return;
    if (finish_) finish_(completed_.load());
}

// State shared by the network and, through weak pointers, its adverts. The mutex guards the
// scripts, settings and records; the thread is posted to without holding it, so a callback can
// call back into the network without waiting on the poster's lock.
struct ScriptedAdvertNetwork::Core {
    SdkCallbackThread thread{"advert-network"};
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<AdapterStatus>> adapters;
    milliseconds initDelay{0};
    bool withoutStatus = false;
    std::map<std::string, std::deque<AdLoadScript>> loadScripts;
    AdLoadScript defaultLoad;
    std::deque<AdShowScript> showScripts;
    AdShowScript defaultShow;
    std::optional<std::string> inspectorError;
    bool logActivity = false;
    ScriptedAdvertNetwork::ShowPresenter presenter;

    int initializeCalls = 0;
    std::vector<LoadRecord> loads;
    int showCalls = 0;
    RequestConfiguration configuration;
    std::map<std::string, std::map<std::string, std::string>> consent;
    std::optional<bool> pauseOnBackground;

    // The caller must hold the mutex. The unit's own queue goes first, then the queue for any
    // unit, then the default: with one script in each queue, three loads of that unit get its own,
    // the shared one and the default.
    AdLoadScript nextLoad(const std::string& unitId) {
        for (const std::string& key : {unitId, std::string()}) {
            auto it = loadScripts.find(key);
            if (it != loadScripts.end() && !it->second.empty()) {
                AdLoadScript s = it->second.front();
                it->second.pop_front();
                return s;
            }
        }
        return defaultLoad;
    }

    // The caller must hold the mutex. A queued script is used once, while the default is copied
    // out and stays.
    AdShowScript nextShow() {
        if (showScripts.empty()) return defaultShow;
        AdShowScript s = showScripts.front();
        showScripts.pop_front();
        return s;
    }
};

namespace {

AdError errorOf(const AdLoadScript& s) {
    AdError e;
    e.code = s.errorCode;
    e.message = s.message.empty() ? "Internal error." : s.message;
    e.mediationResponse = s.mediationResponse;
    return e;
}

// Has to be owned by a shared_ptr before load or show, since both call shared_from_this. The
// posted tasks hold that pointer, which keeps the advert alive until its callbacks have run.
class ScriptedRewardedAd : public RewardedAd, public std::enable_shared_from_this<ScriptedRewardedAd> {
public:
    ScriptedRewardedAd(std::string unitId, std::weak_ptr<ScriptedAdvertNetwork::Core> core)
        : RewardedAd(std::move(unitId)), core_(std::move(core)) {}

    // A null done sends the result to the advert's own handlers.
    void load(const AdRequest& request) override { startLoad(request, false, nullptr); }

    // Loads and reports through the ad's handlers, or through `done` for an interstitial.
    void startLoad(const AdRequest& request, bool interstitial, AdvertNetwork::InterstitialLoadCallback done) {
        auto core = core_.lock();
        if (!core) return;
        AdLoadScript script;
        bool log;
        {
            // Recording the load and taking its script under one lock keeps the records in the
            // same order as the scripts used. The settings are copied in, so later changes do not
            // alter old records.
            std::lock_guard lock(core->mutex);
            core->loads.push_back({unitId(), request, interstitial, core->configuration, core->consent});
            script = core->nextLoad(unitId());
            log = core->logActivity;
        }
        if (log) Log::log("Advert stand-in: loading " + unitId());
        auto self = shared_from_this();
        core->thread.post(
            [self, script, done] {
                if (script.outcome == AdLoadScript::Outcome::Loaded) {
                    // Set before the callback, so a handler that calls show() at once finds the
                    // advert ready. Until the delay has passed, show() reports it as not ready.
                    self->loaded_ = true;
                    if (done) return done(self, std::nullopt);
                    // Handlers are looked up when the task runs, so one registered after load()
                    // but before the delay ends is still called.
                    if (auto h = self->handlers().loaded) h();
                } else {
                    AdError error = errorOf(script);
                    if (done) return done(nullptr, error);
                    if (auto h = self->handlers().failedToLoad) h(error);
                }
            },
            script.delay);
    }

    bool isLoaded() const override { return loaded_.load(); }

    void show() override {
        auto core = core_.lock();
        if (!core) return;
        AdShowScript script;
        ScriptedAdvertNetwork::ShowPresenter presenter;
        bool log;
        {
            std::lock_guard lock(core->mutex);
            ++core->showCalls;
            // The presenter must be chosen before nextShow pops the queue. With one script queued,
            // popping first would leave the queue empty and let the presenter take over a show
            // that was scripted.
            if (core->showScripts.empty()) presenter = core->presenter;
            script = core->nextShow();
            log = core->logActivity;
        }
        auto self = shared_from_this();
        // The exchange spends the load, so each load allows one show and a second call gets
        // AdNotReady. The call has by now been counted and has used up any queued script, ready or
        // not.
        if (!loaded_.exchange(false) || destroyed_) {
            core->thread.post([self] {
                AdError e;
                e.code = AdErrorCode::AdNotReady;
                e.message = "The ad is not ready to be shown.";
                if (auto h = self->handlers().failedToShow) h(e);
            });
            return;
        }
        if (log) Log::log("Advert stand-in: showing " + unitId());
        if (presenter) {
            // A presenter is only set when no script was queued, so this is the default script,
            // and only its reward matters; the player decides the outcome and timing.
            present(std::move(presenter), script.reward);
            return;
        }
        // The load was spent above, so the advert has to be loaded again before another attempt.
        if (script.outcome == AdShowScript::Outcome::FailedToShow) {
            core->thread.post(
                [self, script] {
                    AdError e;
                    e.code = script.errorCode;
                    e.message = script.message.empty() ? "Internal error." : script.message;
                    if (auto h = self->handlers().failedToShow) h(e);
                },
                script.delay);
            return;
        }
        core->thread.post(
            [self] {
                if (auto h = self->handlers().opening) h();
            },
            script.delay);
        // With a delay of 200 ms and a watch time of 500 ms, opening is due at 200 and both reward
        // and close at 700. The reward is posted first because the two share a due time and the
        // game expects it before the close.
        if (script.outcome == AdShowScript::Outcome::Rewarded) {
            core->thread.post(
                [self, script] {
                    if (auto h = self->handlers().userEarnedReward) h(script.reward);
                },
                script.delay + script.watchTime);
        }
        core->thread.post(
            [self] {
                if (auto h = self->handlers().closed) h();
            },
            script.delay + script.watchTime);
    }

    void destroy() override {
        // Never reset: a load still pending may set loaded_ again later, but show() checks this
        // flag too and refuses.
        destroyed_ = true;
        loaded_ = false;
    }

private:
    // Opening first, then the session to the presenter: the game hears that
    // the advert opened before the player can close it.
    void present(ScriptedAdvertNetwork::ShowPresenter presenter, AdReward reward) {
        auto core = core_.lock();
        if (!core) return;
        auto self = shared_from_this();
        core->thread.post([self, presenter = std::move(presenter), reward] {
            if (auto h = self->handlers().opening) h();
            // The session's callback holds the advert, so it lives as long as the presenter keeps
            // the session. Dropping the session without close() means the closed handler is never
            // called.
            auto session = std::make_shared<AdvertSession>(self->unitId(), [self, reward](bool rewarded) {
                // Core is looked up again because the player may close the advert long after it
                // opened, when the network may be gone.
                auto core = self->core_.lock();
                if (!core) return;
                // close() may be called from any thread, so the final callbacks are moved back to
                // the SDK thread.
                core->thread.post([self, rewarded, reward] {
                    // One copy serves both calls, so a reward handler that replaces the handlers
                    // does not change who hears the close.
                    const RewardedAdHandlers h = self->handlers();
                    if (rewarded && h.userEarnedReward) h.userEarnedReward(reward);
                    if (h.closed) h.closed();
                });
            });
            MainThreadQueue::post([presenter, session] { presenter(session); });
        });
    }

    // Weak because tasks queued on Core's thread hold the advert; a strong pointer back would form
    // a cycle and keep Core alive.
    std::weak_ptr<ScriptedAdvertNetwork::Core> core_;
    // Atomic because the SDK thread sets it while the game's threads read and clear it.
    std::atomic<bool> loaded_{false};
    std::atomic<bool> destroyed_{false};
};

}  // namespace

ScriptedAdvertNetwork::ScriptedAdvertNetwork() : core_(std::make_shared<Core>()) {}

ScriptedAdvertNetwork::~ScriptedAdvertNetwork() = default;

std::unique_ptr<ScriptedAdvertNetwork> ScriptedAdvertNetwork::makeGameDefault() {
    auto n = std::make_unique<ScriptedAdvertNetwork>();
    n->setAdapters({{"com.google.android.gms.ads.MobileAds", AdapterState::Ready}});
    n->setInitializationDelay(milliseconds(100));
    n->setDefaultLoad(AdLoadScript::loaded(milliseconds(300)));
    // The 500 ms applies only without a presenter; with one, the session's close() ends the show.
    n->setDefaultShow(AdShowScript::rewarded(milliseconds(500)));
    n->setLogActivity(true);
    return n;
}

void ScriptedAdvertNetwork::initialize(InitializationCallback onComplete) {
    std::optional<InitializationStatus> status;
    milliseconds delay;
    {
        std::lock_guard lock(core_->mutex);
        ++core_->initializeCalls;
        // Left empty when withoutStatus is set. Otherwise the status shares the AdapterStatus
        // objects, so a later setAdapterState shows through a status already delivered.
        if (!core_->withoutStatus) status = InitializationStatus{core_->adapters};
        delay = core_->initDelay;
    }
    core_->thread.post([onComplete = std::move(onComplete), status] { if (onComplete) onComplete(status); }, delay);
}

std::shared_ptr<RewardedAd> ScriptedAdvertNetwork::createRewardedAd(const std::string& unitId) {
    return std::make_shared<ScriptedRewardedAd>(unitId, core_);
}

void ScriptedAdvertNetwork::loadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                                       InterstitialLoadCallback onLoaded) {
    auto ad = std::make_shared<ScriptedRewardedAd>(unitId, core_);
    // startLoad takes an empty callback to mean the advert's own handlers, so a missing one is
    // replaced by a function that does nothing. The load is still recorded and uses up its script.
    ad->startLoad(request, true, onLoaded ? std::move(onLoaded) : [](std::shared_ptr<RewardedAd>, const std::optional<AdError>&) {});
}

void ScriptedAdvertNetwork::setRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(core_->mutex);
    core_->configuration = configuration;
}

void ScriptedAdvertNetwork::setMediationConsent(const std::string& network,
                                                const std::map<std::string, std::string>& values) {
    std::lock_guard lock(core_->mutex);
    // Replaces all the values held for this network rather than merging them; other networks keep
    // theirs.
    core_->consent[network] = values;
}

void ScriptedAdvertNetwork::setAppPauseOnBackground(bool pause) {
    std::lock_guard lock(core_->mutex);
    // Stored as an optional, so a reader can tell a value of false from a call that was never
    // made.
    core_->pauseOnBackground = pause;
}

void ScriptedAdvertNetwork::openAdInspector(std::function<void(const std::optional<std::string>&)> onClosed) {
    std::optional<std::string> error;
    {
        std::lock_guard lock(core_->mutex);
        // Copied at the call, so changing the error afterwards does not affect an inspector
        // already opened.
        error = core_->inspectorError;
    }
    core_->thread.post([onClosed = std::move(onClosed), error] { if (onClosed) onClosed(error); });
}

// The reference is into Core, so it must not be kept beyond the network's life.
SdkCallbackThread& ScriptedAdvertNetwork::callbackThread() { return core_->thread; }

void ScriptedAdvertNetwork::setAdapters(const std::vector<std::pair<std::string, AdapterState>>& adapters) {
    std::lock_guard lock(core_->mutex);
    // Builds new status objects, so a status reported earlier keeps the old ones and no longer
    // follows setAdapterState.
    core_->adapters.clear();
    for (const auto& [name, state] : adapters)
        core_->adapters.push_back(std::make_shared<AdapterStatus>(name, state, "Stand-in adapter " + name));
}

void ScriptedAdvertNetwork::setAdapterState(const std::string& name, AdapterState state) {
    std::lock_guard lock(core_->mutex);
    for (auto& a : core_->adapters)
        if (a->name() == name) a->setState(state);
}

void ScriptedAdvertNetwork::setInitializationDelay(milliseconds delay) {
    std::lock_guard lock(core_->mutex);
    // Read when initialize is called, so a completion already posted keeps its old delay.
    core_->initDelay = delay;
}

void ScriptedAdvertNetwork::setInitializationWithoutStatus(bool withoutStatus) {
    std::lock_guard lock(core_->mutex);
    core_->withoutStatus = withoutStatus;
}

void ScriptedAdvertNetwork::queueLoad(const std::string& unitId, AdLoadScript script) {
    std::lock_guard lock(core_->mutex);
    core_->loadScripts[unitId].push_back(std::move(script));
}

void ScriptedAdvertNetwork::setDefaultLoad(AdLoadScript script) {
    std::lock_guard lock(core_->mutex);
    core_->defaultLoad = std::move(script);
}

void ScriptedAdvertNetwork::queueShow(AdShowScript script) {
    std::lock_guard lock(core_->mutex);
    // While the queue is not empty, shows bypass the presenter, one script for each show call.
    core_->showScripts.push_back(std::move(script));
}

void ScriptedAdvertNetwork::setDefaultShow(AdShowScript script) {
    std::lock_guard lock(core_->mutex);
    core_->defaultShow = std::move(script);
}

void ScriptedAdvertNetwork::setInspectorError(std::optional<std::string> error) {
    std::lock_guard lock(core_->mutex);
    core_->inspectorError = std::move(error);
}

void ScriptedAdvertNetwork::setShowPresenter(ShowPresenter presenter) {
    std::lock_guard lock(core_->mutex);
    // Read at each show; passing an empty function goes back to scripted shows, and sessions
    // already open are not affected.
    core_->presenter = std::move(presenter);
}

void ScriptedAdvertNetwork::setLogActivity(bool log) {
    std::lock_guard lock(core_->mutex);
    core_->logActivity = log;
}

int ScriptedAdvertNetwork::initializeCalls() const {
    std::lock_guard lock(core_->mutex);
    return core_->initializeCalls;
}

std::vector<ScriptedAdvertNetwork::LoadRecord> ScriptedAdvertNetwork::loads() const {
    std::lock_guard lock(core_->mutex);
    // Returned by value, so the caller's list stays fixed while later loads add to the original.
    return core_->loads;
}

int ScriptedAdvertNetwork::showCalls() const {
    std::lock_guard lock(core_->mutex);
    // Includes shows refused because the advert was not ready.
    return core_->showCalls;
}

RequestConfiguration ScriptedAdvertNetwork::requestConfiguration() const {
    std::lock_guard lock(core_->mutex);
    // The latest configuration; what applied to a given load is in its LoadRecord.
    return core_->configuration;
}

std::map<std::string, std::map<std::string, std::string>> ScriptedAdvertNetwork::mediationConsent() const {
    std::lock_guard lock(core_->mutex);
    return core_->consent;
}

std::optional<bool> ScriptedAdvertNetwork::pauseOnBackground() const {
    std::lock_guard lock(core_->mutex);
    return core_->pauseOnBackground;
}

}  // namespace engine
