// The car body's contacts: impacts and drags, the impact event's averaging
// and rate limit, and the skid and gear values of the engine-audio component.

#include <algorithm>
#include <vector>

#include "engine/physics/box_collider.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/ground_materials.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_damage.h"

namespace vehicle_test {
namespace {

class ImpactTest : public VehicleTest {
protected:
    VehicleController* vc = nullptr;
    BoxCollider* wall = nullptr;
    PhysicMaterialPtr grass;
    struct Event {
        float time;
        Vector3 position, velocity;
        bool hard;
        bool current;
    };
    std::vector<Event> events;

    void SetUp() override {
        VehicleTest::SetUp();
        GameObject* ground = car_template::buildFlatTestGround();
        grass = PhysicMaterial::create("grass");
        ground->getComponent<GroundMaterialManager>()->add(grass, 0.7f, 0.5f, GroundMaterial::SurfaceType::Soft);
        GameObject* w = GameObject::create("Wall");
        w->transform()->setPosition({-50, 1, 0});
        wall = w->addComponent<BoxCollider>();
        wall->setSize({1, 2, 50});
        vc = spawnCar();
        vc->processContacts = true;
        vc->onImpact.add([this] {
            events.push_back({Time::time(), vc->localImpactPosition(), vc->localImpactVelocity(), vc->isHardImpact(),
                              VehicleController::current == vc});
        });
        steps(25);  // settled, and past the first interval
    }

    // A contact of the car body against the wall at `point` (world), whose
    // normal points back at the car, with the relative velocity measured
    // before the solver (the wall's minus the car's).
    Collision contact(Vector3 point, Vector3 normal, Vector3 relativeVelocity) const {
        Collision c;
        c.collider = wall;
        c.relativeVelocity = relativeVelocity;
        ContactPoint p;
        p.point = point;
        p.normal = normal;
        p.otherCollider = wall;
        c.contacts.push_back(p);
        return c;
    }
    void hit(Vector3 point, Vector3 normal, Vector3 relativeVelocity) {
        vc->onCollisionEnter(contact(point, normal, relativeVelocity));
    }
    Vector3 carPoint(Vector3 local) const { return vc->transform()->transformPoint(local); }
};

TEST_F(ImpactTest, ContactsSortIntoImpactsAndDrags) {
    Rigidbody* rb = vc->cachedRigidbody();
    struct Case {
        const char* name;
        Vector3 carVelocity;
        Vector3 relative;
        bool impact;
        bool drag;
    } cases[] = {
        // Normal +x: the wall is on the car's left.
        {"glancing along the wall", {0, 0, 1.5f}, {0, 0, -1.5f}, false, true},
        {"3 m/s along the wall", {0, 0, 3}, {0, 0, -3}, true, false},
        {"slowly into the wall", {-1, 0, 0}, {1, 0, 0}, true, false},
        {"just under the threshold into it", {-0.5f, 0, 0}, {0.5f, 0, 0}, false, true},
        {"moving away from it", {1, 0, 0}, {-1, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        events.clear();
        rb->setVelocity(c.carVelocity);
        rb->setAngularVelocity(Vector3::zero);
        Vector3 dragBefore = vc->localDragPosition();
        hit(carPoint({-0.9f, 0.8f, 1.0f}), {1, 0, 0}, c.relative);
        bool dragMoved = (vc->localDragPosition() - dragBefore).magnitude() > 1e-4f;
        // Run until the next handling step has passed.
        rb->setVelocity(Vector3::zero);
        steps(3);
        EXPECT_EQ(!events.empty(), c.impact) << c.name;
        EXPECT_EQ(dragMoved, c.drag) << c.name;
        steps(15);
    }
}

TEST_F(ImpactTest, DragStateEasesTowardsTheLatestDragAndKnowsSoftGround) {
    Rigidbody* rb = vc->cachedRigidbody();
    rb->setVelocity({0, 0, 1.5f});
    Vector3 local(-0.9f, 0.8f, 1.0f);
    hit(carPoint(local), {1, 0, 0}, {0, 0, -1.5f});
    // A fifth of the way to the point and two fifths to the velocity per contact event.
    EXPECT_NEAR((vc->localDragPosition() - local * 0.2f).magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(vc->localDragVelocity().z, 1.5f * 0.4f, 1e-2f);
    EXPECT_TRUE(vc->isHardDrag());  // the wall has no material: no record, hardness 0
    wall->setSharedMaterial(grass);
    hit(carPoint(local), {1, 0, 0}, {0, 0, -1.5f});
    EXPECT_FALSE(vc->isHardDrag());
    // A contact without motion only lets the drag velocity die down.
    rb->setVelocity(Vector3::zero);
    Vector3 position = vc->localDragPosition();
    float speed = vc->localDragVelocity().z;
    hit(carPoint({0.9f, 0.8f, -1.0f}), {-1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(vc->localDragPosition(), position);
    EXPECT_NEAR(vc->localDragVelocity().z, speed * 0.8f, 1e-4f);
}

TEST_F(ImpactTest, CrashesCloseTogetherMakeOneAveragedEvent) {
    // Wait for a handling step that is not right before a skipped one.
    while ((vc->part + 1) % 4 == 0) steps(1);
    Rigidbody* rb = vc->cachedRigidbody();
    rb->setVelocity(Vector3::zero);
    hit(carPoint({-0.9f, 0.5f, 1.0f}), {1, 0, 0}, {6, 0, 0});
    hit(carPoint({-0.9f, 0.5f, -1.0f}), {1, 0, 0}, {4, 0, 2});
    steps(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR((events[0].position - Vector3(-0.9f, 0.5f, 0.0f)).magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR((events[0].velocity - Vector3(5, 0, 1)).magnitude(), 0.0f, 1e-3f);
    EXPECT_TRUE(events[0].hard);
    EXPECT_TRUE(events[0].current);
    EXPECT_EQ(VehicleController::current, nullptr);
    // The sums were emptied: nothing more without new contacts.
    steps(20);
    EXPECT_EQ(events.size(), 1u);
    // Soft ground makes the impact soft.
    wall->setSharedMaterial(grass);
    hit(carPoint({-0.9f, 0.5f, 1.0f}), {1, 0, 0}, {6, 0, 0});
    steps(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].hard);
}

TEST_F(ImpactTest, CrashInAStepWithoutImpactHandlingIsRaisedInTheNext) {
    while ((vc->part + 1) % 4 != 0) steps(1);
    hit(carPoint({-0.9f, 0.5f, 1.0f}), {1, 0, 0}, {6, 0, 0});
    steps(1);  // a multiple of 4: no handling
    EXPECT_EQ(vc->part % 4, 0);
    EXPECT_TRUE(events.empty());
    steps(1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ImpactTest, ImpactEventsAreRateLimited) {
    struct Case {
        float random;
        float shortest, longest;  // spacing of events, with steps of 0.02 s and the skipped steps
    } cases[] = {
        {0.0f, 0.2f, 0.24f},
        {0.4f, 0.12f, 0.3f},
    };
    for (const Case& c : cases) {
        events.clear();
        vc->impactIntervalRandom = c.random;
        for (int i = 0; i < 250; ++i) {
            hit(carPoint({-0.9f, 0.5f, 1.0f}), {1, 0, 0}, {6, 0, 0});
            steps(1);
        }
        ASSERT_GT(events.size(), 10u);
        float shortest = 1e9f, longest = 0.0f;
        for (size_t i = 1; i < events.size(); ++i) {
            float gap = events[i].time - events[i - 1].time;
            shortest = std::min(shortest, gap);
            longest = std::max(longest, gap);
        }
        EXPECT_GE(shortest, c.shortest - 1e-3f) << c.random;
        EXPECT_LE(longest, c.longest + 1e-3f) << c.random;
        if (c.random > 0.0f) {
            EXPECT_GT(longest - shortest, 0.05f);  // the spread is used
        }
    }
}

TEST_F(ImpactTest, WithoutContactProcessingOnlyStrongKnocksAreNoted) {
    vc->processContacts = false;
    float before = vc->lastStrongImpactTime();
    hit(carPoint({-0.9f, 0.5f, 1.0f}), {1, 0, 0}, {3, 0, 0});
    EXPECT_EQ(vc->lastStrongImpactTime(), before);
    hit(carPoint({-0.9f, 0.5f, 1.0f}), {1, 0, 0}, {6, 0, 0});
    EXPECT_EQ(vc->lastStrongImpactTime(), Time::time());
    steps(20);
    EXPECT_TRUE(events.empty());
}

TEST_F(ImpactTest, RealCrashIntoAWallRaisesAnEvent) {
    drive(vc, -1.0f, 0.0f, 0.0f);
    vc->transform()->setRotation(Quaternion::euler(0, 90, 0));  // reversing towards the wall
    vc->cachedRigidbody()->setRotation(Quaternion::euler(0, 90, 0));
    for (int i = 0; i < 400 && events.empty(); ++i) steps(1);
    ASSERT_FALSE(events.empty());
    // The back of the car hit it, coming from behind.
    EXPECT_LT(events[0].position.z, -1.0f);
    EXPECT_GT(events[0].velocity.z, 1.0f);
}

TEST(VehicleEventTest, SubscribersRemovedDuringTheEventAreNotCalled) {
    VehicleEvent event;
    std::vector<int> called;
    int second = 0, third = 0;
    event.add([&] {
        called.push_back(1);
        event.remove(second);  // e.g. a listener destroying a neighbouring component
    });
    second = event.add([&] { called.push_back(2); });
    third = event.add([&] {
        called.push_back(3);
        event.remove(third);
        event.add([&] { called.push_back(4); });  // joins from the next event on
    });
    event.invoke();
    EXPECT_EQ(called, (std::vector<int>{1, 3}));
    called.clear();
    event.invoke();
    EXPECT_EQ(called, (std::vector<int>{1, 4}));
}

// --- the engine-audio component ------------------------------------------------------

class AudioValuesTest : public VehicleTest {
protected:
    VehicleController* vc = nullptr;
    VehicleAudio* audio = nullptr;
    void SetUp() override {
        VehicleTest::SetUp();
        car_template::buildFlatTestGround();
        vc = spawnCar();
        audio = vc->getComponent<VehicleAudio>();
    }
};

TEST_F(AudioValuesTest, EnablingSwitchesTheControllerOnForIt) {
    EXPECT_TRUE(vc->processContacts);
    EXPECT_TRUE(vc->computeExtendedTireData);
    EXPECT_EQ(vc->onImpact.subscriberCount(), 2);  // sounds and damage
    audio->setEnabled(false);
    EXPECT_EQ(vc->onImpact.subscriberCount(), 1);
    audio->gears = 1;
    audio->setEnabled(true);
    EXPECT_EQ(audio->gears, 2);
}

TEST_F(AudioValuesTest, GearFollowsTheDrivenWheelsSpin) {
    audio->setEnabled(false);  // values driven by hand below, not by the frame loop
    audio->wheelsRpmChangeRateLimit = 1e9f;
    struct Case {
        float engineRpm;
        int gear;
    } cases[] = {
        {-300.0f, -1}, {0.0f, 0},     {3000.0f, 1},  {4399.0f, 1},  {4401.0f, 2},   {6899.0f, 2},
        {6901.0f, 3},  {9399.0f, 3},  {9401.0f, 4},  {11899.0f, 4}, {11901.0f, 5},  {60000.0f, 5},
    };
    Time::setTimeScale(1.0f);
    for (const Case& c : cases) {
        // Engine rpm = wheel rpm * 16; wheel rpm = rad/s * 57.29578 / 6.
        float w = c.engineRpm / 16.0f * 6.0f / 57.29578f;
        for (auto& wd : vc->wheelData()) wd.angularVelocity = w;
        Engine::runFrame(0.02f);  // a frame for a real frame time; the car's own step rewrites the spin
        for (auto& wd : vc->wheelData()) wd.angularVelocity = w;
        audio->update();
        audio->update();
        EXPECT_EQ(audio->m_gear, c.gear) << c.engineRpm;
    }
    // Under one wheel rpm: neutral.
    for (auto& wd : vc->wheelData()) wd.angularVelocity = 0.05f;
    audio->update();
    audio->update();
    EXPECT_EQ(audio->m_gear, 0);
}

TEST_F(AudioValuesTest, SkidRatioSumsTheSlidingWheelsOnHardGround) {
    audio->setEnabled(false);
    auto soft = std::make_shared<GroundMaterial>();
    soft->surfaceType = GroundMaterial::SurfaceType::Soft;
    struct Case {
        const char* name;
        float slip;
        int softWheels;
        float expected;
    } cases[] = {
        {"all four at the full slip", 7.0f, 0, 4.0f},
        {"all four beyond it", 12.0f, 0, 4.0f},
        {"half way", 4.5f, 0, 2.0f},
        {"under the minimum", 1.5f, 0, 0.0f},
        {"one wheel off-road", 7.0f, 1, 3.0f},
    };
    for (const Case& c : cases) {
        audio->m_skidRatio = 0.0f;
        float previous = 0.0f;
        bool eased = true;
        for (int f = 0; f < 40; ++f) {
            Engine::runFrame(0.02f);
            int i = 0;
            for (auto& wd : vc->wheelData()) {
                wd.combinedTireSlip = c.slip;
                wd.groundMaterial = i++ < c.softWheels ? soft : nullptr;
            }
            audio->update();
            if (f == 1 && c.expected > 0.0f) eased = audio->m_skidRatio < c.expected;
            previous = audio->m_skidRatio;
        }
        EXPECT_NEAR(previous, c.expected, 1e-3f) << c.name;
        EXPECT_TRUE(eased) << c.name << ": eases rather than jumps";
    }
}

// --- the damage component -------------------------------------------------------------

TEST_F(ImpactTest, ImpactsDentTheBodyAndRepairUndoesIt) {
    auto* damage = vc->getComponent<VehicleDamage>();
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->maxDamage(), 0.0f);
    hit(carPoint({-0.9f, 0.8f, 2.0f}), {1, 0, 0}, {8, 0, 0});
    steps(2);
    ASSERT_FALSE(events.empty());
    float dent = damage->maxDamage();
    EXPECT_GT(dent, 0.05f);
    EXPECT_LE(dent, damage->maxDisplacement + 1e-4f);
    // The template's mesh is untouched: the dent is in this car's own copy.
    GameObject* original = Resources::load(car_template::kCarTemplate);
    auto* shell = original->transform()->find("Body")->gameObject()->getComponent<MeshFilter>();
    auto* mine = vc->transform()->find("Body")->gameObject()->getComponent<MeshFilter>();
    EXPECT_NE(shell->sharedMesh().get(), mine->sharedMesh().get());
    damage->Repair();
    EXPECT_TRUE(damage->isRepairing());
    for (int i = 0; i < 100 && damage->isRepairing(); ++i) steps(1);
    EXPECT_FALSE(damage->isRepairing());
    EXPECT_LT(damage->maxDamage(), 1e-4f);
}

}  // namespace
}  // namespace vehicle_test
