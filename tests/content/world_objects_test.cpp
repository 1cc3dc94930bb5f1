// The city's world objects as the game lays them out: how many of each,
// where they stand against the roads, the buildings, the junctions and the
// race routes, and that the same seed lays out the same city.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/src/city/city.h"
#include "content/src/city/city_layout.h"
#include "content/src/races/race_tracks.h"
#include "content/src/world/world_layout.h"
#include "content/src/world/world_objects.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/support/game_harness.h"
#include "tests/support/statics.h"
#include "world/c_flipper.h"
#include "world/c_ground_boost.h"
#include "world/c_network_coin.h"
#include "world/c_object_manager.h"
#include "world/c_portal.h"
#include "world/fence_collider.h"
#include "world/quick_cone.h"
#include "world/scene_components.h"

namespace {

using citydrive_test::GameHarness;
using engine::GameObject;
using engine::Object;
using engine::Vector3;

template <class T>
std::vector<T*> all() {
    return Object::findObjectsOfType<T>(true);
}

// Whether a "Road" surface lies within a metre under the point.
bool overRoad(Vector3 p) {
    for (const engine::RaycastHit& h : engine::Physics::raycastAll(p + Vector3(0, 1.0f, 0), Vector3::down, 2.2f,
                                                                    engine::Physics::kDefaultRaycastLayers,
                                                                    engine::QueryTriggerInteraction::Ignore))
        if (h.collider && h.collider->tag() == "Road") return true;
    return false;
}

// Whether the point lies on a street one of the race layouts drives: within
// a street's half width of a stretch between two of its turns.
bool onARaceRoute(Vector3 p) {
    for (const race_tracks::Layout& layout : race_tracks::layouts()) {
        const auto& turns = layout.corners;
        for (size_t i = 0; i < turns.size(); ++i) {
            const race_tracks::GridPoint a = turns[i], b = turns[(i + 1) % turns.size()];
            const float lo = std::fmin(a.x, b.x), hi = std::fmax(a.x, b.x);
            const float lz = std::fmin(a.z, b.z), hz = std::fmax(a.z, b.z);
            const float h = city_layout::kStreetHalf;
            if (p.x > lo - h && p.x < hi + h && p.z > lz - h && p.z < hz + h) return true;
        }
    }
    return false;
}

TEST(WorldObjects, TheCityHoldsItsObjectsOnTheRoadsClearOfBuildingsJunctionsAndRaces) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());

    EXPECT_EQ(all<CObjectManager>().size(), 1u);
    std::vector<CGroundBoost*> pads, cones;
    for (CGroundBoost* g : all<CGroundBoost>()) (g->isCone ? cones : pads).push_back(g);
    EXPECT_EQ(pads.size(), 60u);
    EXPECT_EQ(cones.size(), 24u);
    EXPECT_EQ(all<QuickCone>().size(), 40u);
    EXPECT_EQ(all<CFlipper>().size(), 5u);
    EXPECT_EQ(all<CPortal>().size(), 6u);
    EXPECT_EQ(all<CNetworkCoin>().size(), 8u);
    EXPECT_EQ(all<SidePortal>().size(), 4u);
    ASSERT_NE(GameObject::find("Lake"), nullptr);
    EXPECT_NE(GameObject::find("Lake")->getComponent<WaterCollision>(), nullptr);
    const std::vector<FenceCollider*> fences = all<FenceCollider>();
    EXPECT_GT(fences.size(), 950u);
    EXPECT_LT(fences.size(), 1250u);

    // Pads, cones and rings on a road surface.
    for (CGroundBoost* g : pads) EXPECT_TRUE(overRoad(g->transform()->position())) << g->gameObject()->name();
    for (CGroundBoost* g : cones)
        EXPECT_TRUE(overRoad(g->transform()->position() - Vector3(0, world_layout::kFuelConeHeight, 0)))
            << g->gameObject()->name();
    for (QuickCone* q : all<QuickCone>()) EXPECT_TRUE(overRoad(q->transform()->position())) << q->gameObject()->name();
    for (CFlipper* f : all<CFlipper>()) EXPECT_TRUE(overRoad(f->transform()->position())) << f->gameObject()->name();
    for (CPortal* p : all<CPortal>()) EXPECT_TRUE(overRoad(p->transform()->position())) << p->gameObject()->name();

    // Launch pads and entry rings throw no racer past its waypoints.
    for (CFlipper* f : all<CFlipper>())
        EXPECT_FALSE(onARaceRoute(f->transform()->position())) << f->gameObject()->name();
    for (CPortal* p : all<CPortal>()) {
        if (!p->isStart) continue;
        EXPECT_FALSE(onARaceRoute(p->transform()->position())) << p->gameObject()->name();
    }

    // Fences and trees: on the verges, never in a building, clear of the junctions.
    std::vector<engine::Bounds> houses;
    for (engine::MeshRenderer* r : all<engine::MeshRenderer>())
        if (r->gameObject()->name().rfind("House_", 0) == 0) houses.push_back(r->bounds());
    ASSERT_GT(houses.size(), 1000u);
    int inHouses = 0, nearJunctions = 0;
    const float lakeRing = world_layout::kLakeFenceGap + 0.5f;
    for (FenceCollider* f : fences) {
        const Vector3 p = f->transform()->position();
        for (const engine::Bounds& b : houses)
            if (p.x > b.min().x && p.x < b.max().x && p.z > b.min().z && p.z < b.max().z) ++inHouses;
        const bool aroundLake = p.x > city_layout::kLakeMinX - lakeRing && p.x < city_layout::kLakeMaxX + lakeRing &&
                                p.z > city_layout::kLakeMinZ - lakeRing && p.z < city_layout::kLakeMaxZ + lakeRing;
        if (aroundLake) continue;
        // The junctions: every grid point but the corner bends and the overpass crossing.
        for (float gx : city_layout::kGrid)
            for (float gz : city_layout::kGrid) {
                const bool corner = (gx == 100 || gx == 1100) && (gz == 100 || gz == 1100);
                const bool crossing = gx == city_layout::kOverpassX && gz == city_layout::kOverpassCrossZ;
                // 25 m from the junction's edge, less half a picket.
                const float clear = city_layout::kStreetHalf + world_layout::kJunctionClearance - 2.6f;
                if (!corner && !crossing && std::fabs(p.x - gx) < clear && std::fabs(p.z - gz) < clear) ++nearJunctions;
            }
    }
    EXPECT_EQ(inHouses, 0);
    EXPECT_EQ(nearJunctions, 0);
}

// Every object under "WorldObjects" as name and position.
std::vector<std::pair<std::string, Vector3>> layoutOf(uint32_t seed) {
    citydrive_test::resetAllStatics();
    engine::PhysicsWorld::install();
    CityOptions options;
    options.buildings = false;
    options.streetLights = false;
    options.bakeNavigation = false;
    buildCity(options);
    world_objects::placeWorldObjects(seed);
    std::vector<std::pair<std::string, Vector3>> out;
    for (engine::Transform* t : GameObject::find("WorldObjects")->transform()->children())
        out.emplace_back(t->gameObject()->name(), t->position());
    citydrive_test::resetAllStatics();
    return out;
}

TEST(WorldObjects, TheSameSeedLaysOutTheSameObjects) {
    const auto first = layoutOf(1200), again = layoutOf(1200), other = layoutOf(77);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].first, again[i].first);
        EXPECT_EQ(first[i].second, again[i].second) << first[i].first;
    }
    size_t moved = 0;
    for (size_t i = 0; i < std::min(first.size(), other.size()); ++i) moved += first[i].second != other[i].second;
    EXPECT_GT(moved, 100u) << "another seed, other fences";
}

}  // namespace
