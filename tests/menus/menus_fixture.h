/*
 * Lets a menu test build a QuibManager with menus under it, step frames by hand and compare the
 * outcome with a shared journal. addMenu creates the manager on first use and makes it collect the
 * new menu; showing the menu and running frames then drives the hooks of TestMenu and TestBase,
 * which append to the journal or bump counters. resetAll runs before and after a test, so static
 * state does not pass from one test to the next.
 */
#pragma once
// A fresh run for every menu test: engine, preferences in a folder of this
// test program's own, and the class-wide state of the menus and the core
// classes they call. Frames are 1/64 s, so tween counters add up exactly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/preferences.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "menus/quib_base.h"
#include "menus/quib_button.h"
#include "menus/quib_detect.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "menus/quib_menu.h"
#include "menus/quib_purchase.h"
#include "menus/tweenie.h"

namespace menus_test {

constexpr float kFrame = 1.0f / 64.0f;
constexpr float kPi = 3.14159265358979f;

// What the scale tween delivers after `frames` frames of kFrame (0 -> 1).
inline float riseAfter(int frames) {
    // The counter gains 2 * 1/64 = 1/32 a frame: 16 frames give 0.5 and 1 - cos(pi/4) = 0.293, 32
    // frames give 1.0 and a result of 1. The cap holds the counter still from frame 51 on.
    const float counter = std::fmin(2.0f * kFrame * frames, 1.5707964f);
    return 1.0f - std::cos(counter * kPi * 0.5f);
}

// The process id in the folder name keeps test processes running side by side out of each other's
// preferences.
inline std::filesystem::path prefsPath() {
    return std::filesystem::temp_directory_path() / ("citydrive_menus_test_" + std::to_string(::getpid())) /
           "prefs.sqlite";
}

// The order matters: the folder must exist before the preferences file is opened in it, and
// deleteAll follows open because a second call in the same process opens the same path and may
// find old keys.
inline void resetAll() {
    engine::Engine::resetForTests();
    engine::PlayerPrefs::resetForTests();
    std::filesystem::create_directories(prefsPath().parent_path());
    engine::Paths::setDataDir(prefsPath().parent_path());
    engine::PlayerPrefs::open(prefsPath());
    engine::PlayerPrefs::deleteAll();
    engine::UISystem::resetStatics();
    engine::UIButton::resetStatics();
    StateManager::resetStatics();
    GameManager::resetStatics();
    Screen_Manager::resetStatics();
    QuibManager::resetStatics();
    QuibMenu::resetStatics();
    Quib_Loading::resetStatics();
    Quib_Detect::resetStatics();
    Quib_Purchase::resetStatics();
}

// Hooks and notifications of the test menus and sub-components, in order.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}
inline void note(const std::string& s) { journal().push_back(s); }

class TestMenu : public engine::ComponentOf<TestMenu, QuibMenu> {
public:
    int poppingUpFrames = 0;
    int upFrames = 0;
    int fixedSteps = 0;
    void safeStart() override { note(name() + ".safeStart"); }
    void buttonPressed(const std::string& s) override { note(name() + ".button " + s); }
    void safePoppingUp() override { ++poppingUpFrames; }
    void safeUpdate() override { ++upFrames; }
    void safeFixedUpdate() override { ++fixedSteps; }
    // Notes before calling the base, so the menu's own line stands ahead of anything the base call
    // adds to the journal.
    void didPopUp() override {
        note(name() + ".didPopUp");
        QuibMenu::didPopUp();
    }
    void didPopDown(bool forced) override {
        note(name() + (forced ? ".didPopDown(forced)" : ".didPopDown"));
        QuibMenu::didPopDown(forced);
    }
};

class TestBase : public engine::ComponentOf<TestBase, QuibBase> {
public:
    void parentPoppingUp() override { note(name() + ".poppingUp"); }
    void parentPoppingDown(bool forced) override { note(name() + (forced ? ".poppingDown(forced)" : ".poppingDown")); }
    void parentPoppedUp() override { note(name() + ".poppedUp"); }
    void parentPoppedDown() override { note(name() + ".poppedDown"); }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        journal().clear();
    }
    // resetAll opens the preferences again, so they are reset once more before their folder is
    // deleted. The error_code overload reports a failed removal in ec instead of throwing out of
    // TearDown.
    void TearDown() override {
        resetAll();
        engine::PlayerPrefs::resetForTests();
        std::error_code ec;
        std::filesystem::remove_all(prefsPath().parent_path(), ec);
    }

    static void frame(float dt = kFrame) { engine::Engine::runFrame(dt); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    QuibManager* manager() {
        if (!QuibManager::self) engine::GameObject::create("QuibManager")->addComponent<QuibManager>();
        return QuibManager::self.get();
    }

    // A menu object under the manager, switched off as a scene stores it.
    template <class M = TestMenu>
    M* addMenu(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* holder = parent ? parent : manager()->gameObject();
        engine::GameObject* object = engine::GameObject::create(name, holder->transform());
        // The component is added while the object is still active, and the object is switched off
        // afterwards. Collecting comes last, so the manager looks through its children when the
        // new menu is complete.
        M* menu = object->addComponent<M>();
        object->setActive(false);
        manager()->collectChildMenus();
        return menu;
    }

    // Frames until the menu reaches `state`, at most `limit`; -1 when it never does.
    static int framesUntil(const QuibMenu* menu, QuibMenu::stateType state, int limit = 200) {
        // A frame runs before the first check, so a menu already in the state gives 1, not 0.
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (menu->state() == state) return i;
        }
        return -1;
    }

    static int tweenerCount() {
        int n = 0;
        engine::GameObject::forEachObject(
            [&](engine::GameObject& go) {
                if (go.name() == "Tweener") ++n;
            },
            true);
        return n;
    }

    static std::vector<std::string> stackNames(const QuibManager* m) {
        std::vector<std::string> out;
        for (const auto& h : m->menuStack) out.push_back(h ? h->gameObject()->name() : "<none>");
        return out;
    }
};

}  // namespace menus_test
