// The reward buttons and the reward prompt: what the prompt says after each
// way an advert can end, and what its OK pays.

#include "core/frame_ticker.h"
#include "engine/core/preferences.h"
#include "engine/ui/ui_label.h"
#include "services/ad_handler.h"
#include "tests/services/adverts_fixture.h"
#include "vehicles/health_system.h"

using engine::AdLoadScript;
using engine::AdShowScript;

namespace {

constexpr const char* kSuccess = RewardHandler::kSuccessText;
constexpr const char* kSkipped = RewardHandler::kSkippedText;
constexpr const char* kHidden = "(no prompt)";

int money() { return engine::PlayerPrefs::getInt("pMoney", 0); }
int lives() { return engine::PlayerPrefs::getInt("pHealth", 10); }

class RewardsTest : public AdvertsTest {
protected:
    AdHandler* adverts = nullptr;
    RewardHandler* rewards = nullptr;
    HealthSystem* health = nullptr;
    engine::GameObject* prompt = nullptr;
    engine::UILabel* promptText = nullptr;
    // The adverts the network has opened, as the desktop's stand-in holds them.
    std::vector<std::shared_ptr<engine::AdvertSession>> shown;

    // The advert objects, the prompt and the lives, as the game's scene has them.
    void build(bool withPrompt = true) {
        network->setShowPresenter([this](std::shared_ptr<engine::AdvertSession> s) { shown.push_back(std::move(s)); });
        createManager(record({{"unit-0", "unit-1"}}));
        adverts = manager->gameObject()->addComponent<AdHandler>();
        health = engine::GameObject::create("HUD")->addComponent<HealthSystem>();
        if (withPrompt) {
            prompt = engine::GameObject::create("RewardPrompt_Panel");
            promptText = prompt->addComponent<engine::UILabel>();
            prompt->setActive(false);
            rewards = engine::GameObject::create("RewardHandler")->addComponent<RewardHandler>();
            rewards->prompGo = prompt;
            rewards->prompText = promptText;
            rewards->healthSystem = health;
        }
        ASSERT_TRUE(initialise());
        ticks(2);
        ASSERT_TRUE(manager->rewardIsReady[0]);
    }

    void press(const std::string& button) {
        adverts->OnClickReward(engine::GameObject::create(button));
        ticks(5);
    }

    // What the network reports, delivered from its own thread.
    void report(const std::string& what) {
        const engine::RewardedAdHandlers sdk = manager->adMobRewardedAd[0]->handlers();
        if (what == "reward") sdk.userEarnedReward(engine::AdReward{});
        if (what == "close") sdk.closed();
        if (what == "failed show") sdk.failedToShow(engine::AdError{});
        ticks(2);
    }

    std::string promptSays() const {
        return prompt && prompt->activeSelf() ? promptText->text() : std::string(kHidden);
    }

    void pressOk() { rewards->CloseWindowAndGetReward(); }
};

}  // namespace

TEST_F(RewardsTest, ThePromptSaysWhatWasEarnedAndOkPaysItOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> reports;  // after the advert opened
        std::vector<std::string> prompts;  // after each report
        int okPresses;
        int paid;
    } cases[] = {
        {"watched to the end, closed", {"reward", "close"}, {kSuccess, kSuccess}, 1, 1000},
        {"closed at 2 s", {"close"}, {kSkipped}, 1, 0},
        {"closed, then a late reward report", {"close", "reward"}, {kSkipped, kSuccess}, 1, 1000},
        {"two reward reports", {"reward", "reward", "close"}, {kSuccess, kSuccess, kSuccess}, 1, 1000},
        {"OK twice in one frame", {"reward", "close"}, {kSuccess, kSuccess}, 2, 1000},
        // A second press's show failing under a watched advert: OK still pays, so the prompt says so.
        {"rewarded, then a second show fails", {"reward", "failed show", "close"}, {kSuccess, kSuccess, kSuccess}, 1,
         1000},
    };
    for (const Case& c : cases) {
        restart();
        installServices();
        shown.clear();
        build();
        const int before = money();
        press("Ad_FreeCash_btn");
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(promptSays(), kHidden) << c.what;
        std::vector<std::string> prompts;
        for (const std::string& r : c.reports) {
            report(r);
            prompts.push_back(promptSays());
        }
        EXPECT_EQ(prompts, c.prompts) << c.what;
        for (int i = 0; i < c.okPresses; ++i) pressOk();
        EXPECT_EQ(promptSays(), kHidden) << c.what;
        EXPECT_EQ(money() - before, c.paid) << c.what;
        // Paid for with the player's time: on disk at once.
        EXPECT_EQ(storedIntAfterCrash("pMoney", 0) - before, c.paid) << c.what;
    }
}

TEST_F(RewardsTest, NoAdvertNoPay) {
    // A failed show: skipped at once; the retry's advert opens as soon as it arrives.
    build();
    network->queueShow(AdShowScript::failedToShow(engine::AdErrorCode::InternalError, "Internal error."));
    press("Ad_FreeCash_btn");
    EXPECT_EQ(promptSays(), kSkipped);
    pressOk();
    EXPECT_EQ(money(), 0);
    ticks(6);
    EXPECT_EQ(shown.size(), 1u);

    // No fill after a press: no prompt, nothing paid, the failure counted.
    restart();
    installServices();
    shown.clear();
    network->queueLoad("unit-0", AdLoadScript::loaded());
    network->setDefaultLoad(AdLoadScript::noFill());
    build();
    manager->DestroyRewardAd(0);
    press("Ad_FreeCash_btn");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(promptSays(), kHidden);
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(eventsNamed("reward_ad_load_failed").front(), "error=3");
}

TEST_F(RewardsTest, TheButtonsNameTheReward) {
    build();
    // Any other name keeps the reward of the last press: money from the start.
    press("some_other_btn");
    report("reward");
    report("close");
    pressOk();
    EXPECT_EQ(money(), 1000);

    FrameTicker::doEndLive(true);
    ticks(6, 1.0f);  // the slot reloads
    press("Ad_FreeLife_btn");
    report("reward");
    report("close");
    pressOk();
    pressOk();
    EXPECT_EQ(lives(), 13);
    EXPECT_FALSE(FrameTicker::endLivesScreen);
    EXPECT_EQ(money(), 1000);

    ticks(6, 1.0f);
    press("some_other_btn");
    report("reward");
    report("close");
    pressOk();
    EXPECT_EQ(lives(), 16);
}

TEST_F(RewardsTest, ASecondAdHandlerForwardsItsPressesAndDoesNotListen) {
    build();
    auto* duplicate = engine::GameObject::create("LaterScene")->addComponent<AdHandler>();
    EXPECT_TRUE(log().contains("Duplicate AdHandler instance."));
    EXPECT_EQ(AdHandler::self.get(), adverts);
    duplicate->OnClickReward(engine::GameObject::create("Ad_FreeLife_btn"));
    ticks(5);
    EXPECT_EQ(adverts->currentReward, AdHandler::RewardType::life);
    EXPECT_EQ(shown.size(), 1u);
    report("reward");
    report("close");
    EXPECT_EQ(rewards->reward, RewardHandler::kRewardLives);
    pressOk();
    EXPECT_EQ(lives(), 13);
    EXPECT_EQ(money(), 0);
}

TEST_F(RewardsTest, ARewardWithNobodyToShowItIsPaidAtOnce) {
    build(false);
    press("Ad_FreeCash_btn");
    report("reward");
    EXPECT_TRUE(log().contains("no reward prompt in this scene; the reward is paid at once"));
    EXPECT_EQ(money(), 1000);

    // Lives with no HealthSystem to take them wait for one.
    engine::Object::destroyImmediate(health->gameObject());
    report("close");
    ticks(6, 1.0f);
    press("Ad_FreeLife_btn");
    report("reward");
    ticks(5);
    EXPECT_EQ(lives(), 10);
    health = engine::GameObject::create("HUD2")->addComponent<HealthSystem>();
    ticks(2);
    EXPECT_EQ(lives(), 13);
    ticks(20);
    EXPECT_EQ(lives(), 13);
}

TEST_F(RewardsTest, APromptWithoutItsLivesLinkUsesTheRunningHealthSystem) {
    build();
    rewards->healthSystem = nullptr;
    press("Ad_FreeLife_btn");
    report("reward");
    report("close");
    pressOk();
    EXPECT_EQ(lives(), 13);
    EXPECT_TRUE(log().contains("no lives link in the scene"));
}

TEST_F(RewardsTest, AddPlayerMoneyPaysAndIsOnNoButton) {
    build();
    adverts->AddPlayerMoney();
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(network->showCalls(), 0);
}
