// The garage screen in the booted game: the preview on the turntable under
// the orbit camera, stepping through the catalogue, the stat bars' glide,
// the vehicle shown first, and bad catalogue ids.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/preferences.h"
#include "engine/math/bounds.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "tests/support/game_harness.h"
#include "vehicles/garage_camera.h"
#include "vehicles/monitor_joint.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

namespace {

using citydrive_test::GameHarness;

// The handle can be empty, so upAtGarage tests it first, while the tests dereference it only once
// the garage has booted.
Quib_Purchase* garage() { return Quib_Purchase::self.get(); }

// The lookup is dereferenced unchecked, so this works only while the turntable's point exists. The
// last test destroys that object and must not call this afterwards.
engine::Vector3 spawnPoint() { return GameHarness::find("named_turntable_spawnpoint")->transform()->position(); }

std::string labelText(const std::string& name) {
    engine::GameObject* o = GameHarness::find(name);
    // A missing object gives a placeholder that names it, so a failed comparison says which label
    // was absent. An object that is found must carry a UILabel, as that result is not tested.
    return o ? o->getComponent<engine::UILabel>()->text() : "<" + name + " not shown>";
}

// The size becomes an int before the subtraction, so an empty catalogue gives -1 and not a huge
// unsigned number.
int lastVehicle() { return static_cast<int>(VehicleManager::self->availableVehicles.size()) - 1; }

// Passed to runUntil as its condition. The handle is tested before state() is read, so polling is
// fine while no garage screen exists.
bool upAtGarage() { return Quib_Purchase::isOpen && garage() && garage()->state() == QuibMenu::state_up; }

// Where the preview's drawn parts sit in the garage camera's view, 0..1 across and up.
engine::Vector3 previewInView() {
    engine::Bounds all;
    bool first = true;
    for (engine::Renderer* r : garage()->previewCar->getComponentsInChildren<engine::Renderer>()) {
        // The first renderer's box replaces the default one. Growing a default Bounds instead
        // would mix its own centre into the result.
        if (first) all = r->bounds();
        else all.encapsulate(r->bounds());
        first = false;
    }
    // Only the centre of the joined box is projected, so the tests learn where the vehicle sits,
    // not whether its edges fit the view. The z of the result is the distance in front of the
    // camera.
    return GarageCamera::self->getComponent<engine::Camera>()->worldToViewportPoint(all.center);
}

TEST(GarageScreen, FreshStoreStandsTheFirstVehicleOnTheTurntableUnderTheOrbitCamera) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_NE(garage(), nullptr);
    ASSERT_TRUE(garage()->previewCar);
    engine::GameObject* car = garage()->previewCar.get();
    EXPECT_EQ(Quib_Purchase::currentCarID, 0);
    EXPECT_EQ(garage()->cachedController->carId, "car_1");
    EXPECT_LT((car->transform()->position() - spawnPoint()).magnitude(), 0.05f);
    // The y of a unit up vector is the cosine of the tilt, so 0.99 allows a lean of about 8
    // degrees.
    EXPECT_GT(car->transform()->up().y, 0.99f);

    // The garage camera shows it in the middle third of its view.
    engine::Camera* camera = GarageCamera::self->getComponent<engine::Camera>();
    EXPECT_TRUE(camera->isActiveAndEnabled());
    const engine::Vector3 seen = previewInView();
    EXPECT_GT(seen.x, 1.0f / 3);
    EXPECT_LT(seen.x, 2.0f / 3);
    EXPECT_GT(seen.y, 1.0f / 3);
    EXPECT_LT(seen.y, 2.0f / 3);
    // A point behind the camera can also project into the 0..1 range, so the x and y checks need
    // this one beside them.
    EXPECT_GT(seen.z, 0.0f) << "in front of the camera";

    // It stands on its wheels and touches nothing else.
    int enabled = 0;
    for (engine::Collider* c : car->getComponentsInChildren<engine::Collider>()) {
        if (!c->enabled()) continue;
        ++enabled;
        // A collider that is still on must be a mesh collider or share its object with a
        // MonitorJoint; any other kind fails, named by its object.
        EXPECT_TRUE(dynamic_cast<engine::MeshCollider*>(c) || c->getComponent<MonitorJoint>()) << c->gameObject()->name();
    }
    // Without this count the loop above would also pass on a vehicle whose colliders are all off.
    EXPECT_GT(enabled, 0) << "the breakable parts keep theirs";
    EXPECT_FALSE(car->transform()->find("CollidersBox")->gameObject()->getComponent<engine::Collider>()->enabled());

    EXPECT_EQ(labelText("money_label"), "0");
    EXPECT_EQ(labelText("vehicle_name"), "Hatchback");
    // The expected text comes from the same function for id 0, so this checks which vehicle the
    // label describes, not the wording.
    EXPECT_EQ(labelText("vehicle_info"), VehicleManager::vehicleUnlockString(0));
    EXPECT_EQ(GameHarness::find("price"), nullptr) << "the price stays hidden";
    EXPECT_NE(GameHarness::find("price_coin"), nullptr) << "while its coin shows";

    // A minute on the turntable: it settles where it stands.
    game.frames(3600);
    // The car pointer below is a raw one taken before the 3600 frames, so the preview handle is
    // tested before it is used again.
    ASSERT_TRUE(garage()->previewCar);
    EXPECT_LT((car->transform()->position() - spawnPoint()).magnitude(), 0.2f);
    EXPECT_GT(car->transform()->up().y, 0.99f);
}

TEST(GarageScreen, StepsRoundTheCatalogueWithBarsGlidingFromTheLastVehicle) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    game.frames(180);  // the bars reach the first vehicle's figures
    // The measured bar value, not the catalogue figure, is kept as the starting point for the
    // glide check after the clicks.
    const float speed0 = garage()->sSpeedActual;
    const Motorcycle_Controller* first = VehicleManager::self->availableVehicles[0].get();
    EXPECT_NEAR(speed0, first->_garageSliderSpeed, 0.01f * first->_garageSliderSpeed);

    ASSERT_TRUE(game.click("prev"));
    EXPECT_EQ(Quib_Purchase::currentCarID, lastVehicle()) << "prev on the first wraps to the last";
    EXPECT_EQ(labelText("vehicle_info"), "Unlocked!");
    ASSERT_TRUE(game.click("next"));
    EXPECT_EQ(Quib_Purchase::currentCarID, 0) << "next on the last wraps to the first";
    EXPECT_EQ(labelText("vehicle_info"), VehicleManager::vehicleUnlockString(0));

    ASSERT_TRUE(game.click("next"));
    ASSERT_EQ(Quib_Purchase::currentCarID, 1);
    EXPECT_EQ(labelText("vehicle_info"), "Unlocked!");
    EXPECT_EQ(labelText("vehicle_name"), "Roadster");
    // A few frames of clicking have moved the bars only a little from the last vehicle's figures.
    const Motorcycle_Controller* second = VehicleManager::self->availableVehicles[1].get();
    // The bar may have covered at most 35% of the gap between the two vehicles. With figures of
    // 0.4 and 0.6, say, it may be 0.07 away from where it started. The absolute value allows for a
    // slower second vehicle, and the small constant keeps the tolerance above zero if both figures
    // match.
    EXPECT_NEAR(garage()->sSpeedActual, speed0, 0.35f * std::fabs(second->_garageSliderSpeed - speed0) + 1e-4f);
    game.frames(180);
    // The shown values are copied as the array is built, so it has to come after the 180 frames of
    // gliding. The climb bar's target is the traction figure.
    const struct {
        float shown, target;
    } bars[] = {{garage()->sSpeedActual, second->_garageSliderSpeed},
                {garage()->sAccelActual, second->_garageSliderAccel},
                {garage()->sClimbActual, second->_garageSliderTraction}};
    for (const auto& b : bars) EXPECT_NEAR(b.shown, b.target, 0.01f * b.target);

    // A strip button shows its vehicle.
    ASSERT_TRUE(game.click("car_4"));
    EXPECT_EQ(Quib_Purchase::currentCarID, 4);
    // Buttons and currentCarID count from 0 while the carId strings count from 1, so button 4
    // shows "car_5".
    EXPECT_EQ(garage()->cachedController->carId, "car_5");
}

TEST(GarageScreen, AVehicleAskedForShowsOnceThenTheSelectedOneAgain) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    ASSERT_TRUE(game.click("btn_selectcar"));
    // The default of -1 tells a stored 0 apart from nothing stored at all.
    EXPECT_EQ(engine::PlayerPrefs::getInt("cached_vehicle_id", -1), 0);
    ASSERT_TRUE(game.runUntil([] { return Quib_Select::self && Quib_Select::self->state() == QuibMenu::state_up; }, 120));

    // A one-time request: the next showing of the garage uses it in place of the stored id and
    // sets it back to -1.
    Quib_Purchase::autoLoadCarID = 3;
    ASSERT_TRUE(game.click("btn_back"));
    ASSERT_TRUE(game.runUntil(upAtGarage, 120));
    EXPECT_EQ(Quib_Purchase::currentCarID, 3);
    EXPECT_EQ(Quib_Purchase::autoLoadCarID, -1);

    // Leaving by this button does not select vehicle 3, so the stored id is still 0 and the second
    // return shows vehicle 0.
    ASSERT_TRUE(game.click("btn_gotoRaces"));
    ASSERT_TRUE(game.runUntil([] { return Quib_Select::self->state() == QuibMenu::state_up; }, 120));
    ASSERT_TRUE(game.click("btn_back"));
    ASSERT_TRUE(game.runUntil(upAtGarage, 120));
    EXPECT_EQ(Quib_Purchase::currentCarID, 0) << "the selected vehicle again";
}

// A stored id from another build, a button number past the catalogue and an
// empty catalogue show what can be shown, and the stored choice stays.
TEST(GarageScreen, IdsOutsideTheCatalogueShowTheFirstVehicleAndKeepTheStoredChoice) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    // Storing the id changes nothing on the open screen. The trip to the race select and back
    // makes the garage choose its vehicle again, now from 42.
    engine::PlayerPrefs::setInt("cached_vehicle_id", 42);
    ASSERT_TRUE(game.click("btn_gotoRaces"));
    ASSERT_TRUE(game.runUntil([] { return Quib_Select::self->state() == QuibMenu::state_up; }, 120));
    ASSERT_TRUE(game.click("btn_back"));
    ASSERT_TRUE(game.runUntil(upAtGarage, 120));
    EXPECT_EQ(Quib_Purchase::currentCarID, 0);
    EXPECT_EQ(garage()->cachedController->carId, "car_1");
    // The fallback changes only what is shown. Writing 0 back here would lose the player's stored
    // choice.
    EXPECT_EQ(engine::PlayerPrefs::getInt("cached_vehicle_id", -1), 42);
    garage()->setCar(-7);
    EXPECT_EQ(Quib_Purchase::currentCarID, 0);
    // By now both 42 and -7 have been turned down, yet the message stands in the log a single
    // time.
    EXPECT_EQ(game.log().count("is not in the catalogue"), 1u) << "reported once";

    // The turntable's point gone: the preview stands at the screen's own place.
    engine::Object::destroyImmediate(GameHarness::find("named_turntable_spawnpoint"));
    // The screen's own handle is cleared along with the object, so displayCar has to take the
    // fallback that logs the override.
    garage()->spawnPoint.reset();
    garage()->displayCar(2, true);
    EXPECT_TRUE(game.log().contains("Override: defaulting to origin spawn point"));
    ASSERT_TRUE(garage()->previewCar);

    VehicleManager::self->availableVehicles.clear();
    // With no entry to show, the old preview must go and the select button with it, so that a
    // vehicle that is not there can't be chosen.
    garage()->displayCar(0, true);
    EXPECT_FALSE(garage()->previewCar);
    EXPECT_EQ(GameHarness::find("btn_selectcar"), nullptr);
    ASSERT_TRUE(game.click("next")) << "stepping an empty catalogue is harmless";
    // An empty catalogue has no last or first entry to wrap to, so the id stays at 0.
    EXPECT_EQ(Quib_Purchase::currentCarID, 0);
}

}  // namespace
