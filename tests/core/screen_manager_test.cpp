#include "core/screen_manager.h"

#include <locale>

#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_manager.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "services/firebase_manager.h"
#include "tests/core/core_fixture.h"
#include "tests/support/service_doubles.h"
#include "world/c_object.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class CountingObject : public engine::ComponentOf<CountingObject, CObject> {
public:
    int restores = 0;
    void RestoreMe() override { ++restores; }
};

// The managers, the widget root with its panels, and a city with a garage,
// a game camera, a race track and a world object: what the screen manager moves between.
class ScreenManagerTest : public CoreTest {
protected:
    GameObject* managers = nullptr;
    GameManager* gm = nullptr;
    Screen_Manager* screens = nullptr;
    Rooter* rooter = nullptr;
    GameObject* hud = nullptr;
    GameObject* bonus = nullptr;
    GameObject* levelEnd = nullptr;
    GameObject* container = nullptr;
    GameObject* garageSet = nullptr;
    engine::Camera* camera = nullptr;
    RaceHandler* track = nullptr;
    CountingObject* worldObject = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        engine::SceneManager::registerScene("scene_Main", 0, [] {});
        engine::SceneManager::registerScene("scene_TheCrazy", 1, [] {});
        engine::SceneManager::loadScene("scene_TheCrazy");

        managers = GameObject::create("managers");
        gm = managers->addComponent<GameManager>();
        screens = managers->addComponent<Screen_Manager>();
        managers->addComponent<RatingPopupManager>();

        GameObject* root = GameObject::create("UI Root");
        rooter = root->addComponent<Rooter>();
        hud = panel("hud");
        bonus = panel("bonus");
        levelEnd = panel("level_end");
        rooter->MobileHUD_Prefab = hud;
        rooter->BonusText_Prefab = bonus;
        rooter->ComboText_Prefab = panel("combo");
        rooter->ConfirmLevelEnd_Prefab = levelEnd;

        container = GameObject::create("xx_named_Garage_Container");
        container->transform()->setPosition({0, 0, -600});
        garageSet = GameObject::create("turntable", container->transform());
        garageSet->setActive(false);
        GameObject* rig = GameObject::create("rig");
        rig->transform()->setPosition({5, 5, 5});
        GameObject* cam = GameObject::create("Main Camera", rig->transform());
        camera = cam->addComponent<engine::Camera>();
        cam->addComponent<CamEffects>();
        cam->transform()->setLocalPosition({1, 2, 3});

        track = GameObject::create("track")->addComponent<RaceHandler>();
        GameObject::create("sub_triggers", track->transform());
        track->levelBits = GameObject::create("track_bits", track->transform());
        worldObject = GameObject::create("cone")->addComponent<CountingObject>();
    }

    static GameObject* panel(const char* name) {
        GameObject* p = GameObject::create(name);
        p->setActive(false);
        return p;
    }

    GameObject* playerCar() {
        GameObject* car = GameObject::create("player_car");
        Motorcycle_Controller::_playerCar = car->addComponent<Motorcycle_Controller>();
        return car;
    }
};

TEST_F(ScreenManagerTest, GarageOpens) {
    // Analytics ready, so the garage's screen view goes straight to the SDK.
    citydrive_test::AnalyticsRecorder analytics;
    managers->addComponent<FirebaseManager>();
    frame();
    analytics.finishDependencyCheck();
    frames(2);
    ASSERT_TRUE(FirebaseManager::IsInitialised());

    gm->displayPrefab(hud);
    GameManager::setPlayerInGame(true);
    engine::Handle<GameObject> car(playerCar());

    screens->GotoGarage();
    EXPECT_TRUE(GameManager::playerInGarage());
    EXPECT_FALSE(GameManager::playerInGame());
    EXPECT_TRUE(StateManager::_carSelectOpen);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(gm->activeUIPrefabs.empty());
    EXPECT_FALSE(car);
    EXPECT_TRUE(garageSet->activeSelf());
    EXPECT_EQ(camera->transform()->position(), Vector3(0, 0, -600));
    EXPECT_FALSE(camera->enabled());
    EXPECT_FALSE(track->triggersOn());
    EXPECT_FALSE(track->levelBits->activeSelf());
    EXPECT_EQ(worldObject->restores, 1);
    EXPECT_EQ(analytics.countEvents("screen_view"), 1u);
    EXPECT_TRUE(analytics.hasEvent("screen_view", "screen_name", "garage"));
}

TEST_F(ScreenManagerTest, GarageNotAvailableOnlyResetsTheCamera) {
    StateManager::controlSelectOpened();
    engine::Handle<GameObject> car(playerCar());
    screens->GotoGarage();
    EXPECT_EQ(camera->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(camera->transform()->localRotation(), engine::Quaternion::euler({0, 180, 0}));
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(car);
    EXPECT_FALSE(garageSet->activeSelf());
    EXPECT_FALSE(GameManager::playerInGarage());
    EXPECT_EQ(worldObject->restores, 0);
}

TEST_F(ScreenManagerTest, LevelSelectDuringARaceOrMissionOnlyEndsIt) {
    for (bool mission : {false, true}) {
        if (mission) {
            MissionManager::currentMission = GameObject::create("mission")->addComponent<MissionHandler>();
        } else {
            RaceManager::currentRace = track;
            track->myState = RaceHandler::RaceState::PLAYING;
        }
        FrameTicker::doEndLive(true);
        const int closes = HealthSystem::closeCount;
        screens->GotoLevelSelect(false);
        EXPECT_EQ(HealthSystem::closeCount, closes + 1) << mission;
        EXPECT_FALSE(FrameTicker::endLivesScreen) << mission;
        EXPECT_FALSE(RaceManager::currentRace) << mission;
        EXPECT_FALSE(MissionManager::currentMission) << mission;
        EXPECT_FALSE(StateManager::_controlSelectOpen) << mission;
    }
    // The next request opens it, hiding the panels but keeping them listed.
    gm->displayPrefab(hud);
    screens->loadInFrames = 2.8f;
    screens->GotoLevelSelect(false);
    EXPECT_TRUE(StateManager::_controlSelectOpen);
    EXPECT_FALSE(camera->enabled());
    EXPECT_FLOAT_EQ(screens->loadInFrames, -1.0f);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_EQ(gm->activeUIPrefabs.size(), 1u);

    // Play again without a HUD reload switches the kept panels back on.
    screens->firstTime = false;
    screens->ShowHud(false, false);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(StateManager::_controlSelectOpen);
}

TEST_F(ScreenManagerTest, FirstPlayBuildsTheHud) {
    GameObject* sky = GameObject::create("sky");
    sky->addComponent<RealSky>();
    frame();  // the sky names itself when it starts
    GameObject* stale = panel("stale");
    gm->displayPrefab(stale);
    gm->stuntsEnabled = true;
    garageSet->setActive(true);
    StateManager::carSelectOpen();
    StateManager::loadingStarted();
    camera->setEnabled(false);
    GameObject* car = playerCar();
    CamSmoothFollow::rigidBodyOverride = car->addComponent<engine::Rigidbody>();
    // A steering button left hidden since a tilt session: showing the HUD brings it back.
    CarMain::accelerometerControls = false;
    GameObject* steer = GameObject::create("btn_left");
    steer->addComponent<mobileHUD_handler>()->curButton = mobileHUD_handler::hudButtons::left;
    frame();
    steer->setActive(false);

    screens->ShowHud(false, true);
    EXPECT_FALSE(stale->activeSelf());
    std::vector<GameObject*> shown;
    for (auto& h : gm->activeUIPrefabs) shown.push_back(h.get());
    EXPECT_EQ(shown, (std::vector<GameObject*>{hud, bonus}));
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(garageSet->activeSelf());
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(GameManager::playerInGame());
    EXPECT_FALSE(GameManager::playerInGarage());
    EXPECT_FALSE(StateManager::_carSelectOpen);
    EXPECT_FALSE(StateManager::_currentlyLoading);
    // The car is handed to the chase camera.
    EXPECT_TRUE(CamSmoothFollow::newTargetFlag);
    EXPECT_FALSE(CamSmoothFollow::rigidBodyOverride);
    EXPECT_FLOAT_EQ(screens->loadInFrames, 2.8f);
    EXPECT_FALSE(screens->firstTime);
    EXPECT_TRUE(steer->activeSelf());
    // The sky is off for the rest of the frame only.
    EXPECT_FALSE(sky->activeSelf());
    frame();
    EXPECT_TRUE(sky->activeSelf());
}

TEST_F(ScreenManagerTest, IntroHandOffCountsPhysicsStepsNotFrameTime) {
    for (float frameTime : {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 120.0f}) {
        GameManager::setPlayerInGame(false);
        Screen_Manager::debugTimer = 0.1f;
        StateManager::evalIntroOpened();
        frame();  // starts the components
        Screen_Manager::debugTimer = 0.1f;
        int frames = 0;
        while (!GameManager::playerInGame() && frames < 50) {
            engine::Engine::runFrame(frameTime);
            ++frames;
        }
        EXPECT_EQ(frames, 5) << frameTime;
        EXPECT_FLOAT_EQ(Screen_Manager::debugTimer, 0.0f);
        EXPECT_FALSE(StateManager::_evalIntroOpen);
    }
}

// Play does not start behind a screen that froze the world: the hand-off
// holds while any freeze lasts, then takes its five frames.
TEST_F(ScreenManagerTest, IntroHandOffWaitsWhileTheWorldIsFrozen) {
    frame();  // starts the components
    struct Case {
        const char* name;
        bool* flag;
    };
    const Case cases[] = {
        {"paused", &FrameTicker::doingPause},
        {"quit dialog", &FrameTicker::doingBackScreen},
        {"end of lives", &FrameTicker::endLivesScreen},
        {"focus lost", &FrameTicker::focusPause},
    };
    for (const Case& c : cases) {
        GameManager::setPlayerInGame(false);
        *c.flag = true;
        Screen_Manager::debugTimer = 0.1f;
        frames(20);
        EXPECT_FLOAT_EQ(Screen_Manager::debugTimer, 0.1f) << c.name;
        EXPECT_FALSE(GameManager::playerInGame()) << c.name;
        *c.flag = false;
        int frames = 0;
        while (!GameManager::playerInGame() && frames < 50) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, 5) << c.name;
    }
}

// Later screen managers are ignored: they neither speed up the class-wide
// countdown nor enter play themselves.
TEST_F(ScreenManagerTest, SecondScreenManagerLeavesTheHandOffAlone) {
    auto* second = GameObject::create("more_managers")->addComponent<Screen_Manager>();
    ASSERT_EQ(Screen_Manager::Instance.get(), screens);
    frame();  // starts the components
    Screen_Manager::debugTimer = 0.1f;
    StateManager::evalIntroOpened();
    int frames = 0;
    while (!GameManager::playerInGame() && frames < 50) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(screens->firstTime);
    EXPECT_TRUE(second->firstTime);
}

TEST_F(ScreenManagerTest, GlobalActionsHonourTheirGates) {
    struct Case {
        const char* action;
        bool gateOpen;
        bool garage, levelSelect, returnDialog;
    };
    const Case cases[] = {
        {"global_garage", true, true, false, false},   {"global_garage", false, false, false, false},
        {"global_select", true, false, true, false},   {"global_select", false, false, false, false},
        {"btn_levelend", true, false, false, true},    {"btn_levelend", false, false, false, false},
        {"global_unknown", true, false, false, false},
    };
    for (const Case& c : cases) {
        StateManager::resetStatics();
        GameManager::setPlayerInGarage(false);
        gm->removeAllPrefabs();
        // The quit dialog closes every gate that these actions test.
        if (!c.gateOpen) StateManager::backScreenOpened();
        Screen_Manager::ProcessClick(c.action);
        EXPECT_EQ(GameManager::playerInGarage(), c.garage) << c.action << c.gateOpen;
        EXPECT_EQ(StateManager::_controlSelectOpen, c.levelSelect) << c.action << c.gateOpen;
        EXPECT_EQ(StateManager::_returnButtonOpen, c.returnDialog) << c.action << c.gateOpen;
        EXPECT_EQ(levelEnd->activeSelf(), c.returnDialog) << c.action << c.gateOpen;
    }
    // No developer page is known to this build: the player is told where to look.
    std::vector<std::string> toasts;
    engine::Toasts::setPresenter([&toasts](const std::string& text, float) { toasts.push_back(text); });
    Screen_Manager::ProcessClick("global_moregames");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "Search " + engine::Application::identity().companyName + " on the " +
                             CrossPlatformManager::GetCleanStoreName(true) + " to find more of our games!");

    Screen_Manager::resetStatics();
    Screen_Manager::ProcessClick("global_moregames");  // without a screen manager: nothing
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(ScreenManagerTest, MinimapActionTogglesSwitcherAndComputerDriving) {
    auto* switcher = GameObject::create("switcher")->addComponent<MaterialSwitcher>();
    GameObject* car = playerCar();
    auto* racer = car->addComponent<Competitor>();
    auto* input = car->addComponent<CarMain>();
    engine::LogCapture log;
    frame();  // the switcher names itself when it starts, switched off
    screens->buttonPressed("global_minimap");
    EXPECT_TRUE(log.contains("g_mini"));
    EXPECT_TRUE(switcher->switcherEnabled);
    EXPECT_TRUE(racer->m_AIEnabled);
    EXPECT_FALSE(input->enabled());
    screens->buttonPressed("global_minimap");
    EXPECT_FALSE(switcher->switcherEnabled);
    EXPECT_FALSE(racer->m_AIEnabled);
    EXPECT_TRUE(input->enabled());
}

// The return dialog closes the garage's own gate; its buttons must still lead
// somewhere, or it could never be closed.
TEST_F(ScreenManagerTest, ReturnDialogCanBeLeftBothWays) {
    screens->ShowHud(true, false);
    Screen_Manager::ProcessClick("btn_levelend");
    ASSERT_TRUE(StateManager::_returnButtonOpen);
    EXPECT_FALSE(StateManager::carSelectAvailable());
    EXPECT_FALSE(StateManager::loadingAvailable());

    managers->sendMessage("CloseLevelEnd");
    EXPECT_FALSE(StateManager::_returnButtonOpen);
    EXPECT_FALSE(levelEnd->activeSelf());
    EXPECT_TRUE(GameManager::playerInGame());

    Screen_Manager::ProcessClick("btn_levelend");
    ASSERT_TRUE(levelEnd->activeSelf());
    auto* confirm = GameObject::create("btn_confirm")->addComponent<Click_Handler>();
    confirm->onClick = {"GotoGarage"};
    confirm->gameObject()->sendMessage("onClick");
    EXPECT_FALSE(StateManager::_returnButtonOpen);
    EXPECT_FALSE(levelEnd->activeSelf());
    EXPECT_TRUE(GameManager::playerInGarage());
    EXPECT_TRUE(StateManager::_carSelectOpen);
}

// Without its panel the return dialog is not marked open: marked open it would
// shut the garage, the level select and the world with nothing to close it.
TEST_F(ScreenManagerTest, MissingReturnDialogLeavesTheGatesOpen) {
    rooter->ConfirmLevelEnd_Prefab.reset();
    engine::LogCapture log;
    Screen_Manager::ProcessClick("btn_levelend");
    EXPECT_TRUE(log.contains("Return dialog not available"));
    EXPECT_FALSE(StateManager::_returnButtonOpen);
    EXPECT_TRUE(StateManager::allClear());
    EXPECT_TRUE(gm->activeUIPrefabs.empty());
}

TEST_F(ScreenManagerTest, BootHandOff) {
    engine::LogCapture log;
    screens->GotoGame();  // the city scene: the managers were started in a level
    EXPECT_TRUE(log.contains("Editor: GotoGame proceeding...  CurrentlyLoading=False"));
    EXPECT_TRUE(StateManager::_controlSelectOpen);
    EXPECT_TRUE(camera->enabled());
    EXPECT_FALSE(GameManager::playerInGarage());  // the level select keeps the garage shut
    EXPECT_EQ(camera->transform()->localPosition(), Vector3(0, 0, 0));

    engine::SceneManager::loadScene("scene_Main");
    ASSERT_EQ(engine::SceneManager::activeSceneBuildIndex(), 0);
    // The managers went with the city; make them again in the first scene.
    managers = GameObject::create("managers");
    gm = managers->addComponent<GameManager>();
    screens = managers->addComponent<Screen_Manager>();
    log.clear();
    screens->GotoGame();
    EXPECT_TRUE(log.contains("Editor: Looping back to GotoGame via async menu..."));
    EXPECT_TRUE(StateManager::_currentlyLoading);
    EXPECT_TRUE(Screen_Manager::currentlyStunt);
}

TEST_F(ScreenManagerTest, StoredControlSchemeIsAppliedOnlyWhenPresent) {
    GameObject* tilt = GameObject::create("tilt_buttons");
    GameObject* touch = GameObject::create("touch_wheel");
    rooter->tiltControls = {tilt};
    rooter->touchControl = touch;
    frame();  // Rooter starts without the preference
    EXPECT_TRUE(tilt->activeSelf());
    EXPECT_TRUE(touch->activeSelf());

    engine::PlayerPrefs::setInt("usingAccelerometer", 0);
    rooter->start();
    EXPECT_FALSE(CarMain::accelerometerControls);
    EXPECT_FALSE(tilt->activeSelf());
    EXPECT_TRUE(touch->activeSelf());
}

// Losing focus freezes the world and holds audio; getting it back restores
// exactly the state before, whatever held the game then.
TEST_F(ScreenManagerTest, FocusRoundTripRestoresThePauseStateBeforeIt) {
    GameObject* health = GameObject::create("repair");
    rooter->healthScreen = health;
    managers->addComponent<FrameTicker>();
    frame();
    struct Case {
        const char* name;
        bool paused, endOfLives;
    };
    const Case cases[] = {
        {"running", false, false},
        {"paused by the player", true, false},
        {"end-of-lives screen", false, true},
        {"paused on the end-of-lives screen", true, true},
    };
    for (const Case& c : cases) {
        FrameTicker::doPause(c.paused);
        FrameTicker::doEndLive(c.endOfLives);
        health->setActive(c.endOfLives);
        frame();
        const float scaleBefore = engine::Time::timeScale();
        const bool audioBefore = engine::AudioListener::pause();

        engine::Application::setFocus(false);
        frame();
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-6f) << c.name;
        EXPECT_TRUE(engine::AudioListener::pause()) << c.name;

        engine::Application::setFocus(true);
        frame();
        EXPECT_EQ(FrameTicker::doingPause, c.paused) << c.name;
        EXPECT_EQ(FrameTicker::endLivesScreen, c.endOfLives) << c.name;
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), scaleBefore) << c.name;
        EXPECT_EQ(engine::AudioListener::pause(), audioBefore) << c.name;
        EXPECT_EQ(engine::AudioListener::pause(), c.paused || c.endOfLives) << c.name;
    }
}

// With the settings open the game stays paused after the focus comes back,
// until the settings menu resumes it.
TEST_F(ScreenManagerTest, FocusBackWithTheSettingsOpenStaysPaused) {
    GameObject* settings = GameObject::create("settings");
    rooter->Settings_Prefab = settings;
    settings->setActive(false);
    engine::Application::setFocus(false);
    engine::Application::setFocus(true);
    EXPECT_FALSE(FrameTicker::frozen());

    settings->setActive(true);
    engine::Application::setFocus(false);
    engine::Application::setFocus(true);
    EXPECT_TRUE(FrameTicker::doingPause);
    EXPECT_TRUE(engine::AudioListener::pause());
    EXPECT_FALSE(rooter->isSettingsWasOpen);
    settings->setActive(false);
    FrameTicker::doPause(false);
    EXPECT_FALSE(engine::AudioListener::pause());
}

TEST_F(ScreenManagerTest, MoneyLabelsAreGroupedWhateverTheLocale) {
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    auto* label = GameObject::create("money")->addComponent<engine::UILabel>();
    rooter->moneyLabels = {engine::Handle<engine::UILabel>(label)};
    engine::PlayerPrefs::setInt("pMoney", 1234567);
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    rooter->UpdateMoneyLabels();
    std::locale::global(previous);
    EXPECT_EQ(label->text(), "1,234,567");
}

}  // namespace
