// The generated city: what it holds, that its pieces join, that the tagged
// objects are where the game looks for them, and how it looks from a corner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include <unistd.h>

#include "content/src/city/city.h"
#include "races/race_scenery.h"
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

// Builds a whole city into the current scene for a test, which then finds the pieces by type, tag
// or name and compares them with the returned counts.
class CityTest : public lg_test::LevelGeometryTest {
protected:
    CityStats build(uint32_t seed = 1200) {
        CityOptions options;
        options.seed = seed;
        // The tests here look at the navigation sources and not at a baked mesh, so they do not
        // need the bake.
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
    // These are lower limits, so the layout can change a little without breaking them. The exact
    // comparisons further down set the counts against the objects found in the scene.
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
        EXPECT_FALSE(r->awaitingLightmap) << "no request is left for an unwrap the game never runs";
        // The flags gather over all sections, so one section of a kind is enough. The option alone
        // does not count: the tunnel must also have strips and the supports their cubes.
        tunnel |= r->hasTunnel && !r->tunnelStrips.empty();
        supports |= r->hasMiddleSupports && r->numCubes() > 0;
        // The absolute value lets a bend to either side count.
        bend |= std::fabs(MCRoad::fixAngle(r->turnEnd - r->turnStart)) > 45;
        for (const Vector3& p : r->spineSegs) highest = std::max(highest, p.y);
        // Chained sections share their joint.
        if (MCRoad* next = r->nextRoad.get()) {
            // The strips are rows across the road, so the last row of this section has to begin
            // where the first row of the next one does, to within a millimetre.
            expectNear(next->worldStartPos(), r->worldEndPos(), 1e-3f);
            expectNear(next->strips.front().front(), r->strips.back().front(), 1e-3f);
        }
    }
    EXPECT_TRUE(tunnel);
    EXPECT_TRUE(supports);
    EXPECT_TRUE(bend);
    EXPECT_NEAR(highest, city_layout::kOverpassHeight, 1e-3f) << "the overpass climbs to its height";

    // Junctions carry the "Road" tag as well but have no MCRoad, which is why this count is the
    // sum while the MCRoad count above equals the sections alone.
    EXPECT_EQ(static_cast<int>(GameObject::findGameObjectsWithTag("Road").size()), stats.roadSections + stats.junctions);
    const auto respawns = GameObject::findGameObjectsWithTag("Respawn");
    EXPECT_EQ(static_cast<int>(respawns.size()), stats.respawnPoints);
    EXPECT_GT(stats.respawnPoints, 50);
    const auto water = GameObject::findGameObjectsWithTag("Water");
    // Asserted, not just expected, because the next line reads element 0.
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
        // The box is tested in x and z with a millimetre to spare; height is left free.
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
        // Fills the four corners of the window cell. As read below, uv[2].x is the left edge,
        // uv[0].x the right, uv[0].y the bottom and uv[1].y the top.
        HouseUVs::setUV(0, uv, static_cast<int>(h->middleFrontSkin), h->middleFrontType, 0, 0, 0, 0);
        const int W = atlas->width(), Ht = atlas->height();
        // Rounding inwards keeps texels that the cell covers in full, so a neighbouring cell
        // cannot tint the mean. Edges at 10.3 and 20.7 give x0 = 11 and x1 = 20, and since x1 is
        // exclusive the columns read are 11 to 19.
        const int x0 = static_cast<int>(std::ceil(uv[2].x * W)), x1 = static_cast<int>(std::floor(uv[0].x * W));
        const int y0 = static_cast<int>(std::ceil(uv[0].y * Ht)), y1 = static_cast<int>(std::floor(uv[1].y * Ht));
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The double remainder wraps coordinates outside the atlas, negative ones too.
                // With a width of 256, x = -3 gives -3, then 253 after adding the width, and 253
                // is the column read.
                const Color32 c = atlas->pixels()[static_cast<size_t>(((y % Ht) + Ht) % Ht * W + ((x % W) + W) % W)];
                r += c.r, g += c.g, b += c.b, ++n;
            }
        // An empty or mirrored cell reads no texel, and this stops the test before the division by
        // n.
        ASSERT_GT(n, 0);
        // The means are cut to whole numbers, so two skins whose averages agree in all three
        // channels fall together and the count below comes out short.
        looks.insert({static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)});
    }
    EXPECT_GE(floors.size(), 8u);
    // An exact count, so the default seed has to place each look at least once. Changing the seed
    // or the number of houses can break this without any skin being wrong.
    EXPECT_EQ(looks.size(), 16u) << "every skin looks different";
    EXPECT_EQ(roofs.size(), 5u);
}

TEST_F(CityTest, RespawnPointsStandOverARoadFacingAlongIt) {
    build();
    // Installed once the city stands and before the first ray is cast.
    PhysicsWorld::install();
    int checked = 0;
    for (GameObject* p : GameObject::findGameObjectsWithTag("Respawn")) {
        RaycastHit hit;
        const Vector3 at = p->transform()->position();
        // The ray starts 2 m above the point, so the distance of 2.5 m expected below means that
        // the point itself hovers 0.5 m over the road. The assert keeps hit.collider from being
        // read after a miss.
        ASSERT_TRUE(Physics::raycast(at + Vector3(0, 2, 0), Vector3::down, &hit, 10.0f)) << p->name();
        EXPECT_EQ(hit.collider->gameObject()->tag(), "Road") << p->name();
        EXPECT_NEAR(hit.distance, 2.5f, 0.05f) << p->name();
        // A flat surface below and a level heading together mean that no respawn point sits on a
        // slope.
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(p->transform()->forward().y, 0.0f, 1e-4f);
        ++checked;
    }
    // Keeps the test from passing on an empty list, when the loop would have checked nothing.
    EXPECT_GT(checked, 50);
}

// Distance from p to the section's centre line.
float offsetFromSpine(const MCRoad& road, Vector3 p) {
    // Stays at this huge value for a section with fewer than two spine points, so such a section
    // fails a closeness test and does not look like a perfect match.
    float best = 1e9f;
    for (size_t k = 0; k + 1 < road.spineSegs.size(); ++k) {
        const Vector3 a = road.spineSegs[k], ab = road.spineSegs[k + 1] - a;
        // Projects p onto the segment and clamps to its ends. For a segment from (0,0,0) to
        // (10,0,0), p = (4,3,0) gives t = 0.4 and a distance of 3, while p = (13,4,0) gives 1.3,
        // clamped to 1, and a distance of 5. The lower limit on the divisor covers two spine
        // points in the same place.
        const float t = std::clamp(Vector3::dot(p - a, ab) / std::max(ab.sqrMagnitude(), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, (p - (a + ab * t)).magnitude());
    }
    return best;
}

TEST_F(CityTest, StretchesOfDifferentKindsMeetWithoutBendingTheirProfiles) {
    build();
    int joints = 0, guarded = 0, tubes = 0;
    for (MCRoad* r : Object::findObjectsOfType<MCRoad>()) {
        SCOPED_TRACE(r->gameObject()->name());
        // A barrier or a tube keeps its place across the road from end to end:
        // it neither swings in from a neighbour's kerb nor tapers.
        if (r->barrierLeft) {
            // The lines of a barrier run along the road, so front and back are the same line at
            // the two ends of the section. Their offsets may differ by a centimetre.
            ++guarded;
            for (const MCRoad::LineList* lines : {&r->leftBarrierBottoms, &r->rightBarrierTops})
                for (const MCRoad::Line& line : *lines)
                    EXPECT_NEAR(offsetFromSpine(*r, line.front()), offsetFromSpine(*r, line.back()), 1e-2f);
        }
        if (r->hasTunnel) {
            ++tubes;
            for (const MCRoad::Line& line : r->tunnelStripsOuter)
                EXPECT_NEAR(offsetFromSpine(*r, line.front()), offsetFromSpine(*r, line.back()), 1e-2f);
        }
        // The last section of a chain has no successor and so no joint to compare.
        MCRoad* n = r->nextRoad.get();
        if (!n) continue;
        ++joints;
        const std::pair<const MCRoad::LineList*, const MCRoad::LineList*> lists[] = {
            {&r->leftBarrierBottoms, &n->leftBarrierBottoms},   {&r->leftBarrierTops, &n->leftBarrierTops},
            {&r->rightBarrierBottoms, &n->rightBarrierBottoms}, {&r->rightBarrierTops, &n->rightBarrierTops},
        };
        // Line l of this section continues as line l of the next, so both lists need the same
        // number of lines.
        for (const auto& [a, b] : lists)
            for (size_t l = 0; l < a->size(); ++l) expectNear((*a)[l].back(), (*b)[l].front(), 1e-3f);
        if (r->hasTunnel && n->hasTunnel)
            for (size_t l = 0; l < r->tunnelStrips.size(); ++l)
                expectNear(r->tunnelStrips[l].back(), n->tunnelStrips[l].front(), 1e-3f);
        // Compares the last 16 post points of this section with the first 16 of the next: with 48
        // points, indices 32 to 47 against 0 to 15. A section with posts must hold at least 16, or
        // the unsigned subtraction wraps round.
        if (r->leftBarrierPosts && n->leftBarrierPosts)  // the joint's posts: one pair, not two
            for (size_t k = 0; k < 16; ++k)
                expectNear(r->leftPostBottoms[r->leftPostBottoms.size() - 16 + k], n->leftPostBottoms[k], 1e-3f);
        EXPECT_TRUE(n->startMatchesPreviousEnd());
    }
    EXPECT_GT(joints, 50);
    EXPECT_EQ(guarded, 5) << "two ramps, two raised stretches and the span";
    EXPECT_EQ(tubes, 1);
}

TEST_F(CityTest, RampsStandOnClosedGroundAndTheTunnelRunsThroughAHill) {
    build();
    PhysicsWorld::install();
    using namespace city_layout;
    int ramps = 0;
    for (MCRoad* r : Object::findObjectsOfType<MCRoad>()) {
        const float rise = r->spineSegs.back().y - r->spineSegs.front().y;
        // Sections whose ends differ by less than a metre are level here, and that includes a
        // raised stretch that stays at one height.
        if (std::fabs(rise) < 1.0f) continue;
        ++ramps;
        SCOPED_TRACE(r->gameObject()->name());
        // Beside the ramp's middle, a metre above the grass, looking across
        // under the deck: a wall stops the look before the centre line.
        const Vector3 mid = r->spineSegs[r->spineSegs.size() / 2];
        ASSERT_GT(mid.y, 2.0f);
        for (float side : {-1.0f, 1.0f}) {
            // Starts 20 m to the side in x and looks back for 20 m, so the ray ends at the centre
            // line. This takes the ramps to run along z, and the wall is then expected kStreetHalf
            // from the middle.
            const Vector3 from(mid.x + side * 20.0f, 1.0f, mid.z);
            RaycastHit hit;
            ASSERT_TRUE(Physics::raycast(from, Vector3(-side, 0, 0), &hit, 20.0f)) << "open underneath";
            EXPECT_NEAR(hit.point.x, mid.x + side * kStreetHalf, 0.05f);
        }
    }
    EXPECT_EQ(ramps, 2);

    // Over the tube: ground above its roof, not open sky; beside it the hill
    // falls away to the grass.
    const float centre = (kTunnelFromX + kTunnelToX) * 0.5f;
    RaycastHit hit;
    // Cast from 60 m up, so the first thing met is the topmost surface: the hill, and not the tube
    // below it.
    ASSERT_TRUE(Physics::raycast({centre, 60, kTunnelZ}, Vector3::down, &hit, 100.0f));
    EXPECT_EQ(hit.collider->gameObject()->name(), "TunnelHill");
    EXPECT_GT(hit.point.y, 9.0f);
    ASSERT_TRUE(Physics::raycast({centre, 60, kTunnelZ + 22}, Vector3::down, &hit, 100.0f));
    EXPECT_LT(hit.point.y, 5.0f);
    EXPECT_GT(hit.point.y, 0.5f);
    // At the mouth, a portal wall stands beside the opening and the road runs in.
    ASSERT_TRUE(Physics::raycast({kTunnelFromX - 10, 4, kTunnelZ + 18}, Vector3::right, &hit, 20.0f));
    EXPECT_EQ(hit.collider->gameObject()->name(), "TunnelPortals");
    // The ray starts 10 m before the mouth and is 60 m long, so it has to stay clear for 50 m into
    // the tube, 2 m up and 3 m off the centre line.
    EXPECT_FALSE(Physics::raycast({kTunnelFromX - 10, 2, kTunnelZ + 3}, Vector3::right, &hit, 60.0f))
        << "nothing stands in the opening";
}

// Whether (x, z) lies in a triangle of the mesh seen from above.
class FlatCover {
public:
    // Files each triangle under every 10 m cell that its bounding box touches, so heightAt has to
    // look in one cell. A triangle filed where it does not reach does no harm, since heightAt
    // tests the real shape.
    explicit FlatCover(const Mesh& mesh) : v_(mesh.vertices()), t_(mesh.triangles()) {
        for (size_t k = 0; k + 2 < t_.size(); k += 3) {
            float lo = 1e9f, hi = -1e9f, zlo = 1e9f, zhi = -1e9f;
            for (size_t c = 0; c < 3; ++c) {
                const Vector3 p = v_[static_cast<size_t>(t_[k + c])];
                lo = std::min(lo, p.x), hi = std::max(hi, p.x), zlo = std::min(zlo, p.z), zhi = std::max(zhi, p.z);
            }
            for (int bx = cell(lo); bx <= cell(hi); ++bx)
                for (int bz = cell(zlo); bz <= cell(zhi); ++bz) buckets_[bx * 1000 + bz].push_back(k);
        }
    }
    // The height of the highest covering triangle, or nothing.
    std::optional<float> heightAt(float x, float z) const {
        // The key joins both cell numbers: x = 34 is cell 13 and z = 127 is cell 22, giving 13022.
        // Keys stay distinct while the z cells span fewer than 1000, which is 10 km.
        auto it = buckets_.find(cell(x) * 1000 + cell(z));
        if (it == buckets_.end()) return std::nullopt;
        std::optional<float> best;
        for (size_t k : it->second) {
            const Vector3 a = v_[static_cast<size_t>(t_[k])], b = v_[static_cast<size_t>(t_[k + 1])],
                          c = v_[static_cast<size_t>(t_[k + 2])];
            const float d = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
            // d is twice the area seen from above. It is zero for an upright or collapsed
            // triangle, which covers no ground and would divide by zero below.
            if (std::fabs(d) < 1e-9f) continue;
            // Solves p = a + u(b - a) + w(c - a) in x and z. With a = (0,0), b = (10,0), c =
            // (0,10) and p = (2,3), d is 100, u is 0.2 and w is 0.3; neither is negative and their
            // sum is below 1, so p is inside.
            const float u = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / d;
            const float w = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / d;
            // The small tolerance keeps a point on a shared edge from falling between both
            // triangles and showing up as a gap.
            if (u < -1e-5f || w < -1e-5f || u + w > 1 + 1e-5f) continue;
            const float y = a.y + u * (b.y - a.y) + w * (c.y - a.y);
            if (!best || y > *best) best = y;
        }
        return best;
    }

private:
    // Rounds down before the cast: x = -5 lands in cell 9 and x = 5 in cell 10. A plain cast would
    // put both in cell 10 and make that cell twice as wide.
    static int cell(float x) { return static_cast<int>(std::floor(x / 10.0f)) + 10; }
    // A reference into the mesh, which therefore has to outlive this object; the triangle indices
    // are a copy.
    const std::vector<Vector3>& v_;
    std::vector<int> t_;
    std::map<int, std::vector<size_t>> buckets_;
};

TEST_F(CityTest, TheGroundStaysOutFromUnderHardRoadAndLeavesNoGaps) {
    build();
    PhysicsWorld::install();
    // The drawn ground comes in tiles; together they must cover the city.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    int tiles = 0;
    for (GroundCulling* tile : Object::findObjectsOfType<GroundCulling>()) {
        const MeshPtr part = tile->getComponent<MeshFilter>()->sharedMesh();
        // The indices of a tile count from its own first vertex, so they shift by what is already
        // gathered: after 400 vertices, index 3 becomes 403. The vertices are taken without a
        // transform, so they must already be in city coordinates.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), part->vertices().begin(), part->vertices().end());
        for (int t : part->triangles()) triangles.push_back(base + t);
        ++tiles;
    }
    ASSERT_EQ(tiles, 36);  // 200 m squares over the 1200 m city
    Mesh mesh("ground");
    mesh.setVertices(vertices);
    mesh.setTriangles(triangles);
    const FlatCover cover(mesh);
    using namespace city_layout;
    // The ramps' ground is inside their embankments.
    struct Area {
        float minX, minZ, maxX, maxZ;
    };
    // Boxes around the ramp sections, from one spine end to the other and widened by kStreetHalf.
    // Samples inside them are skipped.
    std::vector<Area> ramps;
    for (MCRoad* r : Object::findObjectsOfType<MCRoad>()) {
        const Vector3 a = r->spineSegs.front(), b = r->spineSegs.back();
        if (std::fabs(b.y - a.y) > 1.0f)
            ramps.push_back({std::min(a.x, b.x) - kStreetHalf, std::min(a.z, b.z) - kStreetHalf,
                             std::max(a.x, b.x) + kStreetHalf, std::max(a.z, b.z) + kStreetHalf});
    }
    ASSERT_EQ(ramps.size(), 2u);
    int hard = 0, open = 0;
    // Every 4 m across the city: under a road's lanes and sidewalks there is
    // no ground to fight with them at any distance; anywhere else there is
    // ground, a road or the lake, never a hole to the sky.
    for (float x = kCityMin + 1.1f; x < kCityMax; x += 4.0f)
        for (float z = kCityMin + 1.3f; z < kCityMax; z += 4.0f) {
            const std::optional<float> g = cover.heightAt(x, z);
            const bool lake = x > kLakeMinX && x < kLakeMaxX && z > kLakeMinZ && z < kLakeMaxZ;
            if (std::any_of(ramps.begin(), ramps.end(), [&](const Area& r) {
                    return x > r.minX && x < r.maxX && z > r.minZ && z < r.maxZ;
                }))
                continue;
            // Roads on the ground, under the deck and inside the tunnel alike.
            bool road = false;
            // Stays 0 on a junction, which has the tag but no MCRoad, so the whole junction
            // surface counts as hard road.
            float reach = 0;
            RaycastHit h;
            // The ray runs from 0.4 m above zero to 0.6 m below it, so a raised deck overhead is
            // not taken for road on the ground.
            if (Physics::raycast({x, 0.4f, z}, Vector3::down, &h, 1.0f) && h.collider->gameObject()->tag() == "Road") {
                road = true;
                if (MCRoad* r = h.collider->gameObject()->getComponent<MCRoad>()) reach = offsetFromSpine(*r, h.point);
            }
            // Stops 5 cm short of the outer edge of the sidewalk, where the ground may begin. Road
            // samples further out are counted neither as hard nor as open.
            const bool onHard = road && reach < kCarriageHalf + kSidewalkWidth - 0.05f;
            if (onHard) {
                ++hard;
                // Ground more than half a metre below kGroundY is allowed, as it lies too deep to
                // meet the road surface.
                EXPECT_FALSE(g && *g > kGroundY - 0.5f) << "ground under the road at " << x << ", " << z;
            }
            if (!road && !lake) {
                ++open;
                EXPECT_TRUE(g) << "a hole in the ground at " << x << ", " << z;
            }
        }
    // With 4 m steps over 1200 m there are 300 x 300 = 90000 samples. Both limits make sure that
    // enough of them really reached the two checks above.
    EXPECT_GT(hard, 8000);
    EXPECT_GT(open, 50000);
}

TEST_F(CityTest, TheSameSeedBuildsTheSameCity) {
    const CityStats first = build(77);
    std::vector<Vector3> houses;
    for (HouseBit* h : Object::findObjectsOfType<HouseBit>()) houses.push_back(h->transform()->position());
    // Clears the first city; otherwise the second search would find the houses of both. The
    // positions gathered above are plain values and outlast it.
    Engine::resetForTests();
    const CityStats second = build(77);
    EXPECT_EQ(first.triangles, second.triangles);
    EXPECT_EQ(first.buildings, second.buildings);
    std::vector<Vector3> again;
    for (HouseBit* h : Object::findObjectsOfType<HouseBit>()) again.push_back(h->transform()->position());
    // Compares exactly and in order, so the houses must also be found in the same sequence in both
    // runs.
    EXPECT_EQ(houses, again);
}

TEST_F(CityTest, StreetCornerScreenshotShowsRoadsKerbsAndBuildings) {
    build();
    // The process id keeps test processes that run side by side from writing to and removing the
    // same file.
    const auto path = std::filesystem::temp_directory_path() / ("citydrive_city_corner_" + std::to_string(::getpid()) + ".png");
    std::string error;
    // A machine that cannot draw offscreen skips the test and does not fail it.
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
            // Packs the three channels into one number so the set can count distinct colours: (16,
            // 32, 48) becomes 0x102030.
            colours.insert((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
            // Nearly equal channels count as grey. The bytes are widened to int before the
            // subtraction, so a negative difference is handled by abs.
            const bool grey = std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 14;
            // Looks at the bottom third, rows 0 to 59 of 180, and leaves out light greys with a
            // red of 110 or more.
            if (y < h / 3 && grey && c.r < 110) ++asphalt;  // rows from the bottom
            if (y > h * 3 / 4 && c.b > c.r + 40) ++sky;
        }
    EXPECT_GT(colours.size(), 200u) << "not a uniform image";
    // One twentieth of 320 x 180 is 2880 pixels, which is 15 percent of the 19200 that the bottom
    // third holds.
    EXPECT_GT(asphalt, w * h / 20) << "the road fills the bottom of the view";
    EXPECT_GT(sky, 10);
    EXPECT_LT(sky, w * h / 4) << "buildings stand against the sky";
}

}  // namespace
