// Route guidance for a mission, driven by a scripted mission: nothing in
// play starts one yet. An L of road: 150 m north, then 100 m east.

#include <cmath>

#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "engine/navigation/nav_mesh_geometry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "hud/minimap_manager.h"
#include "hud/player_gps_handler.h"
#include "tests/hud/hud_fixture.h"
#include "world/mission_handler.h"
#include "world/mission_target.h"

namespace hud_test {
namespace {

class RouteTest : public HudTest {
protected:
    PlayerGPSHandler* gps = nullptr;
    MissionHandler* mission = nullptr;
    Motorcycle_Controller* player = nullptr;

    void SetUp() override {
        HudTest::SetUp();
        engine::NavMeshGeometry road;
        road.addRectangle(-3, -5, 3, 150, 0);
        road.addRectangle(-3, 144, 100, 150, 0);
        engine::NavMeshBuildSettings settings;
        settings.agentRadius = 0.5f;
        settings.cellSize = 0.3f;
        settings.cellHeight = 0.1f;
        engine::NavMesh::setCurrent(engine::NavMeshBuilder::build(road, settings));
        openTickGate();
        GameObject::create("map")->addComponent<MinimapManager>();

        GameObject* o = GameObject::create("PlayerGPS");
        o->setActive(false);
        o->addComponent<engine::NavMeshAgent>()->setEnabled(false);
        auto* line = o->addComponent<engine::LineRenderer>();
        line->setEnabled(false);
        GameObject* dot = GameObject::create("gps_dot", o->transform());
        dot->addComponent<engine::MeshRenderer>();
        gps = o->addComponent<PlayerGPSHandler>();
        gps->GPSTrail = line;
        gps->dotSource = dot;
        o->setActive(true);
        player = playerVehicle({0, 0, 2});
        mission = GameObject::create("mission")->addComponent<MissionHandler>();
        mission->transform()->setPosition({0, 0, 0});
    }
    void TearDown() override {
        engine::NavMesh::setCurrent(nullptr);
        HudTest::TearDown();
    }
    void target(Vector3 at) {
        GameObject* t = GameObject::create("target");
        t->transform()->setPosition(at);
        mission->playerTarget = t->addComponent<MissionTarget>();
    }
    std::vector<Vector3> dots() const {
        std::vector<Vector3> out;
        for (const auto& d : gps->lineDots)
            if (d && d->getComponent<engine::MeshRenderer>()->enabled()) out.push_back(d->transform()->position());
        return out;
    }
};

TEST_F(RouteTest, TenMarkersAboutTenMetresApartLeadAlongALongRoute) {
    ASSERT_EQ(gps->lineDots.size(), 10u);
    EXPECT_FALSE(gps->enabled());  // idle until a mission begins
    EXPECT_TRUE(dots().empty());
    target({90, 0, 147});
    gps->beginMission(mission);
    // Each marker glides after the one before it; the tenth settles last.
    run(8.0f);

    ASSERT_TRUE(gps->IsPathReady);
    const std::vector<Vector3> shown = dots();
    ASSERT_EQ(shown.size(), 10u);
    // The first about 10 m on from the player, each about 10 m on from the one before, 1 m up.
    EXPECT_NEAR((shown[0] - Vector3(0, 1, 2)).magnitude(), 10.0f, 1.5f);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_NEAR((shown[i] - shown[i - 1]).magnitude(), 10.0f, 1.5f) << i;
        EXPECT_NEAR(shown[i].y, 1.0f, 0.3f);
    }
    // The line: every corner 20 m up, as wide as the map's zoom says.
    engine::LineRenderer* line = gps->GPSTrail.get();
    EXPECT_TRUE(line->enabled());
    ASSERT_GE(line->positionCount(), 3);
    EXPECT_NEAR(line->getPosition(0).y, 20.0f, 0.5f);
    EXPECT_NEAR(line->getPosition(line->positionCount() - 1).x, 90.0f, 1.0f);
    EXPECT_FLOAT_EQ(line->startWidth, 0.488f * 8.0f);

    // The mission ends: line and markers go at once.
    gps->endMission(mission);
    EXPECT_FALSE(line->enabled());
    EXPECT_TRUE(dots().empty());
    EXPECT_FALSE(gps->enabled());
    EXPECT_FALSE(gps->NavAgent->enabled());
}

TEST_F(RouteTest, ARouteShorterThanASpacingGetsOneMarkerHalfwayThere) {
    // Corners all within 10 m: the walk runs out (and stops) at once.
    target({0, 0, 8});
    gps->beginMission(mission);
    run(1.0f);
    const std::vector<Vector3> shown = dots();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].z, 5.0f, 0.5f);
    EXPECT_NEAR(shown[0].x, 0.0f, 0.5f);
}

TEST_F(RouteTest, OffTheMeshItWaitsAndTooManyAreaCostsAreCutWithOneLine) {
    player->transform()->setPosition({500, 0, 500});
    target({90, 0, 147});
    gps->beginMission(mission);
    run(0.5f);
    EXPECT_TRUE(gps->waitingToApplyDestination);
    player->transform()->setPosition({0, 0, 2});
    run(0.2f);
    EXPECT_FALSE(gps->waitingToApplyDestination);

    engine::LogCapture log;
    gps->NavLayerCosts.assign(20, 2.0f);
    for (float z : {6.0f, 10.0f, 14.0f}) {
        player->transform()->setPosition({0, 0, z});
        run(0.2f);
    }
    EXPECT_EQ(log.count("area costs for 16 areas"), 1u);
    EXPECT_FLOAT_EQ(gps->NavAgent->areaCost(15), 2.0f);
}

}  // namespace
}  // namespace hud_test
