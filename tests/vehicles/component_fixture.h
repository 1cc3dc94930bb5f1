#pragma once
// A fresh game state for the vehicle component tests: every class-wide state
// reset, a preferences store of this program's own, physics, a game manager
// with the player in the game, the flat test ground and the catalogue's
// templates. One frame of 0.02 s is one fixed step.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/statics.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"

namespace vehicle_test {

using namespace engine;

inline std::filesystem::path componentPrefsPath() {
    return std::filesystem::temp_directory_path() / ("citydrive_vehicles_test_" + std::to_string(::getpid())) /
           "prefs.sqlite";
}

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        citydrive_test::resetAllStatics();
        std::filesystem::create_directories(componentPrefsPath().parent_path());
        PlayerPrefs::open(componentPrefsPath());
        PlayerPrefs::deleteAll();
        PhysicsWorld::install();
        vehicle_catalogue::registerVehicleTemplates();
        manager_ = GameObject::create("managers")->addComponent<GameManager>();
        GameManager::setPlayerInGame(true);
        GameManager::setPlayerInGarage(false);
    }
    void TearDown() override {
        citydrive_test::resetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(componentPrefsPath().parent_path(), ec);
    }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) Engine::runFrame(0.02f);
    }

    // A catalogue vehicle (or opponent) by template name, placed and started.
    static Motorcycle_Controller* spawn(const std::string& name, Vector3 at = {0, 0, 0}, float yaw = 0.0f) {
        GameObject* original = Resources::load(name);
        if (!original) return nullptr;
        GameObject* car = Object::instantiate(original, at, Quaternion::euler(0, yaw, 0));
        car->setActive(true);
        Engine::runFrame(0.02f);  // start
        return car->getComponent<Motorcycle_Controller>();
    }

    // A race that has this car as its racer, in the given state.
    static RaceHandler* race(Motorcycle_Controller* car, RaceHandler::RaceState state) {
        auto* track = GameObject::create("track")->addComponent<RaceHandler>();
        track->myState = state;
        RaceManager::currentRace = track;
        if (car && !car->competitor) car->competitor = car->gameObject()->addComponent<Competitor>();
        return track;
    }

    GameManager* manager_ = nullptr;
};

}  // namespace vehicle_test
