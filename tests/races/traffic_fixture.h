#pragma once
// A small world for the traffic tests: every class-wide state reset, physics,
// a game manager with the player in the game and a player vehicle, a flat
// test ground with a baked navigation mesh over part of it, and the content's
// traffic templates. One frame of 0.02 s is one fixed step.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/src/traffic/traffic.h"
#include "content/src/vehicles/car_template.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "races/ai_handler.h"
#include "races/simple_traffic_point.h"
#include "races/simple_traffic_spawner.h"
#include "tests/support/statics.h"
#include "vehicles/motorcycle_controller.h"

namespace traffic_test {

using namespace engine;

inline std::filesystem::path prefsPath() {
    return std::filesystem::temp_directory_path() / ("citydrive_traffic_test_" + std::to_string(::getpid())) /
           "prefs.sqlite";
}

// One point of a loop for the spawner: group, ID, position (y 0) and type.
struct PointRow {
    int group;
    int id;
    float x, z;
    SimpleTrafficPoint::SpawnType type = SimpleTrafficPoint::SpawnType::NEVER_SPAWN;
};

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        citydrive_test::resetAllStatics();
        std::filesystem::create_directories(prefsPath().parent_path());
        PlayerPrefs::open(prefsPath());
        PlayerPrefs::deleteAll();
        PhysicsWorld::install();
        GameObject::create("managers")->addComponent<GameManager>();
        GameManager::setPlayerInGame(true);
        GameManager::setPlayerInGarage(false);
        // Stands in for the player's car: the drivers only ask that there is one.
        player_ = GameObject::create("player");
        Motorcycle_Controller::_playerCar = player_->addComponent<Motorcycle_Controller>();
        player_->setActive(false);
        car_template::buildFlatTestGround(600.0f);
    }
    void TearDown() override {
        citydrive_test::resetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(prefsPath().parent_path(), ec);
    }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) Engine::runFrame(0.02f);
    }

    // The navigation mesh over x and z from -halfSize to halfSize (y 0).
    static void bakeSquare(float halfSize) {
        NavMeshGeometry geometry;
        geometry.addRectangle(-halfSize, -halfSize, halfSize, halfSize, 0.0f);
        NavMeshBuildSettings settings;
        settings.cellSize = 0.3f;
        NavMesh::setCurrent(NavMeshBuilder::build(geometry, settings));
    }

    // A spawner with these points and no templates: it records the loops and
    // spawns nothing (the drivers of a test are placed by hand).
    static SimpleTrafficSpawner* loops(const std::vector<PointRow>& rows) {
        GameObject* root = GameObject::create("spawner");
        auto* spawner = root->addComponent<SimpleTrafficSpawner>();
        for (const PointRow& row : rows) {
            GameObject* child = GameObject::create("p" + std::to_string(row.group) + "_" + std::to_string(row.id),
                                                   root->transform());
            child->transform()->setPosition({row.x, 0.0f, row.z});
            auto* point = child->addComponent<SimpleTrafficPoint>();
            point->loopGroup = row.group;
            point->ID = row.id;
            point->spawnType = row.type;
        }
        return spawner;
    }

    // A traffic car of the content, placed and started, driving as asked.
    static AIHandler* trafficCar(Vector3 at, float yaw, bool aggressive, int group = 1, int waypoint = 0,
                                 const char* name = traffic::kTemplates[0]) {
        traffic::registerTrafficTemplates();
        GameObject* car = Object::instantiate(Resources::load(name), at, Quaternion::euler(0, yaw, 0));
        car->setActive(true);
        auto* driver = car->getComponent<AIHandler>();
        driver->aggressiveDriving = aggressive;
        driver->currentGroup = group;
        driver->currentWaypoint = driver->initialWaypoint = waypoint;
        return driver;
    }

    // Holds the car where it is: nothing moves it but the driver's own turns and resets.
    static void pin(AIHandler* driver) { driver->getComponent<Rigidbody>()->setIsKinematic(true); }

    static Motorcycle_Controller* vehicle(AIHandler* driver) { return driver->getComponent<Motorcycle_Controller>(); }

    GameObject* player_ = nullptr;
};

}  // namespace traffic_test
