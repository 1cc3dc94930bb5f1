/*
 * Checks what a baked NavMesh answers to path, sample and ray queries, and how the bake treats
 * area costs, bad input and unusual shapes. The TwoSquares tests share one mesh that is baked once
 * and handed out as const, since they only ask questions of it. Tests that change costs or need
 * other geometry bake their own mesh. Expected positions are compared with tolerances, because the
 * baked surface and its borders only approximate the input: edges lie about half a metre inside
 * the drawn ones.
 */
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "tests/engine/navigation/nav_test_meshes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Bakes the mesh once for the whole suite, as baking costs far more than a query. The members are
// static because SetUpTestSuite runs before any test object exists.
class TwoSquares : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        NavMeshBuildReport report;
        shared_ = NavMeshBuilder::build(navtest::twoSquares(), navtest::testSettings(), &report);
        report_ = report;
        NavMeshHit hit;
        ASSERT_TRUE(shared_->samplePosition({10, 0, 10}, hit, 2.0f));
        // The baked surface need not lie exactly at y 0, so its real height is sampled once and
        // the tests measure from it.
        groundY_ = hit.position.y;
    }
    // Releases the mesh when the suite ends instead of leaving it to the destruction of statics at
    // program exit.
    static void TearDownTestSuite() { shared_.reset(); }

    static const NavMesh& mesh() { return *shared_; }

    static std::shared_ptr<NavMesh> shared_;
    static NavMeshBuildReport report_;
    static float groundY_;
};

std::shared_ptr<NavMesh> TwoSquares::shared_;
NavMeshBuildReport TwoSquares::report_;
float TwoSquares::groundY_ = 0.0f;

// The z at which the polyline crosses the plane x = at, or NAN if it never does.
float crossingZ(const NavMeshPath& path, float at) {
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i - 1], b = path.corners[i];
        // The product is zero or negative when the two corners lie on opposite sides of the plane
        // or touch it. Equal x is excluded because it would divide by zero. From (x 19, z 9) to (x
        // 23, z 11) with at = 21 the result is 9 + 2 * 2 / 4 = 10. Only the first crossing is
        // returned.
        if ((a.x - at) * (b.x - at) <= 0.0f && a.x != b.x) return a.z + (b.z - a.z) * (at - a.x) / (b.x - a.x);
    }
    return NAN;
}

TEST_F(TwoSquares, BakesSeveralTilesWithoutFailures) {
    // More than four tiles ensures that the routes in this suite have to cross tile borders.
    EXPECT_GT(report_.tiles, 4);
    EXPECT_EQ(report_.failedTiles, 0);
    EXPECT_GT(mesh().polygonCount(), 0);
    EXPECT_NEAR(groundY_, 0.0f, 0.25f);
}

TEST_F(TwoSquares, PathBetweenSquaresRunsThroughTheCorridor) {
    // The straight line between these points would be at z 7.48 for x 21 and at z 12.52 for x 39,
    // both outside the corridor's 8 to 12. The path therefore has to bend, which gives at least
    // three corners.
    const Vector3 start{5, 0, 3}, goal{55, 0, 17};
    NavMeshPath path;
    ASSERT_TRUE(mesh().calculatePath(start, goal, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, start.x, 1e-3f);
    EXPECT_NEAR(path.corners.front().z, start.z, 1e-3f);
    EXPECT_NEAR(path.corners.front().y, groundY_, 0.2f);
    EXPECT_NEAR(path.corners.back().x, goal.x, 1e-3f);
    EXPECT_NEAR(path.corners.back().z, goal.z, 1e-3f);
    for (float x : {21.0f, 30.0f, 39.0f}) {
        const float z = crossingZ(path, x);
        ASSERT_FALSE(std::isnan(z)) << "x " << x;
        EXPECT_GE(z, 8.0f) << "x " << x;
        EXPECT_LE(z, 12.0f) << "x " << x;
    }
    // Never shorter than the straight line, never a detour.
    const float direct = Vector3::distance(start, goal);
    EXPECT_GE(path.length(), direct - 0.01f);
    EXPECT_LT(path.length(), direct * 1.3f);
}

TEST_F(TwoSquares, GoalOffTheMeshGivesPartialPathToTheNearestReachablePoint) {
    NavMeshPath path;
    // A partial path still counts as success: the call returns true, and callers have to read the
    // status to learn that the goal was not reached.
    ASSERT_TRUE(mesh().calculatePath({5, 0, 10}, {90, 0, 10}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_NEAR(path.corners.front().x, 5.0f, 1e-3f);
    // Ends at the far edge of the second square, less the agent radius.
    EXPECT_NEAR(path.corners.back().x, 59.5f, 0.3f);
    EXPECT_NEAR(path.corners.back().z, 10.0f, 0.5f);
}

TEST_F(TwoSquares, StartOffTheMeshGivesInvalidPath) {
    NavMeshPath path;
    path.corners.push_back({1, 2, 3});  // left over from an earlier query
    EXPECT_FALSE(mesh().calculatePath({-30, 0, 10}, {55, 0, 10}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    // A start 50 m above the floor counts as off the mesh, although its x and z lie inside the
    // first square.
    EXPECT_FALSE(mesh().calculatePath({10, 50, 10}, {55, 0, 10}, NavMeshAreas::allAreas, path));
    // A NaN coordinate must be refused like any other bad start.
    EXPECT_FALSE(mesh().calculatePath({NAN, 0, 10}, {55, 0, 10}, NavMeshAreas::allAreas, path));
}

TEST_F(TwoSquares, PathWithinOneSquareIsAStraightLine) {
    NavMeshPath path;
    // The goal floats half a metre above the floor, so the height check below shows that the last
    // corner is moved down to the mesh.
    ASSERT_TRUE(mesh().calculatePath({3, 0, 3}, {17, 0.5f, 17}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.corners.back().x, 17.0f, 1e-3f);
    EXPECT_NEAR(path.corners.back().y, groundY_, 0.2f);  // the goal is put on the mesh
}

TEST_F(TwoSquares, SamplePositionMeasuresTrueDistance) {
    // The east edge of the first square, found by walking the mesh.
    NavMeshHit edge;
    // For raycast, true means that the ray was stopped. Its end at z 30 is beyond the square, so
    // the hit is the real baked edge, which the offsets below build on.
    ASSERT_TRUE(mesh().raycast({10, 0, 10.5f}, {10, 0, 30}, edge));
    const Vector3 e = edge.position;
    EXPECT_NEAR(e.z, 19.5f, 0.3f);

    struct Case {
        Vector3 point;
        bool found;
    };
    const Case cases[] = {
        {{10, groundY_ + 0.9f, 5}, true},     // 0.9 m straight above
        {{10, groundY_ + 1.1f, 5}, false},    // 1.1 m straight above
        {{10, groundY_ - 0.9f, 5}, true},     // below counts the same
        {e + Vector3(0, 0.6f, 0.6f), true},   // 0.85 m off the edge, diagonally
        {e + Vector3(0, 0.8f, 0.8f), false},  // 1.13 m: inside a 1 m box, outside 1 m
        {e + Vector3(0, 0, 0.95f), true},     // just beyond the edge, level
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        // The limit is a true radius of 1 m: an offset of 0.8 up and 0.8 out is within 1 m on each
        // axis but 1.13 m away, so it must miss.
        const bool found = mesh().samplePosition(c.point, hit, 1.0f);
        EXPECT_EQ(found, c.found) << c.point.x << "," << c.point.y << "," << c.point.z;
        // The flag in the result has to agree with the return value on a miss too, as the same
        // answer is reported twice.
        EXPECT_EQ(hit.hit, c.found);
        if (found) {
            EXPECT_NEAR(hit.distance, Vector3::distance(c.point, hit.position), 1e-3f);
            EXPECT_LE(hit.distance, 1.0f);
            EXPECT_EQ(hit.mask, NavMeshAreas::maskOf(NavMeshAreas::walkable));
        }
    }
    NavMeshHit hit;
    EXPECT_TRUE(mesh().samplePosition({10, groundY_ + 0.9f, 5}, hit, 1.0f));
    EXPECT_NEAR(hit.distance, 0.9f, 0.02f);
    EXPECT_NEAR(hit.position.x, 10.0f, 1e-3f);
    // A negative or NaN radius finds nothing, even with the mesh right below the point.
    EXPECT_FALSE(mesh().samplePosition({10, 0, 5}, hit, -1.0f));
    EXPECT_FALSE(mesh().samplePosition({10, 0, 5}, hit, NAN));
    // An unbounded search still finds the nearest point.
    EXPECT_TRUE(mesh().samplePosition({10, 400, 5}, hit, INFINITY));
    EXPECT_NEAR(hit.position.x, 10.0f, 1e-3f);
}

TEST_F(TwoSquares, RaycastStopsAtTheEdgeAndPassesOverTheMesh) {
    NavMeshHit hit;
    // False means that nothing was in the way, and the reported position is then the end of the
    // ray.
    EXPECT_FALSE(mesh().raycast({2, 0, 10}, {18, 0, 12}, hit));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.x, 18.0f, 1e-3f);
    EXPECT_NEAR(hit.position.z, 12.0f, 1e-3f);

    // Across the gap between the squares, beside the corridor.
    EXPECT_TRUE(mesh().raycast({10, 0, 3}, {50, 0, 3}, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 19.5f, 0.3f);
    EXPECT_NEAR(hit.distance, 9.5f, 0.3f);
    EXPECT_NEAR(std::abs(hit.normal.x), 1.0f, 1e-3f);

    // Down the corridor it goes through.
    EXPECT_FALSE(mesh().raycast({10, 0, 10}, {50, 0, 10}, hit));

    // From off the mesh it is stopped where it starts.
    EXPECT_TRUE(mesh().raycast({-30, 0, 10}, {10, 0, 10}, hit));
    EXPECT_NEAR(hit.position.x, -30.0f, 1e-3f);
    EXPECT_EQ(hit.distance, 0.0f);
}

// Two routes from square to square: a short one across mud (area 3) and a
// long way round on plain ground.
NavMeshGeometry twoRoutes() {
    // From (10, 10) to (50, 10) the mud route is 40 m long, 20 m of it on mud, while the way round
    // is roughly 130 m. At equal cost mud wins. At ten times the cost it comes to about 10 + 200 +
    // 10 = 220, and the way round wins.
    NavMeshGeometry g;
    g.addRectangle(0, 0, 20, 20, 0);
    g.addRectangle(40, 0, 60, 20, 0);
    g.addRectangle(20, 8, 40, 12, 0, 3);     // mud, straight across
    g.addRectangle(8, 20, 12, 60, 0);        // up from the first square
    g.addRectangle(8, 56, 52, 60, 0);        // along the top
    g.addRectangle(48, 20, 52, 56, 0);       // down to the second square
    return g;
}

// At x 30 the mud strip ends at z 12 and the long way runs at z 56 or more, so 13 separates the
// two.
bool crossesMud(const NavMeshPath& path) { return !std::isnan(crossingZ(path, 30.0f)) && crossingZ(path, 30.0f) < 13; }

TEST(NavMeshCosts, AreaCostsAndMasksChooseTheRoute) {
    auto mesh = NavMeshBuilder::build(twoRoutes(), navtest::testSettings());
    const Vector3 a{10, 0, 10}, b{50, 0, 10};
    NavMeshPath path;

    ASSERT_TRUE(mesh->calculatePath(a, b, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_TRUE(crossesMud(path));

    // The raised cost lives in the filter and applies to this query alone. The mesh's own costs
    // stay as they were until setAreaCost is called on it below.
    NavMeshQueryFilter dear;
    dear.setAreaCost(3, 10.0f);
    ASSERT_TRUE(mesh->calculatePath(a, b, dear, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_FALSE(crossesMud(path));
    EXPECT_GT(path.length(), 100.0f);

    // Clearing the bit of area 3 forbids the mud outright, whereas a cost only makes it less
    // attractive.
    const int noMud = NavMeshAreas::allAreas & ~NavMeshAreas::maskOf(3);
    ASSERT_TRUE(mesh->calculatePath(a, b, noMud, path));
    EXPECT_FALSE(crossesMud(path));

    // The mesh's own costs apply to queries given only a mask.
    mesh->setAreaCost(3, 10.0f);
    EXPECT_FLOAT_EQ(mesh->areaCost(3), 10.0f);
    ASSERT_TRUE(mesh->calculatePath(a, b, NavMeshAreas::allAreas, path));
    EXPECT_FALSE(crossesMud(path));

    // Sampling with a mask skips masked areas.
    NavMeshHit hit;
    EXPECT_TRUE(mesh->samplePosition({30, 0, 10}, hit, 1.0f));
    EXPECT_EQ(hit.mask, NavMeshAreas::maskOf(3));
    EXPECT_FALSE(mesh->samplePosition({30, 0, 10}, hit, 1.0f, noMud));
}

TEST(NavMeshCosts, CheaperThanGroundIsRaisedToGround) {
    NavMeshQueryFilter f;
    // Zero, negative, below one and NaN all end up as 1. The value 4 set afterwards shows that a
    // refused cost does not block later ones.
    for (float bad : {0.0f, -5.0f, 0.5f, NAN}) {
        f.setAreaCost(2, bad);
        EXPECT_FLOAT_EQ(f.areaCost(2), 1.0f) << bad;
    }
    f.setAreaCost(2, 4.0f);
    EXPECT_FLOAT_EQ(f.areaCost(2), 4.0f);
    f.setAreaCost(40, 4.0f);  // out of range: ignored
    EXPECT_FLOAT_EQ(f.areaCost(40), 1.0f);
}

TEST(NavMeshPaths, DisconnectedIslandGoalIsPartial) {
    NavMeshGeometry g;
    g.addRectangle(0, 0, 20, 20, 0);
    g.addRectangle(40, 0, 60, 20, 0);  // no corridor
    auto mesh = NavMeshBuilder::build(g, navtest::testSettings());
    NavMeshPath path;
    // The goal lies on the mesh but on an island that cannot be reached, so the path ends inside
    // the first square, below x 20.
    ASSERT_TRUE(mesh->calculatePath({5, 0, 10}, {50, 0, 10}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_LT(path.corners.back().x, 20.0f);
}

TEST(NavMeshPaths, CornerListIsCappedAndThenPartial) {
    // A zig-zag of 40 narrow legs has more than 64 corners.
    NavMeshGeometry g;
    const int legs = 40;
    for (int i = 0; i < legs; ++i) {
        // Legs are 3 m wide and start every 6 m. Even legs link to the next at z 27 to 30 and odd
        // ones at z 0 to 3, so the route runs the length of each leg. With 39 links of about two
        // corners each it needs some 78 corners.
        const float x = i * 6.0f;
        g.addRectangle(x, 0, x + 3, 30, 0);  // leg
        if (i + 1 < legs) {
            const float z = (i % 2 == 0) ? 27.0f : 0.0f;
            g.addRectangle(x + 3, z, x + 6, z + 3, 0);  // link to the next leg
        }
    }
    auto mesh = NavMeshBuilder::build(g, navtest::testSettings());
    NavMeshPath path;
    // The goal, at x 39 * 6 + 1.5 = 235.5, is reachable, so it is the corner limit and not the
    // mesh that makes this path partial.
    ASSERT_TRUE(mesh->calculatePath({1.5f, 0, 1.5f}, {(legs - 1) * 6.0f + 1.5f, 0, 15}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.corners.size(), static_cast<size_t>(NavMeshPath::maxCorners));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
}

TEST(NavMeshBake, EmptyOrBrokenGeometryGivesAnEmptyMeshAndALogLine) {
    LogCapture log;
    auto empty = NavMeshBuilder::build(NavMeshGeometry{}, navtest::testSettings());
    // An empty bake returns a usable object and not null, so callers may query it without a check
    // and simply find nothing.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(log.contains("Navigation bake found no walkable geometry"));
    NavMeshHit hit;
    EXPECT_FALSE(empty->samplePosition({0, 0, 0}, hit, 100.0f));
    NavMeshPath path;
    EXPECT_FALSE(empty->calculatePath({0, 0, 0}, {1, 0, 1}, NavMeshAreas::allAreas, path));

    // Bad triangles are dropped, the good ones still bake.
    NavMeshGeometry g = navtest::twoSquares();
    g.vertices.push_back({NAN, 0, 0});
    // The first added triangle has a valid index that leads to the NaN vertex, the second an index
    // beyond the list. Each triangle needs its own entry in areas, hence the two pushes below.
    g.triangles.insert(g.triangles.end(), {0, 1, static_cast<int>(g.vertices.size()) - 1});
    g.triangles.insert(g.triangles.end(), {0, 1, 9999});
    g.areas.push_back(0);
    g.areas.push_back(0);
    g.areas[0] = 77;  // out of range: baked as walkable
    NavMeshBuildReport report;
    auto mesh = NavMeshBuilder::build(g, navtest::testSettings(), &report);
    // Only the two broken triangles are counted. The one with the bad area id is kept and gets a
    // log line of its own.
    EXPECT_EQ(report.skippedTriangles, 2);
    EXPECT_TRUE(log.contains("2 bad triangles"));
    EXPECT_TRUE(log.contains("area id out of range"));
    EXPECT_TRUE(mesh->calculatePath({5, 0, 3}, {55, 0, 17}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
}

TEST(NavMeshBake, SettingsOutOfRangeFallBackToDefaults) {
    LogCapture log;
    NavMeshBuildSettings s = navtest::testSettings();
    // Three kinds of bad value: zero, not a number, and a tile size that is too small. Each must
    // be named in the log, and the bake must still give a usable mesh.
    s.cellSize = 0.0f;
    s.agentSlope = NAN;
    s.tileSize = 3;
    auto mesh = NavMeshBuilder::build(navtest::twoSquares(), s);
    EXPECT_TRUE(log.contains("using the default: cellSize"));
    EXPECT_TRUE(log.contains("using the default: agentSlope"));
    EXPECT_TRUE(log.contains("using the default: tileSize"));
    EXPECT_FLOAT_EQ(mesh->settings().cellSize, NavMeshBuildSettings{}.cellSize);
    NavMeshHit hit;
    EXPECT_TRUE(mesh->samplePosition({10, 0, 10}, hit, 1.0f));
}

TEST(NavMeshBake, SteepAndBlockedSurfacesAreNotWalkable) {
    NavMeshGeometry g;
    g.addRectangle(0, 0, 20, 20, 0);
    // A 60 degree ramp beside it, and a block marked not walkable on top.
    g.addQuad({20, 0, 0}, {20, 0, 20}, {30, 17.3f, 20}, {30, 17.3f, 0});
    g.addBox({8, 0, 8}, {12, 1.0f, 12}, NavMeshAreas::notWalkable);
    auto mesh = NavMeshBuilder::build(g, navtest::testSettings());
    NavMeshHit hit;
    EXPECT_TRUE(mesh->samplePosition({5, 0, 5}, hit, 0.5f));
    // A kerb lower than the climb is stepped onto, not walked round.
    NavMeshGeometry kerb;
    kerb.addRectangle(0, 0, 20, 20, 0);
    kerb.addBox({8, 0, 8}, {12, 0.3f, 12}, NavMeshAreas::notWalkable);
    // The radius of 0.2 is smaller than the kerb's height of 0.3, so the ground beneath cannot
    // satisfy the query and the hit must be on top.
    EXPECT_TRUE(NavMeshBuilder::build(kerb, navtest::testSettings())->samplePosition({10, 0.3f, 10}, hit, 0.2f));
    EXPECT_FALSE(mesh->samplePosition({25, 8.65f, 10}, hit, 0.5f));
    EXPECT_FALSE(mesh->samplePosition({10, 1.0f, 10}, hit, 0.5f));  // neither on nor around the block
    NavMeshPath path;
    // The straight line along z 10 would pass through the block, which spans x 8 to 12, so a path
    // of two corners would mean that the block was ignored.
    ASSERT_TRUE(mesh->calculatePath({5, 0, 10}, {15, 0, 10}, NavMeshAreas::allAreas, path));
    EXPECT_GT(path.corners.size(), 2u);  // goes round the block
}

TEST(NavMeshBake, ThreadCountDoesNotChangeTheMesh) {
    NavMeshBuildSettings one = navtest::testSettings(), many = navtest::testSettings();
    one.threads = 1;
    many.threads = 4;
    auto a = NavMeshBuilder::build(navtest::twoSquares(), one);
    auto b = NavMeshBuilder::build(navtest::twoSquares(), many);
    EXPECT_EQ(a->polygonCount(), b->polygonCount());
    NavMeshPath pa, pb;
    a->calculatePath({5, 0, 3}, {55, 0, 17}, NavMeshAreas::allAreas, pa);
    b->calculatePath({5, 0, 3}, {55, 0, 17}, NavMeshAreas::allAreas, pb);
    ASSERT_EQ(pa.corners.size(), pb.corners.size());
    // Compared exactly, without a tolerance. The key must also ignore the thread count, so that
    // one cache file serves any setting of it.
    for (size_t i = 0; i < pa.corners.size(); ++i) EXPECT_EQ(pa.corners[i], pb.corners[i]);
    EXPECT_EQ(NavMeshBuilder::cacheKey(navtest::twoSquares(), one),
              NavMeshBuilder::cacheKey(navtest::twoSquares(), many));
}

TEST(NavMeshCurrent, SetAndReset) {
    // Relies on no earlier test in the process leaving a current mesh behind, which is why this
    // test clears it again at the end.
    EXPECT_FALSE(NavMesh::current());
    auto mesh = NavMeshBuilder::build(navtest::twoSquares(), navtest::testSettings());
    NavMesh::setCurrent(mesh);
    EXPECT_EQ(NavMesh::current(), mesh);
    NavMesh::resetStatics();
    EXPECT_FALSE(NavMesh::current());
}

}  // namespace
