// Packages, zombie guards, the minefield and the plane in the real game,
// booted in process: free play, the test's autodriver steering the player's
// car along a sidewalk through a package, into a zombie guard, through the
// minefield's start gate and over the field to its goal ramp, and into the
// plane's nose. Each run starts with the car put down on the street short
// of the object and driven the rest of the way.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "content/src/world/package_layout.h"
#include "engine/core/preferences.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "hud/instructor.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_zombie.h"
#include "world/collecty_coin.h"
#include "world/mine_field.h"
#include "world/smashy_plane.h"

namespace {

using citydrive_test::AutoDriver;
using citydrive_test::GameHarness;
using citydrive_test::putDown;
using engine::Vector3;

float yawTowards(Vector3 from, Vector3 to) {
    return std::atan2(to.x - from.x, to.z - from.z) * engine::mathf::Rad2Deg;
}

// The package of a group nearest a point.
CollectyCoin* nearestPackage(int group, Vector3 to) {
    CollectyCoin* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (CollectyCoin* c : engine::Object::findObjectsOfType<CollectyCoin>(true)) {
        const float d = Vector3::distance(c->transform()->position(), to);
        if (c->myGroup == group && d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

bool anyLineHas(const std::string& text) {
    Instructor* hud = Instructor::self.get();
    return hud && (hud->string1.find(text) != std::string::npos || hud->string2.find(text) != std::string::npos ||
                   hud->string3.find(text) != std::string::npos);
}

TEST(PackagesInPlay, APackageAZombieGuardTheMinefieldAndThePlane) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    EXPECT_TRUE(game.log().contains("Packages: 60 plain, 20 blue, 20 red, 15 green, 10 black stars"));
    ASSERT_TRUE(game.startFreePlay());
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    ASSERT_NE(car, nullptr);
    AutoDriver driver(game);

    // 1. Along a sidewalk through a plain package.
    {
        CollectyCoin* coin = nearestPackage(0, car->transform()->position());
        ASSERT_NE(coin, nullptr);
        const Vector3 at = coin->transform()->position();
        // The sidewalk runs along the street whose centre line lies 8.75 m off.
        const float gz = std::round((at.z - 100.0f) / 200.0f) * 200.0f + 100.0f;
        const bool eastWest = std::fabs(std::fabs(at.z - gz) - package_layout::kSidewalk) < 0.01f;
        const Vector3 along = eastWest ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
        putDown(car, at - along * 20.0f + Vector3(0, 0.1f, 0), yawTowards(at - along, at));
        game.frames(5);
        driver.setSpeedLimit(9.0f);
        driver.aimAt(at + along * 20.0f);
        for (int i = 0; i < 300 && !coin->alreadyCollected; ++i) driver.drive(1);
        ASSERT_TRUE(coin->alreadyCollected) << coin->myName << "; the car is at " << car->transform()->position().x << ", "
                                            << car->transform()->position().z;
        EXPECT_EQ(engine::PlayerPrefs::getInt(coin->storeKey(), 0), 1);
        EXPECT_TRUE(game.log().contains("CC_Trig"));
        ASSERT_TRUE(coin->subObject);
        EXPECT_EQ(coin->subObject->name(), "package_0_collected");
        EXPECT_TRUE(anyLineHas(" Packages:"));
        EXPECT_EQ(CollectyCoin::getNumCollectedCoins(0), 1);
        driver.release();
        driver.setSpeedLimit(-1.0f);
    }

    // 2. Into a zombie guard at speed: it drops its package where it stands.
    {
        CollectyCoin* coin = nearestPackage(1, {308.75f, 0, 116.75f});
        ASSERT_NE(coin, nullptr);
        ASSERT_TRUE(coin->myZombie);
        CZombie* zombie = coin->myZombie.get();
        const Vector3 placed = coin->transform()->position();
        // Down the sidewalk towards the guard, from the north.
        putDown(car, placed + Vector3(0, 0.1f, 25), 180.0f, 8.0f);
        float fastest = 0.0f;
        for (int i = 0; i < 400 && !coin->alreadyCollected; ++i) {
            if (coin->myZombie) driver.aimAt(coin->myZombie->transform()->position());
            driver.drive(1);
            fastest = std::max(fastest, car->body->velocity().magnitude());
        }
        ASSERT_TRUE(coin->alreadyCollected) << "the car is at " << car->transform()->position().x << ", "
                                            << car->transform()->position().z << ", fastest " << fastest;
        EXPECT_EQ(engine::PlayerPrefs::getInt(coin->storeKey(), 0), 1);
        ASSERT_TRUE(coin->myZombie);
        EXPECT_TRUE(coin->myZombie->knockingOut || coin->myZombie->isKnockedOut);
        EXPECT_EQ(coin->myZombie.get(), zombie) << "the zombie that was hit lies there; none replaces it at once";
        EXPECT_LT(Vector3::distance(coin->myZombie->transform()->position(), placed), 45.0f) << "not at the city's corner";
        driver.release();
        game.frames(30);
    }

    // 3. Through the minefield's start gate from the z = 700 street, over
    //    the field and up the goal ramp.
    {
        MineField* field = MineField::self.get();
        ASSERT_NE(field, nullptr);
        using package_layout::kStartGate;
        putDown(car, {kStartGate.x, 0.1f, 690.0f}, 0.0f, 6.0f);
        driver.aimAt({kStartGate.x, 0, 780});
        for (int i = 0; i < 300 && !field->gameInProgress(); ++i) driver.drive(1);
        ASSERT_TRUE(field->gameInProgress()) << "the car is at " << car->transform()->position().z;
        EXPECT_TRUE(anyLineHas("Avoid hidden mines"));
        EXPECT_GT(field->spawnList.size(), 0u);

        // A hit throws the car up towards the middle; it drives on to the ramp.
        driver.setSpeedLimit(10.0f);
        const Vector3 rampTop{package_layout::kGoalRampFoot.x, 0, package_layout::kGoalRampFoot.z + 20.0f};
        bool finished = false;
        for (int i = 0; i < 3600 && !finished; ++i) {
            driver.aimAt(rampTop);
            driver.drive(1);
            finished = !field->gameInProgress();
        }
        ASSERT_TRUE(finished) << "the car is at " << car->transform()->position().x << ", " << car->transform()->position().z
                              << " after " << field->numHits() << " hits";
        EXPECT_TRUE(anyLineHas("New Record!"));
        EXPECT_EQ(engine::PlayerPrefs::getInt(MineField::kBestKey, -1), field->numHits());
        EXPECT_TRUE(field->spawnList.empty()) << "the mines are taken up";
        driver.release();
        driver.setSpeedLimit(-1.0f);
    }

    // 4. Head on into the plane's nose: the body and both wings break.
    {
        SmashyPlane* plane = nullptr;
        for (SmashyPlane* p : engine::Object::findObjectsOfType<SmashyPlane>(true)) plane = p;
        ASSERT_NE(plane, nullptr);
        const Vector3 at = plane->transform()->position();
        const Vector3 nose = plane->transform()->rotation() * Vector3::forward;
        putDown(car, at + nose * 30.0f + Vector3(0, 0.1f, 0), yawTowards(nose, Vector3::zero), 6.0f);
        driver.aimAt(at);
        // A broken part falls loose: it gets a body of its own.
        auto broken = [](engine::GameObject* part) { return part && part->getComponent<engine::Rigidbody>() != nullptr; };
        for (int i = 0; i < 300 && !broken(plane->body.get()); ++i) driver.drive(1);
        EXPECT_TRUE(broken(plane->body.get())) << "the car is at " << car->transform()->position().x << ", "
                                               << car->transform()->position().z;
        EXPECT_TRUE(plane->leftWingSmashed && broken(plane->leftWing.get()));
        EXPECT_TRUE(plane->rightWingSmashed && broken(plane->rightWing.get()));
    }
}

}  // namespace
