// Zombie guards on flat ground in the middle of a grid cell: what the
// viewpoint's distance makes them do, the ground ahead and the cell's edge,
// falling with nothing below, their skins, their blows, the hits that make
// them flinch or hand their package over, the knock-out and the fresh zombie
// that replaces a knocked-out one, and when they are shown at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/animation.h"
#include "tests/world/package_fixture.h"
#include "world/fence_collider.h"
#include "world/ray_probe.h"

namespace world_test {
namespace {

// Puts zombies on the test ground, runs the game in steps of 0.02 s and reads back their flags,
// clip, position and name. A test normally sets the viewpoint with look or viewFrom and then makes
// its zombie, because zombie() already runs one step in which that viewpoint counts; the package
// test takes its zombie from the coin instead. From 20 m an undisturbed zombie walks, so several
// tests use that distance to show that a step, an obstacle or a missing probe is what changes its
// behaviour. Tables that build a zombie per case destroy it at the end of the case, so that the
// next one starts alone on the same spot.
class ZombieTest : public PackageTest {
protected:
    // A zombie from the template, facing `yaw`, started; `prepare` runs before its start.
    static CZombie* zombie(Vector3 at, float yaw = 0.0f, const std::function<void(CZombie&)>& prepare = nullptr) {
        GameObject* go = Resources::instantiate("zombie");
        go->transform()->setPositionAndRotation(at, Quaternion::euler(0, yaw, 0));
        auto* z = go->getComponent<CZombie>();
        // Has to come before setActive: the group, the skins or a destroyed probe must already be
        // in place when the zombie starts and reads them.
        if (prepare) prepare(*z);
        go->setActive(true);
        steps(1);
        return z;
    }
    // The viewpoint (the camera) `distance` ahead of the zombie at spot, looking back at it.
    void viewFrom(float distance) { look(spot + Vector3(0, 1.6f, distance), Vector3::back); }

    // Leaves the height out, so that distances taken between two of these are purely horizontal
    // and settling on the ground does not count as walking.
    static Vector3 ground(const CZombie* z) {
        const Vector3 p = z->transform()->position();
        return {p.x, 0, p.z};
    }
};

TEST_F(ZombieTest, TheViewpointsDistanceMakesItAttackWalkOrStand) {
    const struct {
        const char* what;
        float distance;
        bool attacks, walks;
        std::vector<std::string> clips;
        float metresInASecond;
    } cases[] = {
        {"1 m: attacks", 1.0f, true, false, {"Attack01", "Attack02"}, 0.0f},
        {"20 m: walks at 2 m/s", 20.0f, false, true, {"Walk", "Shamble"}, 2.0f},
        {"50 m: stands, still shown while in view", 50.0f, false, false, {"Idle"}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        viewFrom(c.distance);
        CZombie* z = zombie(spot);
        // The first 50 steps let the zombie settle into its state; the next 50 make up exactly one
        // second, so the distance covered equals the speed: 2 m/s gives 2.0 m, give or take 0.05.
        steps(50);
        const Vector3 before = ground(z);
        steps(50);
        EXPECT_EQ(z->isAttacking, c.attacks);
        EXPECT_EQ(z->isWalking, c.walks);
        EXPECT_TRUE(z->currentlyEnabled());
        EXPECT_NEAR((ground(z) - before).magnitude(), c.metresInASecond, 0.05f);
        EXPECT_NEAR(z->transform()->position().y, 0.0f, 0.02f) << "on the ground";
        const std::string clip = z->animator()->currentClip();
        // A state may play one of several clips, so any name in the case's list passes.
        EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), clip), c.clips.end()) << clip;
        Object::destroyImmediate(z->gameObject());
    }
}

TEST_F(ZombieTest, AnimationChangesAreAtLeastEightTenthsOfASecondApart) {
    viewFrom(20.0f);
    CZombie* z = zombie(spot);
    std::vector<float> changes;
    std::string last = z->animator()->currentClip();
    for (int i = 0; i < 300; ++i) {
        // The viewpoint jumps between walking and attacking range every 0.3 s.
        if (i % 15 == 0) viewFrom((i / 15) % 2 ? 1.0f : 20.0f);
        steps(1);
        if (z->animator()->currentClip() != last) {
            last = z->animator()->currentClip();
            changes.push_back(static_cast<float>(i) * 0.02f);
        }
    }
    // At least two changes are needed, or the loop below would compare nothing and pass.
    ASSERT_GE(changes.size(), 2u);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i] - changes[i - 1], 0.8f - 1e-3f);
}

// Both cases look from 20 m, where a zombie on open ground walks, so standing still or attacking
// must come from what lies ahead of it.
TEST_F(ZombieTest, AStepTooHighAheadStopsItAndTheCellsEdgeMakesItAttack) {
    // Cell 6 along z runs from 327.27 m: a zombie at 326.2 facing it looks 0.2 m on.
    const float edge = 1200.0f / 22.0f * 6.0f;
    const struct {
        const char* what;
        Vector3 at;
        bool step;
        bool attacks, walks;
    } cases[] = {
        {"0.3 m up ahead: idle", spot, true, false, false},
        {"at the cell's edge: attacks", {spot.x, 0, edge - 1.05f}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* block = nullptr;
        if (c.step) {
            block = GameObject::create("step");
            // The box is 0.3 m high and centred at 0.15, so its top is at 0.3 m; it is 3.2 m deep
            // and centred 2 m ahead, so it begins 0.4 m in front of the zombie.
            block->transform()->setPosition(c.at + Vector3(0, 0.15f, 2.0f));
            block->addComponent<BoxCollider>()->setSize({4, 0.3f, 3.2f});
        }
        look(c.at + Vector3(0, 1.6f, 20.0f), Vector3::back);
        CZombie* z = zombie(c.at);
        steps(60);
        EXPECT_EQ(z->isAttacking, c.attacks);
        EXPECT_EQ(z->isWalking, c.walks);
        EXPECT_LT((ground(z) - Vector3(c.at.x, 0, c.at.z)).magnitude(), 0.05f) << "it stays put";
        Object::destroyImmediate(z->gameObject());
        if (block) Object::destroyImmediate(block);
    }
}

// Follows the height step by step and sorts each change into a return to the starting height or a
// drop, which must be 0.4 m. Steps without a change are skipped, so the drops need not come on
// every step.
TEST_F(ZombieTest, WithNothingBelowItDropsInStepsAndComesBackBelowMinusFour) {
    // Past the test ground's northern edge; the camera next to it in its cell.
    const Vector3 at{300, 2, 640};
    look(at + Vector3(0, 0, -5));
    CZombie* z = zombie(at);
    float y = z->transform()->position().y;
    int drops = 0, returns = 0;
    for (int i = 0; i < 250; ++i) {
        steps(1);
        const float now = z->transform()->position().y;
        if (now == y) continue;
        if (std::fabs(now - at.y) < 1e-4f) {
            ++returns;
            // y is still the last height seen, so one more drop from it must reach -4: from -3.6
            // that gives -4.0. The tolerance covers rounding in the repeated subtraction.
            EXPECT_LE(y - 0.4f, -4.0f + 1e-3f) << "back once it drops below -4";
        } else {
            ++drops;
            EXPECT_NEAR(y - now, 0.4f, 1e-4f);
        }
        y = now;
    }
    // From 2 m, 14 drops lead to -3.6 and the fifteenth to about -4.0, where rounding decides
    // whether that is already below the limit; 14 therefore is the number to count on.
    EXPECT_GE(drops, 14);
    EXPECT_GE(returns, 1);
    EXPECT_GE(z->transform()->position().y, -4.4f - 1e-4f);
}

// The size follows the group alone, 1.8 for groups 1 and 3, while the skin depends on the group
// and on how many skins there are. Group 1 takes index 3 of five, but ends on index 1, the last,
// when there are only two.
TEST_F(ZombieTest, SkinsComeFromTheListAndTheCarriersAreLargeAndInTheirColours) {
    const struct {
        const char* what;
        int group;
        int skins;
        int expected;  // -1: the template's own material
        float scale;
    } cases[] = {
        {"group 1", 1, 5, 3, 1.8f},          {"group 3", 3, 5, 4, 1.8f},
        {"group 0 with three skins", 0, 3, 0, 1.0f}, {"group 2 with three skins", 2, 3, 0, 1.0f},
        {"group 4 with three skins", 4, 3, 0, 1.0f}, {"group 1 with two skins", 1, 2, 1, 1.8f},
        {"no skins", 0, 0, -1, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MaterialPtr own;
        CZombie* z = zombie(spot, 0.0f, [&](CZombie& z) {
            z.myGroup = c.group;
            z.materialList.resize(static_cast<size_t>(c.skins));
            // Noted before the start, which may put another material on the torso; the case
            // without skins compares against this one.
            own = z.getComponentInChildren<SkinnedMeshRenderer>(true)->sharedMaterial();
        });
        auto* skin = z->getComponentInChildren<SkinnedMeshRenderer>();
        const MaterialPtr expected = c.expected < 0 ? own : z->materialList[static_cast<size_t>(c.expected)];
        EXPECT_EQ(skin->sharedMaterial(), expected);
        EXPECT_EQ(z->transform()->find("hips/leg_L")->gameObject()->getComponent<MeshRenderer>()->sharedMaterial(), expected)
            << "the limbs wear the torso's skin";
        EXPECT_FLOAT_EQ(z->transform()->localScale().x, c.scale);
        Object::destroyImmediate(z->gameObject());
    }
}

// The zombie would walk from this viewpoint, so its attack comes from the obstacle. The fence's
// box is a trigger and does not block it, and the car stands free to roll.
TEST_F(ZombieTest, ItsBlowsKnockDownAFenceAndShoveACarInItsWay) {
    const struct {
        const char* what;
        bool fence;
    } cases[] = {{"a fence", true}, {"the player's car", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FenceCollider* fence = nullptr;
        if (c.fence) {
            // The box is 0.25 m thick around a point 0.7 m ahead, so it spans 0.575 to 0.825 m in
            // front of the zombie.
            GameObject* go = GameObject::create("picket");
            go->transform()->setPosition(spot + Vector3(0, 0, 0.7f));
            auto* box = go->addComponent<BoxCollider>();
            box->setCenter({0, 0.65f, 0});
            box->setSize({5.0f, 0.9f, 0.25f});
            box->setIsTrigger(true);
            auto* body = go->addComponent<Rigidbody>();
            body->setMass(40.0f);
            body->setIsKinematic(true);
            fence = go->addComponent<FenceCollider>();
        } else {
            // Its tail a little ahead of the zombie, free to roll away.
            putCar(player, spot + Vector3(0, 0.1f, 2.8f));
        }
        viewFrom(20.0f);
        LogCapture log;
        CZombie* z = zombie(spot);
        steps(20);
        EXPECT_TRUE(z->bangingShit);
        EXPECT_TRUE(z->isAttacking);
        float pushed = 0.0f;
        for (int i = 0; i < 60; ++i) {
            steps(1);
            // Keeps the highest speed over 1.2 s, as a shove may have died down by the last step.
            // The zombie faces along z, so z is its forward.
            pushed = std::max(pushed, player->body->velocity().z);
        }
        if (c.fence) {
            EXPECT_TRUE(fence->bumbled);
            Object::destroyImmediate(fence->gameObject());
        } else {
            EXPECT_GE(log.count("TODO: manually apply damage!"), 1u);
            EXPECT_GT(pushed, 0.05f) << "shoved along the zombie's forward";
            putCar(player, spot + Vector3(0, 0.1f, -40));
        }
        Object::destroyImmediate(z->gameObject());
    }
}

// Hands collisions straight to the zombie, so each relative speed is exact and the car need not
// touch it. The three hits go to one zombie in rising order: 1.5 leaves it walking, 4 makes it
// flinch, and 5 collects the package and knocks it out.
TEST_F(ZombieTest, AHardHitHandsThePackageOverAndTheZombieIsKnockedOutWhereItStands) {
    viewFrom(20.0f);
    CollectyCoin* coin = package("pkg_1_00", 1, spot, true);
    steps(2);
    CZombie* z = coin->myZombie.get();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->gameObject()->name(), "Zombie_Group_1_woo!");
    EXPECT_EQ(coin->getComponent<Collider>(), nullptr) << "only the zombie hands it over";
    steps(40);
    const Vector3 stood = z->transform()->position();
    ASSERT_GT(stood.z, spot.z + 0.5f) << "it walked towards the viewpoint first";

    Collision hit;
    hit.collider = bodyBox(player);
    const struct {
        float speed;
        const char* clip;
        int collected;
    } cases[] = {{1.5f, "Walk Shamble", 0}, {4.0f, "Hit_Light", 0}, {5.0f, "Hit_Win", 1}};
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        hit.relativeVelocity = {0, 0, -c.speed};
        z->onCollisionEnter(hit);
        const std::string clip = z->animator()->currentClip();
        // An empty name would be found in every string and pass the next check.
        EXPECT_FALSE(clip.empty());
        EXPECT_NE(std::string(c.clip).find(clip), std::string::npos) << clip;
        EXPECT_EQ(stored(coin), c.collected);
    }
    EXPECT_TRUE(z->knockingOut);
    EXPECT_EQ(z->gameObject()->name(), "Zombie_Group_1_woo!_knockingout");
    EXPECT_LT((z->transform()->position() - stood).magnitude(), 0.05f);
    EXPECT_EQ(coin->myZombie.get(), z) << "not rebuilt inside its own collision";
    EXPECT_EQ(puffs(), 8) << "four grey at the package, four red at the zombie";
    EXPECT_EQ(lines(), countLines(TT::realBlue("Blue Packages"), 1, 1));
    z->onCollisionEnter(hit);
    EXPECT_EQ(log.count("CC_Trig"), 1u) << "collected once";

    steps(2);
    EXPECT_EQ(z->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(z->getComponent<Collider>(), nullptr);
    EXPECT_EQ(z->wheel_down.get(), nullptr);

    // Out of view, and back after 4 s: a fresh zombie, lying.
    Handle<CZombie> old(z);
    look(spot + Vector3(0, 1.6f, -150.0f));
    // 4.6 s, a little more than the wait needs.
    steps(230);
    viewFrom(20.0f);
    steps(3);
    EXPECT_FALSE(old);
    CZombie* fresh = coin->myZombie.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isKnockedOut);
    EXPECT_FALSE(fresh->knockingOut);
    EXPECT_EQ(fresh->gameObject()->name(), "Zombie_Group_1_woo!_knockedout");
    // The old zombie had walked more than half a metre off before it fell, so this also tells the
    // package's place from the spot of the knock-out.
    EXPECT_LT((ground(fresh) - spot).magnitude(), 0.05f) << "at its package, not at the city's corner";
    EXPECT_FLOAT_EQ(fresh->transform()->localScale().x, 1.8f);
    EXPECT_EQ(fresh->animator()->currentClip(), "Last_Frame");
    EXPECT_EQ(log.count("CC_Trig"), 1u);
}

TEST_F(ZombieTest, ItIsShownCloseByAlwaysAndFurtherOnlyInTheCamerasView) {
    CZombie* z = zombie(spot);
    const struct {
        const char* what;
        Vector3 camera;
        Vector3 forward;
        bool shown;
    } cases[] = {
        {"5 m behind the camera", spot + Vector3(0, 1.6f, -5), Vector3::back, true},
        {"30 m straight ahead", spot + Vector3(0, 1.6f, -30), Vector3::forward, true},
        {"30 m, 45 degrees off", spot + Vector3(0, 1.6f, -30), Vector3(1, 0, 1), false},
        {"90 m straight ahead", spot + Vector3(0, 1.6f, -90), Vector3::forward, false},
    };
    for (const auto& c : cases) {
        look(c.camera, c.forward.normalized());
        // No step runs between the cases, so the position that secondaryCheck measures from is set
        // by hand, here to the camera's.
        CObject::lastPlayerX = c.camera.x;
        CObject::lastPlayerZ = c.camera.z;
        EXPECT_EQ(z->secondaryCheck(), c.shown) << c.what;
    }
}

// The probe is destroyed before the start, so the zombie never has it. The message must appear
// once in all 60 steps, not once per step.
TEST_F(ZombieTest, AZombieWithoutItsProbesStandsIdle) {
    LogCapture log;
    viewFrom(20.0f);
    CZombie* z = zombie(spot, 0.0f, [](CZombie& z) {
        Object::destroyImmediate(z.wheel_proj->gameObject());
    });
    steps(60);
    EXPECT_TRUE(z->missingProbes());
    EXPECT_FALSE(z->isWalking);
    EXPECT_FALSE(z->isAttacking);
    EXPECT_EQ(log.count("it stands idle"), 1u);
}

}  // namespace
}  // namespace world_test
