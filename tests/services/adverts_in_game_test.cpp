// Rewarded adverts, the consent screen and the rating popup where a player
// meets them: the real game booted headless, clicked through its widgets.

#include <thread>

#include "content/src/advert_stand_in.h"
#include "core/backscreen.h"
#include "engine/core/preferences.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_label.h"
#include "services/ad_handler.h"
#include "services/admob_manager.h"
#include "services/click_lock_manager.h"
#include "services/rating_popup_manager.h"
#include "tests/support/game_harness.h"

using citydrive_test::GameHarness;

namespace {

// Frames with a moment between them: the advert network answers on its own thread.
bool runUntil(GameHarness& game, const std::function<bool()>& condition, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !condition(); ++i) {
        game.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

std::string textOf(const std::string& object, const std::string& child) {
    engine::GameObject* o = GameHarness::find(object);
    engine::Transform* t = o ? o->transform()->find(child) : nullptr;
    auto* l = t ? t->gameObject()->getComponent<engine::UILabel>() : nullptr;
    return l ? l->text() : "(none)";
}

bool advertReady() { return AdMob_Manager::instance && AdMob_Manager::instance->rewardIsReady[0]; }
bool advertUp() { return GameHarness::find("AdvertStandIn_Panel") != nullptr; }
bool promptUp() { return GameHarness::find("RewardPrompt_Panel") != nullptr; }
int money() { return engine::PlayerPrefs::getInt("pMoney", 0); }

std::filesystem::path playerFolder(const char* name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("citydrive-adverts-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(AdvertsInGame, ANewPlayerEarnsFreeCashByWatchingTheWholeAdvert) {
    const std::filesystem::path dir = playerFolder("free-cash");
    GameHarness::Settings settings;
    settings.dataDir = dir;
    {
        GameHarness game(settings);
        ASSERT_TRUE(game.bootToGarage());
        // The consent screen, answered as offered on the way in.
        EXPECT_EQ(engine::PlayerPrefs::getInt("personalisation_granted", 0), 1);
        ASSERT_TRUE(runUntil(game, advertReady));
        const int before = money();

        // Closed with the back key after a second: no reward, and no quit dialog.
        ASSERT_TRUE(game.click("Ad_FreeCash_btn"));
        ASSERT_TRUE(runUntil(game, advertUp));
        EXPECT_EQ(textOf("AdvertStandIn_Panel", "title"), "ADVERT (local stand-in)");
        EXPECT_EQ(textOf("AdvertStandIn_Panel", "unit"), "standin/rewarded/floor_high");
        EXPECT_EQ(textOf("AdvertStandIn_Panel", "countdown"), "Reward in 5 s");
        // The advert covers the garage: its buttons take no press.
        EXPECT_FALSE(game.pressable(game.find("Ad_FreeCash_btn")));
        game.frames(60);
        EXPECT_EQ(textOf("AdvertStandIn_Panel", "countdown"), "Reward in 4 s");
        game.pressKey(engine::Input::backKey);
        EXPECT_FALSE(advertUp());
        ASSERT_TRUE(runUntil(game, promptUp));
        EXPECT_FALSE(Backscreen_Manager::Instance->windowState());
        EXPECT_EQ(textOf("RewardPrompt_Panel", "text"), RewardHandler::kSkippedText);
        // The prompt is modal too: no second advert starts under it.
        EXPECT_FALSE(game.pressable(game.find("Ad_FreeCash_btn")));
        ASSERT_TRUE(game.click("btn_reward_ok"));
        EXPECT_EQ(money(), before);

        // Watched for 5 s, then closed: the prompt pays 1000.
        ASSERT_TRUE(runUntil(game, advertReady));  // the slot reloads 5 s after the close
        ASSERT_TRUE(game.click("Ad_FreeCash_btn"));
        ASSERT_TRUE(runUntil(game, advertUp));
        game.frames(300);
        EXPECT_EQ(textOf("AdvertStandIn_Panel", "countdown"), AdvertStandInPanel::kEarnedText);
        ASSERT_TRUE(game.click("btn_advert_close"));
        ASSERT_TRUE(runUntil(game, promptUp));
        EXPECT_EQ(textOf("RewardPrompt_Panel", "text"), RewardHandler::kSuccessText);
        ASSERT_TRUE(game.click("btn_reward_ok"));
        EXPECT_FALSE(promptUp());
        EXPECT_EQ(money(), before + 1000);

        // The back key is the game's again.
        game.pressKey(engine::Input::backKey);
        EXPECT_TRUE(Backscreen_Manager::Instance->windowState());
        game.stop();

        // The store opened again, as the next start reads it.
        engine::PlayerPrefs::open(dir / engine::PlayerPrefs::kFileName);
        EXPECT_EQ(money(), before + 1000);
        engine::PlayerPrefs::close();
    }
    std::filesystem::remove_all(dir);
}

TEST(AdvertsInGame, TheConsentScreenReturnsUntilThePlayerGrants) {
    const std::filesystem::path dir = playerFolder("consent");
    GameHarness::Settings settings;
    settings.dataDir = dir;
    settings.answerConsent = false;
    {
        GameHarness game(settings);
        ASSERT_TRUE(game.bootToGarage());
        ASSERT_NE(game.find("AdPersonalisation_Panel"), nullptr);
        // Modal over the garage: a press where the garage's button lies reaches nothing.
        engine::GameObject* freeCash = game.find("Ad_FreeCash_btn");
        ASSERT_NE(freeCash, nullptr);
        EXPECT_FALSE(game.pressable(freeCash));
        game.clickAt(game.screenPoint(freeCash));
        game.frames(5);
        EXPECT_FALSE(AdMob_Manager::instance->rewardWantedVisible[0]);

        ASSERT_TRUE(game.click("btn_consent_manage"));
        EXPECT_EQ(textOf("btn_consent_manage", "caption"), "CLOSE\nPREFERENCES");
        ASSERT_TRUE(game.click("btn_consent_toggle"));
        EXPECT_EQ(textOf("btn_consent_continue", "caption"), "DECLINE & CONTINUE\nUNPERSONALISED");
        ASSERT_TRUE(game.click("btn_consent_toggle"));
        EXPECT_EQ(textOf("btn_consent_continue", "caption"), "CONTINUE\nPERSONALISED");
        ASSERT_TRUE(game.click("btn_consent_toggle"));
        ASSERT_TRUE(game.click("btn_consent_manage"));
        EXPECT_EQ(textOf("btn_consent_manage", "caption"), "MANAGE\nPREFERENCES");
        ASSERT_TRUE(game.click("btn_consent_continue"));
        EXPECT_EQ(game.find("AdPersonalisation_Panel"), nullptr);
        EXPECT_EQ(engine::PlayerPrefs::getInt("personalisation_granted", -1), 0);
        EXPECT_TRUE(game.pressable(freeCash));
    }
    for (bool grantsNow : {true, false}) {
        GameHarness game(settings);
        ASSERT_TRUE(game.bootToGarage());
        // After the decline the screen is back; after the grant it stays away.
        ASSERT_EQ(game.find("AdPersonalisation_Panel") != nullptr, grantsNow);
        if (grantsNow) {
            ASSERT_TRUE(game.click("btn_consent_continue"));
            EXPECT_EQ(engine::PlayerPrefs::getInt("personalisation_granted", -1), 1);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(AdvertsInGame, AGoodRatingGoesToTheStoresReviewUnderTheLock) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    // The evaluation screen's close opens it; here it is opened directly.
    RatingPopupManager::instance->ShowScreen(false);
    game.frames(2);
    ASSERT_NE(game.find("RatingPopup_Panel"), nullptr);
    EXPECT_EQ(game.find("btn_rate_submit"), nullptr);
    EXPECT_FALSE(game.pressable(game.find("Ad_FreeCash_btn")));
    ASSERT_TRUE(game.click("4"));
    ASSERT_TRUE(game.click("btn_rate_submit"));
    EXPECT_EQ(game.find("RatingPopup_Panel"), nullptr);
    // The store's review answers from its own thread, and its end lifts the lock.
    ASSERT_TRUE(runUntil(game, [&game] { return game.log().contains("Toast: Thanks for your City Drive feedback!"); }));
    EXPECT_TRUE(game.log().contains("In-app review stand-in: review flow shown"));
    EXPECT_EQ(ClickLockManager::Instance->activeClickLockCount(), 0);
    EXPECT_EQ(game.find("ClickLock_Panel"), nullptr);
    EXPECT_TRUE(game.pressable(game.find("Ad_FreeCash_btn")));
}
