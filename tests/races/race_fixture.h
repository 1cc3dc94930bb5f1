#pragma once
// A small race world for the race component tests: every class-wide state
// reset, a store of this program's own, physics, a game manager with the
// player in the game, the vehicle catalogue with its opponents, a flat
// ground, the director, and straight test tracks built on demand. One frame
// of 0.02 s is one fixed step.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "races/race_waypoint.h"
#include "tests/support/statics.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

namespace race_test {

using namespace engine;

inline std::filesystem::path racePrefsPath() {
    return std::filesystem::temp_directory_path() / ("citydrive_races_test_" + std::to_string(::getpid())) /
           "prefs.sqlite";
}

class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        citydrive_test::resetAllStatics();
        std::filesystem::create_directories(racePrefsPath().parent_path());
        PlayerPrefs::open(racePrefsPath());
        PlayerPrefs::deleteAll();
        PhysicsWorld::install();
        vehicle_catalogue::registerVehicleTemplates();
        GameObject::create("managers")->addComponent<GameManager>();
        GameManager::setPlayerInGame(true);
        GameManager::setPlayerInGarage(false);
        catalogue_ = GameObject::create("VehicleManager")->addComponent<VehicleManager>();
        vehicle_catalogue::fillCatalogue(*catalogue_);
        car_template::buildFlatTestGround(2000.0f);
        GameObject::create("director")->addComponent<RaceManager>();
        // The tutorial race is its own case; these tests race for real.
        RaceManager::isFirstRace = false;
    }
    void TearDown() override {
        citydrive_test::resetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(racePrefsPath().parent_path(), ec);
    }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) Engine::runFrame(0.02f);
    }

    // A straight track north along +z from the origin: indices 0..L-1 every
    // `spacing` metres in three lanes (-4.5, 0, +4.5 m), a trigger per index
    // named "x_race_<n>_<i>", a closing marker of index L at the line, and
    // `starts` grid places two abreast behind the line. Its waypoints have
    // registered when this returns.
    RaceHandler* straightTrack(int L, int starts = 6, float spacing = 20.0f, int number = 3) {
        GameObject* root = GameObject::create("race_" + std::to_string(number));
        auto* track = root->addComponent<RaceHandler>();
        track->raceNumber = number;
        track->myName = "test_" + std::to_string(number);
        GameObject* points = GameObject::create("waypoints", root->transform());
        GameObject* triggers = GameObject::create("sub_triggers", root->transform());
        using Loc = RaceWaypoint::WaypointLocation;
        auto waypoint = [&](int i, Loc lane, float x) {
            GameObject* go = GameObject::create("wp", points->transform());
            go->transform()->setPosition({x, 0.5f, spacing * static_cast<float>(i)});
            auto* w = go->addComponent<RaceWaypoint>();
            w->m_Index = i;
            w->m_Location = lane;
            w->myParent = track;
        };
        for (int i = 0; i < L; ++i) {
            waypoint(i, Loc::loc_left, -4.5f);
            waypoint(i, Loc::loc_center, 0.0f);
            waypoint(i, Loc::loc_right, 4.5f);
            GameObject* t = GameObject::create("x_race_" + std::to_string(number) + "_" + std::to_string(i),
                                               triggers->transform());
            t->transform()->setPosition({0.0f, 0.0f, spacing * static_cast<float>(i)});
            auto* box = t->addComponent<BoxCollider>();
            box->setIsTrigger(true);
            box->setSize({14.5f, 6.0f, 4.0f});
            t->addComponent<RaceWaypointTrigger>()->myIndex = i;
        }
        waypoint(L, Loc::loc_center, 0.0f);
        for (int s = 0; s < starts; ++s) {
            GameObject* start = GameObject::create("start_" + std::to_string(s), root->transform());
            start->transform()->setPosition({s % 2 == 0 ? -3.5f : 3.5f, 0.0f, -10.0f - 8.0f * static_cast<float>(s / 2)});
        }
        for (engine::Transform* child : root->transform()->children())
            if (child->gameObject()->name().rfind("start_", 0) == 0) track->startPositions.emplace_back(child->gameObject());
        steps(1);  // the waypoints start and register
        return track;
    }

    // Sets the track up as the director's race (the intro and its menus are
    // not there: the race stays in INIT until a test moves it on).
    static void start(RaceHandler* track) {
        RaceManager::startRace(track);
        steps(1);
    }

    static Competitor* racer(RaceHandler* track, int slot) {
        Motorcycle_Controller* mc = track->spawnedCars.at(static_cast<size_t>(slot)).get();
        return mc ? mc->competitor.get() : nullptr;
    }

    // The racer drives through the trigger of index i.
    static void reach(Competitor* r, int index, int number = 3) {
        GameObject* t = GameObject::find("x_race_" + std::to_string(number) + "_" + std::to_string(index));
        ASSERT_NE(t, nullptr) << index;
        r->ProcessTriggers(t->getComponent<BoxCollider>(), false);
    }

    VehicleManager* catalogue_ = nullptr;
};

}  // namespace race_test
