// The real game, driven as a player drives it (back key, clicks, the window
// losing focus): whatever dialogs, pauses and screen changes pile up, the
// player is never left without a visible, clickable way out, and once it is
// taken time runs again.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/backscreen.h"
#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/platform/input.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "menus/quib_manager.h"
#include "menus/quib_message_box.h"
#include "tests/support/game_harness.h"
#include "vehicles/health_system.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

GameObject* quitDialog() { return Rooter::Instance->BackScreen_Prefab.get(); }
GameObject* returnDialog() { return Rooter::Instance->ConfirmLevelEnd_Prefab.get(); }
// A widget of one panel: several panels have a "btn_no".
GameObject* widget(GameObject* panel, const char* name) {
    engine::Transform* t = panel ? panel->transform()->find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
}
GameObject* messageBoxButton() {
    auto* box = dynamic_cast<Quib_MessageBox*>(QuibManager::self->getMenu("quib_messagebox"));
    return box ? box->btn_ok->gameObject() : nullptr;
}

void pressBack(GameHarness& game) {
    game.pressKey(engine::Input::backKey);
    game.frames(30);  // popping up or down
}

// The quit dialog is up, on top of every other panel, and its way back is pressable.
AssertionResult quitDialogOnTop() {
    if (!StateManager::_backScreenOpen || !quitDialog()->activeInHierarchy()) return AssertionFailure() << "dialog not up";
    if (GameManager::Instance->activeUIPrefabs.back().get() != quitDialog())
        return AssertionFailure() << "dialog not the top panel";
    return GameHarness::pressable(widget(quitDialog(), "btn_no"));
}

AssertionResult timeRuns(GameHarness& game) {
    game.frames(2);
    const float before = engine::Time::time();
    game.frames(6);
    if (engine::Time::timeScale() != 1.0f) return AssertionFailure() << "time scale " << engine::Time::timeScale();
    if (engine::Time::time() - before < 0.09f) return AssertionFailure() << "game time stands still";
    return AssertionSuccess();
}

// A focus loss and return over whatever is up; what held the game before holds it after.
void focusRoundTrip(GameHarness& game) {
    game.setFocus(false);
    game.frames(10);
    game.setFocus(true);
    game.frames(2);
}

TEST(WayOut, EverySequenceOfDialogsPausesAndFocusEndsWithAClickableWayOutAndTimeRunning) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());

    struct Sequence {
        const char* name;
        // Gets into the state and checks what holds there.
        std::function<void()> into;
        // The way out, taken as a player takes it.
        std::function<AssertionResult()> out;
    };
    const Sequence sequences[] = {
        {"quit dialog, then the race intro enters play under it",
         [&] {
             pressBack(game);
             Screen_Manager::Instance->ShowHud(true, true);  // 1.8 s into the race intro
             game.frames(5);
             EXPECT_TRUE(GameManager::playerInGame());
             EXPECT_TRUE(quitDialogOnTop());
             EXPECT_FLOAT_EQ(engine::Time::timeScale(), FrameTicker::frozenScale);
         },
         [&] { return game.click(widget(quitDialog(), "btn_no")); }},

        {"quit dialog, then the intro hand-off comes due under it",
         [&] {
             GameManager::setPlayerInGame(false);
             pressBack(game);
             Screen_Manager::debugTimer = 0.1f;  // what the race intro sets
             StateManager::evalIntroOpened();
             game.frames(30);
             EXPECT_FLOAT_EQ(Screen_Manager::debugTimer, 0.1f);
             EXPECT_TRUE(quitDialogOnTop());
         },
         [&] {
             pressBack(game);
             if (StateManager::_evalIntroOpen || !GameManager::playerInGame())
                 return AssertionFailure() << "the hand-off did not follow";
             return AssertionSuccess();
         }},

        {"quit dialog, focus lost and back",
         [&] {
             pressBack(game);
             focusRoundTrip(game);
             EXPECT_TRUE(quitDialogOnTop());
             EXPECT_FLOAT_EQ(engine::Time::timeScale(), FrameTicker::frozenScale);
             EXPECT_FALSE(engine::AudioListener::pause());  // the quit dialog never holds audio
         },
         [&] { return game.click(widget(quitDialog(), "btn_no")); }},

        // The end-of-lives screen's own buttons come with that screen; its close is what they call.
        {"end-of-lives screen, focus lost and back",
         [&] {
             FrameTicker::doEndLive(true);
             focusRoundTrip(game);
             EXPECT_TRUE(FrameTicker::endLivesScreen);
             EXPECT_TRUE(engine::AudioListener::pause());
             EXPECT_FLOAT_EQ(engine::Time::timeScale(), FrameTicker::frozenScale);
         },
         [&] {
             HealthSystem::CloseRepairScreen();
             return engine::AudioListener::pause() ? AssertionFailure() << "audio still held" : AssertionSuccess();
         }},

        // Likewise the HUD's pause button, which calls doPause.
        {"player pause, focus lost and back",
         [&] {
             FrameTicker::doPause(true);
             focusRoundTrip(game);
             EXPECT_TRUE(FrameTicker::doingPause);
             EXPECT_TRUE(engine::AudioListener::pause());
             EXPECT_FLOAT_EQ(engine::Time::timeScale(), FrameTicker::frozenScale);
         },
         [&] {
             FrameTicker::doPause(false);
             return engine::AudioListener::pause() ? AssertionFailure() << "audio still held" : AssertionSuccess();
         }},

        {"return dialog, then the back key",
         [&] {
             ASSERT_TRUE(game.click("btn_levelend"));
             ASSERT_TRUE(StateManager::_returnButtonOpen);
             pressBack(game);
             EXPECT_TRUE(quitDialogOnTop());
             // A press on the quit dialog where the return dialog's "Garage" lies under it
             // lands nowhere: 15 px right of that button's centre, clear of the quit
             // dialog's own buttons.
             GameObject* garage = widget(returnDialog(), "btn_confirm");
             EXPECT_FALSE(GameHarness::pressable(garage));
             game.clickAt(GameHarness::screenPoint(garage) + engine::Vector2(15, 0));
             EXPECT_TRUE(GameManager::playerInGame());
             EXPECT_TRUE(StateManager::_returnButtonOpen);
             EXPECT_TRUE(StateManager::_backScreenOpen);
             pressBack(game);
             EXPECT_FALSE(StateManager::_backScreenOpen);
         },
         [&] {
             AssertionResult clicked = game.click(widget(returnDialog(), "btn_cancel"));
             if (clicked && StateManager::_returnButtonOpen) return AssertionFailure() << "return dialog still open";
             return clicked;
         }},

        {"message box, then the back key",
         [&] {
             QuibManager::self->messageBoxOK("Garage", "Not enough money", nullptr, "OK", "empty");
             game.frames(40);
             ASSERT_TRUE(GameHarness::pressable(messageBoxButton()));
             pressBack(game);
             EXPECT_TRUE(quitDialogOnTop());
             EXPECT_FALSE(GameHarness::pressable(messageBoxButton()));
             game.clickAt(GameHarness::screenPoint(messageBoxButton()));
             EXPECT_TRUE(messageBoxButton()->activeInHierarchy());
             pressBack(game);
             EXPECT_FALSE(StateManager::_backScreenOpen);
         },
         [&] {
             AssertionResult clicked = game.click(messageBoxButton());
             game.frames(40);
             if (clicked && messageBoxButton()->activeInHierarchy()) return AssertionFailure() << "box still up";
             return clicked;
         }},
    };

    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        s.into();
        EXPECT_TRUE(s.out());
        EXPECT_TRUE(timeRuns(game));
        EXPECT_FALSE(StateManager::_backScreenOpen);
        EXPECT_FALSE(quitDialog()->activeInHierarchy());
        EXPECT_FALSE(engine::AudioListener::pause());
    }
}

}  // namespace
