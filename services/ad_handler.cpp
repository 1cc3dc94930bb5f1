#include "services/ad_handler.h"

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "services/admob_manager.h"
#include "vehicles/health_system.h"
#include "vehicles/vehicle_manager.h"

engine::Handle<AdHandler> AdHandler::self;
engine::Handle<RewardHandler> RewardHandler::Instance;

namespace {

int rewardCode(AdHandler::RewardType type) {
    return type == AdHandler::RewardType::money ? RewardHandler::kRewardMoney : RewardHandler::kRewardLives;
}

}  // namespace

// --- AdHandler ---------------------------------------------------------------------------------

void AdHandler::awake() {
    if (self && self.get() != this) {
        engine::Log::log("Duplicate AdHandler instance.");
        duplicate_ = true;
        return;
    }
    self = this;
    engine::Object::dontDestroyOnLoad(gameObject());
}

void AdHandler::onEnable() {
    // A duplicate stays deaf: two listeners would each pass the same report on,
    // two GetReward calls of different kinds for one advert.
    if (duplicate_ || subscribed_) return;
    const engine::Handle<AdHandler> me(this);
    rewardToken_ = AdMob_Manager::OnRewardAdRewarded.subscribe([me](const engine::AdReward&) {
        if (AdHandler* h = me.get()) h->RewardReported();
    });
    subscribed_ = true;
}

void AdHandler::onDisable() {
    if (!subscribed_) return;
    AdMob_Manager::OnRewardAdRewarded.unsubscribe(rewardToken_);
    subscribed_ = false;
}

void AdHandler::OnClickReward(engine::GameObject* button) {
    if (duplicate_ && self && self.get() != this) {
        self->OnClickReward(button);
        return;
    }
    if (button) {
        if (button->name() == "Ad_FreeCash_btn") currentReward = RewardType::money;
        if (button->name() == "Ad_FreeLife_btn") currentReward = RewardType::life;
    }
    if (AdMob_Manager* adverts = AdMob_Manager::instance.get()) adverts->ShowRewardAd(0);
}

void AdHandler::AddPlayerMoney() {
    VehicleManager::ChangePlayerMoney(RewardHandler::kMoneyPaid, true);
    engine::PlayerPrefs::save();
}

void AdHandler::RewardReported() {
    const int code = rewardCode(currentReward);
    if (RewardHandler* prompt = RewardHandler::Instance.get()) {
        prompt->GetReward(code);
        return;
    }
    // The player watched to the end: with no prompt to say so, pay at once.
    engine::Log::warning("AdHandler: no reward prompt in this scene; the reward is paid at once");
    if (!RewardHandler::GrantReward(code, HealthSystem::Instance.get())) pendingReward_ = code;
}

void AdHandler::update() {
    if (pendingReward_ == 0) return;
    if (RewardHandler* prompt = RewardHandler::Instance.get()) {
        prompt->GetReward(pendingReward_);
        pendingReward_ = 0;
    } else if (RewardHandler::GrantReward(pendingReward_, HealthSystem::Instance.get())) {
        pendingReward_ = 0;
    }
}

// --- RewardHandler -------------------------------------------------------------------------------

bool RewardHandler::GrantReward(int rewardCode, HealthSystem* health) {
    switch (rewardCode) {
        case kRewardMoney:
            VehicleManager::ChangePlayerMoney(kMoneyPaid, true);
            break;
        case kRewardLives:
            if (!health) {
                engine::Log::warning("RewardHandler: no HealthSystem to give the lives back; the reward waits");
                return false;
            }
            health->GetRewardLive();
            break;
        default:
            engine::Log::warning("RewardHandler: unknown reward code " + std::to_string(rewardCode) + "; nothing paid");
            return true;
    }
    // Paid for with the player's time: a crash now must not lose it.
    engine::PlayerPrefs::save();
    return true;
}

void RewardHandler::awake() { Instance = this; }

void RewardHandler::onEnable() {
    if (subscribed_) return;
    const engine::Handle<RewardHandler> me(this);
    // Either way the prompt says what the player has earned so far: a close
    // after the reward report reads as success, a failed show after an earlier
    // report too, since OK pays exactly what the prompt promises.
    closedToken_ = AdMob_Manager::OnRewardAdClosed.subscribe([me] {
        if (RewardHandler* h = me.get()) h->ShowPromp(h->rewardSuccess);
    });
    failedToken_ = AdMob_Manager::OnRewardAdFailedToShow.subscribe([me](const engine::AdError&) {
        if (RewardHandler* h = me.get()) h->ShowPromp(h->rewardSuccess);
    });
    subscribed_ = true;
}

void RewardHandler::onDisable() {
    if (!subscribed_) return;
    AdMob_Manager::OnRewardAdClosed.unsubscribe(closedToken_);
    AdMob_Manager::OnRewardAdFailedToShow.unsubscribe(failedToken_);
    subscribed_ = false;
}

void RewardHandler::GetReward(int rew) {
    rewardSuccess = true;
    reward = rew;
    if (!prompGo) {
        // No OK to press: the reward must not wait behind a prompt that never shows.
        engine::Log::warning("RewardHandler: no reward prompt panel; the reward is paid at once");
        CloseWindowAndGetReward();
        return;
    }
    ShowPromp(true);
}

void RewardHandler::ShowPromp(bool success) {
    if (!prompGo) {
        engine::Log::warning("RewardHandler: no reward prompt panel to show");
        return;
    }
    prompGo->setActive(true);
    if (prompText) prompText->setText(success ? kSuccessText : kSkippedText);
}

void RewardHandler::CloseWindowAndGetReward() {
    if (prompGo) prompGo->setActive(false);
    if (!rewardSuccess) return;
    HealthSystem* health = healthSystem.get();
    if (reward == kRewardLives && !health) {
        health = HealthSystem::Instance.get();
        engine::Log::warning("RewardHandler: no lives link in the scene; the lives go to the running HealthSystem");
    }
    // Lives with nobody to take them stay earned: the next close shows success again.
    if (!GrantReward(reward, health)) return;
    rewardSuccess = false;
}

// --- small components ------------------------------------------------------------------------------

void AdInitialiser::start() { engine::Object::dontDestroyOnLoad(gameObject()); }

void AdvertPlease::start() { engine::Log::error("TODO: deprecate AdvertPlease"); }
