// The boot screen: it shows at full size, and one second after it popped up
// hands over to the screen manager once.

#include "content/src/menus/menus.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_root.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::GameObject;

class QuibLoadingTest : public MenuTest {
protected:
    static void addScreenManager() {
        GameObject* managers = GameObject::create("managers");
        managers->addComponent<Screen_Manager>();
    }
    // Both branches of the hand-over log a line naming it.
    static size_t handOvers(const engine::LogCapture& log) { return log.count("GotoGame"); }
};

TEST_F(QuibLoadingTest, BootHandsOverOnceAtTheFirstFrameMoreThanASecondAfterThePopUp) {
    // The first scene as the game builds it: widget root with the menus, then
    // the managers, the game manager last (its start shows the loading screen).
    int cityLoads = 0;
    engine::SceneManager::registerScene("scene_Main", 0, [] {
        GameObject* root = GameObject::create("UI Root");
        engine::Object::dontDestroyOnLoad(root);
        root->addComponent<engine::UIRoot>();
        buildMenus(root);
        GameObject* managers = GameObject::create("_Managers");
        engine::Object::dontDestroyOnLoad(managers);
        managers->addComponent<StateManager>();
        managers->addComponent<Screen_Manager>();
        managers->addComponent<GameManager>();
    });
    engine::SceneManager::registerScene("scene_TheCrazy", 1, [&] { ++cityLoads; });
    engine::LogCapture log;
    engine::SceneManager::loadScene("scene_Main");

    Quib_Loading* loading = nullptr;
    float previousTime = 0.0f;
    for (int i = 0; i < 200 && handOvers(log) == 0; ++i) {
        previousTime = engine::Time::unscaledTime();
        frame();
        if (!loading && Quib_Loading::self) loading = Quib_Loading::self.get();
    }
    ASSERT_NE(loading, nullptr) << "the game manager's start shows the loading screen";
    ASSERT_EQ(handOvers(log), 1u);
    EXPECT_TRUE(log.contains("Editor: Looping back to GotoGame via async menu..."));
    ASSERT_NE(loading->popupTime, -1.0f);
    EXPECT_GT(engine::Time::unscaledTime() - loading->popupTime, 1.0f);
    EXPECT_LE(previousTime - loading->popupTime, 1.0f);
    EXPECT_TRUE(loading->calledInit);

    frames(300);
    EXPECT_EQ(handOvers(log), 1u);
    EXPECT_EQ(cityLoads, 1) << "the hand-over loads the city";
}

TEST_F(QuibLoadingTest, ShowsAtFullSizeAndCompletesItsPopUpInTheNextFrame) {
    addScreenManager();
    auto* loading = addMenu<Quib_Loading>("quib_loading");
    frame();
    Quib_Loading::show();
    EXPECT_EQ(Quib_Loading::self.get(), loading);
    EXPECT_EQ(loading->transform()->localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(loading->state(), QuibMenu::popping_up);
    EXPECT_EQ(loading->popupTime, -1.0f);
    frame();
    EXPECT_EQ(loading->state(), QuibMenu::state_up);
    EXPECT_EQ(loading->popupTime, engine::Time::unscaledTime());
    frame();
    EXPECT_EQ(tweenerCount(), 0);
}

TEST_F(QuibLoadingTest, TheSecondCountsFromThePopUpNotTheShowAndRestartsOnAnotherPopUp) {
    addScreenManager();
    auto* loading = addMenu<Quib_Loading>("quib_loading");
    engine::LogCapture log;
    // Popped down before its second has passed: nothing is handed over.
    Quib_Loading::show();
    frames(32);
    QuibManager::clearEverything();
    frames(128);
    EXPECT_EQ(handOvers(log), 0u);

    // A paused game does not hold the hand-over back.
    engine::Time::setTimeScale(0.0f);
    Quib_Loading::show();
    frame();
    const float poppedUp = loading->popupTime;
    int n = 0;
    while (handOvers(log) == 0 && n < 200) {
        frame();
        ++n;
    }
    EXPECT_EQ(handOvers(log), 1u);
    EXPECT_EQ(n, 65) << "the first frame more than 64 frames of 1/64 s after the pop-up";
    EXPECT_GT(engine::Time::unscaledTime() - poppedUp, 1.0f);

    // Once per screen object, whatever pops up later.
    QuibManager::clearEverything();
    Quib_Loading::show();
    frames(200);
    EXPECT_EQ(handOvers(log), 1u);
}

TEST_F(QuibLoadingTest, WithoutAScreenManagerTheHandOverWaitsForOne) {
    auto* loading = addMenu<Quib_Loading>("quib_loading");
    engine::LogCapture log;
    Quib_Loading::show();
    frames(190);
    EXPECT_FALSE(loading->calledInit);
    addScreenManager();
    frame();
    EXPECT_TRUE(loading->calledInit);
    EXPECT_EQ(handOvers(log), 1u);
}

}  // namespace
}  // namespace menus_test
