#pragma once
// The game's side of rewarded adverts.
//
// AdHandler: the advert policy behind the reward buttons. A press records
// the reward the button stands for ("Ad_FreeCash_btn" 1000 money,
// "Ad_FreeLife_btn" three lives back) and asks the advertising manager to
// show slot 0; when the network reports the reward, it hands the reward to
// the prompt. It lives across scene loads; a second one (a later scene's)
// forwards its presses to the first and does not listen itself, so one
// report never pays twice.
//
// RewardHandler: the reward prompt, a modal panel with a message and "OK".
// It tells the player whether the advert earned the reward and pays it when
// OK is pressed: once per earned reward, and only when the prompt says so.
// Every payment saves the store at once.
//
// AdInitialiser keeps its object across scene loads; AdvertPlease is a
// leftover that only writes a log line.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"

class HealthSystem;

class AdHandler : public engine::ComponentOf<AdHandler> {
public:
    enum class RewardType { money, life };

    static engine::Handle<AdHandler> self;
    // The reward the player last asked for; kept between presses.
    RewardType currentReward = RewardType::money;

    // A reward button's action, given the button's own object.
    void OnClickReward(engine::GameObject* button);
    // 1000 money at once, for a scene control; no player button carries it.
    void AddPlayerMoney();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void resetStatics() { self.reset(); }

private:
    void RewardReported();

    bool duplicate_ = false;
    bool subscribed_ = false;
    int rewardToken_ = 0;
    // A reward reported with no prompt to take it and no lives to give yet.
    int pendingReward_ = 0;
};

class RewardHandler : public engine::ComponentOf<RewardHandler> {
public:
    // Reward codes.
    static constexpr int kRewardLives = 1;
    static constexpr int kRewardMoney = 2;
    static constexpr int kMoneyPaid = 1000;

    static constexpr const char* kSuccessText = "You\u2019ve successfully watched an advert, here is your reward!";
    static constexpr const char* kSkippedText = "Advert skipped, please watch the full advert to claim your reward.";

    // The last one created.
    static engine::Handle<RewardHandler> Instance;

    // Scene data.
    engine::Handle<HealthSystem> healthSystem;
    engine::Handle<engine::GameObject> prompGo;
    engine::Handle<engine::UILabel> prompText;

    // The code of the last earned reward, and whether it waits to be paid.
    int reward = 0;
    bool rewardSuccess = false;

    void GetReward(int rew);
    void ShowPromp(bool success);
    // The prompt's "OK".
    void CloseWindowAndGetReward();

    // Pays a reward now (lives through `health`); false when it cannot yet
    // (lives with no HealthSystem). The store is saved after a payment.
    static bool GrantReward(int rewardCode, HealthSystem* health);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void resetStatics() { Instance.reset(); }

private:
    bool subscribed_ = false;
    int closedToken_ = 0;
    int failedToken_ = 0;
};

class AdInitialiser : public engine::ComponentOf<AdInitialiser> {
public:
    void start() override;
};

class AdvertPlease : public engine::ComponentOf<AdvertPlease> {
public:
    void start() override;
};
