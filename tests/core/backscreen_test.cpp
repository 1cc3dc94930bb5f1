#include "core/backscreen.h"

#include "engine/audio/audio_listener.h"
#include "engine/scene/application.h"
#include "engine/services/platform_services.h"
#include "engine/services/scripted_http_client.h"
#include "services/cross_platform_manager.h"
#include "tests/core/core_fixture.h"
#include "tests/support/ias_fixtures.h"

namespace {

using engine::GameObject;

class BackscreenTest : public CoreTest {
protected:
    GameManager* gm = nullptr;
    Backscreen_Manager* dialogs = nullptr;
    GameObject* dialog = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        GameObject* managers = GameObject::create("managers");
        gm = managers->addComponent<GameManager>();
        managers->addComponent<FrameTicker>();
        dialogs = managers->addComponent<Backscreen_Manager>();
        managers->addComponent<RatingPopupManager>();
        dialog = GameObject::create("quit_dialog");
        dialog->setActive(false);
        GameObject::create("UI Root")->addComponent<Rooter>()->BackScreen_Prefab = dialog;
        frame();
    }

    void pressBack() {
        engine::Input::injectKeyDown(engine::Input::backKey);
        engine::Input::update(1.0f / 60.0f);
        frame();
        engine::Input::injectKeyUp(engine::Input::backKey);
        engine::Input::update(1.0f / 60.0f);
    }

    GameObject* button(Backscreen_Handler::buttons kind) {
        GameObject* b = GameObject::create("button", dialog->transform());
        b->addComponent<Backscreen_Handler>()->button = kind;
        return b;
    }
};

TEST_F(BackscreenTest, BackKeyOpensAndTheNoButtonCloses) {
    // Cross-promotion with a stored model (slot 1: four adverts, slot 2: two)
    // and no network, so only the stored model rotates.
    auto http = std::make_unique<engine::ScriptedHttpClient>();
    http->setReachability(engine::NetworkReachability::NotReachable);
    engine::PlatformServices::setHttp(std::move(http));
    citydrive_test::storeAdModel(citydrive_test::adModel({citydrive_test::adSlot(1, 4), citydrive_test::adSlot(2, 2)}));
    GameObject* services = GameObject::create("services");
    services->addComponent<CrossPlatformManager>();
    services->addComponent<IAS_Manager>();
    frames(IAS_Manager::kSetUpDelayFrames + 3);
    ASSERT_TRUE(IAS_Manager::Instance->storeSupportsIAS());
    // The set-up moved each stored slot on once: slot 1 to "b", slot 2 to "b".
    auto position = [](int slot) { return ias::GetAdSlotData(IAS_Manager::Instance->advertData(), 0, slot)->lastSlotId; };
    ASSERT_EQ(position(1), 1);
    ASSERT_EQ(position(2), 1);
    int forced = 0;
    IAS_Manager::OnForceChangeWanted.subscribe([&] { ++forced; });

    pressBack();
    EXPECT_TRUE(dialogs->windowState());
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(StateManager::_backScreenOpen);
    EXPECT_FALSE(StateManager::allClear());
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-6f);
    EXPECT_FALSE(engine::AudioListener::pause());

    // Back again is "back to the game".
    pressBack();
    EXPECT_FALSE(dialogs->windowState());
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(StateManager::_backScreenOpen);
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    pressBack();
    EXPECT_TRUE(dialogs->windowState());
    button(Backscreen_Handler::buttons::no)->sendMessage("onClick");
    EXPECT_FALSE(dialogs->windowState());
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(StateManager::_backScreenOpen);
    // Back in the game, slots 1 and 2 move on and the views pick again after
    // each; the feed has no slot 0, so that refresh does nothing.
    EXPECT_EQ(position(1), 2);
    EXPECT_EQ(position(2), 0);
    EXPECT_EQ(forced, 2);
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(BackscreenTest, ClosingRestoresTheScaleThatWasThere) {
    struct Case {
        const char* name;
        bool paused;
        float target;
        float after;
    };
    const Case cases[] = {
        {"normal", false, 1.0f, 1.0f},
        {"slow motion", false, 0.3f, 0.3f},
        {"paused", true, 1.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        FrameTicker::doingPause = c.paused;
        FrameTicker::tutorialTarg = c.target;
        dialogs->openWindow();
        frame();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-6f) << c.name;
        dialogs->closeWindow();
        frame();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.after) << c.name;
        EXPECT_EQ(FrameTicker::doingPause, c.paused) << c.name;
    }
}

// Only the recorded manager answers the back key, also when another one ticks
// before it: the dialog's "no" button closes through the recorded one alone.
TEST_F(BackscreenTest, OnlyTheRecordedManagerAnswersTheBackKey) {
    // The fixture's manager (on the first object, so it ticks first) becomes the ignored one.
    auto* recorded = GameObject::create("later_managers")->addComponent<Backscreen_Manager>();
    Backscreen_Manager::Instance = recorded;
    frame();
    for (int round = 0; round < 2; ++round) {
        pressBack();
        EXPECT_TRUE(recorded->windowState()) << round;
        EXPECT_FALSE(dialogs->windowState()) << round;
        EXPECT_TRUE(dialog->activeSelf()) << round;
        button(Backscreen_Handler::buttons::no)->sendMessage("onClick");
        EXPECT_FALSE(dialog->activeSelf()) << round;
        EXPECT_FALSE(recorded->windowState()) << round;
    }
}

// A scene without its quit dialog must not freeze the world behind a dialog
// that is not there to be closed.
TEST_F(BackscreenTest, MissingDialogIsNotOpened) {
    Rooter::Instance->BackScreen_Prefab.reset();
    engine::LogCapture log;
    pressBack();
    EXPECT_TRUE(log.contains("Quit dialog not available"));
    EXPECT_FALSE(dialogs->windowState());
    EXPECT_FALSE(StateManager::_backScreenOpen);
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(BackscreenTest, BackKeyIsIgnoredWhileLoading) {
    StateManager::loadingStarted();
    pressBack();
    EXPECT_FALSE(dialogs->windowState());
    EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(BackscreenTest, ReopenedDialogIsListedOnceAndStaysClosedAfterUnhide) {
    dialogs->openWindow();
    dialogs->closeWindow();
    dialogs->openWindow();
    EXPECT_EQ(gm->activeUIPrefabs.size(), 1u);
    dialogs->closeWindow();
    gm->unHideAllPrefabs();
    EXPECT_FALSE(dialog->activeSelf());
}

// Play entered under the open dialog (the race intro's ShowHud, the intro
// hand-off timer) leaves it on top and closable, and the hand-off waits for
// the world to run again.
TEST_F(BackscreenTest, PlayStartingUnderTheDialogLeavesItOnTopAndClosable) {
    GameObject* hud = GameObject::create("hud");
    hud->setActive(false);
    Rooter::Instance->MobileHUD_Prefab = hud;
    auto* screens = GameObject::find("managers")->addComponent<Screen_Manager>();
    frame();

    pressBack();
    ASSERT_TRUE(dialogs->windowState());
    screens->ShowHud(true, true);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    ASSERT_FALSE(gm->activeUIPrefabs.empty());
    EXPECT_EQ(gm->activeUIPrefabs.back().get(), dialog);

    GameManager::setPlayerInGame(false);
    Screen_Manager::debugTimer = 0.1f;
    StateManager::evalIntroOpened();
    frames(30);
    EXPECT_FLOAT_EQ(Screen_Manager::debugTimer, 0.1f);
    EXPECT_FALSE(GameManager::playerInGame());
    EXPECT_TRUE(dialog->activeSelf());

    pressBack();
    EXPECT_FALSE(dialogs->windowState());
    EXPECT_FALSE(dialog->activeSelf());
    frames(5);
    EXPECT_TRUE(GameManager::playerInGame());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
}

TEST_F(BackscreenTest, RateKeepsTheDialogOpenAndYesQuits) {
    engine::PlatformServices::urlOpener().setAllowedHosts({"play.google.com"});
    dialogs->openWindow();
    button(Backscreen_Handler::buttons::rate)->sendMessage("onClick");
    // The build targets Google Play: this game's page there.
    EXPECT_EQ(engine::PlatformServices::urlOpener().opened(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=" +
                                       engine::Application::identity().identifier});
    EXPECT_TRUE(dialogs->windowState());
    EXPECT_FALSE(engine::Application::quitRequested());
    button(Backscreen_Handler::buttons::yes)->sendMessage("onClick");
    EXPECT_TRUE(engine::Application::quitRequested());
}

}  // namespace
