// The real game booted in process: from the garage into free play, and the
// player's car driven down the start road by the test's autodriver.

#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Vector3;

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

}  // namespace
