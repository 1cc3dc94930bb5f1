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
    Vector2 e[4];
};

const AtlasCase kAtlasCases[] = {
    {"ONE side", 0, 0, {0, 0, 0, 0}, {{0.125f, 0}, {0.125f, 0.125f}, {0, 0.125f}, {0, 0}}},
    {"ten window", 9, 2, {0, 0, 0, 0}, {{1.25f, 0.75f}, {1.25f, 0.875f}, {1.125f, 0.875f}, {1.125f, 0.75f}}},
    {"nine front", 8, 1, {0, 0, 0, 0}, {{1.125f, 0.125f}, {1.125f, 0.25f}, {1.0f, 0.25f}, {1.0f, 0.125f}}},
    {"eight border", 7, 3, {0, 0, 0, 0}, {{1.0f, 0.375f}, {1.0f, 0.4375f}, {0.875f, 0.4375f}, {0.875f, 0.375f}}},
    {"sixteen border", 15, 3, {0, 0, 0, 0}, {{2.0f, 0.875f}, {2.0f, 0.9375f}, {1.875f, 0.9375f}, {1.875f, 0.875f}}},
    {"three roof", 2, 4, {0, 0, 0, 0}, {{0.375f, 0.4375f}, {0.375f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.4375f}}},
    {"eleven roof", 10, 4, {0, 0, 0, 0}, {{1.375f, 0.9375f}, {1.375f, 1.0f}, {1.25f, 1.0f}, {1.25f, 0.9375f}}},
    {"offsets move single edges", 0, 0, {0.01f, 0.02f, 0.03f, 0.04f},
     {{0.165f, 0.01f}, {0.165f, 0.145f}, {0.03f, 0.145f}, {0.03f, 0.01f}}},
};

template <class UVs, class Type>
void checkAtlas(const char* copy) {
    for (const AtlasCase& c : kAtlasCases) {
        SCOPED_TRACE(std::string(copy) + ": " + c.what);
        std::vector<Vector2> uv(8);
        EXPECT_EQ(UVs::setUV(4, uv, c.skin, static_cast<Type>(c.type), c.offsets[0], c.offsets[1], c.offsets[2],
                             c.offsets[3]),
                  8);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(uv[static_cast<size_t>(4 + k)].x, c.e[k].x, 1e-6f) << k;
            EXPECT_NEAR(uv[static_cast<size_t>(4 + k)].y, c.e[k].y, 1e-6f) << k;
        }
    }
    std::vector<Vector2> shortArray(6);
    EXPECT_EQ(UVs::setUV(4, shortArray, 0, static_cast<Type>(0), 0, 0, 0, 0), 4) << "no room: unchanged";
    std::vector<int> tris(12);
    EXPECT_EQ(UVs::setTri(8, 0, tris, false, {}), 6);
    EXPECT_EQ(UVs::setTri(8, 6, tris, true, {}), 12);
    EXPECT_EQ(tris, (std::vector<int>{8, 10, 9, 8, 11, 10, 8, 9, 10, 8, 10, 11}));
    EXPECT_EQ(UVs::setTri(8, 8, tris, true, {}), 8);
}

TEST(HouseUVsTest, BothCopiesMapTheSameCells) {
    checkAtlas<level_geometry::HouseUVs, level_geometry::HouseUVs::type>("generator");
    checkAtlas<::HouseUVs, ::HouseUVs::type>("game");
}

class HouseBitTest : public lg_test::LevelGeometryTest {
protected:
    HouseBit* newHouse() {
        GameObject* go = GameObject::create("House");
        unwrapper = go->addComponent<level_geometry::MeshUnwrapper>();
        return go->addComponent<HouseBit>();
    }
    // Distinct heights of a mesh's vertices, sorted.
    static std::vector<float> heights(const Mesh& mesh) {
        std::vector<float> ys;
        for (const Vector3& v : mesh.vertices())
            if (std::none_of(ys.begin(), ys.end(), [&](float y) { return std::fabs(y - v.y) < 1e-4f; })) ys.push_back(v.y);
        std::sort(ys.begin(), ys.end());
        return ys;
    }
    level_geometry::MeshUnwrapper* unwrapper = nullptr;
};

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
    auto normalY = [&](size_t t) {
        const Vector3 a = v[static_cast<size_t>(tris[t])], b = v[static_cast<size_t>(tris[t + 1])],
                      c = v[static_cast<size_t>(tris[t + 2])];
        return Vector3::cross(b - a, c - a).y;
    };
    EXPECT_LT(normalY(0), 0);
    EXPECT_GT(normalY(tris.size() - 6), 0);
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
    const Case cases[] = {
        {"no middle borders", [](HouseBit& h) { h.hasMiddleBorders = false; }, 8 + 12 + 12 + 1 + 1},
        {"five floors", [](HouseBit& h) { h.numSegments = 5; }, 68 + 12 + 12 + 1 + 1},
        {"bare walls", [](HouseBit& h) { h.hasBottomBorder = h.hasTopBorder = h.hasMiddleBorders = h.hasBottom = h.hasRoof = false; }, 8},
        {"point roof", [](HouseBit& h) { h.roofStyle = Style::point; }, 45 + 4},
        {"horizontal ridge", [](HouseBit& h) { h.roofStyle = Style::horz; }, 45 + 4},
        {"block roof", [](HouseBit& h) { h.roofStyle = Style::block; }, 45 + 8},
    };
    for (const Case& c : cases) {
        HouseBit* h = newHouse();
        c.setup(*h);
        h->updateAll(true);
        EXPECT_EQ(h->lastNumFaces, c.quads) << c.what;
        EXPECT_EQ(h->lastMesh->vertexCount(), 4 * c.quads) << c.what;
    }
}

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
        EXPECT_NEAR(ys.back(), 1.5f, 1e-5f) << "the band has the top border's height";
        // The band's middle ring (quads 17..20) is pushed out by the top border's width.
        const auto& v = h->lastMesh->vertices();
        const Vector3 bandCorner = v[static_cast<size_t>(4 + 48 + 16 + 16)];
        EXPECT_NEAR(std::sqrt(bandCorner.x * bandCorner.x + bandCorner.z * bandCorner.z), std::sqrt(2.0f) + 0.3f, 1e-4f);
        // ... and the middle border's atlas column (skin five: u from 0.5).
        const auto& uv = h->lastMesh->uv();
        EXPECT_NEAR(uv[static_cast<size_t>(4 + 48 + 16 + 16)].x, 0.625f, 1e-6f);
    }
}

TEST_F(HouseBitTest, BlockRoofLeavesThreeReservedQuadsAtTheOrigin) {
    HouseBit* h = newHouse();
    h->roofStyle = Style::block;
    h->updateAll(true);
    const auto& v = h->lastMesh->vertices();
    const auto& uv = h->lastMesh->uv();
    const auto tris = h->lastMesh->triangles();
    ASSERT_EQ(v.size(), 4u * 53);
    for (size_t k = v.size() - 12; k < v.size(); ++k) {
        expectNear(v[k], Vector3());
        EXPECT_EQ(uv[k], Vector2(0, 0));
    }
    for (size_t k = tris.size() - 18; k < tris.size(); ++k) EXPECT_EQ(tris[k], 0);
}

TEST_F(HouseBitTest, RoofStylesShapeTheUpperRing) {
    struct Case {
        Style style;
        std::function<void(const std::vector<Vector3>&)> check;
    };
    const size_t ring = 4 + 48 + 64 + 64;  // after the cap, the bottom border and two floors with their borders
    const Case cases[] = {
        {Style::point, [&](const std::vector<Vector3>& v) {
             for (int f = 0; f < 4; ++f) expectNear(v[ring + static_cast<size_t>(f * 4 + 1)], Vector3(0, 2.8f, 0));
         }},
        {Style::horz, [&](const std::vector<Vector3>& v) {
             // Back face's upper corners meet at the back midpoint: a gable.
             expectNear(v[ring + 1], Vector3(0, 2.8f, -1));
             expectNear(v[ring + 2], Vector3(0, 2.8f, -1));
             expectNear(v[ring + 9], Vector3(0, 2.8f, 1));
         }},
        {Style::vert, [&](const std::vector<Vector3>& v) {
             expectNear(v[ring + 1], Vector3(-1, 2.8f, 0));
             expectNear(v[ring + 2], Vector3(1, 2.8f, 0));
         }},
    };
    for (const Case& c : cases) {
        HouseBit* h = newHouse();
        h->roofStyle = c.style;
        h->updateAll(true);
        ASSERT_EQ(h->lastNumFaces, 49);
        c.check(h->lastMesh->vertices());
    }
}

TEST_F(HouseBitTest, WidthOffsetsPushCornersOutDiagonallyExceptOnTheAxis) {
    HouseBit* h = newHouse();
    h->backBottomLeft = Vector3(0, 0, 0);
    h->updateAll(true);
    const auto& v = h->lastMesh->vertices();
    // The first bottom-border ring steps out by 0.05: the corner on the axis stays put.
    const size_t ring = 4;
    expectNear(v[ring + 1], Vector3(0, -0.2f, 0));  // back face, corner A (back-left), new width
    const Vector3 br = v[ring + 2];                   // back-right pushed out along (1, -1)
    EXPECT_NEAR(std::sqrt(br.x * br.x + br.z * br.z), std::sqrt(2.0f) + 0.05f, 1e-5f);
    EXPECT_NEAR(br.x, -br.z, 1e-5f);
}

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
    EXPECT_EQ(name.rfind("house_", 0), 0u);
    const MeshPtr first = h->lastMesh;
    h->setSkin(HouseBit::skin::four);
    EXPECT_NE(h->lastMesh, first);
    EXPECT_EQ(h->lastMesh->name, name);
    EXPECT_EQ(h->roofCapSkin, HouseBit::skin::four);
    EXPECT_EQ(h->bottomRightSkin, HouseBit::skin::four);

    h->DISABLE_UPDATES = true;
    const MeshPtr kept = h->lastMesh;
    h->numSegments = 4;
    h->updateAll(true);
    h->updateLightmap();
    EXPECT_EQ(h->lastMesh, kept);
    EXPECT_EQ(unwrapper->unwrapped(), 2);
    h->updateMesh(false);
    EXPECT_NE(h->lastMesh, kept) << "a direct mesh build still runs";
    EXPECT_EQ(h->lastNumFaces, 16 * 4 - 12 + 12 + 12 + 1 + 1);
    EXPECT_EQ(h->lastMesh->name, name);
}

TEST_F(HouseBitTest, UnwrapRequestWithoutReceiverIsLogged) {
    GameObject* go = GameObject::create("Bare");
    auto* h = go->addComponent<HouseBit>();
    h->updateAll(true);
    EXPECT_TRUE(log->contains("SendMessage UnwrapMesh has no receiver!"));
    log->clear();
    h->doLightmap = false;
    h->updateAll(true);
    EXPECT_FALSE(log->contains("UnwrapMesh"));
}

TEST_F(HouseBitTest, EdgesMidpointsAndRounding) {
    HouseBit* h = newHouse();
    expectNear(h->frontPos(), Vector3(0, 0, 1));
    h->setFrontPos({0, 0, 3});
    expectNear(h->frontBottomLeft, Vector3(-1, 0, 3));
    expectNear(h->frontBottomRight, Vector3(1, 0, 3));
    h->setLeftPos({-4, 0, 1});
    expectNear(h->backBottomLeft, Vector3(-4, 0, -1));
    h->transform()->setPosition({10, 0, 0});
    expectNear(h->rightPosInverse(), Vector3(11, 0, 1));
    h->setBackBottomRightInverse({12, 0, -1});
    expectNear(h->backBottomRight, Vector3(2, 0, -1));
    h->setDefaultValues();
    expectNear(h->frontBottomLeft, Vector3(-1, 0, 1));

    const std::pair<float, float> rounding[] = {{0.25f, 0}, {0.75f, 1}, {1.3f, 1.5f}, {-0.25f, 0}, {-0.8f, -1}, {2.1f, 2}};
    for (auto [in, out] : rounding) EXPECT_FLOAT_EQ(HouseBit::roundValue(in), out) << in;
    h->frontBottomLeft = {0.26f, 0.74f, -1.26f};
    h->roundEdges();
    expectNear(h->frontBottomLeft, Vector3(0.5f, 0.5f, -1.5f));
    EXPECT_FLOAT_EQ(HouseBit::centerX({1, 2, 3}, {3, 4, 5}), 2);
    EXPECT_FLOAT_EQ(HouseBit::centerZ({1, 2, 3}, {3, 4, 5}), 4);
}

}  // namespace
