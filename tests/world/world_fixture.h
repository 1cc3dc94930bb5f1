#pragma once
// A fresh game state for the world-object tests: every class-wide state
// reset, a preferences store of this program's own, physics, the managers
// (game manager with the player in the game, pools), the game camera with
// its effects component, and one grid manager. One frame of 0.02 s is one
// fixed step, so grid passes and frames line up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/src/pools.h"
#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "content/src/world/world_objects.h"
#include "core/game_manager.h"
#include "core/pool_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "tests/support/statics.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object.h"
#include "world/c_object_manager.h"

namespace world_test {

using namespace engine;

inline std::filesystem::path worldPrefsPath() {
    return std::filesystem::temp_directory_path() / ("citydrive_world_test_" + std::to_string(::getpid())) /
           "prefs.sqlite";
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        citydrive_test::resetAllStatics();
        std::filesystem::create_directories(worldPrefsPath().parent_path());
        PlayerPrefs::open(worldPrefsPath());
        PlayerPrefs::deleteAll();
        PhysicsWorld::install();
        registerPools();
        world_objects::registerWorldTemplates();
        GameObject* managers = GameObject::create("managers");
        gm = managers->addComponent<GameManager>();
        managers->addComponent<PoolManager>();
        GameManager::setPlayerInGame(true);
        GameManager::setPlayerInGarage(false);
        GameObject* cam = GameObject::create("Main Camera");
        camera = cam->addComponent<Camera>();
        cam->addComponent<CamEffects>();
        manager = GameObject::create("CObjectManager")->addComponent<CObjectManager>();
    }
    void TearDown() override {
        citydrive_test::resetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(worldPrefsPath().parent_path(), ec);
    }

    static void steps(int n) {
        for (int i = 0; i < n; ++i) Engine::runFrame(0.02f);
    }

    // The camera at `at`, looking along `forward` (level by default: +z).
    void look(Vector3 at, Vector3 forward = Vector3::forward) {
        camera->transform()->setPositionAndRotation(at, Quaternion::lookRotation(forward));
    }

    // A catalogue vehicle by template name, placed and started; computer-driven
    // when `ai` (set before its start, so it never becomes the player's car).
    static Motorcycle_Controller* spawnCar(const std::string& name, Vector3 at, float yaw = 0.0f, bool ai = false) {
        vehicle_catalogue::registerVehicleTemplates();
        GameObject* original = Resources::load(name);
        if (!original) return nullptr;
        GameObject* car = Object::instantiate(original, at, Quaternion::euler(0, yaw, 0));
        auto* mc = car->getComponent<Motorcycle_Controller>();
        mc->isAI = ai;
        car->setActive(true);
        Engine::runFrame(0.02f);
        return mc;
    }

    GameManager* gm = nullptr;
    Camera* camera = nullptr;
    CObjectManager* manager = nullptr;
};

// A ticked kind that counts what the grid does to it.
class CountingTicked : public ComponentOf<CountingTicked, CObject> {
public:
    int ticks = 0, resets = 0, restores = 0, changes = 0;
    // Runs at the end of the next tick, once.
    std::function<void(CountingTicked&)> onTick;
    bool tickedKind() const override { return true; }
    void Tick() override {
        CObject::Tick();
        ++ticks;
        if (onTick) {
            auto run = std::move(onTick);
            onTick = nullptr;
            run(*this);
        }
    }
    void ResetObject() override {
        CObject::ResetObject();
        ++resets;
    }
    void RestoreMe() override { ++restores; }
    void stateChanged(bool currVal) override {
        ++changes;
        CObject::stateChanged(currVal);
    }
};

// A static kind that counts its shown-state changes and restores.
class CountingStatic : public ComponentOf<CountingStatic, CObject> {
public:
    int changes = 0, restores = 0;
    void stateChanged(bool currVal) override {
        ++changes;
        CObject::stateChanged(currVal);
    }
    void RestoreMe() override { ++restores; }
};

template <class T>
T* placeObject(const std::string& name, Vector3 at, bool alwaysEnabled = false) {
    GameObject* go = GameObject::create(name);
    go->transform()->setPosition(at);
    T* object = go->addComponent<T>();
    object->m_alwaysEnabled = alwaysEnabled;
    return object;
}

}  // namespace world_test
