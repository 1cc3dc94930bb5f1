/*
 * Checks an agent that answers path queries on a navigation mesh and keeps a position of its own,
 * apart from its object's transform. The fixture builds one mesh for the suite, and before each
 * test resets the engine and makes that mesh current. Agents must be created after that, because
 * they are placed on the mesh when they are added or enabled. Paths are ready as soon as
 * setDestination returns, so most tests run no frames.
 */
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/engine/navigation/nav_test_meshes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Holds the shared mesh and resets the global engine and mesh state around each test. A test may
// replace or clear the current mesh, as the next SetUp installs the shared one again.
class NavAgent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { squares_ = NavMeshBuilder::build(navtest::twoSquares(), navtest::testSettings()); }
    // Drops the suite's reference here instead of leaving it to the destruction of statics at
    // exit.
    static void TearDownTestSuite() { squares_.reset(); }
    void SetUp() override {
        Engine::resetForTests();
        // Must come before any agentAt call, or the agent finds no mesh to stand on.
        NavMesh::setCurrent(squares_);
    }
    void TearDown() override {
        Engine::resetForTests();
        NavMesh::resetStatics();
    }
    // The position is set before the component is added, because adding it places the agent at the
    // object's position. In the other order the agent would be placed wherever a new object
    // starts.
    NavMeshAgent* agentAt(Vector3 p) {
        GameObject* go = GameObject::create("Car");
        go->transform()->setPosition(p);
        return go->addComponent<NavMeshAgent>();
    }
    // Shared by all tests of the suite, so a test that needs other geometry builds its own mesh
    // and leaves this one alone.
    static std::shared_ptr<NavMesh> squares_;
};
std::shared_ptr<NavMesh> NavAgent::squares_;

TEST_F(NavAgent, WithNoPathIsNotPendingAndComplete) {
    NavMeshAgent* agent = agentAt({10, 0, 10});
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    // Complete is also the status without a path, so it does not show that a route exists; hasPath
    // does.
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_EQ(agent->remainingDistance(), 0.0f);

    // The same with no mesh at all.
    NavMesh::resetStatics();
    // A second agent, created while no mesh is current.
    NavMeshAgent* lost = agentAt({10, 0, 10});
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->pathPending());
    EXPECT_EQ(lost->pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_FALSE(lost->setDestination({55, 0, 17}));
    EXPECT_FALSE(lost->warp({10, 0, 10}));
}

TEST_F(NavAgent, WarpOffTheMeshReturnsFalseAndLeavesTheAgentWhereItWas) {
    NavMeshAgent* agent = agentAt({10, 0, 10});
    // The asked height of 0.5 is within reach of the mesh, and the agent is set down on the
    // surface.
    ASSERT_TRUE(agent->warp({5, 0.5f, 5}));
    const Vector3 placed = agent->position();
    EXPECT_NEAR(placed.x, 5.0f, 1e-3f);
    EXPECT_NEAR(placed.z, 5.0f, 1e-3f);
    EXPECT_NEAR(placed.y, 0.0f, 0.25f);  // on the mesh, not at the asked height
    // Gives the agent a path, so the failed warps below have something they could wrongly discard.
    ASSERT_TRUE(agent->setDestination({55, 0, 17}));

    // The third point lies right above the agent's place, so height alone can make a warp fail.
    // The NaN point must be refused although comparisons with NaN are false, which can slip past a
    // range check.
    for (Vector3 off : {Vector3(-30, 0, 10), Vector3(30, 0, 3), Vector3(5, 40, 5), Vector3(NAN, 0, 0)}) {
        EXPECT_FALSE(agent->warp(off));
        EXPECT_EQ(agent->position(), placed);
        EXPECT_TRUE(agent->hasPath());  // a failed warp changes nothing
    }
    // A good warp drops the old path.
    EXPECT_TRUE(agent->warp({50, 0, 10}));
    EXPECT_FALSE(agent->hasPath());
    // The object itself never moved.
    EXPECT_EQ(agent->transform()->position(), Vector3(10, 0, 10));
}

TEST_F(NavAgent, SetDestinationCompletesAtOnce) {
    NavMeshAgent* agent = agentAt({5, 0, 3});
    ASSERT_TRUE(agent->setDestination({55, 0, 17}));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
    const NavMeshPath& path = agent->path();
    // The start, at least one bend and the end.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_EQ(path.corners.front(), agent->position());
    EXPECT_NEAR(path.corners.back().x, 55.0f, 1e-3f);
    EXPECT_EQ(agent->destination(), Vector3(55, 0, 17));
    // Corner 0 is the agent's own position, so the corner to steer for is the next one.
    EXPECT_EQ(agent->steeringTarget(), path.corners[1]);
    // The agent has not moved, so the whole path is still ahead.
    EXPECT_NEAR(agent->remainingDistance(), path.length(), 1e-3f);

    // The same query through calculatePath writes its result into the caller's object.
    NavMeshPath same;
    EXPECT_TRUE(agent->calculatePath({55, 0, 17}, same));
    EXPECT_EQ(same.corners.size(), path.corners.size());

    // Off the mesh: a partial path, still a path.
    EXPECT_TRUE(agent->setDestination({90, 0, 10}));
    // setDestination returns true here as well, so a caller that must arrive has to look at the
    // status.
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Partial);

    agent->resetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(agent->path().corners.empty());
    // Resetting goes back to the state without a path, not to Invalid.
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_FALSE(agent->pathPending());
}

TEST_F(NavAgent, SetDestinationFailsOffTheMeshOrDisabled) {
    NavMeshAgent* off = agentAt({-30, 0, 10});
    EXPECT_FALSE(off->isOnNavMesh());
    EXPECT_FALSE(off->setDestination({55, 0, 17}));
    EXPECT_FALSE(off->hasPath());
    NavMeshPath path;
    EXPECT_FALSE(off->calculatePath({55, 0, 17}, path));
    // A failed query marks the caller's path Invalid, so a result can be judged without the return
    // value.
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);

    NavMeshAgent* agent = agentAt({5, 0, 3});
    ASSERT_TRUE(agent->setDestination({55, 0, 17}));
    // Disabling drops the path, and new destinations are refused until the agent is enabled again.
    agent->setEnabled(false);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->setDestination({55, 0, 17}));
}

TEST_F(NavAgent, EnablingPlacesTheAgentAtItsObjectUnlessWarpedMeanwhile) {
    NavMeshAgent* agent = agentAt({5, 0, 5});
    agent->setEnabled(false);
    // The object moves while the agent is disabled; enabling takes up the new position.
    agent->transform()->setPosition({50, 0, 15});
    agent->setEnabled(true);
    EXPECT_NEAR(agent->position().x, 50.0f, 1e-3f);

    agent->setEnabled(false);
    // Warping works on a disabled agent, and the warped position wins over the object's when it is
    // enabled.
    ASSERT_TRUE(agent->warp({12, 0, 12}));  // as the route guide does, before enabling
    agent->setEnabled(true);
    EXPECT_NEAR(agent->position().x, 12.0f, 1e-3f);
    // Agent and object now stand 38 apart in x, and enabling does not bring them together.
    EXPECT_EQ(agent->transform()->position(), Vector3(50, 0, 15));
}

TEST_F(NavAgent, AgentCostsOverrideTheMeshForItsOwnQueries) {
    NavMeshGeometry g = navtest::twoSquares();
    // Everything gets area 0 first, so the corridor alone can make the short way dear.
    g.areas.assign(g.areas.size(), 0);
    g.areas[4] = g.areas[5] = 3;  // the corridor is mud
    // These three strips form a detour: away from the first square, across, and back down to the
    // second. It is about 46 + 36 + 46 = 128 long against 40 straight through, so a limit of 100
    // tells the routes apart.
    g.addRectangle(8, 20, 12, 60, 0);
    g.addRectangle(8, 56, 52, 60, 0);
    g.addRectangle(48, 20, 52, 56, 0);
    // Built after the geometry is finished, and made current before the agent is created.
    NavMesh::setCurrent(NavMeshBuilder::build(g, navtest::testSettings()));

    NavMeshAgent* agent = agentAt({10, 0, 10});
    ASSERT_TRUE(agent->setDestination({50, 0, 10}));
    const float direct = agent->path().length();
    EXPECT_LT(direct, 45.0f);

    agent->setAreaCost(3, 10.0f);
    EXPECT_FLOAT_EQ(agent->areaCost(3), 10.0f);
    // The override stays with the agent; the mesh keeps its cost of 1 for others.
    EXPECT_FLOAT_EQ(NavMesh::current()->areaCost(3), 1.0f);
    // The destination is set again to get a path that uses the new cost.
    ASSERT_TRUE(agent->setDestination({50, 0, 10}));
    EXPECT_GT(agent->path().length(), 100.0f);

    // With the cost back at 1 the corridor would be the cheaper way again, so the detour below
    // must come from the mask.
    agent->setAreaCost(3, 1.0f);
    // Takes the bit of area 3 out of the mask, which closes the corridor instead of making it
    // dear.
    agent->setAreaMask(NavMeshAreas::allAreas & ~NavMeshAreas::maskOf(3));
    ASSERT_TRUE(agent->setDestination({50, 0, 10}));
    EXPECT_GT(agent->path().length(), 100.0f);
}

TEST_F(NavAgent, StoresItsSettingsAndNeverMovesItsObject) {
    NavMeshAgent* agent = agentAt({5, 0, 3});
    EXPECT_FALSE(agent->isStopped());
    agent->stop();
    EXPECT_TRUE(agent->isStopped());
    agent->resume();
    EXPECT_FALSE(agent->isStopped());
    agent->setIsStopped(true);
    agent->setSpeed(22.0f);
    agent->setRadius(6.0f);
    agent->setUpdatePosition(false);
    agent->setUpdateRotation(false);
    agent->setAutoRepath(true);
    EXPECT_FLOAT_EQ(agent->speed(), 22.0f);
    EXPECT_FLOAT_EQ(agent->radius(), 6.0f);
    EXPECT_FALSE(agent->updatePosition());
    EXPECT_FALSE(agent->updateRotation());

    // Stopping is switched off and position updates on, so neither setting can be the reason that
    // the object stays still.
    agent->setIsStopped(false);
    agent->setUpdatePosition(true);
    ASSERT_TRUE(agent->setDestination({55, 0, 17}));
    // One second in 20 steps; at a speed of 22 a moving agent would be well away from its start.
    for (int i = 0; i < 20; ++i) Engine::runFrame(0.05f);
    EXPECT_EQ(agent->transform()->position(), Vector3(5, 0, 3));
    EXPECT_EQ(agent->transform()->rotation(), Quaternion());
    // The agent's own position has not advanced along the path either.
    EXPECT_EQ(agent->position(), agent->path().corners.front());
}

}  // namespace
