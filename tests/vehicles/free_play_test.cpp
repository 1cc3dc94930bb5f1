// The real game booted in process: from the garage into free play, and the
// player's car driven down the start road by the test's autodriver.

#include <gtest/gtest.h>

#include <thread>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/core/preferences.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_select.h"
#include "races/race_manager.h"
#include "services/admob_manager.h"
#include "vehicles/health_system.h"
#include "vehicles/vehicle_manager.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Vector3;

// The rewarded advert has loaded (the advert network answers on a thread of its own).
bool rewardedAdvertLoaded(GameHarness& game) {
    for (int i = 0; i < 3000; ++i) {
        if (AdMob_Manager::instance && AdMob_Manager::instance->rewardIsReady[0]) return true;
        game.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int playerCars() {
    int n = 0;
    for (Motorcycle_Controller* mc : engine::Object::findObjectsOfType<Motorcycle_Controller>())
        if (!mc->isAI) ++n;
    return n;
}

TEST(FreePlay, TheCarDrivesDownTheStartRoadUprightAndOnTheRoad) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->carId, "car_1");
    EXPECT_EQ(playerCars(), 1);
    auto* lives = GameHarness::find("lives");
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->getComponent<engine::UILabel>()->text(), "x10");

    engine::Handle<Motorcycle_Controller> held(car);
    const Vector3 start = car->transform()->position();
    AutoDriver driver(game);
    driver.aimAt(start + car->transform()->forward() * 400.0f);
    driver.drive(600);  // 10 s
    ASSERT_TRUE(held);
    EXPECT_GT(car->transform()->up().y, 0.9f);
    EXPECT_TRUE(car->isOnRoad());
    EXPECT_GT((car->transform()->position() - start).magnitude(), 50.0f);
}

// The keys reach the car the way the touch buttons would, the garage and
// back gives one player car, and the end-of-lives screen (opened here as a
// crash in a race opens it) is left by each of its buttons.
TEST(FreePlay, KeysTheGarageRoundTripAndTheEndOfLivesScreen) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    game.frames(120);
    ASSERT_GT(car->getForwardSpeed(), 5.0f);

    // Left Shift: a manual boost. R outside a race: nothing, and no life lost.
    game.pressKey(engine::KeyCode::LeftShift);
    EXPECT_EQ(car->boostLevel, 2);
    EXPECT_NEAR(car->boostFuel(), 0.1f, 0.01f);  // and draining while it runs
    const engine::Vector3 before = car->transform()->position();
    game.pressKey(engine::KeyCode::R);
    EXPECT_GT((car->transform()->position() - before).magnitude(), 0.2f);  // still driving on
    EXPECT_EQ(HealthSystem::PlayerHealth(), 10);
    // S: brakes (the boost ends), then reverses once stopped.
    game.holdKey(engine::KeyCode::S, true);
    EXPECT_TRUE(game.runUntil([&] { return car->getForwardSpeed() < -0.5f; }, 600));
    EXPECT_EQ(car->boostLevel, 0);
    game.holdKey(engine::KeyCode::S, false);
    game.frames(2);

    // To the garage and back: one player car.
    ASSERT_TRUE(game.click("btn_levelend"));
    ASSERT_TRUE(game.click("btn_confirm"));
    EXPECT_TRUE(game.runUntil([] { return !Motorcycle_Controller::playerCar() && GameManager::playerInGarage(); }, 60));
    game.frames(30);
    ASSERT_TRUE(game.startFreePlay());
    EXPECT_EQ(playerCars(), 1);

    HealthSystem* lives = HealthSystem::Instance.get();
    ASSERT_NE(lives, nullptr);
    const struct {
        const char* button;
        int money;
        int livesAfter;
    } ways[] = {{"btn_repair", 1000, 5}, {"Ad_FreeLife_btn", 0, 3}};
    for (const auto& w : ways) {
        engine::PlayerPrefs::setInt("pHealth", 1);
        engine::PlayerPrefs::setInt("pMoney", w.money);
        lives->PlayerCrashed();
        game.frames(2);
        EXPECT_TRUE(FrameTicker::endLivesScreen) << w.button;
        EXPECT_FALSE(game.click("btn_levelend")) << "the HUD lies under the screen";
        if (w.money == 0) {
            ASSERT_TRUE(rewardedAdvertLoaded(game)) << w.button;
        }
        ASSERT_TRUE(game.click(w.button));
        if (w.money == 0) {
            // The advert plays over the frozen game for its 5 s of real time; OK pays.
            ASSERT_TRUE(game.runUntil([] { return GameHarness::find("AdvertStandIn_Panel"); }, 600));
            game.frames(300);
            ASSERT_TRUE(game.click("btn_advert_close"));
            ASSERT_TRUE(game.runUntil([] { return GameHarness::find("RewardPrompt_Panel"); }, 600));
            ASSERT_TRUE(game.click("btn_reward_ok"));
        }
        EXPECT_EQ(HealthSystem::PlayerHealth(), w.livesAfter) << w.button;
        EXPECT_FALSE(FrameTicker::endLivesScreen) << w.button;
        EXPECT_EQ(VehicleManager::PlayerMoney(), 0) << w.button;
    }
    engine::PlayerPrefs::setInt("pHealth", 1);
    lives->PlayerCrashed();
    game.frames(2);
    EXPECT_EQ(GameHarness::find("offer")->getComponent<engine::UILabel>()->text(), "NOT ENOUGH MONEY");
    EXPECT_TRUE(game.click("btn_repair"));
    EXPECT_TRUE(FrameTicker::endLivesScreen);
    ASSERT_TRUE(game.click("btn_exit"));
    EXPECT_FALSE(FrameTicker::endLivesScreen);
    EXPECT_EQ(GameHarness::find("HealthEnd_Panel"), nullptr);
    EXPECT_TRUE(game.runUntil([] { return StateManager::_controlSelectOpen; }, 30));
}

}  // namespace
