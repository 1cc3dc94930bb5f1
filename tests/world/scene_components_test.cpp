// The small scene components: the edge wall that slides alongside the
// player, objects that remove their looks or themselves, and the spinner.

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "tests/world/world_fixture.h"
#include "world/scene_components.h"

namespace world_test {
namespace {

// Checks small components by placing objects, running a few frames and looking at what is left or
// where it stands. The side wall follows the player over fixedUpdate and update, so its fixture
// holds the player's car still and the cases move it by hand. The other tests use the plain world
// fixture, with components that strip or destroy the object they sit on and one that turns it at a
// steady rate.
class SidePortalTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        player = spawnCar("car_1", {100, 50, 100});
        // Without gravity and kinematic, the car stays where a test puts it; a falling or rolling
        // one would shift the position the wall is compared with.
        player->body->setUseGravity(false);
        player->body->setIsKinematic(true);
    }
    SidePortal* wall(Vector3 at, bool matchX, bool matchZ) {
        GameObject* go = GameObject::create("wall");
        go->transform()->setPosition(at);
        auto* side = go->addComponent<SidePortal>();
        side->matchX = matchX;
        side->matchZ = matchZ;
        // With no offset the wall lands on the player's own coordinate, so the expected values can
        // be read straight from the player's position.
        side->offsetVector = Vector3::zero;
        return side;
    }
    Motorcycle_Controller* player = nullptr;
};

TEST_F(SidePortalTest, AWallFollowsThePlayerOnlyWithinFiftyMetresOfItsLine) {
    const struct {
        const char* what;
        bool matchX, matchZ;
        Vector3 player;
        Vector3 expected;
    } cases[] = {
        {"matchX, player at x 120: follows z", true, false, {120, 50, 700}, {100, 2, 700}},
        {"matchX, player at x 51: follows z", true, false, {51, 50, 650}, {100, 2, 650}},
        {"matchX, player at x 160: stays", true, false, {160, 50, 700}, {100, 2, 300}},
        {"matchX, player at x 40: stays", true, false, {40, 50, 700}, {100, 2, 300}},
        {"matchZ, player at z 320: follows x", false, true, {900, 50, 320}, {900, 2, 300}},
        {"both, near its z only: follows x and z", true, true, {700, 50, 310}, {700, 2, 310}},
    };
    // The wall starts at x 100, z 300. A player at x 51 is 49 away and is followed; 160 and 40 are
    // both 60 away and are not. In the last case the player is 600 off in x but 10 off in z, and
    // with both flags set that one nearness lets both coordinates move. The wall keeps its height
    // of 2 although the player is at 50.
    for (const auto& c : cases) {
        SidePortal* side = wall({100, 2, 300}, c.matchX, c.matchZ);
        player->transform()->setPosition(c.player);
        steps(2);
        EXPECT_LT(Vector3::distance(side->transform()->position(), c.expected), 1e-3f)
            << c.what << ": at " << side->transform()->position().x << ", " << side->transform()->position().z;
        Object::destroyImmediate(side->gameObject());
    }
}

TEST_F(SidePortalTest, AWallWhosePlayerIsGoneWaitsWhereItIs) {
    SidePortal* side = wall({100, 2, 300}, true, false);
    player->transform()->setPosition({110, 50, 500});
    steps(1);
    ASSERT_TRUE(side->doUpdate);
    // Run by hand while the car still exists, with update called after the car is destroyed: this
    // covers a player who vanishes between the two.
    side->fixedUpdate();
    Object::destroyImmediate(player->gameObject());
    const Vector3 before = side->transform()->position();
    side->update();
    EXPECT_EQ(side->transform()->position(), before);
    steps(2);
    EXPECT_EQ(side->transform()->position(), before);
}

TEST_F(WorldTest, HideMeshTakesItsObjectsLooksAwayAndNotInGarageRemovesItsObjectThere) {
    GameObject* marker = Primitives::create(PrimitiveType::Sphere, "marker");
    marker->addComponent<Light>();
    marker->addComponent<HideMesh>();
    steps(1);
    // The renderer and HideMesh itself are removed, while the light stays on the object and is
    // only switched off.
    EXPECT_EQ(marker->getComponent<Renderer>(), nullptr);
    EXPECT_EQ(marker->getComponent<HideMesh>(), nullptr);
    EXPECT_FALSE(marker->getComponent<Light>()->enabled());

    GameObject* inGame = GameObject::create("kept");
    inGame->addComponent<NotInGarage>();
    Handle<GameObject> kept(inGame);
    GameManager::setPlayerInGarage(true);
    GameObject* inGarage = GameObject::create("gone");
    Handle<GameObject> gone(inGarage);
    inGarage->addComponent<NotInGarage>();
    // Checked before a frame has run: adding the component already destroys the object, so
    // inGarage must not be used from here on.
    EXPECT_FALSE(gone);
    steps(1);
    EXPECT_TRUE(kept);
}

TEST_F(WorldTest, RotateMeTurnsAtItsRateAboutTheLocalVertical) {
    GameObject* spinner = GameObject::create("spinner");
    spinner->addComponent<RotateMe>();
    steps(50);  // a second of frames
    // 50 frames of 0.02 s turn it about 0.086 degrees each. The tolerance is smaller than that, so
    // one frame too many or too few would fail.
    EXPECT_NEAR(spinner->transform()->localEulerAngles().y, 4.28f, 0.01f);
}

}  // namespace
}  // namespace world_test
