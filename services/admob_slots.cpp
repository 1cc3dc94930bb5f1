// AdMob_Manager: the rewarded and rewarded-interstitial slots. A slot goes
// empty -> loading -> ready -> visible -> closed (everything cleared) and
// reloads 5 s of real time after the close; a failed load or show moves the
// kind's floor index on and retries, waiting longer after each full pass.
// The wanted flag turns a finished load into a show at once: a press sets
// it, a plain load sets it to its argument, a failed show leaves it.

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/scene/time.h"
#include "engine/services/platform_services.h"
#include "services/admob_manager.h"
#include "services/firebase_analytics_manager.h"

namespace {

// Runs the load, show and retry cycle for both kinds of rewarded slot, each with its own set of
// per-slot vectors. A load marks the slot busy and queues the SDK call; a report method later
// settles the flags, raises the class event and, after a failure, asks for a retry. A show of a
// slot with nothing ready goes through the load with the wanted flag up, and the loaded report
// then calls the show. The kinds differ in delivery: a rewarded advert exists before its load, an
// interstitial arrives with the load's answer. Slot state has no lock, so these methods belong on
// the main thread.
const char* trueFalse(bool value) { return value ? "True" : "False"; }

float secondsSinceStart() { return engine::Time::realtimeSinceStartup(); }

// Whatever is not NotReachable counts as online, whichever kind of connection it is.
bool networkReachable() {
    return engine::PlatformServices::http().reachability() != engine::NetworkReachability::NotReachable;
}

}  // namespace

// --- shared checks ----------------------------------------------------------------------

bool AdMob_Manager::validSlot(Kind kind, int slot, const char* operation) const {
    // The operation text names the caller in the warning, so a report for a slot that does not
    // exist can be told from a bad load or show call. With 2 slots, 0 and 1 pass and 2 is refused.
    const int slots = kind == Kind::Reward ? totalRewardSlots : totalRewardedIntSlots;
    if (slot >= 0 && slot < slots) return true;
    engine::Log::warning(std::string("AdMob: ") + operation + " for advert slot " + std::to_string(slot) + " of " +
                         std::to_string(slots) + "; ignored");
    return false;
}

// The result points into the cached record, so copy the text before using it in a queued step.
// Null stands for a missing record, a slot outside the lists, an empty list or an empty id; the
// last two are logged here.
const std::string* AdMob_Manager::wantedUnitId(Kind kind, int slot) {
    const PlatformAdData* data = GetPlatformAdData();
    if (!data) return nullptr;
    const std::vector<AdFloorIDs>& slots = kind == Kind::Reward ? data->rewardFloorData : data->rewardedInterstitialFloorData;
    if (slot < 0 || slot >= int(slots.size())) return nullptr;
    const std::vector<std::string>& floors = slots[size_t(slot)].floorId;
    // With the shared index at 2, a slot with three ids gets its third, while a slot with two gets
    // its first.
    const int wanted = kind == Kind::Reward ? rewardWantedFloorId : rewardedIntWantedFloorId;
    // The floor index is shared by every slot of the kind, the lists are not:
    // a slot whose list is shorter starts again at its top.
    const std::string* unit = floors.empty() ? nullptr : &floors[wanted < int(floors.size()) ? size_t(wanted) : 0];
    if (unit && !unit->empty()) return unit;
    // insert() reports true only for a new pair, which keeps later attempts on the same slot from
    // repeating the line.
    if (noUnitLogged_.insert({int(kind), slot}).second)
        engine::Log::error(std::string("AdMob: ") + (kind == Kind::Reward ? "rewarded" : "rewarded interstitial") +
                           " slot " + std::to_string(slot) + " has no unit id to load; it stays empty");
    return nullptr;
}

// --- rewarded adverts: loads and shows ---------------------------------------------------------

void AdMob_Manager::LoadRewardAd(bool displayImmediately, int rewardRefId) {
    if (!enableAdMob || !isAdMobInitialized || totalRewardSlots == 0) return;
    if (!validSlot(Kind::Reward, rewardRefId, "LoadRewardAd")) return;
    const size_t s = size_t(rewardRefId);
    debug(std::string("LoadRewardAd(") + trueFalse(displayImmediately) + ")");
    // One advert per slot: each of these flags blocks a second load, and the wanted flag is left
    // as it is. A caller that wants the advert shown is passed to ShowRewardAd, which queues the
    // show of a ready advert or marks a loading one to open on arrival.
    if (rewardIsLoading[s] || rewardIsReady[s] || rewardIsVisible[s]) {
        debug("Reward ad already pending/ready!");
        if (displayImmediately) {
            debug("Reward ad load wanted force show, so showing reward ad now!");
            ShowRewardAd(rewardRefId);
        }
        return;
    }
    const std::string* unit = wantedUnitId(Kind::Reward, rewardRefId);
    if (!unit) return;
    debug("Reward ad loading!");
    std::shared_ptr<engine::RewardedAd> ad = engine::PlatformServices::adverts().createRewardedAd(*unit);
    // The slot must be filled before the handlers are set up, because that method takes the advert
    // from the slot. Both come before the load is queued, so no answer can reach an advert without
    // handlers.
    adMobRewardedAd[s] = ad;
    SetupRewardAdCallbacks(rewardRefId);
    // Raised now and not in the queued step, so a second call made before the queue runs is
    // stopped by the pending check.
    rewardIsLoading[s] = true;
    rewardWantedVisible[s] = displayImmediately;
    // The queued step owns a reference to the advert, which keeps it alive even if the slot gives
    // it up first. The manager is held by handle only, and no load starts once it is gone.
    const engine::Handle<AdMob_Manager> self(this);
    // The request is built in the queued step, so it carries the consent as it stands then.
    engine::MainThreadQueue::post([self, ad] {
        if (AdMob_Manager* m = self.get()) ad->load(m->GenerateAdRequest());
    });
}

void AdMob_Manager::LoadRewardAd(bool displayImmediately) {
    if (displayImmediately) {
        LoadRewardAd(true, 0);
        return;
    }
    // Busy slots return at the pending check, before the line that would lower their wanted flag.
    for (int slot = 0; slot < totalRewardSlots; ++slot) LoadRewardAd(false, slot);
}

// ShowRewardAd comes here when nothing is ready. The forced path asks the plain load with false,
// so it cannot enter the branch that calls ShowRewardAd. Passing true for a slot that is still
// loading would make the two methods call each other without end.
void AdMob_Manager::LoadRewardAd(bool displayImmediately, int rewardRefId, bool forcedInternalCall) {
    if (!enableAdMob || !isAdMobInitialized || totalRewardSlots == 0) return;
    if (!validSlot(Kind::Reward, rewardRefId, "LoadRewardAd")) return;
    if (!wantedUnitId(Kind::Reward, rewardRefId)) return;
    if (!forcedInternalCall) {
        LoadRewardAd(displayImmediately, rewardRefId);
        return;
    }
    LoadRewardAd(false, rewardRefId);
    // Set after the load, because a load that starts writes false to the flag. It also marks a
    // load already under way, so that advert opens on arrival.
    rewardWantedVisible[size_t(rewardRefId)] = displayImmediately;
}

void AdMob_Manager::PreloadRewardAd() {
    for (int slot = 0; slot < totalRewardSlots; ++slot) LoadRewardAd(false, slot);
}

// A press ends in one of three ways. A visible advert only has its wanted flag raised, a ready one
// has its show queued, and otherwise a load is started or the running one is marked to open on
// arrival.
void AdMob_Manager::ShowRewardAd(int rewardRefId) {
    // Before start-up has finished the press is dropped and not remembered, since the wanted flag
    // is raised only further down.
    if (!enableAdMob || !isAdMobInitialized || totalRewardSlots == 0) return;
    if (!validSlot(Kind::Reward, rewardRefId, "ShowRewardAd")) return;
    const size_t s = size_t(rewardRefId);
    debug("ShowRewardAd()");
    rewardWantedVisible[s] = true;
    if (rewardIsVisible[s]) return;
    if (!rewardIsReady[s]) {
        LoadRewardAd(true, rewardRefId, true);
        return;
    }
    // The queued step keeps its own reference, so the advert lives until the show runs even if the
    // slot lets go of it. The ready flag is left up here; the closed or failed report takes it
    // down.
    if (std::shared_ptr<engine::RewardedAd> ad = adMobRewardedAd[s])
        engine::MainThreadQueue::post([ad] { ad->show(); });
}

// A slot out of range is ignored without a warning. The flags are cleared so the next load finds
// an empty slot, but the slot's retry count and the shared floor index keep their values.
void AdMob_Manager::DestroyRewardAd(int rewardRefId) {
    if (rewardRefId < 0 || rewardRefId >= totalRewardSlots) return;
    const size_t s = size_t(rewardRefId);
    rewardWantedVisible[s] = rewardIsVisible[s] = rewardIsLoading[s] = rewardIsReady[s] = false;
    debug("DestroyRewardAd()");
    if (std::shared_ptr<engine::RewardedAd> ad = std::move(adMobRewardedAd[s])) ad->destroy();
    adMobRewardedAd[s] = nullptr;
}

void AdMob_Manager::DestroyRewardAd() {
    for (int slot = 0; slot < totalRewardSlots; ++slot) DestroyRewardAd(slot);
}

// --- rewarded adverts: what the SDK reports ---------------------------------------------------

void AdMob_Manager::SetupRewardAdCallbacks(int rewardRefId) {
    const std::shared_ptr<engine::RewardedAd>& ad = adMobRewardedAd[size_t(rewardRefId)];
    if (!ad) return;
    // The handlers belong to the advert, which can outlive the manager. They therefore hold a
    // handle and the slot number, and a report for a manager that is gone is dropped in the queued
    // step.
    const engine::Handle<AdMob_Manager> self(this);
    const int slot = rewardRefId;
    // Runs on the SDK's thread: the answer goes whole to the main thread.
    auto toMain = [self, slot](std::function<void(AdMob_Manager&, int)> step) {
        engine::MainThreadQueue::post([self, slot, step = std::move(step)] {
            if (AdMob_Manager* m = self.get()) step(*m, slot);
        });
    };
    engine::RewardedAdHandlers h;
    h.closed = [toMain] { toMain([](AdMob_Manager& m, int s) { m.RewardAdClosed(s); }); };
    h.loaded = [toMain] { toMain([](AdMob_Manager& m, int s) { m.RewardAdLoaded(s); }); };
    h.opening = [toMain] { toMain([](AdMob_Manager& m, int s) { m.RewardAdVisible(s); }); };
    // The reward is captured by value, as are the errors below, because the step runs after the
    // SDK's call has returned.
    h.userEarnedReward = [toMain](const engine::AdReward& reward) {
        toMain([reward](AdMob_Manager& m, int s) { m.RewardAdRewarded(s, reward); });
    };
    h.failedToLoad = [toMain](const engine::AdError& error) {
        toMain([error](AdMob_Manager& m, int s) { m.RewardAdFailedToLoad(s, error); });
    };
    h.failedToShow = [toMain](const engine::AdError& error) {
        toMain([error](AdMob_Manager& m, int s) { m.RewardAdFailedToShow(s, error); });
    };
    ad->setHandlers(std::move(h));
}

void AdMob_Manager::RewardAdLoaded(int rewardRefId) {
    if (!isAdMobInitialized || !validSlot(Kind::Reward, rewardRefId, "Reward ad loaded")) return;
    const size_t s = size_t(rewardRefId);
    debug("Reward ad loaded");
    // Reported once per manager, for the first rewarded advert to arrive in whichever slot.
    if (!hasLoadedAnyReward) {
        FirebaseAnalyticsManager::LogEvent("admob_ttl", "first_rw_load", secondsSinceStart());
        hasLoadedAnyReward = true;
    }
    // The flags are settled before the event, so a subscriber that asks for a show finds the
    // advert ready and does not start another load.
    rewardIsReady[s] = true;
    rewardIsLoading[s] = false;
    // The count restarts for this slot alone. The floor index below belongs to the whole kind, so
    // one slot's success also sends the other slots' next loads back to the top of their lists.
    rewardFloorGroupAttemptedRetries[s] = 0;
    rewardWantedFloorId = 0;
    OnRewardAdReady.raise();
    if (rewardWantedVisible[s]) ShowRewardAd(rewardRefId);
}

void AdMob_Manager::RewardAdVisible(int rewardRefId) {
    if (!isAdMobInitialized || !validSlot(Kind::Reward, rewardRefId, "Reward ad visible")) return;
    debug("Reward ad visible");
    // From here the slot refuses new loads until the closed report or a destroy takes the flag
    // down.
    rewardIsVisible[size_t(rewardRefId)] = true;
    OnRewardAdShown.raise();
}

void AdMob_Manager::RewardAdRewarded(int rewardRefId, const engine::AdReward& reward) {
    if (!isAdMobInitialized || !validSlot(Kind::Reward, rewardRefId, "Reward ad rewarded")) return;
    debug("Reward ad rewarded");
    // Earning the reward changes no slot state; the slot is freed by the closed report.
    OnRewardAdRewarded.raise(reward);
}

void AdMob_Manager::RewardAdClosed(int rewardRefId) {
    if (!isAdMobInitialized || !validSlot(Kind::Reward, rewardRefId, "Reward ad closed")) return;
    const size_t s = size_t(rewardRefId);
    debug("Reward ad closed");
    // Cleared before the event, so a subscriber can start the next load at once. The wanted flag
    // is not touched here, and the closed advert stays in the slot until a load replaces it or a
    // destroy removes it.
    rewardIsReady[s] = rewardIsVisible[s] = rewardIsLoading[s] = false;
    OnRewardAdClosed.raise();
    startRoutine(DelayedRewardAdReload(rewardRefId));
}

void AdMob_Manager::RewardAdFailedToLoad(int rewardRefId, const engine::AdError& error) {
    if (!isAdMobInitialized || !validSlot(Kind::Reward, rewardRefId, "Reward ad failed to load")) return;
    const size_t s = size_t(rewardRefId);
    if (debugLogging) {
        engine::Log::error("AdMob Debug - Failed to load reward ad! " + error.message);
        engine::Log::error("AdMob Debug - Error: " + error.toString());
        if (!error.mediationResponse.empty())
            engine::Log::error("AdMob Debug - Mediation Response: " + error.mediationResponse);
    }
    // The loading flag must be down before the retry, or the retry's own load would be turned away
    // as pending.
    rewardIsReady[s] = rewardIsLoading[s] = false;
    OnRewardAdFailedToLoad.raise(error);
    FirebaseAnalyticsManager::LogEvent("reward_ad_load_failed", "error", int32_t(error.code));
    AttemptRewardAdRetry(rewardRefId);
}

void AdMob_Manager::RewardAdFailedToShow(int rewardRefId, const engine::AdError& error) {
    if (!isAdMobInitialized || !validSlot(Kind::Reward, rewardRefId, "Reward ad failed to show")) return;
    const size_t s = size_t(rewardRefId);
    if (debugLogging) {
        engine::Log::error("AdMob Debug - Failed to show reward ad! " + error.message);
        engine::Log::error("AdMob Debug - Error: " + error.toString());
    }
    // Visible and wanted stay: the retry's advert opens the moment it arrives.
    rewardIsReady[s] = rewardIsLoading[s] = false;
    OnRewardAdFailedToShow.raise(error);
    FirebaseAnalyticsManager::LogEvent("reward_ad_show_failed", "error", int32_t(error.code));
    AttemptRewardAdRetry(rewardRefId);
}

// Offline, the retry is dropped and not postponed: the slot stays empty until a show or another
// load asks for it. With the default limit of 5, a slot that has completed 0 to 4 passes still
// retries and one with 5 does not.
void AdMob_Manager::AttemptRewardAdRetry(int rewardRefId) {
    if (rewardRefId < 0 || rewardRefId >= totalRewardSlots) return;
    if (!networkReachable()) return;
    if (rewardFloorGroupAttemptedRetries[size_t(rewardRefId)] >= maxAutomaticAdLoadRetries) return;
    startRoutine(RetryRewardAdLoad(rewardRefId));
}

engine::Routine AdMob_Manager::RetryRewardAdLoad(int rewardRefId) {
    if (!enableAdMob || !isAdMobInitialized) co_return;
    const size_t s = size_t(rewardRefId);
    // The first pass through the floors runs at once; each later one waits longer.
    const float wait = timeBetweenAdLoadRetry * float(rewardFloorGroupAttemptedRetries[s]);
    if (wait > 0.0f) {
        debug("Waiting " + engine::toString(wait) + " seconds to retry reward ad loading..");
        co_await engine::waitRealSeconds(wait);
    }
    // Example with one slot of two ids, 10 s, a limit of 5 and every load failing: the first retry
    // takes index 1 at once, the second wraps to index 0 and makes the count 1. The next two wait
    // 10 s each, the two after them 20 s, and the last two 40 s. The count is then 5, and the next
    // failure starts no retry.
    ++rewardWantedFloorId;
    // The shared index is compared with this slot's own list length. Another slot's retry or
    // successful load may have changed the index during the wait.
    if (rewardWantedFloorId >= totalRewardFloors[s]) {
        ++rewardFloorGroupAttemptedRetries[s];
        rewardWantedFloorId = 0;
    }
    // Read after the wait, so a press made while waiting still counts.
    const bool wanted = rewardWantedVisible[s];
    const engine::Handle<AdMob_Manager> self(this);
    engine::MainThreadQueue::post([self, wanted] {
        if (AdMob_Manager* m = self.get()) m->LoadRewardAd(wanted);
    });
}

// The slot is not marked busy during the wait, so a press in those 5 s starts its own load at
// once.
engine::Routine AdMob_Manager::DelayedRewardAdReload(int rewardRefId) {
    co_await engine::waitRealSeconds(5.0f);
    // A plain load lowers the wanted flag only when it starts the load itself
    // (clearing a flag a press left behind). A press since the close has its
    // load under way already: its advert must still open when it arrives.
    LoadRewardAd(false, rewardRefId);
}

// --- rewarded interstitials ---------------------------------------------------------------------

void AdMob_Manager::LoadRewardedInterstitialAd(bool displayImmediately, int rewardIntRefId) {
    if (!enableAdMob || !isAdMobInitialized || totalRewardedIntSlots == 0) return;
    if (!validSlot(Kind::RewardedInt, rewardIntRefId, "LoadRewardedInterstitialAd")) return;
    const size_t s = size_t(rewardIntRefId);
    debug(std::string("LoadRewardedInterstitialAd(") + trueFalse(displayImmediately) + ")");
    // Same rule as for rewarded adverts: a busy slot starts no second load, and a wish to show is
    // handed to the show method.
    if (rewardedIntIsLoading[s] || rewardedIntIsReady[s] || rewardedIntIsVisible[s]) {
        debug("Rewarded Interstitial ad already pending/ready!");
        if (displayImmediately) {
            debug("Rewarded interstitial ad wanted force show, so showing rewarded interstitial ad now!");
            ShowRewardedInterstitialAd(rewardIntRefId);
        }
        return;
    }
    const std::string* unit = wantedUnitId(Kind::RewardedInt, rewardIntRefId);
    if (!unit) return;
    debug("Rewarded Interstitial ad loading!");
    // No advert object exists yet, so this flag alone marks the slot as taken until the answer
    // comes. An advert from an earlier load stays in the vector until then.
    rewardedIntIsLoading[s] = true;
    rewardedIntWantedVisible[s] = displayImmediately;
    const engine::Handle<AdMob_Manager> self(this);
    const int slot = rewardIntRefId;
    // The unit id is chosen now and copied, so a later move of the floor index does not affect
    // this load. The consent, in contrast, is read when the step runs.
    engine::MainThreadQueue::post([self, slot, unitId = *unit] {
        AdMob_Manager* m = self.get();
        if (!m) return;
        engine::PlatformServices::adverts().loadRewardedInterstitialAd(
            unitId, m->GenerateAdRequest(),
            [self, slot](std::shared_ptr<engine::RewardedAd> ad, const std::optional<engine::AdError>& error) {
                // The advert and the error are copied into the step, because the arguments end
                // with the SDK's call. The handle is tested again there, since the manager may
                // have gone while the load ran.
                engine::MainThreadQueue::post([self, slot, ad, error] {
                    if (AdMob_Manager* m = self.get()) m->RewardedInterstitialAdCallback(ad, error, slot);
                });
            });
    });
}

void AdMob_Manager::LoadRewardedInterstitialAd(bool displayImmediately, int rewardIntRefId, bool forcedInternalCall) {
    if (!enableAdMob || !isAdMobInitialized || totalRewardedIntSlots == 0) return;
    if (!validSlot(Kind::RewardedInt, rewardIntRefId, "LoadRewardedInterstitialAd")) return;
    if (!wantedUnitId(Kind::RewardedInt, rewardIntRefId)) return;
    if (!forcedInternalCall) {
        LoadRewardedInterstitialAd(displayImmediately, rewardIntRefId);
        return;
    }
    // Asked with false for the same reason as in the rewarded kind: true would lead back into
    // ShowRewardedInterstitialAd. The flag is written afterwards because a starting load lowers
    // it.
    LoadRewardedInterstitialAd(false, rewardIntRefId);
    rewardedIntWantedVisible[size_t(rewardIntRefId)] = displayImmediately;
}

void AdMob_Manager::PreloadRewardedInterstitialAd() {
    for (int slot = 0; slot < totalRewardedIntSlots; ++slot) LoadRewardedInterstitialAd(false, slot);
}

void AdMob_Manager::ShowRewardedInterstitialAd(int rewardIntRefId) {
    if (!enableAdMob || !isAdMobInitialized || totalRewardedIntSlots == 0) return;
    if (!validSlot(Kind::RewardedInt, rewardIntRefId, "ShowRewardedInterstitialAd")) return;
    const size_t s = size_t(rewardIntRefId);
    debug("ShowRewardedInterstitialAd()");
    // Raised before the state is looked at, so an advert that is still loading opens when its
    // answer arrives.
    rewardedIntWantedVisible[s] = true;
    if (rewardedIntIsVisible[s]) return;
    if (!rewardedIntIsReady[s]) {
        LoadRewardedInterstitialAd(true, rewardIntRefId, true);
        return;
    }
    if (std::shared_ptr<engine::RewardedAd> ad = adMobRewardedInterstitialAd[s])
        engine::MainThreadQueue::post([ad] { ad->show(); });
}

void AdMob_Manager::DestroyRewardedInterstitialAd(int rewardIntRefId) {
    if (rewardIntRefId < 0 || rewardIntRefId >= totalRewardedIntSlots) return;
    const size_t s = size_t(rewardIntRefId);
    // The flags drop at once, while the destroy itself waits in the queue. The queued step owns
    // the advert by then, because the slot gives up its reference here.
    rewardedIntWantedVisible[s] = rewardedIntIsVisible[s] = rewardedIntIsLoading[s] = rewardedIntIsReady[s] = false;
    debug("DestroyRewardedInterstitialAd()");
    if (std::shared_ptr<engine::RewardedAd> ad = std::move(adMobRewardedInterstitialAd[s]))
        engine::MainThreadQueue::post([ad] { ad->destroy(); });
    adMobRewardedInterstitialAd[s] = nullptr;
}

void AdMob_Manager::DestroyRewardedInterstitialAd() {
    for (int slot = 0; slot < totalRewardedIntSlots; ++slot) DestroyRewardedInterstitialAd(slot);
}

void AdMob_Manager::RewardedInterstitialAdCallback(std::shared_ptr<engine::RewardedAd> ad,
                                                   const std::optional<engine::AdError>& error, int rewardIntRefId) {
    if (!isAdMobInitialized || !validSlot(Kind::RewardedInt, rewardIntRefId, "Rewarded interstitial ad load")) return;
    // An error makes the load a failure even if an advert came with it, and so does an answer with
    // neither. The latter gets a default error with a message of its own, so subscribers and
    // analytics receive an AdError in both cases.
    if (error || !ad) {
        engine::AdError failure = error.value_or(engine::AdError{});
        if (!error) failure.message = "The network delivered no advert.";
        RewardedInterstitialAdFailedToLoad(rewardIntRefId, failure);
        return;
    }
    // Stored before the loaded step, which may go straight on to a show that takes the advert from
    // the slot.
    adMobRewardedInterstitialAd[size_t(rewardIntRefId)] = ad;
    // With the wanted flag up this queues a show before the handlers below are set. That works
    // because the show is a later queue step and runs after this method has returned; a direct
    // call would open the advert without handlers.
    RewardedInterstitialAdLoaded(rewardIntRefId);

    const engine::Handle<AdMob_Manager> self(this);
    const int slot = rewardIntRefId;
    auto toMain = [self, slot](std::function<void(AdMob_Manager&, int)> step) {
        engine::MainThreadQueue::post([self, slot, step = std::move(step)] {
            if (AdMob_Manager* m = self.get()) step(*m, slot);
        });
    };
    // The loaded and failedToLoad handlers are left unset, since this callback has already
    // delivered the load's outcome.
    engine::RewardedAdHandlers h;
    h.opening = [toMain] { toMain([](AdMob_Manager& m, int s) { m.RewardedInterstitialAdVisible(s); }); };
    h.closed = [toMain] { toMain([](AdMob_Manager& m, int s) { m.RewardedInterstitialAdClosed(s); }); };
    h.failedToShow = [toMain](const engine::AdError& e) {
        toMain([e](AdMob_Manager& m, int s) { m.RewardedInterstitialAdFailedToShow(s, e); });
    };
    // The reward callback the show hands the network.
    h.userEarnedReward = [toMain](const engine::AdReward& reward) {
        toMain([reward](AdMob_Manager& m, int s) { m.RewardedInterstitialAdRewarded(s, reward); });
    };
    ad->setHandlers(std::move(h));
}

// Does not check the slot: its caller, RewardedInterstitialAdCallback, has done so. Another caller
// would have to check first.
void AdMob_Manager::RewardedInterstitialAdLoaded(int rewardIntRefId) {
    const size_t s = size_t(rewardIntRefId);
    debug("Rewarded Interstitial ad loaded");
    if (!hasLoadedAnyRewardedInt) {
        FirebaseAnalyticsManager::LogEvent("admob_ttl", "first_rwint_load", secondsSinceStart());
        hasLoadedAnyRewardedInt = true;
    }
    rewardedIntIsReady[s] = true;
    rewardedIntIsLoading[s] = false;
    rewardedIntFloorGroupAttemptedRetries[s] = 0;
    rewardedIntWantedFloorId = 0;
    OnRewardedInterstitialAdReady.raise();
    // The flag is only read here and stays up until a later load or a destroy lowers it.
    if (rewardedIntWantedVisible[s]) ShowRewardedInterstitialAd(rewardIntRefId);
}

void AdMob_Manager::RewardedInterstitialAdVisible(int rewardIntRefId) {
    if (!isAdMobInitialized || !validSlot(Kind::RewardedInt, rewardIntRefId, "Rewarded interstitial ad visible")) return;
    debug("Rewarded Interstitial ad visible");
    rewardedIntIsVisible[size_t(rewardIntRefId)] = true;
    OnRewardedInterstitialAdShown.raise();
}

void AdMob_Manager::RewardedInterstitialAdRewarded(int rewardIntRefId, const engine::AdReward& reward) {
    if (!isAdMobInitialized || !validSlot(Kind::RewardedInt, rewardIntRefId, "Rewarded interstitial ad rewarded"))
        return;
    debug("Rewarded Interstitial ad rewarded");
    OnRewardedInterstitialAdRewarded.raise(reward);
}

void AdMob_Manager::RewardedInterstitialAdClosed(int rewardIntRefId) {
    if (!isAdMobInitialized || !validSlot(Kind::RewardedInt, rewardIntRefId, "Rewarded interstitial ad closed")) return;
    const size_t s = size_t(rewardIntRefId);
    debug("Rewarded Interstitial ad closed");
    // These three flags drop together, because one left up would make the reload 5 s later return
    // as pending and leave the slot empty.
    rewardedIntIsReady[s] = rewardedIntIsVisible[s] = rewardedIntIsLoading[s] = false;
    OnRewardedInterstitialAdClosed.raise();
    startRoutine(DelayedRewardedInterstitialAdReload(rewardIntRefId));
}

// Relies on the slot check in RewardedInterstitialAdCallback. The flags come down before the event
// and the retry, so a load started from either is not refused.
void AdMob_Manager::RewardedInterstitialAdFailedToLoad(int rewardIntRefId, const engine::AdError& error) {
    const size_t s = size_t(rewardIntRefId);
    rewardedIntIsReady[s] = rewardedIntIsLoading[s] = false;
    OnRewardedInterstitialAdFailedToLoad.raise(error);
    // The event name is the one the rewarded kind uses, so analytics counts the load failures of
    // both kinds together.
    FirebaseAnalyticsManager::LogEvent("reward_ad_load_failed", "error", int32_t(error.code));
    AttemptRewardedInterstitialAdRetry(rewardIntRefId);
}

void AdMob_Manager::RewardedInterstitialAdFailedToShow(int rewardIntRefId, const engine::AdError& error) {
    if (!isAdMobInitialized ||
        !validSlot(Kind::RewardedInt, rewardIntRefId, "Rewarded interstitial ad failed to show"))
        return;
    const size_t s = size_t(rewardIntRefId);
    if (debugLogging) {
        engine::Log::error("AdMob Debug - Failed to show rewarded interstitial ad! (Ref: " +
                           std::to_string(rewardIntRefId) + ", Floor: " + std::to_string(rewardedIntWantedFloorId) +
                           ") " + error.message);
        engine::Log::error("AdMob Debug - Error: " + error.toString());
    }
    rewardedIntIsReady[s] = rewardedIntIsLoading[s] = false;
    OnRewardedInterstitialAdFailedToShow.raise(error);
    // Shared with the rewarded kind as well.
    FirebaseAnalyticsManager::LogEvent("reward_ad_show_failed", "error", int32_t(error.code));
    AttemptRewardedInterstitialAdRetry(rewardIntRefId);
}

// The limit and the base wait are the same settings the rewarded kind uses, but the passes are
// counted separately for this kind.
void AdMob_Manager::AttemptRewardedInterstitialAdRetry(int rewardIntRefId) {
    if (rewardIntRefId < 0 || rewardIntRefId >= totalRewardedIntSlots) return;
    if (!networkReachable()) return;
    if (rewardedIntFloorGroupAttemptedRetries[size_t(rewardIntRefId)] >= maxAutomaticAdLoadRetries) return;
    startRoutine(RetryRewardedInterstitialAdLoad(rewardIntRefId));
}

engine::Routine AdMob_Manager::RetryRewardedInterstitialAdLoad(int rewardIntRefId) {
    if (!enableAdMob || !isAdMobInitialized) co_return;
    const size_t s = size_t(rewardIntRefId);
    const float wait = timeBetweenAdLoadRetry * float(rewardedIntFloorGroupAttemptedRetries[s]);
    if (wait > 0.0f) {
        debug("Waiting " + engine::toString(wait) + " seconds to retry rewarded interstitial ad loading..");
        co_await engine::waitRealSeconds(wait);
    }
    // With a single id each retry is a full pass: index 1 reaches the list length of 1, wraps to 0
    // and raises the count. If every load fails, the retries wait 0, 10, 20, 30 and 40 s by
    // default, and the sixth failure starts none.
    ++rewardedIntWantedFloorId;
    if (rewardedIntWantedFloorId >= totalRewardedIntFloors[s]) {
        ++rewardedIntFloorGroupAttemptedRetries[s];
        rewardedIntWantedFloorId = 0;
    }
    const bool wanted = rewardedIntWantedVisible[s];
    const engine::Handle<AdMob_Manager> self(this);
    const int slot = rewardIntRefId;
    // The slot number travels with the wanted flag, so the flag is applied to the slot it was read
    // from.
    engine::MainThreadQueue::post([self, wanted, slot] {
        if (AdMob_Manager* m = self.get()) m->LoadRewardedInterstitialAd(wanted, slot);
    });
}

engine::Routine AdMob_Manager::DelayedRewardedInterstitialAdReload(int rewardIntRefId) {
    // Measured in real seconds, so slowing or stopping the game's clock does not delay the reload.
    co_await engine::waitRealSeconds(5.0f);
    // As for rewarded adverts: only a load this reload starts lowers the wanted flag.
    LoadRewardedInterstitialAd(false, rewardIntRefId);
}
