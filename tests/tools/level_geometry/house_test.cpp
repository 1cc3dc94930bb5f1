// The building atlas (both copies) and the building generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "tests/tools/level_geometry/level_geometry_fixture.h"
#include "tools/level_geometry/lib/editor/mesh_unwrapper.h"
#include "tools/level_geometry/lib/house/house_bit.h"
#include "tools/level_geometry/runtime/house_uvs.h"

using namespace engine;
using level_geometry::HouseBit;
using lg_test::expectNear;
using Style = level_geometry::HouseUVs::roofStyle;

namespace {

struct AtlasCase {
    const char* what;
    int skin;
    int type;  // side 0, front 1, window 2, border 3, roof 4
    float offsets[4];  // bottom, top, left, right
    // The cell the skin and type pick: its u and v bounds before the gutter.
    float uLow, vLow, vHigh;
};

// Skins nine to sixteen fold back to the eight columns of the upper half, so
// no skin shares a cell with another and none reads past u = 1.
const AtlasCase kAtlasCases[] = {
    {"ONE side", 0, 0, {0, 0, 0, 0}, 0, 0, 0.125f},
    {"ten window", 9, 2, {0, 0, 0, 0}, 0.125f, 0.75f, 0.875f},
    {"nine front, not ONE's cell", 8, 1, {0, 0, 0, 0}, 0, 0.625f, 0.75f},
    {"eight border", 7, 3, {0, 0, 0, 0}, 0.875f, 0.375f, 0.4375f},
    {"sixteen border", 15, 3, {0, 0, 0, 0}, 0.875f, 0.875f, 0.9375f},
    {"three roof", 2, 4, {0, 0, 0, 0}, 0.25f, 0.4375f, 0.5f},
    {"eleven roof", 10, 4, {0, 0, 0, 0}, 0.25f, 0.9375f, 1.0f},
    {"offsets move single edges", 0, 0, {0.01f, 0.02f, 0.03f, 0.04f}, 0, 0, 0.125f},
};

// Both copies declare their own enum, so the enum type is a parameter too, and the table stores
// plain ints. Those casts hold only while the two enums number side, front, window, border and
// roof alike.
template <class UVs, class Type>
void checkAtlas(const char* copy) {
    // The generator's gutter is used for both copies, so the game's copy has to inset its cells by
    // the same amount to pass.
    const float in = level_geometry::HouseUVs::kCellInset;
    for (const AtlasCase& c : kAtlasCases) {
        SCOPED_TRACE(std::string(copy) + ": " + c.what);
        // Writing at index 4 of eight entries checks the offset into the array as well as the
        // return value, which is the next free index, 8.
        std::vector<Vector2> uv(8);
        EXPECT_EQ(UVs::setUV(4, uv, c.skin, static_cast<Type>(c.type), c.offsets[0], c.offsets[1], c.offsets[2],
                             c.offsets[3]),
                  8);
        // The gutter pulls both edges inward, then each offset is added with its own sign, so a
        // positive right offset moves that edge outward. In the last case the u range becomes in +
        // 0.03 to 0.125 - in + 0.04, and v becomes in + 0.01 to 0.125 - in + 0.02.
        const float u0 = c.uLow + in + c.offsets[2], u1 = c.uLow + 0.125f - in + c.offsets[3];
        const float v0 = c.vLow + in + c.offsets[0], v1 = c.vHigh - in + c.offsets[1];
        // Corner order is bottom right, top right, top left, bottom left. The tiling test below
        // relies on it: corner 0 has the high u and corner 3 the low one.
        const Vector2 e[4] = {{u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(uv[static_cast<size_t>(4 + k)].x, e[k].x, 1e-6f) << k;
            EXPECT_NEAR(uv[static_cast<size_t>(4 + k)].y, e[k].y, 1e-6f) << k;
        }
    }
    // Starting at 4 leaves two entries where a quad needs four, so the index comes back as it went
    // in.
    std::vector<Vector2> shortArray(6);
    EXPECT_EQ(UVs::setUV(4, shortArray, 0, static_cast<Type>(0), 0, 0, 0, 0), 4) << "no room: unchanged";
    // Twelve ints hold exactly two quads. The flag swaps the last two indices of both triangles:
    // false gives 8, 10, 9 and true gives 8, 9, 10, which face opposite ways. The final call at 8
    // would need entries up to 13, so it returns 8.
    std::vector<int> tris(12);
    EXPECT_EQ(UVs::setTri(8, 0, tris, false, {}), 6);
    EXPECT_EQ(UVs::setTri(8, 6, tris, true, {}), 12);
    EXPECT_EQ(tris, (std::vector<int>{8, 10, 9, 8, 11, 10, 8, 9, 10, 8, 10, 11}));
    EXPECT_EQ(UVs::setTri(8, 8, tris, true, {}), 8);
}

// The generator and the game keep separate copies of the atlas mapping. Running one table over
// both catches a change made to just one of them, which would put the wrong cells on buildings.
TEST(HouseUVsTest, BothCopiesMapTheSameCells) {
    checkAtlas<level_geometry::HouseUVs, level_geometry::HouseUVs::type>("generator");
    checkAtlas<::HouseUVs, ::HouseUVs::type>("game");
}

class HouseBitTest : public lg_test::LevelGeometryTest {
protected:
    // The unwrapper sits on the same object so that the UnwrapMesh request finds a receiver. The
    // member is overwritten by each call, so it belongs to the latest house.
    HouseBit* newHouse() {
        GameObject* go = GameObject::create("House");
        unwrapper = go->addComponent<level_geometry::MeshUnwrapper>();
        return go->addComponent<HouseBit>();
    }
    // Distinct heights of a mesh's vertices, sorted.
    static std::vector<float> heights(const Mesh& mesh) {
        // Quads do not share vertices, so one height occurs many times, with small float
        // differences. Values within 1e-4 of a height already kept count as the same.
        std::vector<float> ys;
        for (const Vector3& v : mesh.vertices())
            if (std::none_of(ys.begin(), ys.end(), [&](float y) { return std::fabs(y - v.y) < 1e-4f; })) ys.push_back(v.y);
        std::sort(ys.begin(), ys.end());
        return ys;
    }
    level_geometry::MeshUnwrapper* unwrapper = nullptr;
};

// The 46 quads are a bottom cap (1), the bottom border (12), two floors of four walls and a
// 12-quad border (32), and a top cap (1). Two triangles and four vertices per quad give 92 and
// 184. The heights climb from the bottom border at -0.2 to 0, then wall to 1, border to 1.2, wall
// to 2.2 and top border to 2.4.
TEST_F(HouseBitTest, DefaultBuildingCountsAndRingHeights) {
    HouseBit* h = newHouse();
    h->updateAll(true);
    ASSERT_TRUE(h->lastMesh);
    EXPECT_EQ(h->lastNumFaces, 46);
    EXPECT_EQ(h->lastNumTris, 92);
    EXPECT_EQ(h->lastNumVerts, 184);
    EXPECT_EQ(h->lastMesh->vertexCount(), 184);
    EXPECT_EQ(h->lastMesh->triangles().size(), 276u);
    const std::vector<float> expected = {-0.2f, 0, 1, 1.2f, 2.2f, 2.4f};
    const std::vector<float> ys = heights(*h->lastMesh);
    ASSERT_EQ(ys.size(), expected.size());
    for (size_t k = 0; k < ys.size(); ++k) EXPECT_NEAR(ys[k], expected[k], 1e-5f);
    // The bottom cap is first, facing down; the top cap last, facing up.
    const auto& v = h->lastMesh->vertices();
    EXPECT_NEAR(v[0].y, -0.2f, 1e-6f);
    EXPECT_NEAR(v[183].y, 2.4f, 1e-6f);
    const auto tris = h->lastMesh->triangles();
    // The sign of the cross product's y tells which way a triangle faces. Its length is not
    // normalised, so it is compared with zero alone.
    auto normalY = [&](size_t t) {
        const Vector3 a = v[static_cast<size_t>(tris[t])], b = v[static_cast<size_t>(tris[t + 1])],
                      c = v[static_cast<size_t>(tris[t + 2])];
        return Vector3::cross(b - a, c - a).y;
    };
    EXPECT_LT(normalY(0), 0);
    // The last quad owns the final six indices, so size - 6 is the start of its first triangle.
    EXPECT_GT(normalY(tris.size() - 6), 0);
    // Without tiled facades the drawn mesh also serves as the collision mesh. The tiling test
    // covers the case where the two differ.
    EXPECT_EQ(h->getComponent<MeshFilter>()->sharedMesh(), h->lastMesh);
    EXPECT_EQ(h->getComponent<MeshCollider>()->sharedMesh(), h->lastMesh);
    EXPECT_EQ(unwrapper->unwrapped(), 1) << "UnwrapMesh reached the editor side";
    EXPECT_EQ(h->lastMesh->uv2().size(), 184u);
}

TEST_F(HouseBitTest, QuadCountsBySettings) {
    struct Case {
        const char* what;
        std::function<void(HouseBit&)> setup;
        int quads;
    };
    // Sums read walls and middle borders, bottom border, top border, bottom cap, roof. Five floors
    // have 5 * 4 walls and four middle borders of 12, which makes 68. The default without its flat
    // cap is 45 quads: a pitched roof adds four slopes, a block roof four walls and a cap.
    const Case cases[] = {
        {"no middle borders", [](HouseBit& h) { h.hasMiddleBorders = false; }, 8 + 12 + 12 + 1 + 1},
        {"five floors", [](HouseBit& h) { h.numSegments = 5; }, 68 + 12 + 12 + 1 + 1},
        {"bare walls", [](HouseBit& h) { h.hasBottomBorder = h.hasTopBorder = h.hasMiddleBorders = h.hasBottom = h.hasRoof = false; }, 8},
        {"point roof", [](HouseBit& h) { h.roofStyle = Style::point; }, 45 + 4},
        {"horizontal ridge", [](HouseBit& h) { h.roofStyle = Style::horz; }, 45 + 4},
        {"block roof", [](HouseBit& h) { h.roofStyle = Style::block; }, 45 + 5},
    };
    // A new house per case keeps one case's settings out of the next.
    for (const Case& c : cases) {
        HouseBit* h = newHouse();
        c.setup(*h);
        h->updateAll(true);
        EXPECT_EQ(h->lastNumFaces, c.quads) << c.what;
        EXPECT_EQ(h->lastMesh->vertexCount(), 4 * c.quads) << c.what;
    }
}

// A floor count of zero or below is raised to one, and the corrected value is written back to the
// field. The single floor's band then mixes two sources: height and width from the top border,
// skin from the middle border. The values differ so that a mix-up shows.
TEST_F(HouseBitTest, NoFloorsBuildsOneAndOneFloorTakesTheTopBordersSizes) {
    for (int floors : {0, -4}) {
        HouseBit* h = newHouse();
        h->numSegments = floors;
        h->topBorderHeight = 0.5f;
        h->topBorderWidth = 0.3f;
        h->middleBorderSkin = HouseBit::skin::five;
        h->topBorderSkin = HouseBit::skin::two;
        h->updateAll(true);
        EXPECT_EQ(h->numSegments, 1);
        // Cap, bottom border (12), wall (4), band (12), cap.
        EXPECT_EQ(h->lastNumFaces, 30);
        const std::vector<float> ys = heights(*h->lastMesh);
        // The wall ends at the default floor height of 1 and the band adds 0.5.
        EXPECT_NEAR(ys.back(), 1.5f, 1e-5f) << "the band has the top border's height";
        // The band's middle ring (quads 17..20) is pushed out by the top border's width.
        const auto& v = h->lastMesh->vertices();
        // The sum skips the cap, the twelve bottom border quads, the four walls and the band's
        // first four quads, landing on vertex 84. The corner started at (±1, ±1), which is sqrt(2)
        // from the axis.
        const Vector3 bandCorner = v[static_cast<size_t>(4 + 48 + 16 + 16)];
        EXPECT_NEAR(std::sqrt(bandCorner.x * bandCorner.x + bandCorner.z * bandCorner.z), std::sqrt(2.0f) + 0.3f, 1e-4f);
        // ... and the middle border's atlas column (skin five: u from 0.5 to 0.625).
        const auto& uv = h->lastMesh->uv();
        // Corner 0 of a quad carries the high u, hence the column's right edge less the gutter.
        EXPECT_NEAR(uv[static_cast<size_t>(4 + 48 + 16 + 16)].x, 0.625f - level_geometry::HouseUVs::kCellInset, 1e-6f);
    }
}

TEST_F(HouseBitTest, BlockRoofBuildsOnlyTheQuadsItUses) {
    HouseBit* h = newHouse();
    h->roofStyle = Style::block;
    h->updateAll(true);
    const auto& v = h->lastMesh->vertices();
    const auto tris = h->lastMesh->triangles();
    // A band of four walls under the top cap: no spare quads at the origin,
    // and no empty triangles for the collider to carry.
    ASSERT_EQ(v.size(), 4u * 50);
    ASSERT_EQ(tris.size(), 6u * 50);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3 a = v[static_cast<size_t>(tris[t])], b = v[static_cast<size_t>(tris[t + 1])],
                      c = v[static_cast<size_t>(tris[t + 2])];
        // The magnitude is twice the triangle's area, so a collapsed triangle would give zero.
        EXPECT_GT(Vector3::cross(b - a, c - a).magnitude(), 1e-6f) << "triangle " << t / 3;
    }
    // The flat roof's 2.4 plus the default roof height of 0.4.
    EXPECT_NEAR(v.back().y, 2.4f + 0.4f, 1e-5f) << "the top cap closes the band";
}

TEST_F(HouseBitTest, RoofStylesShapeTheUpperRing) {
    struct Case {
        Style style;
        std::function<void(const std::vector<Vector3>&)> check;
    };
    // This makes 180, the first roof vertex. Faces follow in steps of four vertices, back face
    // first, and vertices 1 and 2 of a face are its upper corners.
    const size_t ring = 4 + 48 + 64 + 64;  // after the cap, the bottom border and two floors with their borders
    const Case cases[] = {
        {Style::point, [&](const std::vector<Vector3>& v) {
             // The four slopes meet at one apex above the centre, 0.4 over the walls' 2.4.
             for (int f = 0; f < 4; ++f) expectNear(v[ring + static_cast<size_t>(f * 4 + 1)], Vector3(0, 2.8f, 0));
         }},
        {Style::horz, [&](const std::vector<Vector3>& v) {
             // Back face's upper corners meet at the back midpoint: a gable.
             expectNear(v[ring + 1], Vector3(0, 2.8f, -1));
             expectNear(v[ring + 2], Vector3(0, 2.8f, -1));
             // Vertex 9 is corner 1 of the third face, the front one. With the back gable at z =
             // -1, the ridge therefore runs along z.
             expectNear(v[ring + 9], Vector3(0, 2.8f, 1));
         }},
        {Style::vert, [&](const std::vector<Vector3>& v) {
             // Here the ridge runs along x between the left and right midpoints, so the back face
             // stays a full slope instead of closing to a gable.
             expectNear(v[ring + 1], Vector3(-1, 2.8f, 0));
             expectNear(v[ring + 2], Vector3(1, 2.8f, 0));
         }},
    };
    for (const Case& c : cases) {
        HouseBit* h = newHouse();
        h->roofStyle = c.style;
        h->updateAll(true);
        // The check lambdas index straight into the roof's vertices, so a wrong quad count has to
        // stop the test first.
        ASSERT_EQ(h->lastNumFaces, 49);
        c.check(h->lastMesh->vertices());
    }
}

// Borders widen the footprint by moving a corner away from the building's axis. A corner lying on
// the axis has no outward direction, so it must keep its place and not turn into an invalid
// position.
TEST_F(HouseBitTest, WidthOffsetsPushCornersOutDiagonallyExceptOnTheAxis) {
    HouseBit* h = newHouse();
    h->backBottomLeft = Vector3(0, 0, 0);
    h->updateAll(true);
    const auto& v = h->lastMesh->vertices();
    // The first bottom-border ring steps out by 0.05: the corner on the axis stays put.
    const size_t ring = 4;
    // The first ring is a flat step outward at y = -0.2, so even its vertex 1 is still at the
    // bottom height.
    expectNear(v[ring + 1], Vector3(0, -0.2f, 0));  // back face, corner A (back-left), new width
    const Vector3 br = v[ring + 2];                   // back-right pushed out along (1, -1)
    EXPECT_NEAR(std::sqrt(br.x * br.x + br.z * br.z), std::sqrt(2.0f) + 0.05f, 1e-5f);
    // Equal and opposite x and z show that the push followed the corner's own diagonal.
    EXPECT_NEAR(br.x, -br.z, 1e-5f);
}

// At height 2 a factor of 0.1 adds 0.2 to the corner's distance of 1, giving -1.2, while the foot
// at height 0 is unchanged. Borders and caps are off so that vertices 0 and 1 are the lower and
// upper corner of the first wall.
TEST_F(HouseBitTest, SlopeFactorScalesTheFootprintWithHeight) {
    HouseBit* h = newHouse();
    h->slopeFactor = 0.1f;
    h->hasBottomBorder = h->hasMiddleBorders = h->hasTopBorder = h->hasBottom = h->hasRoof = false;
    h->numSegments = 1;
    h->bottomFloorHeight = 2;
    h->updateAll(true);
    const auto& v = h->lastMesh->vertices();
    expectNear(v[0], Vector3(-1, 0, -1));
    expectNear(v[1], Vector3(-1.2f, 2, -1.2f));
}

// One handle is above the ground and one below, and both fields are changed, not just the mesh.
// The lowest vertex is still the border's -0.2, so the -1 never reached the build.
TEST_F(HouseBitTest, LockedHandlesDropToTheGroundBeforeTheBuild) {
    HouseBit* h = newHouse();
    h->lockHandlesVertically = true;
    h->frontBottomLeft.y = 3;
    h->backBottomRight.y = -1;
    h->updateAll(true);
    EXPECT_EQ(h->frontBottomLeft.y, 0);
    EXPECT_EQ(h->backBottomRight.y, 0);
    EXPECT_NEAR(heights(*h->lastMesh).front(), -0.2f, 1e-5f);
}

TEST_F(HouseBitTest, RebuildKeepsTheFirstNameAndDisabledOnlyStopsUpdateAll) {
    HouseBit* h = newHouse();
    h->updateAll(true);
    const std::string name = h->lastMesh->name;
    // rfind with start 0 can match just at the beginning, which makes this a prefix test.
    EXPECT_EQ(name.rfind("house_", 0), 0u);
    const MeshPtr first = h->lastMesh;
    // Setting the skin rebuilds at once and spreads to the separate skin fields. That rebuild also
    // unwraps, which is why the count below is 2.
    h->setSkin(HouseBit::skin::four);
    EXPECT_NE(h->lastMesh, first);
    EXPECT_EQ(h->lastMesh->name, name);
    EXPECT_EQ(h->roofCapSkin, HouseBit::skin::four);
    EXPECT_EQ(h->bottomRightSkin, HouseBit::skin::four);

    // The flag stops updateAll and updateLightmap, so the new floor count stays unbuilt and the
    // unwrap count does not move. updateMesh ignores the flag.
    h->DISABLE_UPDATES = true;
    const MeshPtr kept = h->lastMesh;
    h->numSegments = 4;
    h->updateAll(true);
    h->updateLightmap();
    EXPECT_EQ(h->lastMesh, kept);
    EXPECT_EQ(unwrapper->unwrapped(), 2);
    h->updateMesh(false);
    EXPECT_NE(h->lastMesh, kept) << "a direct mesh build still runs";
    // Four floors of 16 quads less the top floor's middle border give 52; the borders and caps
    // bring it to 78.
    EXPECT_EQ(h->lastNumFaces, 16 * 4 - 12 + 12 + 12 + 1 + 1);
    EXPECT_EQ(h->lastMesh->name, name);
}

TEST_F(HouseBitTest, UnwrapRequestWithoutReceiverIsLogged) {
    GameObject* go = GameObject::create("Bare");
    auto* h = go->addComponent<HouseBit>();
    h->updateAll(true);
    EXPECT_TRUE(log->contains("SendMessage UnwrapMesh has no receiver!"));
    // Clearing the log makes the second check see just the second build, in which doLightmap
    // suppresses the request.
    log->clear();
    h->doLightmap = false;
    h->updateAll(true);
    EXPECT_FALSE(log->contains("UnwrapMesh"));
}

TEST_F(HouseBitTest, EdgesMidpointsAndRounding) {
    HouseBit* h = newHouse();
    expectNear(h->frontPos(), Vector3(0, 0, 1));
    // Setting an edge's midpoint shifts both of its corners by the same amount, so the edge keeps
    // its length and direction.
    h->setFrontPos({0, 0, 3});
    expectNear(h->frontBottomLeft, Vector3(-1, 0, 3));
    expectNear(h->frontBottomRight, Vector3(1, 0, 3));
    // The left edge now runs from z = -1 to 3, so its midpoint is (-1, 0, 1). Moving that to x =
    // -4 shifts the corners by -3 in x and leaves z alone.
    h->setLeftPos({-4, 0, 1});
    expectNear(h->backBottomLeft, Vector3(-4, 0, -1));
    h->transform()->setPosition({10, 0, 0});
    // The Inverse getter returns world space, 1 + 10 = 11. The matching setter takes world space
    // and stores local, 12 - 10 = 2.
    expectNear(h->rightPosInverse(), Vector3(11, 0, 1));
    h->setBackBottomRightInverse({12, 0, -1});
    expectNear(h->backBottomRight, Vector3(2, 0, -1));
    h->setDefaultValues();
    expectNear(h->frontBottomLeft, Vector3(-1, 0, 1));

    // Values snap to the nearest half, with ties going to the even multiple: 0.25 is half a step
    // and goes to 0, 0.75 is one and a half steps and goes to 1.
    const std::pair<float, float> rounding[] = {{0.25f, 0}, {0.75f, 1}, {1.3f, 1.5f}, {-0.25f, 0}, {-0.8f, -1}, {2.1f, 2}};
    for (auto [in, out] : rounding) EXPECT_FLOAT_EQ(HouseBit::roundValue(in), out) << in;
    h->frontBottomLeft = {0.26f, 0.74f, -1.26f};
    h->roundEdges();
    expectNear(h->frontBottomLeft, Vector3(0.5f, 0.5f, -1.5f));
    EXPECT_FLOAT_EQ(HouseBit::centerX({1, 2, 3}, {3, 4, 5}), 2);
    EXPECT_FLOAT_EQ(HouseBit::centerZ({1, 2, 3}, {3, 4, 5}), 4);
}

}  // namespace

namespace {

class HouseTilingTest : public lg_test::LevelGeometryTest {};

TEST_F(HouseTilingTest, TiledWallsRepeatTheCellAtItsRealWidthInColumns) {
    struct Case {
        float width, depth;
        int frontTiles, sideTiles;  // upper floors: window and side cells are 8 m
    };
    const Case cases[] = {
        {20, 8, 3, 1},   // 2.5 cells round up to three tiles of 6.7 m
        {2, 2, 1, 1},    // narrower than a cell: one cell, as untiled
        {27, 12, 3, 2},  // 3.4 cells round down, 1.5 up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        GameObject* go = GameObject::create("House");
        auto* h = go->addComponent<HouseBit>();
        // These houses have no unwrapper, so the lightmap request is switched off.
        h->doLightmap = false;
        h->backBottomLeft = {-c.width / 2, 0, -c.depth / 2};
        h->backBottomRight = {c.width / 2, 0, -c.depth / 2};
        h->frontBottomLeft = {-c.width / 2, 0, c.depth / 2};
        h->frontBottomRight = {c.width / 2, 0, c.depth / 2};
        h->hasBottomBorder = h->hasMiddleBorders = h->hasTopBorder = h->hasBottom = h->hasRoof = false;
        h->numSegments = 3;
        h->floorHeight = 3;
        h->tileFacades = true;
        h->updateAll(true);
        // For the 20 by 8 house this is 2 * 3 + 2 * 1 = 8 quads, and the two upper floors add 8
        // each, 24 in all. The lower limit of 1 matters for the 2 m wall, where 2 / 8 rounds to 0.
        const int firstFloor = 2 * std::max(1, static_cast<int>(std::lround(c.width / 8))) + 2 * c.sideTiles;
        const int upper = 2 * c.frontTiles + 2 * c.sideTiles;
        ASSERT_EQ(h->lastNumFaces, firstFloor + 2 * upper);
        const auto& v = h->lastMesh->vertices();
        const auto& uv = h->lastMesh->uv();
        // A full column less the gutter on both sides. A tile that showed part of a cell would
        // have a smaller span.
        const float cellU = 0.125f - 2 * level_geometry::HouseUVs::kCellInset;
        // The second and third floors: back face tiles first.
        const size_t floor2 = 4 * static_cast<size_t>(firstFloor), floor3 = floor2 + 4 * static_cast<size_t>(upper);
        for (int k = 0; k < c.frontTiles; ++k) {
            const size_t q2 = floor2 + 4 * static_cast<size_t>(k), q3 = floor3 + 4 * static_cast<size_t>(k);
            // On the back face x grows from corner 0 to corner 3 while u falls, hence the swapped
            // order of the two subtractions.
            EXPECT_NEAR(v[q2 + 3].x - v[q2].x, c.width / static_cast<float>(c.frontTiles), 1e-4f) << "even tiles";
            EXPECT_NEAR(uv[q2].x - uv[q2 + 3].x, cellU, 1e-6f) << "each tile shows the whole cell";
            EXPECT_NEAR(v[q3].x, v[q2].x, 1e-4f) << "windows stand in columns";
        }
        // The collider keeps the untiled walls: the same shape, a cell's worth of triangles per face.
        const MeshPtr collision = go->getComponent<MeshCollider>()->sharedMesh();
        ASSERT_TRUE(collision);
        // Three floors of four walls, six indices each, however many tiles are drawn.
        EXPECT_EQ(collision->triangles().size(), 6u * 12);
        EXPECT_EQ(go->getComponent<MeshFilter>()->sharedMesh(), h->lastMesh);
    }
    // Untiled, the same building has one cell per face and floor.
    GameObject* go = GameObject::create("House");
    auto* h = go->addComponent<HouseBit>();
    h->doLightmap = false;
    h->hasBottomBorder = h->hasMiddleBorders = h->hasTopBorder = h->hasBottom = h->hasRoof = false;
    h->backBottomLeft = {-10, 0, -4};
    h->backBottomRight = {10, 0, -4};
    h->frontBottomLeft = {-10, 0, 4};
    h->frontBottomRight = {10, 0, 4};
    h->numSegments = 3;
    h->updateAll(true);
    // The 20 m faces would take three tiles each, but tiling is off by default, so it stays at 3 *
    // 4.
    EXPECT_EQ(h->lastNumFaces, 12);
}

}  // namespace
