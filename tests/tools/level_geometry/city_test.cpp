// The generated city: what it holds, that its pieces join, that the tagged
// objects are where the game looks for them, and how it looks from a corner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <unistd.h>

#include "content/src/city/city.h"
#include "content/src/city/city_layout.h"
#include "content/src/city/city_view.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "tests/tools/level_geometry/level_geometry_fixture.h"
#include "tools/level_geometry/lib/house/house_bit.h"

using namespace engine;
using level_geometry::HouseBit;
using level_geometry::HouseUVs;
using lg_test::expectNear;
using VaroZuva::MCRoad;

namespace {

class CityTest : public lg_test::LevelGeometryTest {
protected:
    CityStats build(uint32_t seed = 1200) {
        CityOptions options;
        options.seed = seed;
        options.bakeNavigation = false;
        CityStats stats;
        buildCity(options, &stats);
        return stats;
    }
};

TEST_F(CityTest, HoldsEveryKindOfStretchAndItsTaggedObjects) {
    const CityStats stats = build();
    GameObject* root = GameObject::find("City");
    ASSERT_NE(root, nullptr);
    EXPECT_GT(stats.roadSections, 60);
    EXPECT_GT(stats.junctions, 20);
    EXPECT_GT(stats.buildings, 300);
    EXPECT_GT(stats.streetLights, 100);
    EXPECT_GT(stats.triangles, 50000);

    const auto roads = Object::findObjectsOfType<MCRoad>();
    EXPECT_EQ(static_cast<int>(roads.size()), stats.roadSections);
    bool tunnel = false, supports = false, bend = false;
    float highest = 0;
    for (MCRoad* r : roads) {
        ASSERT_TRUE(r->lastMesh) << r->gameObject()->name();
        EXPECT_EQ(r->gameObject()->tag(), "Road");
        EXPECT_EQ(r->segmentWidthStart, city_layout::kLaneWidth);
        tunnel |= r->hasTunnel && !r->tunnelStrips.empty();
        supports |= r->hasMiddleSupports && r->numCubes() > 0;
        bend |= std::fabs(MCRoad::fixAngle(r->turnEnd - r->turnStart)) > 45;
        for (const Vector3& p : r->spineSegs) highest = std::max(highest, p.y);
        // Chained sections share their joint.
        if (MCRoad* next = r->nextRoad.get()) {
            expectNear(next->worldStartPos(), r->worldEndPos(), 1e-3f);
            expectNear(next->strips.front().front(), r->strips.back().front(), 1e-3f);
        }
    }
    EXPECT_TRUE(tunnel);
    EXPECT_TRUE(supports);
    EXPECT_TRUE(bend);
    EXPECT_NEAR(highest, city_layout::kOverpassHeight, 1e-3f) << "the overpass climbs to its height";

    EXPECT_EQ(static_cast<int>(GameObject::findGameObjectsWithTag("Road").size()), stats.roadSections + stats.junctions);
    const auto respawns = GameObject::findGameObjectsWithTag("Respawn");
    EXPECT_EQ(static_cast<int>(respawns.size()), stats.respawnPoints);
    EXPECT_GT(stats.respawnPoints, 50);
    const auto water = GameObject::findGameObjectsWithTag("Water");
    ASSERT_EQ(water.size(), 1u);
    auto* volume = water[0]->getComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger());

    // Walkable sources: every road surface and junction, and nothing else.
    EXPECT_EQ(static_cast<int>(Object::findObjectsOfType<NavMeshSource>().size()),
              stats.roadSections + stats.junctions);
    EXPECT_GT(NavMeshSceneGeometry::collect().triangleCount(), 10000);
}

TEST_F(CityTest, StaysInsideTheGridAndVariesItsBuildings) {
    build();
    for (MeshRenderer* r : Object::findObjectsOfType<MeshRenderer>()) {
        const Bounds b = r->bounds();
        EXPECT_GE(b.min().x, city_layout::kCityMin - 1e-3f) << r->gameObject()->name();
        EXPECT_GE(b.min().z, city_layout::kCityMin - 1e-3f) << r->gameObject()->name();
        EXPECT_LE(b.max().x, city_layout::kCityMax + 1e-3f) << r->gameObject()->name();
        EXPECT_LE(b.max().z, city_layout::kCityMax + 1e-3f) << r->gameObject()->name();
    }
    std::set<int> floors, roofs;
    // A skin's look: the mean colour of the window cell it maps to, read from
    // the city's own atlas the way a repeating texture is sampled.
    std::set<std::tuple<int, int, int>> looks;
    for (HouseBit* h : Object::findObjectsOfType<HouseBit>()) {
        floors.insert(h->numSegments);
        roofs.insert(static_cast<int>(h->roofStyle));
        ASSERT_TRUE(h->lastMesh);
        EXPECT_EQ(h->lastMesh->name.rfind("house_", 0), 0u);
        const auto atlas = std::dynamic_pointer_cast<Texture2D>(
            h->getComponent<MeshRenderer>()->sharedMaterial()->mainTexture());
        ASSERT_TRUE(atlas);
        std::vector<Vector2> uv(4);
        HouseUVs::setUV(0, uv, static_cast<int>(h->middleFrontSkin), h->middleFrontType, 0, 0, 0, 0);
        const int W = atlas->width(), Ht = atlas->height();
        const int x0 = static_cast<int>(std::ceil(uv[2].x * W)), x1 = static_cast<int>(std::floor(uv[0].x * W));
        const int y0 = static_cast<int>(std::ceil(uv[0].y * Ht)), y1 = static_cast<int>(std::floor(uv[1].y * Ht));
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color32 c = atlas->pixels()[static_cast<size_t>(((y % Ht) + Ht) % Ht * W + ((x % W) + W) % W)];
                r += c.r, g += c.g, b += c.b, ++n;
            }
        ASSERT_GT(n, 0);
        looks.insert({static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)});
    }
    EXPECT_GE(floors.size(), 8u);
    EXPECT_EQ(looks.size(), 16u) << "every skin looks different";
    EXPECT_EQ(roofs.size(), 5u);
}

TEST_F(CityTest, RespawnPointsStandOverARoadFacingAlongIt) {
    build();
    PhysicsWorld::install();
    int checked = 0;
    for (GameObject* p : GameObject::findGameObjectsWithTag("Respawn")) {
        RaycastHit hit;
        const Vector3 at = p->transform()->position();
        ASSERT_TRUE(Physics::raycast(at + Vector3(0, 2, 0), Vector3::down, &hit, 10.0f)) << p->name();
        EXPECT_EQ(hit.collider->gameObject()->tag(), "Road") << p->name();
        EXPECT_NEAR(hit.distance, 2.5f, 0.05f) << p->name();
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(p->transform()->forward().y, 0.0f, 1e-4f);
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST_F(CityTest, TheSameSeedBuildsTheSameCity) {
    const CityStats first = build(77);
    std::vector<Vector3> houses;
    for (HouseBit* h : Object::findObjectsOfType<HouseBit>()) houses.push_back(h->transform()->position());
    Engine::resetForTests();
    const CityStats second = build(77);
    EXPECT_EQ(first.triangles, second.triangles);
    EXPECT_EQ(first.buildings, second.buildings);
    std::vector<Vector3> again;
    for (HouseBit* h : Object::findObjectsOfType<HouseBit>()) again.push_back(h->transform()->position());
    EXPECT_EQ(houses, again);
}

TEST_F(CityTest, StreetCornerScreenshotShowsRoadsKerbsAndBuildings) {
    build();
    const auto path = std::filesystem::temp_directory_path() / ("citydrive_city_corner_" + std::to_string(::getpid()) + ".png");
    std::string error;
    if (!renderCityCorner(path.string(), 320, 180, error)) GTEST_SKIP() << "offscreen rendering unavailable: " << error;
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Engine::findSystem<RenderSystem>()->backend().readScreen(px, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 180);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
    std::set<uint32_t> colours;
    int asphalt = 0, sky = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color32 c = px[static_cast<size_t>(y * w + x)];
            colours.insert((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
            const bool grey = std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 14;
            if (y < h / 3 && grey && c.r < 110) ++asphalt;  // rows from the bottom
            if (y > h * 3 / 4 && c.b > c.r + 40) ++sky;
        }
    EXPECT_GT(colours.size(), 200u) << "not a uniform image";
    EXPECT_GT(asphalt, w * h / 20) << "the road fills the bottom of the view";
    EXPECT_GT(sky, 10);
    EXPECT_LT(sky, w * h / 4) << "buildings stand against the sky";
}

}  // namespace
