#pragma once
// The front-end screens alone, with the real layouts: a widget root holding
// the menu manager and one screen, the screen manager, a HUD flash queue and
// a race track of the test's making. Frames are 1/64 s, so marks such as
// 2.0 s fall exactly on a frame.

#include <string>

#include "content/src/menus/screens.h"
#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_root.h"
#include "hud/instructor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/menus/menus_fixture.h"
#include "tests/support/statics.h"

namespace menus_test {

class ScreenTest : public MenuTest {
protected:
    void SetUp() override {
        citydrive_test::resetAllStatics();
        MenuTest::SetUp();
        root = engine::GameObject::create("UI Root");
        root->addComponent<engine::UIRoot>()->manualHeight = 720;
        holder = engine::GameObject::create("QuibManager", root->transform());
        holder->addComponent<QuibManager>();
        engine::GameObject* managers = engine::GameObject::create("managers");
        managers->addComponent<StateManager>();
        managers->addComponent<Screen_Manager>();
        hud = engine::GameObject::create("hud")->addComponent<Instructor>();
        Instructor::self = hud;
    }
    void TearDown() override {
        MenuTest::TearDown();
        citydrive_test::resetAllStatics();
    }

    template <class Build>
    void build(Build builder) {
        builder(holder, root);
        QuibManager::self->collectChildMenus();
    }

    // A track as the city places one; it is the current race.
    RaceHandler* race(int number, const std::string& title = "Round the Block") {
        auto* track = engine::GameObject::create("race_" + std::to_string(number))->addComponent<RaceHandler>();
        track->raceNumber = number;
        track->myName = "track" + std::to_string(number);
        track->raceTitle = title;
        RaceManager::currentRace = RaceManager::lastRace = track;
        return track;
    }

    static const engine::UILabel* labelOf(const std::string& name) {
        engine::GameObject* o = engine::GameObject::find(name);
        return o ? o->getComponent<engine::UILabel>() : nullptr;
    }
    static std::string text(const std::string& name) {
        const engine::UILabel* l = labelOf(name);
        return l ? l->text() : "<" + name + " not shown>";
    }

    engine::GameObject* root = nullptr;
    engine::GameObject* holder = nullptr;
    Instructor* hud = nullptr;
};

}  // namespace menus_test
