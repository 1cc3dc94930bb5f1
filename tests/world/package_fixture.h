#pragma once
// The packages' tests: the world fixture with flat ground round (300, 300)
// (well inside one grid cell), the HUD's flash lines, the package and zombie
// templates, and the player's car parked 40 m south of the spot.

#include <array>
#include <string>

#include "content/src/vehicles/car_template.h"
#include "content/src/world/world_packages.h"
#include "core/tt.h"
#include "vehicles/car_main.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "hud/instructor.h"
#include "tests/world/world_fixture.h"
#include "world/c_zombie.h"
#include "world/collecty_coin.h"
#include "world/puff.h"

namespace world_test {

class PackageTest : public WorldTest {
protected:
    const Vector3 spot{300, 0, 300};

    void SetUp() override {
        WorldTest::SetUp();
        world_packages::registerPackageTemplates();
        car_template::buildFlatTestGround(600.0f)->transform()->setPosition({300, -0.5f, 300});
        hud = GameObject::create("hud")->addComponent<Instructor>();
        look(spot + Vector3(0, 3, -15));
        player = spawnCar("car_1", spot + Vector3(0, 0.1f, -40));
        ASSERT_EQ(Motorcycle_Controller::playerCar(), player);
        // Free-play controls: no key held, no throttle.
        player->getComponent<CarMain>()->raceMode = false;
    }

    // A package as the city places it: a 1.6 m trigger 1 m up, started.
    static CollectyCoin* package(const std::string& name, int group, Vector3 at, bool carried = false, bool start = true) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(at);
        auto* box = go->addComponent<BoxCollider>();
        box->setCenter({0, 1, 0});
        box->setSize({1.6f, 1.6f, 1.6f});
        box->setIsTrigger(true);
        auto* coin = go->addComponent<CollectyCoin>();
        coin->myName = name;
        coin->myGroup = group;
        coin->spawnZombie = carried;
        if (start) steps(1);
        return coin;
    }

    static void putCar(Motorcycle_Controller* car, Vector3 at, Vector3 velocity = Vector3::zero, float yaw = 0.0f) {
        car->transform()->setPositionAndRotation(at, Quaternion::euler(0, yaw, 0));
        car->body->setVelocity(velocity);
        car->body->setAngularVelocity(Vector3::zero);
    }

    static Collider* bodyBox(Motorcycle_Controller* car) {
        Transform* t = car->transform()->find("CollidersBox");
        return t ? t->gameObject()->getComponent<Collider>() : nullptr;
    }

    // The HUD's flash lines, newest first (the oldest is drawn faded).
    std::array<std::string, 3> lines() const { return {hud->string1, hud->string2, hud->string3}; }
    void clearLines() { hud->string1 = hud->string2 = hud->string3 = ""; }
    // The lines a package's collection flashes, newest first.
    static std::array<std::string, 3> countLines(const std::string& groupName, int collected, int total) {
        return {"  " + TT::blue(collected) + TT::white(" of ") + TT::blue(total), " " + groupName + ":", TT::alpha(" ")};
    }

    static int puffs() { return static_cast<int>(Object::findObjectsOfType<Puff>().size()); }
    static int stored(const CollectyCoin* coin) { return PlayerPrefs::getInt(coin->storeKey(), 0); }

    Instructor* hud = nullptr;
    Motorcycle_Controller* player = nullptr;
};

}  // namespace world_test
