/*
 * Drives the game manager from outside and checks what becomes visible: which panels are on, what
 * its two panel lists hold in which order, which lines are logged and which scene is active. The
 * tests share a helper that creates a manager on first use, on an object that survives scene
 * loads. The panel tests call the manager directly and look at the lists straight after each call.
 * The load tests register small scenes, start a load and then step whole frames, because the
 * loading panel and the follow-up work are spread over several of them.
 */
#include "core/game_manager.h"

#include <algorithm>

#include "engine/scene/scene_manager.h"
#include "tests/core/core_fixture.h"
#include "world/object_hide.h"

namespace {

using engine::GameObject;

class GameManagerTest : public CoreTest {
protected:
    // The manager is made on demand, so a test chooses the moment at which it first exists. The
    // result is read back through Instance, which relies on the component registering itself while
    // it is being added.
    GameManager* manager() {
        if (!GameManager::Instance) {
            GameObject* object = GameObject::create("managers");
            // Without this the load tests would lose the manager together with the scene they
            // leave, and their pointer to it would dangle.
            engine::Object::dontDestroyOnLoad(object);
            object->addComponent<GameManager>();
        }
        return GameManager::Instance.get();
    }

    // Panels start switched off, so a panel found on later was switched on by the code under test.
    static GameObject* panel(const char* name) {
        GameObject* p = GameObject::create(name);
        p->setActive(false);
        return p;
    }

    // Unwraps the handles to raw pointers so that a whole list, order included, can be compared
    // with one braced list.
    static std::vector<GameObject*> listed(const std::vector<engine::Handle<GameObject>>& list) {
        std::vector<GameObject*> out;
        for (const auto& h : list) out.push_back(h.get());
        return out;
    }
};

TEST_F(GameManagerTest, SecondManagerDestroysItself) {
    GameManager* first = manager();
    engine::LogCapture log;
    GameObject* second = GameObject::create("second");
    // No frame runs between this and the checks, so the duplicate and its whole object have to go
    // while the component is being added.
    second->addComponent<GameManager>();
    EXPECT_TRUE(log.contains("Destroying second manager instance"));
    EXPECT_EQ(GameManager::Instance.get(), first);
    EXPECT_EQ(GameObject::find("second"), nullptr);
}

TEST_F(GameManagerTest, PlayerFlagsReadFalseWithoutAManager) {
    // The flags are static and keep what is set here, but the getters answer false while no
    // manager exists. Once one is created both read true without being set again, and destroying
    // it makes them read false again.
    GameManager::setPlayerInGame(true);
    GameManager::setPlayerInGarage(true);
    EXPECT_FALSE(GameManager::playerInGame());
    manager();
    EXPECT_TRUE(GameManager::playerInGame());
    EXPECT_TRUE(GameManager::playerInGarage());
    engine::Object::destroyImmediate(GameManager::Instance->gameObject());
    EXPECT_FALSE(GameManager::playerInGame());
    EXPECT_FALSE(GameManager::playerInGarage());
}

TEST_F(GameManagerTest, StartCountsThePlays) {
    // Capturing starts before the manager is created, so the line is caught whether it is written
    // on creation or in the first frame.
    engine::LogCapture log;
    manager();
    frame();
    EXPECT_TRUE(log.contains("This is your 1 play!"));
    EXPECT_EQ(engine::PlayerPrefs::getInt("totalplays"), 1);
}

TEST_F(GameManagerTest, PanelList) {
    GameManager* gm = manager();
    GameObject* hud = panel("hud");
    GameObject* bonus = panel("bonus");
    GameObject* dialog = panel("dialog");
    // Carried only so the test can see displayPrefab take it off; the component must be gone when
    // the call returns, with no frame in between.
    dialog->addComponent<ObjectHide>();

    gm->displayPrefab(hud);
    gm->displayPrefab(bonus);
    gm->displayPrefab(dialog);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(dialog->getComponent<ObjectHide>(), nullptr);
    EXPECT_TRUE(dialog->keptAcrossLoads());

    // Showing a listed panel again is reported and moves it to the top, listed once.
    engine::LogCapture log;
    // The list goes from hud, bonus, dialog to bonus, dialog, hud, since the back of the list is
    // the top.
    gm->displayPrefab(hud);
    EXPECT_TRUE(log.contains("Prefab added to scene twice: hud"));
    EXPECT_EQ(listed(gm->activeUIPrefabs), (std::vector<GameObject*>{bonus, dialog, hud}));

    // Unhiding switches on every listed panel, also one that was off before the hide.
    bonus->setActive(false);
    // Only panels that were on are recorded as hidden: bonus is already off, so hiddenPrefabs gets
    // dialog and hud while activeUIPrefabs keeps all three.
    gm->hideAllPrefabs();
    EXPECT_EQ(listed(gm->hiddenPrefabs), (std::vector<GameObject*>{dialog, hud}));
    EXPECT_EQ(gm->activeUIPrefabs.size(), 3u);
    EXPECT_FALSE(hud->activeSelf());
    gm->unHideAllPrefabs();
    EXPECT_TRUE(bonus->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_TRUE(gm->hiddenPrefabs.empty());

    // The last entry is hud, so it is switched off and leaves the list; hiding a panel that was
    // never listed then changes nothing.
    gm->hideLastPrefab();
    EXPECT_FALSE(hud->activeSelf());
    gm->hidePrefab(panel("never_listed"));
    EXPECT_EQ(listed(gm->activeUIPrefabs), (std::vector<GameObject*>{bonus, dialog}));

    // Hiding first puts entries in both lists. Removal has to empty both, or the unhide below
    // would bring bonus and dialog back.
    gm->hideAllPrefabs();
    gm->removeAllPrefabs();
    EXPECT_TRUE(gm->activeUIPrefabs.empty());
    EXPECT_TRUE(gm->hiddenPrefabs.empty());
    gm->unHideAllPrefabs();
    EXPECT_FALSE(bonus->activeSelf());
    EXPECT_FALSE(dialog->activeSelf());

    // Cleared so that the message can only come from the call on the now empty list.
    log.clear();
    gm->hideLastPrefab();
    EXPECT_TRUE(log.contains("Attempted to remove last prefab from empty scene!"));
}

// A held panel (the open quit dialog) survives every panel change made under
// it: still on, listed once and last; released, it goes like any other.
TEST_F(GameManagerTest, HeldPanelStaysOnTopThroughEveryPanelChange) {
    GameManager* gm = manager();
    GameObject* hud = panel("hud");
    GameObject* dialog = panel("dialog");
    GameObject* other = panel("other");
    // The changes are lambdas without captures, which convert to a plain function pointer; that is
    // why the manager and the panels are passed in as arguments.
    struct Case {
        const char* name;
        void (*change)(GameManager&, GameObject* dialog, GameObject* other);
    };
    const Case cases[] = {
        {"remove all", [](GameManager& m, GameObject*, GameObject*) { m.removeAllPrefabs(); }},
        {"hide all", [](GameManager& m, GameObject*, GameObject*) { m.hideAllPrefabs(); }},
        {"hide all, then unhide", [](GameManager& m, GameObject*, GameObject*) {
             m.hideAllPrefabs();
             m.unHideAllPrefabs();
         }},
        {"hide the last", [](GameManager& m, GameObject*, GameObject*) { m.hideLastPrefab(); }},
        {"hide the held one", [](GameManager& m, GameObject* d, GameObject*) { m.hidePrefab(d); }},
        {"display another", [](GameManager& m, GameObject*, GameObject* o) { m.displayPrefab(o); }},
        {"remove all, display another", [](GameManager& m, GameObject*, GameObject* o) {
             m.removeAllPrefabs();
             m.displayPrefab(o);
         }},
    };
    for (const Case& c : cases) {
        // Every case must start from the same list, and the previous one may have left panels
        // behind. After the four calls below the order is hud, other, dialog, because the hold
        // keeps dialog at the back even though other was shown later.
        gm->removeAllPrefabs();
        gm->displayPrefab(hud);
        gm->displayPrefab(dialog);
        gm->holdOnTop(dialog);
        gm->displayPrefab(other);  // shown after the hold: still under it
        c.change(*gm, dialog, other);
        const auto shown = listed(gm->activeUIPrefabs);
        EXPECT_TRUE(dialog->activeSelf()) << c.name;
        // An assert rather than an expectation, because back() on an empty vector is undefined.
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_EQ(shown.back(), dialog) << c.name;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), dialog), 1) << c.name;
        // The held panel must not be recorded as hidden either, since it was never switched off.
        const auto hidden = listed(gm->hiddenPrefabs);
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), dialog), 0) << c.name;
        // Releasing it lets the removal at the start of the next round take the dialog too, so a
        // hold never carries over into another case.
        gm->releaseHold(dialog);
    }
    // "Hide the last" took the panel under the dialog, not the dialog.
    gm->removeAllPrefabs();
    gm->displayPrefab(hud);
    gm->displayPrefab(dialog);
    gm->holdOnTop(dialog);
    gm->hideLastPrefab();
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_EQ(listed(gm->activeUIPrefabs), std::vector<GameObject*>{dialog});

    // With the hold gone, the same removal that spared the dialog in the table now switches it off
    // and empties the list.
    gm->releaseHold(dialog);
    gm->removeAllPrefabs();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_TRUE(gm->activeUIPrefabs.empty());
}

TEST_F(GameManagerTest, PanelsHangUnderTheWidgetRoot) {
    GameManager* gm = manager();
    GameObject* root = GameObject::create("UI Root");
    // Displaying a panel hangs it under the object that carries the Rooter and sets its local
    // scale to 1, whatever it was before; here it starts at 2.
    root->addComponent<Rooter>();
    GameObject* hud = panel("hud");
    hud->transform()->setLocalScale({2, 2, 2});
    gm->displayPrefab(hud);
    EXPECT_EQ(hud->transform()->parent(), root->transform());
    EXPECT_EQ(hud->transform()->localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(GameManagerTest, EmptySceneNameIsRefusedAndThePanelsStayRemoved) {
    GameManager* gm = manager();
    GameObject* hud = panel("hud");
    gm->displayPrefab(hud);
    engine::LogCapture log;
    // The panels are removed before the name is checked, so a refused load still leaves the screen
    // empty. The name is logged between the brackets, hence the bare pair for an empty one.
    gm->loadScene("");
    EXPECT_TRUE(log.contains("Attempted to load invalid scene! ()"));
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(gm->activeUIPrefabs.empty());
}

// The city load: loading panel shown while it runs, bar following it, then the
// garage. Each frame is recorded to see the order.
TEST_F(GameManagerTest, CityLoadRunsBehindTheLoadingPanel) {
    engine::SceneManager::registerScene("scene_Main", 0, [] {});
    // Four steps stretch the load over several frames, which gives the loop below at least three
    // progress samples. The first three do nothing; the last builds the garage with its child
    // switched off, so that finding it on at the end proves the load's follow-up ran.
    std::vector<engine::SceneManager::BuildStep> steps(4, [] {});
    steps.back() = [] {
        GameObject* garage = GameObject::create("xx_named_Garage_Container");
        GameObject::create("set", garage->transform())->setActive(false);
    };
    engine::SceneManager::registerScene("scene_TheCrazy", 1, steps);
    // Loaded before the manager, root and panels are created, so this scene change cannot take
    // them away.
    engine::SceneManager::loadScene("scene_Main");

    GameManager* gm = manager();
    gm->gameObject()->addComponent<Screen_Manager>();
    GameObject* root = GameObject::create("UI Root");
    // The root has to outlive the city load, because its Rooter names the loading panel.
    engine::Object::dontDestroyOnLoad(root);
    auto* rooter = root->addComponent<Rooter>();
    GameObject* loading = panel("loading");
    rooter->Loading_Prefab = loading;
    GameObject* bar = GameObject::create("bar", loading->transform());
    auto* slider = bar->addComponent<engine::UISlider>();
    slider->setValue(0.0f);
    bar->addComponent<LoadingScroller>();
    GameObject* stale = panel("stale_hud");
    gm->displayPrefab(stale);
    MissionManager::currentMission = GameObject::create("mission")->addComponent<MissionHandler>();
    frame();

    // Everything checked right below happens inside this call, before a frame runs: the flag is
    // raised, the old panel goes, the loading panel comes up and the current mission is dropped.
    Screen_Manager::Instance->GotoLoading(true);
    EXPECT_TRUE(StateManager::_currentlyLoading);
    EXPECT_FALSE(stale->activeSelf());
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(MissionManager::currentMission);

    std::vector<float> progress;
    bool loadingShownAtEveryPendingFrame = true;
    // The limit of 20 frames turns a load that never ends into a failed check instead of a hanging
    // test.
    for (int i = 0; i < 20 && !StateManager::levelLoaded; ++i) {
        frame();
        if (gm->ass.valid()) {
            // The bar reads the load in update; the load advances at the end of the frame.
            if (!progress.empty()) {
                EXPECT_FLOAT_EQ(slider->value(), progress.back());
            }
            progress.push_back(gm->ass.progress());
            // Once one frame misses the panel the flag stays false, so a single check after the
            // loop covers them all.
            loadingShownAtEveryPendingFrame &= loading->activeSelf();
        }
    }
    EXPECT_TRUE(StateManager::levelLoaded);
    EXPECT_FALSE(StateManager::_currentlyLoading);
    EXPECT_TRUE(loadingShownAtEveryPendingFrame);
    ASSERT_GE(progress.size(), 3u);
    // A first sample below 1 shows that the load was really pending while it was watched.
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "scene_TheCrazy");
    EXPECT_TRUE(GameManager::playerInGarage());
    EXPECT_TRUE(StateManager::_carSelectOpen);
    GameObject* garage = GameObject::find("xx_named_Garage_Container");
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(garage->transform()->getChild(0)->gameObject()->activeSelf());
}

TEST_F(GameManagerTest, ConsentScreenUnlessGranted) {
    for (bool granted : {false, true}) {
        // Both rounds run in one test, so the state of the first must be reset before the second,
        // and the scenes are registered anew for each.
        resetCoreStatics();
        engine::SceneManager::registerScene("scene_Main", 0, [] {});
        engine::SceneManager::registerScene("scene_TheCrazy", 1, [] {});
        engine::SceneManager::loadScene("scene_Main");
        if (granted) engine::PlayerPrefs::setInt("personalisation_granted", 1);
        GameManager* gm = manager();
        gm->gameObject()->addComponent<AdMob_Manager>();
        auto* consent = gm->gameObject()->addComponent<PersonalisationManager>();
        engine::GameObject* screen = engine::GameObject::create("consent_screen");
        // The screen is looked at after the city has loaded, so it must survive the scene change.
        engine::Object::dontDestroyOnLoad(screen);
        screen->setActive(false);
        consent->personalisationScreen = screen;
        gm->loadScene("scene_TheCrazy");
        frames(10);
        EXPECT_TRUE(StateManager::levelLoaded) << granted;
        // The screen is expected on exactly when consent was not stored; the level counts as
        // loaded either way.
        EXPECT_EQ(screen->activeSelf(), !granted) << granted;
    }
}

TEST_F(GameManagerTest, LoadingPanelWaitsAFrameAfterAnAlreadyFinishedLoad) {
    // A synchronous load is finished at the first check; the panel still stays one frame.
    engine::SceneManager::registerScene("scene_Main", 0, [] {});
    engine::SceneManager::registerScene("scene_Other", 2, [] {});
    engine::SceneManager::loadScene("scene_Main");
    GameManager* gm = manager();
    GameObject* root = GameObject::create("UI Root");
    engine::Object::dontDestroyOnLoad(root);
    GameObject* loading = panel("loading");
    root->addComponent<Rooter>()->Loading_Prefab = loading;
    frame();
    gm->loadScene("scene_Other");
    frame();  // end of frame once
    frame();  // end of frame twice: the load is asked for and done by the frame's end
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "scene_Other");
    EXPECT_TRUE(loading->activeSelf());
    frame();  // the frame waited
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(GameManagerTest, BootGuardSendsALoneLevelBackToTheFirstScene) {
    // The markers show whose objects are really in the scene, which the active scene's name alone
    // would not prove.
    engine::SceneManager::registerScene("scene_Main", 0, [] { GameObject::create("main_marker"); });
    engine::SceneManager::registerScene("scene_TheCrazy", 1, [] {
        GameObject::create("city_marker");
        GameObject::create("guard")->addComponent<Squizzer>();
    });
    engine::SceneManager::loadScene("scene_Main");
    // No manager has been created at this point; that is the condition under which the guard goes
    // back to the first scene, within one frame.
    engine::SceneManager::loadScene("scene_TheCrazy");
    frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "scene_Main");
    EXPECT_NE(GameObject::find("main_marker"), nullptr);
    EXPECT_EQ(GameObject::find("city_marker"), nullptr);

    // With the managers present the guard only removes itself.
    manager();
    engine::SceneManager::loadScene("scene_TheCrazy");
    frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "scene_TheCrazy");
    EXPECT_NE(GameObject::find("city_marker"), nullptr);
    EXPECT_EQ(GameObject::find("guard"), nullptr);
}

}  // namespace
