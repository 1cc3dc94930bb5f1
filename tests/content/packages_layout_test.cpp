// The packages, zombies, minefield and plane as the game places them in the
// city: how many of each group, their names, who carries them and where
// they stand, the vehicles their counts unlock, the minefield's block and
// settings, and the plane's parts and triggers.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "content/src/city/city_layout.h"
#include "content/src/world/package_layout.h"
#include "content/src/world/world_packages.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "tests/support/game_harness.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"
#include "world/c_zombie.h"
#include "world/collecty_coin.h"
#include "world/fence_collider.h"
#include "world/mine_field.h"
#include "world/smashy_plane.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Object;
using engine::Vector3;
using UNLOCKTYPE = Motorcycle_Controller::UNLOCKTYPE;

template <class T>
std::vector<T*> all() {
    return Object::findObjectsOfType<T>(true);
}

// The distance to the nearest edge of the grid cell along one axis.
float cellMargin(float v) {
    // A cell is 1200 / 22, about 54.55 m. For v = 100 the remainder is 45.45 and the rest of the
    // cell 9.09, so the margin is 9.09. This holds for coordinates from zero up: std::fmod keeps
    // the sign, so v = -10 gives -10, which fails a minimum-margin check.
    const float cell = 1200.0f / 22.0f;
    const float r = std::fmod(v, cell);
    return std::min(r, cell - r);
}

// How far the nearest surface lies below the point (a large number when none does).
float heightAboveSurface(Vector3 p) {
    engine::RaycastHit hit;
    // The ray starts half a metre above the point, so a surface level with the point, or slightly
    // above it, is still met; its 3 m length reaches 2.5 m below. Triggers are ignored, otherwise
    // a package's own trigger box could be taken for the ground.
    if (!engine::Physics::raycast(p + Vector3(0, 0.5f, 0), Vector3::down, &hit, 3.0f, engine::Physics::kDefaultRaycastLayers,
                                  engine::QueryTriggerInteraction::Ignore))
        return 99.0f;
    // Taking off the raised start makes the result signed: a hit at 0.5 gives 0, and one at 0.47
    // gives -0.03, a point sunk into the surface. Callers that want "on the surface" therefore
    // compare the absolute value.
    return hit.distance - 0.5f;
}

TEST(PackagesLayout, TheCityPlacesItsPackagesZombiesMinefieldAndPlane) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());

    // --- packages -----------------------------------------------------------------------------
    std::array<int, 5> byGroup{};
    std::set<std::string> names;
    const std::regex pattern("pkg_([0-4])_[0-9]{2}");
    for (CollectyCoin* coin : all<CollectyCoin>()) {
        SCOPED_TRACE(coin->myName);
        // These two checks stop the test at a bad group, because the group indexes the
        // five-element array just below.
        ASSERT_GE(coin->myGroup, 0);
        ASSERT_LT(coin->myGroup, 5);
        ++byGroup[static_cast<size_t>(coin->myGroup)];
        // The set's insert reports false for a name already held, so the second package with the
        // same name fails here.
        EXPECT_TRUE(names.insert(coin->myName).second) << "unique";
        std::smatch m;
        EXPECT_TRUE(std::regex_match(coin->myName, m, pattern));
        // The name's digit has to agree with the field: "pkg_2_07" must have group 2. When the
        // name doesn't match the pattern, the empty string stands in and differs from any number,
        // so this fails as well.
        EXPECT_EQ(m.size() > 1 ? m[1].str() : "", std::to_string(coin->myGroup));
        EXPECT_EQ(coin->spawnZombie, world_packages::carriedGroup(coin->myGroup)) << "a group is carried throughout or not at all";
        const Vector3 p = coin->transform()->position();
        EXPECT_LT(std::fabs(heightAboveSurface(p)), 0.05f) << "stands on a surface";
        if (coin->spawnZombie) {
            // Carried packages keep 3 m away from the cell edges on both axes; x = 55, for
            // instance, lies only 0.45 m past an edge and would fail.
            EXPECT_GE(cellMargin(p.x), 3.0f);
            EXPECT_GE(cellMargin(p.z), 3.0f);
            // Stops here if the zombie is missing, since the lines below dereference it. A carried
            // package has no collider of its own: the zombie has it, and the two refer to each
            // other.
            ASSERT_TRUE(coin->myZombie);
            EXPECT_EQ(coin->getComponent<engine::Collider>(), nullptr);
            CZombie* z = coin->myZombie.get();
            EXPECT_NE(z->getComponent<engine::Collider>(), nullptr) << "its collider on its root";
            EXPECT_EQ(z->gameObject()->name().rfind("Zombie_", 0), 0u);
            EXPECT_EQ(z->triggerObject.get(), coin);
        } else {
            auto* box = coin->getComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger());
            EXPECT_EQ(box->size(), Vector3(1.6f, 1.6f, 1.6f));
            ASSERT_TRUE(coin->subObject);
            EXPECT_EQ(coin->subObject->name(), "package_" + std::to_string(coin->myGroup) + "_new");
        }
        if (coin->myGroup == 0) {
            // On a sidewalk: its middle off a street's centre line.
            const float gx = std::round((p.x - 100.0f) / 200.0f) * 200.0f + 100.0f;
            const float gz = std::round((p.z - 100.0f) / 200.0f) * 200.0f + 100.0f;
            // Streets lie at 100, 300, 500 and so on, and the sidewalk's middle is 8.75 m to
            // either side. At x = 308.75 the nearest line is 300 and the difference is 0. The
            // smaller of the two axes counts, as a package needs to line up with only one street.
            const float off = std::min(std::fabs(std::fabs(p.x - gx) - 8.75f), std::fabs(std::fabs(p.z - gz) - 8.75f));
            EXPECT_LT(off, 0.01f);
        }
    }
    EXPECT_EQ(byGroup, (std::array<int, 5>{60, 20, 20, 15, 10}));
    // The game's own count per group must agree with the objects found in the scene.
    for (int g = 0; g < 5; ++g) EXPECT_EQ(CollectyCoin::getNumCoins(g, true), byGroup[static_cast<size_t>(g)]);
    for (const char* name : {"package_1_new", "package_3_new"})
        EXPECT_NE(engine::Resources::load(name)->getComponent<CZombie>(), nullptr) << name;
    for (const char* name : {"package_0_new", "package_2_new", "package_4_new"})
        EXPECT_EQ(engine::Resources::load(name)->getComponent<CZombie>(), nullptr) << name;

    // The vehicles unlocked by packages ask for no more than there are.
    ASSERT_TRUE(VehicleManager::self);
    // Pairs each unlock kind with the package group it counts, which is also the index into
    // byGroup.
    const std::pair<UNLOCKTYPE, int> kinds[] = {{UNLOCKTYPE::NOS, 0},      {UNLOCKTYPE::NOSBLUE, 1},
                                                {UNLOCKTYPE::NOSRED, 2},   {UNLOCKTYPE::NOSGREEN, 3},
                                                {UNLOCKTYPE::NOSBLACK, 4}};
    int packageVehicles = 0;
    for (const auto& v : VehicleManager::self->availableVehicles) {
        if (!v) continue;
        for (const auto& [kind, group] : kinds)
            if (v->myUnlockType == kind) {
                ++packageVehicles;
                // With the counts above, a NOSBLACK vehicle may ask for at most 10 packages and a
                // NOSRED one for at most 20; a higher value could never be reached.
                EXPECT_LE(v->myUnlockValue, byGroup[static_cast<size_t>(group)]) << v->carId;
            }
    }
    // Without this the loop would also pass if no vehicle were unlocked by packages.
    EXPECT_GT(packageVehicles, 0);

    // --- zombies without packages -------------------------------------------------------------
    int wanderers = 0;
    for (CZombie* z : all<CZombie>()) {
        // Zombies tied to a package were checked with it above; only the free ones named for the
        // park count here.
        if (z->triggerObject) continue;
        if (z->gameObject()->name().rfind("Zombie_park_", 0) != 0) continue;
        ++wanderers;
        const Vector3 p = z->transform()->position();
        EXPECT_GT(p.x, city_layout::kLakeMinX - 25.0f);
        EXPECT_LT(p.x, city_layout::kLakeMaxX + 25.0f);
        EXPECT_GT(p.z, city_layout::kLakeMinZ - 25.0f);
        EXPECT_LT(p.z, city_layout::kLakeMaxZ + 25.0f);
    }
    EXPECT_EQ(wanderers, 10);

    // --- the minefield -------------------------------------------------------------------------
    using namespace package_layout;
    const std::vector<MineField*> fields = all<MineField>();
    ASSERT_EQ(fields.size(), 1u);
    MineField* field = fields.front();
    EXPECT_FLOAT_EQ(field->getLeft(), 330.0f);
    EXPECT_FLOAT_EQ(field->getRight(), 470.0f);
    EXPECT_FLOAT_EQ(field->getBack(), 740.0f);
    EXPECT_FLOAT_EQ(field->getFront(), 860.0f);
    EXPECT_EQ(field->numMines, 60);
    EXPECT_EQ(field->numTries, 40);
    EXPECT_FLOAT_EQ(field->minDistance, 9.0f);
    ASSERT_TRUE(field->source_object);
    std::vector<MinefieldStartEnd*> gates = all<MinefieldStartEnd>();
    ASSERT_EQ(gates.size(), 2u);
    for (MinefieldStartEnd* gate : gates) {
        const Vector3 p = gate->transform()->position();
        if (gate->isStart) EXPECT_NEAR(p.z, kFenceMinZ, 0.5f) << "the gate facing the z = 700 street";
        else EXPECT_GT(p.z, kFenceMaxZ) << "on the goal ramp, towards the z = 900 street";
    }
    int pickets = 0;
    // The city has other fences too, so the name prefix picks out the minefield's.
    for (FenceCollider* f : all<FenceCollider>())
        if (f->gameObject()->name().rfind("minefield_fence_", 0) == 0) ++pickets;
    EXPECT_GT(pickets, 40);
    for (engine::MeshRenderer* r : all<engine::MeshRenderer>()) {
        if (r->gameObject()->name().rfind("House_", 0) != 0) continue;
        const engine::Bounds b = r->bounds();
        // Two boxes overlap only if they do so on both axes. The block is shrunk by 12 m on each
        // side, so a house reaching 10 m over its edge still passes.
        const bool inBlock = b.max().x > kFieldBlockMinX + 12 && b.min().x < kFieldBlockMaxX - 12 &&
                             b.max().z > kFieldBlockMinZ + 12 && b.min().z < kFieldBlockMaxZ - 12;
        EXPECT_FALSE(inBlock) << r->gameObject()->name();
    }

    // --- the plane ------------------------------------------------------------------------------
    const std::vector<SmashyPlane*> planes = all<SmashyPlane>();
    ASSERT_EQ(planes.size(), 1u);
    SmashyPlane* plane = planes.front();
    // The expected point borrows the plane's own height, so only x and z are compared.
    EXPECT_LT((plane->transform()->position() - Vector3(150, plane->transform()->position().y, 150)).magnitude(), 0.01f);
    EXPECT_NEAR(plane->transform()->eulerAngles().y, 45.0f, 0.01f) << "nose to the north-east";
    for (GameObject* part : {plane->leftWing.get(), plane->rightWing.get(), plane->body.get()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part->getComponent<engine::Collider>(), nullptr);
        EXPECT_GT(part->transform()->childCount(), 0);
    }
    int triggers = 0;
    for (SmashyplaneTrigger* t : all<SmashyplaneTrigger>()) {
        ++triggers;
        // Each trigger must point back to the one plane, yet hang outside its wings and body in
        // the hierarchy.
        EXPECT_EQ(t->myParent.get(), plane);
        for (GameObject* part : {plane->leftWing.get(), plane->rightWing.get(), plane->body.get()})
            EXPECT_FALSE(t->transform()->isChildOf(part->transform())) << "outside the parts it breaks";
    }
    EXPECT_EQ(triggers, 3);
}

}  // namespace
