// The motorbike in the real game booted in process: chosen in the garage,
// where it stands on the turntable, then ridden in free play down the start
// road and through a handbrake turn.
//
// CITYDRIVE_BIKE_SHOTS=<folder> draws offscreen and keeps the garage and
// the ride as PNG files there, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/game_manager.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/render/skid_marks.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_menu.h"
#include "menus/quib_select.h"
#include "races/race_manager.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/bike_animation.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using engine::Vector3;

constexpr int kBasicBike = 8;

float rollOf(const engine::Transform* t) {
    const float z = t->eulerAngles().z;
    return std::abs(z > 180.0f ? z - 360.0f : z);
}

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(BikePlay, ChosenInTheGarageRiddenDownTheStartRoadAndThroughAHandbrakeTurn) {
    const char* shots = std::getenv("CITYDRIVE_BIKE_SHOTS");
    GameHarness::Settings settings;
    settings.offscreen = shots != nullptr;
    GameHarness game(settings);
    auto shot = [&](const char* name) {
        if (shots) game.screenshot(std::string(shots) + "/" + name + ".png");
    };
    ASSERT_TRUE(game.bootToGarage());

    // The garage's arrows: the bike stands on the turntable, its rider
    // seated, and nobody's bike yet.
    ASSERT_TRUE(game.chooseVehicle(kBasicBike));
    BikeControl* preview = nullptr;
    for (BikeControl* b : engine::Object::findObjectsOfType<BikeControl>()) preview = b;
    ASSERT_NE(preview, nullptr);
    // Two seconds on the turntable: upright, and on its top rather than through it.
    const float placed = preview->transform()->position().y;
    float lowest = placed, worstPreviewRoll = 0.0f;
    for (int i = 0; i < 120; ++i) {
        game.frame();
        lowest = std::min(lowest, preview->transform()->position().y);
        worstPreviewRoll = std::max(worstPreviewRoll, rollOf(preview->transform()));
    }
    EXPECT_FALSE(BikeControl::Instance);
    EXPECT_LT(worstPreviewRoll, 5.0f);
    EXPECT_GT(lowest, placed - 0.25f) << "the bike sank into the turntable";
    EXPECT_TRUE(preview->getComponent<BikeAnimation>()->seated());
    shot("garage");

    ASSERT_TRUE(game.startFreePlay());
    BikeControl* bike = BikeControl::Instance.get();
    ASSERT_NE(bike, nullptr);
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    ASSERT_EQ(bike->myController.get(), player);
    EXPECT_EQ(player->carId, "bike_1");
    EXPECT_FALSE(CarMain::Instance);
    EXPECT_EQ(engine::Object::findObjectsOfType<engine::SkidMarks>().size(), 1u) << "the city's one renderer";
    EXPECT_TRUE(bike->m_skidmarks);
    EXPECT_FALSE(game.log().contains("No skidmarks in this scene."));
    EXPECT_EQ(bike->gameObject()->getComponentsInChildren<engine::WheelCollider>().size(), 2u);

    // Ten seconds of throttle from the start's restore point down the straight road.
    game.frames(20);
    shot("start");
    const Vector3 start = bike->transform()->position();
    float fastest = 0.0f, worstRoll = 0.0f;
    game.holdKey(engine::KeyCode::W, true);
    for (int i = 0; i < 600; ++i) {
        game.frame();
        fastest = std::max(fastest, bike->speed);
        worstRoll = std::max(worstRoll, rollOf(bike->transform()));
        ASSERT_TRUE(finite(bike->transform()->position())) << "frame " << i;
        if (i == 300) shot("ride");
    }
    shot("ride_10s");
    EXPECT_GT((bike->transform()->position() - start).magnitude(), 100.0f);
    EXPECT_GT(fastest, 60.0f);
    EXPECT_LT(worstRoll, 45.0f);

    // On the touch scheme the stick steers; full right with the handbrake
    // ("Jump", space) slides the rear and lays marks on the road.
    CarMain::accelerometerControls = false;
    auto* marks = engine::Object::findObjectOfType<engine::SkidMarks>();
    const int before = marks->markCount();
    engine::Input::injectJoystickAxes(1, {1.0f, 1.0f});
    game.holdKey(engine::KeyCode::Space, true);
    game.frames(40);
    shot("handbrake_turn");
    game.holdKey(engine::KeyCode::Space, false);
    game.holdKey(engine::KeyCode::W, false);
    engine::Input::injectJoystickAxes(1, {0.0f, 0.0f});
    EXPECT_GT(marks->markCount(), before + 5);
    EXPECT_TRUE(finite(bike->transform()->position()));
}

// The garage turns its preview's body colliders off: whatever a vehicle
// stands on, wheels or a held body, it stays on the turntable's top.
TEST(BikePlay, EveryCatalogueVehicleStandsOnTheGarageTurntable) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    const int count = static_cast<int>(VehicleManager::self->availableVehicles.size());
    for (int id = 0; id < count; ++id) {
        ASSERT_TRUE(game.chooseVehicle(id));
        engine::GameObject* shown = nullptr;
        for (Motorcycle_Controller* m : engine::Object::findObjectsOfType<Motorcycle_Controller>()) shown = m->gameObject();
        ASSERT_NE(shown, nullptr) << id;
        const float placed = shown->transform()->position().y;
        float lowest = placed;
        for (int i = 0; i < 120; ++i) {
            game.frame();
            lowest = std::min(lowest, shown->transform()->position().y);
        }
        EXPECT_GT(lowest, placed - 0.25f) << shown->name();
    }
}

// Chosen in the garage and taken into the first race by the race select's
// buttons: the player's bike is the one on the grid and rides off at "GO".
TEST(BikePlay, ChosenInTheGarageAndRacedFromTheRaceSelect) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.chooseVehicle(kBasicBike));
    ASSERT_TRUE(game.click("btn_selectcar"));
    ASSERT_TRUE(game.runUntil([] { return Quib_Select::self && Quib_Select::self->state() == QuibMenu::state_up; }, 120));
    ASSERT_TRUE(game.click("btn_notutorial"));
    game.frames(30);
    ASSERT_TRUE(game.click("vs0"));
    game.frames(10);
    ASSERT_TRUE(game.click("btn_play"));
    ASSERT_TRUE(game.runUntil([] { return RaceManager::IsRaceStarted; }, 600));

    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->carId, "bike_1");
    BikeControl* bike = BikeControl::Instance.get();
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->myController.get(), player);

    const Vector3 start = player->transform()->position();
    game.holdKey(engine::KeyCode::W, true);
    game.frames(240);
    game.holdKey(engine::KeyCode::W, false);
    EXPECT_GT(bike->speed, 40.0f);
    // From the back of the grid: the opponent starting ahead in the same lane
    // holds the bike up for a moment.
    EXPECT_GT((player->transform()->position() - start).magnitude(), 15.0f);
    EXPECT_LT(rollOf(player->transform()), 45.0f);
}

// A bike only looked at in the garage is never the player's: "Races" goes on
// with the car chosen before, and the HUD and keys stay with that car.
TEST(BikePlay, ABikeOnlyShownInTheGarageStaysOutOfTheDrive) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.chooseVehicle(kBasicBike));
    game.frames(10);
    ASSERT_TRUE(game.click("btn_gotoRaces"));
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->carId, "car_1");
    EXPECT_TRUE(CarMain::Instance);
    EXPECT_FALSE(BikeControl::Instance);
    game.frames(30);
    EXPECT_FALSE(BikeControl::Instance);
    EXPECT_TRUE(engine::Object::findObjectsOfType<BikeControl>().empty()) << "the preview went with the garage";
}

}  // namespace
