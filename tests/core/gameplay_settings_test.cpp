// Control scheme, steering sensitivity and the settings menu's back button:
// what is stored, what shows at once, and where "Back" goes.

#include <gtest/gtest.h>

#include "core/frame_ticker.h"
#include "core/gameplay_settings.h"
#include "core/rooter.h"
#include "engine/scene/application.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_texture.h"
#include "menus/quib_manager.h"
#include "menus/quib_purchase.h"
#include "menus/quib_settings.h"
#include "tests/core/core_fixture.h"

namespace {

using engine::GameObject;

// Tells a picked option by its colour. The widget lookup is not checked, so the object must carry
// a widget, which is why the tests add a UITexture to their buttons.
bool chosen(engine::Component* c) { return c->getComponent<engine::UIWidget>()->color() == OptionColours::chosen; }

// Gives the Rooter one object for tilt and one for touch, so a change of scheme can be read from
// which of them is active.
class GameplaySettingsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        GameObject* root = GameObject::create("UI Root");
        rooter = root->addComponent<Rooter>();
        tilt = GameObject::create("tilt_wheel", root->transform());
        touch = GameObject::create("touch_pedals", root->transform());
        rooter->tiltControls = {tilt};
        rooter->touchControl = touch;
    }
    // The texture goes on along with the button because it holds the colour that chosen() reads.
    static engine::UIButton* button(const std::string& name, GameObject* parent) {
        GameObject* b = GameObject::create(name, parent->transform());
        b->addComponent<engine::UITexture>();
        return b->addComponent<engine::UIButton>();
    }
    Rooter* rooter = nullptr;
    GameObject* tilt = nullptr;
    GameObject* touch = nullptr;
};

TEST_F(GameplaySettingsTest, TheSensitivityIsCachedUntilWrittenAndTheWriteIsSavedAtOnce) {
    // The first read clears the dirty flag and keeps the value. The 0 written straight to the
    // store below goes past SetSensitivity, so the cache is not marked dirty and still answers 1.
    EXPECT_TRUE(SetSensitivity::sensDirty);
    EXPECT_EQ(SetSensitivity::sensitivity(), 1) << "medium when nothing is stored";
    EXPECT_FALSE(SetSensitivity::sensDirty);
    engine::PlayerPrefs::setInt("SteerSensitivity", 0);
    EXPECT_EQ(SetSensitivity::sensitivity(), 1) << "cached";

    engine::LogCapture log;
    auto* high = GameObject::create("sens_2")->addComponent<SetSensitivity>();
    high->gameObject()->addComponent<engine::UITexture>();
    high->mySensitivity = 2;
    // Choosing through the button has to replace the cached 1 as well as the stored 0, so the next
    // read gives 2.
    high->onClick();
    EXPECT_TRUE(log.contains("setsens"));
    EXPECT_EQ(SetSensitivity::sensitivity(), 2);
    frames(2);
    EXPECT_TRUE(chosen(high));
    // A restart reads it back from the file.
    engine::PlayerPrefs::resetForTests();
    engine::PlayerPrefs::open(testPrefsPath());
    SetSensitivity::resetStatics();
    EXPECT_EQ(SetSensitivity::sensitivity(), 2);
}

TEST_F(GameplaySettingsTest, ChoosingTouchShowsItsControlsAtOnceFromTheButtonAndFromThePanel) {
    auto* touchButton = GameObject::create("btn_touch")->addComponent<SetAccelerometer>();
    touchButton->gameObject()->addComponent<engine::UITexture>();
    touchButton->setAccelerometer = false;
    frames(2);
    EXPECT_FALSE(chosen(touchButton)) << "tilt is the live scheme at first";
    // The flag, the stored value and the visible controls are checked with no frame in between, so
    // they have to change within the click.
    touchButton->onClick();
    EXPECT_FALSE(CarMain::accelerometerControls);
    EXPECT_EQ(engine::PlayerPrefs::getInt("usingAccelerometer", -1), 0);
    EXPECT_FALSE(tilt->activeSelf());
    EXPECT_TRUE(touch->activeSelf());
    frames(2);
    EXPECT_TRUE(chosen(touchButton));

    GameObject* panel = GameObject::create("options");
    // Kept off until all its buttons are assigned, so whatever the panel does on being enabled
    // finds them in place.
    panel->setActive(false);
    auto* settings = panel->addComponent<SettingsGameplay>();
    settings->tiltBtn = button("tilt", panel);
    settings->touchBtn = button("touch", panel);
    // Index and object name both equal the sensitivity the button stands for: pressing the one at
    // 0 below stores 0.
    for (int i = 0; i < 3; ++i) settings->sensBtn.emplace_back(button(std::to_string(i), panel));
    panel->setActive(true);
    frame();
    EXPECT_TRUE(chosen(settings->touchBtn.get()));
    settings->OnPressAccelerometer();
    EXPECT_TRUE(CarMain::accelerometerControls);
    EXPECT_TRUE(tilt->activeSelf());
    EXPECT_FALSE(touch->activeSelf());
    EXPECT_TRUE(chosen(settings->tiltBtn.get()));
    EXPECT_FALSE(chosen(settings->touchBtn.get()));

    settings->OnPressSens(settings->sensBtn[0]->gameObject());
    EXPECT_EQ(SetSensitivity::sensitivity(), 0);
    EXPECT_TRUE(chosen(settings->sensBtn[0].get()));
    EXPECT_FALSE(chosen(settings->sensBtn[1].get()));
    engine::LogCapture log;
    // Written past the setter to get a value no button stands for. Switching the panel off and on
    // makes it read the store again; it then marks no button and logs the number instead of using
    // it as an index.
    engine::PlayerPrefs::setInt("SteerSensitivity", -4);
    panel->setActive(false);
    panel->setActive(true);
    for (const auto& b : settings->sensBtn) EXPECT_FALSE(chosen(b.get()));
    EXPECT_TRUE(log.contains("Stored sensitivity -4 has no option button"));
}

// Adds the managers and two menus to the controls above, enough for the settings menu to open,
// close and hand over to the garage menu.
class SettingsMenuTest : public GameplaySettingsTest {
protected:
    void SetUp() override {
        GameplaySettingsTest::SetUp();
        GameObject* managers = GameObject::create("_Managers");
        managers->addComponent<FrameTicker>();
        screens = managers->addComponent<Screen_Manager>();
        managers->addComponent<GameManager>();
        GameObject* holder = GameObject::create("QuibManager");
        for (const char* name : {"quib_purchase", "quib_settings"}) {
            GameObject* m = GameObject::create(name, holder->transform());
            if (std::string(name) == "quib_purchase")
                m->addComponent<Quib_Purchase>();
            else
                settings = m->addComponent<Quib_Settings>();
            m->setActive(false);
        }
        // Added only after both menus hang under the holder and are switched off, so it starts
        // with its children complete.
        holder->addComponent<QuibManager>();
        rooter->Settings_Prefab = settings->gameObject();
        frame();
    }
    // A menu still in its opening animation counts as up, so the checks do not depend on the exact
    // frame it finishes.
    bool up(QuibMenu* m) const { return m->state() == QuibMenu::state_up || m->state() == QuibMenu::popping_up; }
    Screen_Manager* screens = nullptr;
    Quib_Settings* settings = nullptr;
};

TEST_F(SettingsMenuTest, BackBeforeTheGarageEverOpenedGoesThereEvenPastTheGameStartsMark) {
    StateManager::controlSelectOpened();  // as the game start leaves it
    Quib_Settings::show();
    // Thirty frames leave room for the menu to finish opening or closing before its state is read.
    frames(30);
    ASSERT_TRUE(up(settings));
    settings->buttonPressed("btn_back");
    frames(30);
    EXPECT_TRUE(Quib_Purchase::isOpen) << "the garage, not no menu at all";
    EXPECT_FALSE(up(settings));

    // After the garage has opened once, back returns to whoever opened it.
    ASSERT_TRUE(Quib_Purchase::hasOpenedOnce);
    // This time the garage is the open menu, so it is recorded as the opener and "Back" returns to
    // it by that name.
    Quib_Settings::show();
    frames(30);
    EXPECT_EQ(settings->lastOpenedBy, "quib_purchase");
    settings->buttonPressed("btn_back");
    frames(30);
    EXPECT_EQ(QuibManager::self->getCurrentMenuName(), "quib_purchase");
}

TEST_F(SettingsMenuTest, AFocusLossWhileItIsUpKeepsThePauseUntilBackButNeverLiftsAnEarlierPause) {
    for (bool pausedBefore : {false, true}) {
        // The second round starts already paused. Losing focus freezes the game in both, but
        // "Back" may only undo the menu's own pause: the first round ends running, the second
        // still paused.
        FrameTicker::doPause(pausedBefore);
        Quib_Settings::show();
        frames(30);
        engine::Application::setFocus(false);
        frame();
        EXPECT_TRUE(FrameTicker::frozen());
        engine::Application::setFocus(true);
        frames(3);
        EXPECT_TRUE(FrameTicker::doingPause) << "held while the menu is up";
        settings->buttonPressed("btn_back");
        frame();
        EXPECT_EQ(FrameTicker::doingPause, pausedBefore);
        EXPECT_EQ(FrameTicker::frozen(), pausedBefore);
        // Lets the menu close fully before the next round shows it again.
        frames(30);
    }
}

}  // namespace
