// Mesh assembly of a road section: sizes, atlas mapping, names, the trigger
// object, and the inputs a rebuild refuses.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/format.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "tests/tools/level_geometry/level_geometry_fixture.h"
#include "tools/level_geometry/lib/editor/mesh_unwrapper.h"

using namespace engine;
using lg_test::expectNear;
using VaroZuva::MCRoad;

namespace {

class RoadMeshTest : public lg_test::LevelGeometryTest {};

// Quads share no vertices: each takes 4 vertices and 6 indices. The default section has 8 segments
// of 12 columns, so 96 quads, 384 vertices and 576 indices. The other rows add whole quads to
// that: 34 for a barrier, 72 for the tunnel, 8 for the underside, 2 for the caps and 6 for each
// post or support box.
TEST_F(RoadMeshTest, QuadAndVertexCountsOfTheDefaultSectionAndItsParts) {
    struct Case {
        const char* what;
        std::function<void(MCRoad&)> setup;
        int vertices, indices;
    };
    const Case cases[] = {
        {"defaults", [](MCRoad&) {}, 384, 576},
        {"left barrier", [](MCRoad& r) { r.barrierLeft = true; }, 384 + 136, 576 + 204},
        {"both barriers", [](MCRoad& r) { r.barrierLeft = r.barrierRight = true; }, 384 + 272, 576 + 408},
        {"tunnel", [](MCRoad& r) { r.hasTunnel = true; }, 384 + 288, 576 + 432},
        {"underside and caps", [](MCRoad& r) { r.addBottom = r.addCaps = r.addEndCaps = true; }, 384 + 32 + 8,
         576 + 48 + 12},
        {"posts both sides", [](MCRoad& r) { r.leftBarrierPosts = r.rightBarrierPosts = true; }, 384 + 24 * 18,
         576 + 36 * 18},
        {"supports", [](MCRoad& r) { r.hasMiddleSupports = true; }, 384 + 24 * 4, 576 + 36 * 4},
        {"four segments", [](MCRoad& r) { r.lengthSegs = 4; }, 192, 288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MCRoad* road = newRoad();
        c.setup(*road);
        road->updateAll(false);
        ASSERT_TRUE(road->lastMesh);
        // The face and triangle counters cover the road surface alone, 12 columns a segment, while
        // lastNumVerts counts the whole mesh. With the left barrier on, lastNumFaces stays 96
        // though the mesh holds 130 quads.
        const int surface = road->lengthSegs * 12;
        EXPECT_EQ(road->lastNumFaces, surface);
        EXPECT_EQ(road->lastNumTris, 2 * surface);
        EXPECT_EQ(road->lastNumVerts, c.vertices);
        EXPECT_EQ(static_cast<int>(road->lastMesh->triangles().size()), c.indices);
        EXPECT_EQ(road->lastMesh->uv().size(), road->lastMesh->vertices().size());
        // Filter and collider must both point at the newest mesh; if one kept the previous mesh,
        // the drawn road and the solid road would differ.
        EXPECT_EQ(road->getComponent<MeshFilter>()->sharedMesh(), road->lastMesh);
        EXPECT_EQ(road->getComponent<MeshCollider>()->sharedMesh(), road->lastMesh);
        EXPECT_TRUE(road->awaitingLightmap);
    }
}

TEST_F(RoadMeshTest, SurfaceQuadsFaceUpAndTakeTheirPartsCells) {
    MCRoad* road = newRoad();
    road->skinDouble_Lane = false;
    road->updateAll(false);
    const MeshPtr& mesh = road->lastMesh;
    const auto& v = mesh->vertices();
    const auto& uv = mesh->uv();
    const auto tris = mesh->triangles();
    // First row of quads, columns 0..11: ground, sidewalk x3 (the last a kerb
    // face), lane, centre, centre, lane, kerb face, sidewalk x2, ground.
    for (int c = 0; c < 12; ++c) {
        // The cross product of two edges of the quad's first triangle gives its facing. Quad c
        // starts at index 6c because the first row's quads come first, in column order. Vertical
        // kerb faces have a normal with y = 0, hence the small negative tolerance instead of a
        // strict test.
        const Vector3 n = Vector3::cross(v[static_cast<size_t>(tris[static_cast<size_t>(c * 6 + 1)])] - v[static_cast<size_t>(tris[static_cast<size_t>(c * 6)])],
                                         v[static_cast<size_t>(tris[static_cast<size_t>(c * 6 + 2)])] - v[static_cast<size_t>(tris[static_cast<size_t>(c * 6)])]);
        EXPECT_GE(n.y, -1e-6f) << "column " << c << " faces up (or is a vertical kerb face)";
    }
    // Finds the atlas row from the lower v of two opposite corners; taking the minimum makes it
    // work for mirrored and rotated quads as well. The added 1e-3 keeps a value a hair under a
    // cell border from truncating down: 0.6664 / 0.3332 has to give 2, not 1.
    auto cellRow = [&](int quad) { return static_cast<int>(std::min(uv[static_cast<size_t>(quad * 4)].y, uv[static_cast<size_t>(quad * 4 + 2)].y) / 0.3332f + 1e-3f); };
    EXPECT_EQ(cellRow(0), 2) << "ground";
    EXPECT_EQ(cellRow(1), 0) << "the default sidewalk skin is a lane cell";
    EXPECT_EQ(cellRow(3), 1) << "the kerb face is a plain cell";
    // The left lane: lower half, mirrored; the right lane: upper half (of the
    // cell inside its gutter).
    const float inset = RoadUVs::kCellInset;
    // Column 4 of the first row, so its four corners start at uv 16. Here v falls from 0.1666, the
    // middle of a cell 0.3332 high, to the inset at the cell's lower edge.
    const Vector2* left = &uv[4 * 4];
    EXPECT_NEAR(left[0].y, 0.1666f, 1e-4f);
    EXPECT_NEAR(left[3].y, inset, 1e-4f);
    // Column 7 starts at the same middle line but climbs to the cell's upper edge less the inset,
    // so the two lanes use opposite halves of one cell row.
    const Vector2* right = &uv[7 * 4];
    EXPECT_NEAR(right[0].y, 0.1666f, 1e-4f);
    EXPECT_NEAR(right[3].y, 0.3332f - inset, 1e-4f);
    // The kerb faces are rotated plain cells at 0.2 of the cell's width.
    const Vector2* kerb = &uv[3 * 4];
    EXPECT_NEAR(kerb[0].x, 0.3332f - inset, 1e-4f) << "rotated: corner 0 takes the high u";
    // The inset is taken off both sides before scaling, so the strip is 0.2 of the usable width,
    // not of the full 0.3332.
    EXPECT_NEAR(kerb[1].y - kerb[0].y, (0.3332f - 2 * inset) * 0.2f, 1e-4f);
    // The right half of the centre strip is reversed along the road.
    const Vector2* centreRight = &uv[6 * 4];
    // 0.9996 is 3 * 0.3332, the far border of the third cell column; corner 0 starting there is
    // what shows the reversal.
    EXPECT_NEAR(centreRight[0].x, 0.9996f - inset, 1e-4f);
}

// Two builds of one road are compared. The road mesh object is replaced but its name carries over,
// whereas the trigger object survives and receives a new mesh.
TEST_F(RoadMeshTest, RebuildsKeepTheRoadNameAndRenameTheTriggerMesh) {
    MCRoad* road = newRoad();
    road->useSideColliderRight = true;
    road->updateAll(false);
    const std::string name = road->lastMesh->name;
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    // The five characters of the prefix are then skipped to parse the rest as a number.
    EXPECT_EQ(name.rfind("road_", 0), 0u);
    double seconds = 0;
    EXPECT_TRUE(engine::tryParseDouble(name.substr(5), seconds)) << name;
    EXPECT_GT(seconds, 1.5e9);
    GameObject* trig = road->triggerObject.get();
    ASSERT_NE(trig, nullptr);
    EXPECT_EQ(trig->name(), "road_trigger");
    const MeshPtr firstTrigger = trig->getComponent<MeshFilter>()->sharedMesh();
    EXPECT_EQ(firstTrigger->name.rfind("trig_ ", 0), 0u);
    // One collider side makes 136 vertices, which is 34 quads: four for each of the 8 segments and
    // two more.
    EXPECT_EQ(firstTrigger->vertexCount(), 16 * 8 + 8);
    EXPECT_TRUE(trig->getComponent<MeshCollider>()->isTrigger());
    EXPECT_EQ(trig->transform()->parent(), road->transform());

    const MeshPtr first = road->lastMesh;
    road->updateAll(false);
    EXPECT_NE(road->lastMesh, first);
    EXPECT_EQ(road->lastMesh->name, name);
    EXPECT_NE(trig->getComponent<MeshFilter>()->sharedMesh(), firstTrigger) << "a new trigger mesh at each build";
    EXPECT_EQ(road->triggerObject.get(), trig);
}

TEST_F(RoadMeshTest, TurningSideCollidersOffDestroysTheTriggerObject) {
    MCRoad* road = newRoad();
    road->useSideColliderLeft = true;
    road->sideColliderTag = "Finish";
    road->updateAll(false);
    // A second handle to the same object. It stays usable for checks after the road lets go of its
    // own, and reads false once the object is gone.
    Handle<GameObject> first = road->triggerObject;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag(), "Finish");
    road->useSideColliderLeft = false;
    road->updateAll(false);
    EXPECT_FALSE(first) << "destroyed at once";
    road->useSideColliderRight = true;
    road->updateAll(false);
    ASSERT_TRUE(road->triggerObject);
    // Switching a side on again has to create a fresh object, since the earlier one no longer
    // exists to be reused.
    EXPECT_NE(road->triggerObject, first);
    EXPECT_EQ(road->triggerObject->name(), "road_trigger");
}

// The mask holds one bit and the layer is that bit's index, so 1 << 9 = 512 gives layer 9. An
// empty mask has no bit to find and falls back to layer 0, the same result as bit 0. The literals
// are unsigned because bit 31 lies outside the positive range of a 32-bit int.
TEST_F(RoadMeshTest, TheTriggerObjectGoesOnTheLayerPickedInItsMask) {
    const std::pair<uint32_t, int> cases[] = {{0u, 0}, {1u << 0, 0}, {1u << 4, 4}, {1u << 9, 9}, {1u << 31, 31}};
    for (auto [mask, layer] : cases) {
        MCRoad* road = newRoad();
        road->useSideColliderLeft = true;
        road->sideColliderLayer = mask;
        road->updateAll(false);
        ASSERT_TRUE(road->triggerObject);
        EXPECT_EQ(road->triggerObject->layer(), layer) << "mask " << mask;
    }
}

// The trigger build puts its own mesh, trigger flag and tag on triggerObject. If the section
// itself were accepted there, the road surface would be overwritten and stop being solid, so a
// separate child has to take its place.
TEST_F(RoadMeshTest, ATriggerObjectPointingAtTheSectionItselfGetsAChildOfItsOwn) {
    MCRoad* road = newRoad();
    road->triggerObject = road->gameObject();
    road->useSideColliderRight = true;
    road->sideColliderTag = "Finish";
    road->updateAll(false);
    ASSERT_TRUE(road->triggerObject);
    EXPECT_NE(road->triggerObject.get(), road->gameObject());
    EXPECT_EQ(road->triggerObject->name(), "road_trigger");
    EXPECT_EQ(road->triggerObject->transform()->parent(), road->transform());
    // The section keeps its road surface, solid, with its own tag.
    EXPECT_EQ(road->getComponent<MeshFilter>()->sharedMesh(), road->lastMesh);
    EXPECT_EQ(road->getComponent<MeshCollider>()->sharedMesh(), road->lastMesh);
    EXPECT_FALSE(road->getComponent<MeshCollider>()->isTrigger());
    EXPECT_NE(road->gameObject()->tag(), "Finish");
}

// The two faces take the same four row positions in mirrored order, 1, 0, 12, 11 at the start and
// 0, 1, 11, 12 at the end. That reverses the winding, so each face looks away from the road.
TEST_F(RoadMeshTest, StartAndEndFacesSpanTheOutermostRowPoints) {
    MCRoad* road = newRoad();
    road->addCaps = true;
    road->addEndCaps = true;
    road->updateAll(false);
    const auto& v = road->lastMesh->vertices();
    const auto& first = road->strips.front();
    const auto& last = road->strips.back();
    const size_t L = first.size() - 1;
    // With only the caps switched on, their vertices directly follow the surface quads: 96 * 4 =
    // 384 is the start face and 388 the end face. Another part enabled here could move them.
    const size_t startFace = static_cast<size_t>(road->lastNumFaces) * 4;
    expectNear(v[startFace + 0], first[1]);
    expectNear(v[startFace + 1], first[0]);
    expectNear(v[startFace + 2], first[L]);
    expectNear(v[startFace + 3], first[L - 1]);
    expectNear(v[startFace + 4], last[0]);
    expectNear(v[startFace + 5], last[1]);
    expectNear(v[startFace + 6], last[L - 1]);
    expectNear(v[startFace + 7], last[L]);
}

// Calls updateMesh alone after a line count changes, so the mesh step itself has to refresh the
// rows. One more lane line raises a row from 13 points to 14 and the columns from 12 to 13.
TEST_F(RoadMeshTest, AMeshBuiltAfterChangedLineCountsTakesTheNewRows) {
    MCRoad* road = newRoad();
    road->updateAll(false);
    road->numSegs_LaneLeft = 2;
    road->updateMesh(false);
    ASSERT_EQ(road->strips.front().size(), 14u);
    EXPECT_EQ(road->lastNumFaces, 8 * 13);
    const auto& v = road->lastMesh->vertices();
    // Checked before the loop, which reads the first corner of each quad at (r * 13 + c) * 4. For
    // row 2, column 3 that is quad 29 and vertex 116.
    ASSERT_EQ(v.size(), 4u * 8 * 13);
    // Every surface quad starts on its row point: none is left at the origin.
    for (size_t r = 0; r < 8; ++r)
        for (size_t c = 0; c < 13; ++c) expectNear(v[(r * 13 + c) * 4], road->strips[r][c]);
}

// A refused rebuild must leave the curve, the rows and the mesh as they were, and log its reason.
// Each case starts from a valid build so that there is earlier state to lose.
TEST_F(RoadMeshTest, BadInputsAreRefusedAndTheLastMeshStays) {
    struct Case {
        const char* what;
        std::function<void(MCRoad&)> breakIt;
        const char* line;
    };
    const Case cases[] = {
        {"no length segments", [](MCRoad& r) { r.lengthSegs = 0; }, "MCRoad: lengthSegs must be at least 1"},
        {"negative length segments", [](MCRoad& r) { r.lengthSegs = -3; }, "MCRoad: lengthSegs must be at least 1"},
        {"every line count zero",
         [](MCRoad& r) {
             r.numSegs_CenterLeft = r.numSegs_CenterRight = r.numSegs_LaneLeft = r.numSegs_LaneRight = 0;
             r.numSegs_SidewalkLeft = r.numSegs_SidewalkRight = r.numSegs_GroundLeft = r.numSegs_GroundRight = 0;
         },
         "MCRoad: every line count is zero"},
        {"a negative line count", [](MCRoad& r) { r.numSegs_LaneRight = -1; }, "MCRoad: line counts must not be negative"},
        {"a tunnel without segments",
         [](MCRoad& r) {
             r.hasTunnel = true;
             r.numTunnelSegments = 0;
         },
         "MCRoad: a tunnel needs at least one segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MCRoad* road = newRoad();
        road->updateAll(false);
        const MeshPtr mesh = road->lastMesh;
        const auto rows = road->strips;
        const auto spine = road->spineSegs;
        // Drops messages from the valid build, so a match below can come only from the refused
        // calls.
        log->clear();
        c.breakIt(*road);
        // Moving the end from 20 to 40 makes a leak visible: if a step resampled the curve despite
        // the bad input, the last spine point would land at 40.
        road->endPos = Vector3(0, 0, 40);
        // The single steps are called directly as well as through updateAll, because each can be
        // entered on its own and none may alter the stored state.
        road->updateAll(true);
        road->updateBezier();
        road->updateSides();
        road->generateStrips();
        road->updateMesh(false);
        EXPECT_TRUE(log->contains(c.line));
        EXPECT_EQ(road->lastMesh, mesh);
        EXPECT_EQ(road->getComponent<MeshFilter>()->sharedMesh(), mesh);
        EXPECT_EQ(road->strips.size(), rows.size());
        EXPECT_EQ(road->spineSegs.size(), spine.size());
        expectNear(road->spineSegs.back(), Vector3(0, 0, 20));
    }
}

// Follows the awaitingLightmap flag through its cycle: a request without a mesh leaves it off, a
// build raises it, and the unwrapper writes the second uv set and lowers it.
TEST_F(RoadMeshTest, LightmapRequestIsReadByTheUnwrapper) {
    MCRoad* road = newRoad();
    road->updateLightmap();
    EXPECT_FALSE(road->awaitingLightmap) << "no mesh yet";
    road->updateAll(false);
    ASSERT_TRUE(road->awaitingLightmap);
    EXPECT_TRUE(level_geometry::unwrapAwaitingRoad(*road));
    EXPECT_FALSE(road->awaitingLightmap);
    const auto& uv2 = road->lastMesh->uv2();
    // The second uv set needs one entry for each vertex, and the range checks keep the charts
    // inside the unit square apart from rounding.
    ASSERT_EQ(uv2.size(), road->lastMesh->vertices().size());
    for (const Vector2& p : uv2) {
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_LE(p.x, 1 + 1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        EXPECT_LE(p.y, 1 + 1e-5f);
    }
    // The flag is already down here, so this shows that a build with doLightmap off does not raise
    // it again.
    road->doLightmap = false;
    road->updateAll(false);
    EXPECT_FALSE(road->awaitingLightmap);
}

}  // namespace
