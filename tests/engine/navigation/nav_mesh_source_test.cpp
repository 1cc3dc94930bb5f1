/*
 * Checks how NavMeshSource components on scene objects become a navigation mesh. Objects are
 * placed through their transforms, NavMeshSceneGeometry gathers their triangles in world space,
 * and bakeScene bakes or loads the mesh and makes it current. The scene and the current mesh are
 * global state, so the fixture resets both before and after each test.
 */
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/engine/navigation/nav_test_meshes.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class NavSceneGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::resetForTests();
        NavMesh::resetStatics();
        // The name holds no test name, so tests in one process share this folder one after
        // another. Wiping it first keeps an earlier test's cache from being read.
        dir_ = fs::temp_directory_path() / ("citydrive-navscene-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        Paths::setDataDir(dir_);
    }
    void TearDown() override {
        Engine::resetForTests();
        NavMesh::resetStatics();
        fs::remove_all(dir_);
    }
    // A 20 x 20 m floor in the object's own frame, centred on it.
    static void floorMesh(std::vector<Vector3>& v, std::vector<int>& t) {
        // Both triangles are wound so that their right-hand normals point up, towards +y.
        v = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
        t = {0, 1, 2, 0, 2, 3};
    }
    fs::path dir_;
};

TEST_F(NavSceneGeometry, SourcesBakeInWorldSpaceAndBecomeCurrent) {
    std::vector<Vector3> v;
    std::vector<int> t;
    floorMesh(v, t);

    GameObject* a = GameObject::create("Square A");
    // Moves the floor's -10 to 10 onto x and z 0 to 20.
    a->transform()->setPosition({10, 0, 10});
    ASSERT_TRUE(a->addComponent<NavMeshSource>()->setMesh(v, t));

    // The second square from a mesh collider, moved and turned a quarter.
    GameObject* b = GameObject::create("Square B");
    b->transform()->setPosition({50, 0, 10});
    // A quarter turn maps the square onto itself, so it still covers x 40 to 60 and z 0 to 20.
    b->transform()->setEulerAngles({0, 90, 0});
    b->addComponent<MeshCollider>()->setMesh(v, t);
    // The source gets no mesh of its own, so its triangles have to come from the collider on the
    // same object.
    b->addComponent<NavMeshSource>();

    // The corridor: scaled down from the same floor, muddy.
    GameObject* c = GameObject::create("Corridor");
    c->transform()->setPosition({30, 0, 10});
    // Scaling z by 0.2 leaves 2 m on each side of z 10, a strip from 8 to 12 that joins the
    // squares.
    c->transform()->setLocalScale({1.0f, 1, 0.2f});
    NavMeshSource* corridor = c->addComponent<NavMeshSource>();
    corridor->setMesh(v, t);
    corridor->setArea(3);

    // Neither an inactive object nor a disabled source counts.
    GameObject* hidden = GameObject::create("Hidden");
    // This object and the next stand far from the rest, so a sample at their positions shows
    // whether they were baked by mistake.
    hidden->transform()->setPosition({100, 0, 100});
    hidden->addComponent<NavMeshSource>()->setMesh(v, t);
    hidden->setActive(false);
    GameObject* off = GameObject::create("Off");
    off->transform()->setPosition({-100, 0, -100});
    NavMeshSource* offSource = off->addComponent<NavMeshSource>();
    offSource->setMesh(v, t);
    offSource->setEnabled(false);
    // An object marked as a source with nothing to give is skipped.
    GameObject::create("Empty")->addComponent<NavMeshSource>();

    const NavMeshGeometry g = NavMeshSceneGeometry::collect();
    // Three floors count, with two triangles each.
    EXPECT_EQ(g.triangleCount(), 6);

    NavMeshBuildReport report;
    auto mesh = NavMeshSceneGeometry::bakeScene(navtest::testSettings(), &report);
    EXPECT_EQ(NavMesh::current(), mesh);
    EXPECT_FALSE(report.fromCache);
    NavMeshPath path;
    ASSERT_TRUE(mesh->calculatePath({5, 0, 3}, {55, 0, 17}, NavMeshAreas::allAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->samplePosition({30, 0, 10}, hit, 0.5f));
    EXPECT_EQ(hit.mask, NavMeshAreas::maskOf(3));
    EXPECT_FALSE(mesh->samplePosition({100, 0, 100}, hit, 5.0f));
    EXPECT_FALSE(mesh->samplePosition({-100, 0, -100}, hit, 5.0f));

    // The same scene again comes from the cache; a moved source does not.
    NavMeshSceneGeometry::bakeScene(navtest::testSettings(), &report);
    EXPECT_TRUE(report.fromCache);
    // Lifting one square by half a metre changes the world-space triangles although its mesh is
    // the same, so the cached mesh no longer fits.
    a->transform()->setPosition({10, 0.5f, 10});
    NavMeshSceneGeometry::bakeScene(navtest::testSettings(), &report);
    EXPECT_FALSE(report.fromCache);
}

TEST_F(NavSceneGeometry, BadSourceInputIsRefusedWithALogLine) {
    LogCapture log;
    NavMeshSource* s = GameObject::create("Ramp")->addComponent<NavMeshSource>();
    // The first mesh uses index 2 with only two vertices, the second has two indices, which do not
    // make a triangle.
    EXPECT_FALSE(s->setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
    EXPECT_FALSE(s->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}));
    EXPECT_FALSE(s->hasOwnMesh());
    EXPECT_TRUE(log.contains("NavMeshSource mesh refused on \"Ramp\""));
    // An id out of range leaves the source with the walkable area and a log line.
    s->setArea(40);
    EXPECT_EQ(s->area(), NavMeshAreas::walkable);
    EXPECT_TRUE(log.contains("NavMeshSource area id out of range"));
}

}  // namespace
