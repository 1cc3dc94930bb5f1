// Pooled puffs, debris and flying cones, and the road cone the player's car
// knocks flying.

#include <cmath>

#include "content/src/vehicles/car_template.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "tests/world/world_fixture.h"
#include "world/flying_cone.h"
#include "world/puff.h"
#include "world/quick_cone.h"

namespace world_test {
namespace {

// Steps the engine in fixed 0.02 s frames and checks effects by counting frames and by searching
// the scene: pooled puffs that swell, wobble and return to their pool, debris thrown from a car,
// and a road cone replaced by a flying one. The makers hand back nothing to the tests, so
// activePuffs finds what they made. Objects that may vanish mid-test are watched through a Handle,
// which turns false once its object is destroyed. The pool may instead keep a released puff
// switched off, so the release checks accept either outcome.
std::vector<Puff*> activePuffs() { return Object::findObjectsOfType<Puff>(); }

class PuffTest : public WorldTest {
protected:
    // One puff from the pool, restarted with the given settings.
    Puff* onePuff(float puffTime = 20.0f, bool scales = true) {
        Puff::makePuff({300, 1, 300}, false);
        std::vector<Puff*> made = activePuffs();
        // A puff left over from before would make the count two, so a second call in one test
        // works only after the first puff has been released. Callers must check for null.
        if (made.size() != 1) return nullptr;
        Puff* puff = made.front();
        puff->m_puffTime = puffTime;
        puff->m_doesScale = scales;
        // The restart comes after the two fields are set, so that the puff begins its life under
        // them.
        puff->resetPoolable();
        return puff;
    }
};

TEST_F(PuffTest, APuffSpringsToSizeWobblesAndGoesBackOnItsSixtyNinthFrame) {
    Puff* puff = onePuff();
    ASSERT_NE(puff, nullptr);
    Handle<Puff> held(puff);
    EXPECT_EQ(puff->transform()->parent(), gm->transform()) << "under the game manager's object";
    EXPECT_FLOAT_EQ(puff->transform()->localScale().x, 0.2f) << "the start scale, in hundredths";

    float amplitude = 0.0f;
    // The phase gains 8 a frame here: 90 at frame 23, where the cosine is zero and the scale sits
    // on its target, 98 at frame 24, and 98 + 44 x 8 = 450 at frame 68. The 20 s lifetime is far
    // beyond these 1.36 s, so the animation ends the puff and not the clock.
    for (int frame = 1; frame <= 68; ++frame) {
        steps(1);
        // A fatal check, because the raw puff pointer is read below and would dangle if the puff
        // had gone early.
        ASSERT_TRUE(held) << "frame " << frame;
        if (frame == 23) {
            EXPECT_NEAR(puff->outScale(), 110.0f, 1e-3f) << "the target at frame 23";
        }
        // Dividing by the cosine of the phase turns one frame's offset, about 5.2, back into the
        // full size of the swing.
        if (frame == 24) {
            // 40 x 0.94 about the target, the wobble's first swing.
            amplitude = std::fabs(puff->outScale() - 110.0f) / std::fabs(std::cos(98.0f * mathf::Deg2Rad));
            EXPECT_NEAR(amplitude, 40.0f * 0.94f, 0.05f);
        }
        if (frame < 68) {
            EXPECT_FALSE(puff->finished()) << "frame " << frame;
        }
    }
    EXPECT_TRUE(puff->finished()) << "the phase reaches 450 at frame 68";
    EXPECT_EQ(puff->counter(), 450.0f);
    steps(1);  // frame 69: released
    steps(1);  // the pool takes it back on its next frame
    EXPECT_TRUE(!held || !held->gameObject()->activeInHierarchy());
}

TEST_F(PuffTest, APuffsTimeCutsItShortAndOneThatDoesNotScaleOnlyWaits) {
    Puff* shortLived = onePuff(0.3f);
    ASSERT_NE(shortLived, nullptr);
    Handle<Puff> held(shortLived);
    // 12 frames are 0.24 s, short of the 0.3 s life. The 6 more below make 0.36 s, which leaves
    // three frames for the release to go through.
    steps(12);
    EXPECT_TRUE(held && held->gameObject()->activeInHierarchy()) << "mid-animation, its time not yet out";
    EXPECT_LT(held->outScale(), 100.0f);
    steps(6);
    EXPECT_TRUE(!held || !held->gameObject()->activeInHierarchy()) << "released when 0.3 s passed";

    Puff* still = onePuff(0.5f, false);
    ASSERT_NE(still, nullptr);
    const Vector3 scale = still->transform()->localScale();
    Handle<Puff> stillHeld(still);
    // 20 frames are 0.4 s of the 0.5 s life, and the 8 below bring it to 0.56 s.
    steps(20);
    ASSERT_TRUE(stillHeld);
    EXPECT_EQ(still->transform()->localScale(), scale);
    steps(8);
    EXPECT_TRUE(!stillHeld || !stillHeld->gameObject()->activeInHierarchy());
}

TEST_F(PuffTest, TheMakersSpreadTheirPuffsAndKeepThemWhereTheyWereMadeWithoutAManager) {
    const Vector3 at(300, 2, 300);
    const struct {
        const char* what;
        bool bus;
        size_t count;
        float spread;
    } cases[] = {{"many", false, 4, 0.62f}, {"bus", true, 8, 1.24f}};
    for (const auto& c : cases) {
        if (c.bus) Puff::makePuffBus(at, Quaternion::identity());
        else Puff::makeManyPuffs(at, false);
        std::vector<Puff*> made = activePuffs();
        ASSERT_EQ(made.size(), c.count) << c.what;
        for (Puff* p : made) {
            const Vector3 d = p->transform()->position() - at;
            EXPECT_LE(std::fabs(d.x), c.spread) << c.what;
            EXPECT_LE(std::fabs(d.y), c.spread) << c.what;
            EXPECT_LE(std::fabs(d.z), c.spread) << c.what;
            // The next case counts from an empty scene; with these left over, the bus case would
            // find 4 + 8 = 12.
            Object::destroyImmediate(p->gameObject());
        }
    }

    // The fixture puts GameManager and PoolManager on this one object, so both go. The puff made
    // next has no parent and stands exactly on the given point, without spread.
    Object::destroyImmediate(gm->gameObject());
    Puff::makePuff(at, true);
    std::vector<Puff*> made = activePuffs();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->transform()->parent(), nullptr);
    EXPECT_EQ(made.front()->transform()->position(), at);
}

TEST_F(PuffTest, AWidePuffFacesItsWayAndDebrisFliesButNotInTheGarage) {
    Puff::makePuffWide({300, 1, 300}, Vector3(1, 0, 1).normalized());
    std::vector<Puff*> made = activePuffs();
    ASSERT_EQ(made.size(), 1u);
    // A dot product of 0.999 allows about 2.6 degrees between the two unit vectors.
    EXPECT_GT(Vector3::dot(made.front()->transform()->forward(), Vector3(1, 0, 1).normalized()), 0.999f)
        << "whatever random yaw the restart drew";
    EXPECT_EQ(made.front()->transform()->parent(), nullptr);
    Object::destroyImmediate(made.front()->gameObject());

    auto paint = std::make_shared<Material>("Standard");
    Puff::makeCar({300, 2, 300}, {0, 5, 3}, {0, 1, 0}, {paint});
    made = activePuffs();
    ASSERT_EQ(made.size(), 1u);
    Puff* debris = made.front();
    EXPECT_EQ(debris->subObjectRenderer->sharedMaterial(), paint);
    steps(1);
    // The bound of 4 leaves room for what one step of gravity takes off the upward 5 passed to
    // makeCar.
    EXPECT_GT(debris->getComponent<Rigidbody>()->velocity().y, 4.0f);
    Object::destroyImmediate(debris->gameObject());

    // The call below repeats the one above, so the garage flag is the one thing that differs.
    GameManager::setPlayerInGarage(true);
    Puff::makeCar({300, 2, 300}, {0, 5, 3}, {0, 1, 0}, {paint});
    steps(1);
    EXPECT_TRUE(activePuffs().empty()) << "debris made in the garage is gone at once";
}

// Runs without the WorldTest fixture, which would register the pools and templates the makers look
// up. A failed attempt logs once, so the four puffs of makeManyPuffs give four lines and the cone
// gives one. Without a fixture there is no TearDown either, so the test resets the statics itself
// at both ends.
TEST(PuffMakers, WithoutTheirTemplatesLogAndMakeNothing) {
    citydrive_test::resetAllStatics();
    engine::PhysicsWorld::install();
    LogCapture log;
    Puff::makeManyPuffs({0, 0, 0}, false);
    Puff::makeCone({0, 0, 0}, {0, 0.1f, 0}, {1, 1, 1});
    EXPECT_EQ(log.count("Error spawning puff_source"), 4u);
    EXPECT_EQ(log.count("Error spawning cone_source"), 1u);
    EXPECT_TRUE(Object::findObjectsOfType<Puff>().empty());
    citydrive_test::resetAllStatics();
}

class ConeTest : public WorldTest {
protected:
    const Vector3 spot{300, 0, 300};
    void SetUp() override {
        WorldTest::SetUp();
        car_template::buildFlatTestGround(600.0f)->transform()->setPosition({300, -0.5f, 300});
        look(spot + Vector3(0, 3, -15));
    }
    QuickCone* roadCone(Vector3 at) {
        GameObject* go = GameObject::create("road_cone");
        go->transform()->setPosition(at);
        auto* box = go->addComponent<BoxCollider>();
        // Half of the 0.9 height puts the bottom of the box at the object's origin. As a trigger
        // it reports a car without stopping it.
        box->setCenter({0, 0.45f, 0});
        box->setSize({0.6f, 0.9f, 0.6f});
        box->setIsTrigger(true);
        return go->addComponent<QuickCone>();
    }
    static void put(Motorcycle_Controller* car, Vector3 at) {
        car->transform()->setPosition(at);
        // Clears the speed gathered earlier, which would otherwise carry the car off the spot in
        // the steps that follow.
        car->body->setVelocity(Vector3::zero);
    }
};

TEST_F(ConeTest, ThePlayersCarKnocksARoadConeFlyingOnceAndTrafficLeavesItStanding) {
    Motorcycle_Controller* traffic = spawnCar("car_2", spot + Vector3(20, 0.1f, -30), 0.0f, true);
    Motorcycle_Controller* player = spawnCar("car_1", spot + Vector3(0, 0.1f, -30));
    // A second box on the player's car: two colliders enter the cone together.
    GameObject* extra = GameObject::create("Collider", player->transform());
    extra->addComponent<BoxCollider>()->setSize({1.5f, 0.5f, 3.0f});
    extra->transform()->setLocalPosition({0, 0.8f, 0});
    QuickCone* cone = roadCone(spot);
    Handle<QuickCone> held(cone);
    steps(1);

    put(traffic, spot + Vector3(0, 0.1f, 0));
    steps(3);
    EXPECT_TRUE(held) << "a computer-driven car leaves it in place";
    EXPECT_TRUE(Object::findObjectsOfType<FlyingCone>().empty());
    // The traffic car has to leave before the player's car is put on the same spot, or the two
    // bodies would overlap and push each other away.
    put(traffic, spot + Vector3(40, 0.1f, 0));
    steps(1);

    put(player, spot + Vector3(0, 0.1f, 0));
    steps(2);
    EXPECT_FALSE(held);
    std::vector<FlyingCone*> flying = Object::findObjectsOfType<FlyingCone>();
    ASSERT_EQ(flying.size(), 1u) << "one cone acts once";
    Handle<FlyingCone> cone2(flying.front());
    const Vector3 from = flying.front()->transform()->position();
    steps(30);
    ASSERT_TRUE(cone2);
    const Vector3 now = cone2->transform()->position();
    EXPECT_LT(now.x, from.x - 2.0f) << "thrown along world -x whatever the car's heading";
    EXPECT_LT(cone2->transform()->localScale().x, 0.8f) << "shrinking";
    // With the 30 frames above, 260 frames have passed since the flying cone was found, or 5.2 s.
    steps(230);
    EXPECT_TRUE(!cone2 || !cone2->gameObject()->activeInHierarchy()) << "released after 5 s";
}

}  // namespace
}  // namespace world_test
