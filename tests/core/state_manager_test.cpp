/*
 * Checks the gates that decide whether the world and the racers may tick and which screens may be
 * opened. The gates combine static flags in StateManager with the player flags, the current race,
 * the vehicle or garage camera instances and the menu stack. The tests set these inputs directly
 * and ask the gates at once, without running a frame. Since the inputs are static and outlive a
 * test, the fixture clears them before and after each one.
 */
#include "core/state_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/game_manager.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "menus/quib_eval.h"
#include "menus/quib_manager.h"
#include "menus/quib_menu.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"
#include "vehicles/garage_camera.h"

namespace {

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Clears the scene and then the static state of the classes set up here. A test that starts to
    // use another class with static state needs that class's reset added, or its values leak into
    // the next test.
    static void reset() {
        engine::Engine::resetForTests();
        StateManager::resetStatics();
        GameManager::resetStatics();
        RaceManager::resetStatics();
        CarMain::resetStatics();
        BikeControl::resetStatics();
        GarageCamera::resetStatics();
        Quib_Eval::resetStatics();
        QuibManager::resetStatics();
    }

    // The player driving a car in the city, nothing open: the world ticks.
    void inGameWithCar() {
        // Instances are assigned by hand because no frame runs to start the components. The
        // manager comes first, since the player flags read false without one.
        GameManager::Instance = engine::GameObject::create("managers")->addComponent<GameManager>();
        engine::GameObject::create("car")->addComponent<CarMain>();
        CarMain::Instance = engine::GameObject::find("car")->getComponent<CarMain>();
        GameManager::setPlayerInGame(true);
    }
};

// A player in the game and a current race are both set, yet neither gate opens while there is no
// manager to read.
TEST_F(StateManagerTest, NothingTicksWithoutAGameManager) {
    GameManager::setPlayerInGame(true);
    RaceManager::currentRace = engine::GameObject::create("track")->addComponent<RaceHandler>();
    EXPECT_FALSE(StateManager::shouldThingsTick());
    EXPECT_FALSE(StateManager::shouldRacersTick());
}

TEST_F(StateManagerTest, EachOpenFlagClosesTheGatesItShould) {
    struct Case {
        const char* flag;
        std::function<void()> open;
        // The allClear column serves four queries, which have to agree. The garage gate differs:
        // its own screen leaves it open, while the evaluation shuts it even though allClear stays
        // true. The back screen gate is shut only by the quit dialog and by loading.
        bool allClear, carSelect, backscreen;
    };
    const Case cases[] = {
        {"quit dialog", StateManager::backScreenOpened, false, false, false},
        {"level select", StateManager::controlSelectOpened, false, false, true},
        {"garage screen", StateManager::carSelectOpen, false, true, true},
        {"return dialog", StateManager::returnButtonOpen, false, false, true},
        {"loading", StateManager::loadingStarted, false, false, false},
        {"evaluation", StateManager::evalOpened, true, false, true},
        {"intro", StateManager::evalIntroOpened, true, true, true},
    };
    for (const auto& c : cases) {
        // Without this the flags would pile up: from the second row on, the quit dialog's flag
        // would keep allClear false whatever the row opens.
        StateManager::resetStatics();
        c.open();
        EXPECT_EQ(StateManager::allClear(), c.allClear) << c.flag;
        EXPECT_EQ(StateManager::loadingAvailable(), c.allClear) << c.flag;
        EXPECT_EQ(StateManager::controlSelectAvailable(), c.allClear) << c.flag;
        EXPECT_EQ(StateManager::returnButtonAvailable(), c.allClear) << c.flag;
        EXPECT_EQ(StateManager::carSelectAvailable(), c.carSelect) << c.flag;
        EXPECT_EQ(StateManager::backscreenAvailable(), c.backscreen) << c.flag;
    }
}

// With two flags up, closing one must leave the other standing; allClear returns only after the
// second is closed too.
TEST_F(StateManagerTest, MarkersSetAndClearOnlyTheirFlag) {
    StateManager::backScreenOpened();
    StateManager::returnButtonOpen();
    StateManager::backScreenClosed();
    EXPECT_FALSE(StateManager::_backScreenOpen);
    EXPECT_TRUE(StateManager::_returnButtonOpen);
    StateManager::returnButtonClosed();
    EXPECT_TRUE(StateManager::allClear());
}

TEST_F(StateManagerTest, WorldTicksOnlyInPlayWithAVehicleLayer) {
    inGameWithCar();
    EXPECT_TRUE(StateManager::shouldThingsTick());
    // The race gate also needs a current race.
    EXPECT_FALSE(StateManager::shouldRacersTick());
    // Having a current race is enough for this gate here; the test sets no race state.
    RaceManager::currentRace = engine::GameObject::create("track")->addComponent<RaceHandler>();
    EXPECT_TRUE(StateManager::shouldRacersTick());

    // Immediate destruction empties CarMain::Instance without waiting for a frame. The gate then
    // finds no vehicle and shuts, until a bike takes the car's place.
    engine::Object::destroyImmediate(CarMain::Instance->gameObject());
    EXPECT_FALSE(StateManager::shouldThingsTick());
    BikeControl::Instance = engine::GameObject::create("bike")->addComponent<BikeControl>();
    EXPECT_TRUE(StateManager::shouldThingsTick());

    // The vehicle and the player flag are still in order here, so the open dialog alone shuts the
    // world.
    StateManager::returnButtonOpen();
    EXPECT_FALSE(StateManager::shouldThingsTick());
}

TEST_F(StateManagerTest, GarageNeedsItsCameraAndTheGarageFlagClosesTheWorld) {
    GameManager::Instance = engine::GameObject::create("managers")->addComponent<GameManager>();
    // In the garage no car or bike is needed; the garage camera takes that part, and without it
    // the world stands still.
    GameManager::setPlayerInGarage(true);
    EXPECT_FALSE(StateManager::shouldThingsTick());
    GarageCamera::self = engine::GameObject::create("garage camera")->addComponent<GarageCamera>();
    EXPECT_TRUE(StateManager::shouldThingsTick());
    StateManager::carSelectOpen();
    EXPECT_FALSE(StateManager::shouldThingsTick());
    // The garage can be opened again from the garage.
    EXPECT_TRUE(StateManager::carSelectAvailable());
}

TEST_F(StateManagerTest, PlayerFlagsReadFalseOnceTheManagerIsGone) {
    inGameWithCar();
    EXPECT_TRUE(GameManager::playerInGame());
    // No setter is called between the two reads: losing the manager is enough to turn the flag
    // false.
    engine::Object::destroyImmediate(GameManager::Instance->gameObject());
    EXPECT_FALSE(GameManager::playerInGame());
    EXPECT_FALSE(StateManager::shouldThingsTick());
}

// Step 5 of the world gate: the menu stack, read through the menu manager.
TEST_F(StateManagerTest, MenusCloseTheWorldUnlessOverlayDownOrResult) {
    struct Case {
        const char* name;
        // When this is false no menu is built, so the overlay and state columns have no effect in
        // that row.
        bool withManager;
        bool overlay;
        QuibMenu::stateType state;
        bool eval;
        bool ticks;
    };
    // A menu stops the world when it is no overlay, is up or popping up, and no evaluation is
    // running. Changing one of these is enough to let the world tick, as the popping down, overlay
    // and result rows show.
    const Case cases[] = {
        {"no menu manager", false, false, QuibMenu::state_up, false, true},
        {"non-overlay menu up", true, false, QuibMenu::state_up, false, false},
        {"non-overlay menu popping up", true, false, QuibMenu::popping_up, false, false},
        {"non-overlay menu popping down", true, false, QuibMenu::popping_down, false, true},
        {"overlay menu up", true, true, QuibMenu::state_up, false, true},
        {"result screen up", true, false, QuibMenu::state_up, true, true},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty scene. The player and car have to be rebuilt afterwards,
        // because the reset clears them as well.
        reset();
        inGameWithCar();
        if (c.withManager) {
            auto* manager = engine::GameObject::create("menus")->addComponent<QuibManager>();
            QuibManager::self = manager;
            auto* menu = engine::GameObject::create("quib_some", manager->transform())->addComponent<QuibMenu>();
            menu->isOverlay = c.overlay;
            // State and stack entry are set directly, so a menu can be held in the middle of
            // popping up or down without running its animation.
            menu->setState(c.state);
            manager->menuStack.emplace_back(menu);
        }
        // The result screen is recorded twice: in Quib_Eval's own flag and in StateManager's. The
        // second is the one that keeps carSelectAvailable false, as in the evaluation row of the
        // flag table above.
        Quib_Eval::doingEval = c.eval;
        if (c.eval) StateManager::evalOpened();
        EXPECT_EQ(StateManager::shouldThingsTick(), c.ticks) << c.name;
        // The result screen still keeps the garage and the level select shut.
        if (c.eval) {
            EXPECT_FALSE(StateManager::carSelectAvailable()) << c.name;
        }
    }
}

}  // namespace
