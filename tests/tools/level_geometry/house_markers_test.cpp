// The game's building markers beside the level tools' building generator.

#include <gtest/gtest.h>

#include "engine/render/mesh_filter.h"
#include "tests/tools/level_geometry/level_geometry_fixture.h"
#include "tools/level_geometry/lib/house/house_bit.h"
#include "tools/level_geometry/runtime/house_markers.h"

namespace {

class HouseMarkersTest : public lg_test::LevelGeometryTest {};

// Both programs link the two classes named HouseBit: each lookup must find
// its own, and the game's marker must not build or replace a mesh.
TEST_F(HouseMarkersTest, TheGamesMarkersAreDistinctFromTheGenerator) {
    engine::GameObject* go = engine::GameObject::create("house");
    auto* marker = go->addComponent<::HouseBit>();
    go->addComponent<HouseCreator>();
    EXPECT_EQ(go->getComponent<level_geometry::HouseBit>(), nullptr);
    EXPECT_EQ(go->getComponent<engine::MeshFilter>(), nullptr);

    auto* generator = go->addComponent<level_geometry::HouseBit>();
    generator->doLightmap = false;
    generator->updateAll(false);
    EXPECT_EQ(go->getComponent<::HouseBit>(), marker);
    ASSERT_NE(go->getComponent<engine::MeshFilter>(), nullptr);
    EXPECT_EQ(go->getComponent<engine::MeshFilter>()->sharedMesh(), generator->lastMesh);
    EXPECT_EQ(go->getComponent<level_geometry::HouseBit>(), generator);
}

}  // namespace
