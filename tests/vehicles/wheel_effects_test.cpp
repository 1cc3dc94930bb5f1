// Skid marks from the catalogue car's wheels, the key nitro and the blur
// control, each driven the way the game drives it.

#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/skid_marks.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/blur_control.h"
#include "vehicles/vehicle_nitro.h"
#include "vehicles/wheel_skidmarks.h"

namespace {

using namespace engine;

class WheelEffectsTest : public vehicle_test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(600.0f);
    }
    // Input is updated before the engine runs, so a key injected by the test is seen within the
    // same frame. steps() leaves input alone and suits the tests that press no keys.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Input::update(0.02f);
            Engine::runFrame(0.02f);
        }
    }
    // Strips begun so far: every mark but a strip's first joins the one before.
    static int strips(SkidMarks& marks) { return marks.markCount() - marks.mesh().vertexCount() / 4; }
};

TEST_F(WheelEffectsTest, ASlidingCarLaysOneStripPerWheelAndAWheelOffTheGroundStartsANewOne) {
    auto* marks = GameObject::create("skidmarks")->addComponent<SkidMarks>();
    Motorcycle_Controller* car = spawn("car_1");
    ASSERT_NE(car, nullptr);
    // With the car layer off, no throttle of its own can replace the zero inputs set on the next
    // line.
    car->getComponent<CarMain>()->setEnabled(false);
    car->setValues(0, 0, 0, 0);
    const std::vector<WheelSkidmarks*> wheels = car->gameObject()->getComponentsInChildren<WheelSkidmarks>();
    ASSERT_EQ(wheels.size(), 4u);
    steps(50);
    EXPECT_EQ(marks->markCount(), 0);  // standing still: no slip

    Rigidbody* body = car->body.get();
    // A sideways push makes the tyres slip without any drive: the wheels roll along the nose while
    // the body moves across it.
    body->setVelocity(car->transform()->right() * 15.0f);
    steps(10);
    EXPECT_GT(marks->markCount(), 12);
    // Each mark after a strip's first adds a quad of four vertices: 20 marks with 64 vertices
    // would be 20 - 16 = 4 strips, one per wheel.
    EXPECT_EQ(strips(*marks), 4);
    for (const WheelSkidmarks* w : wheels) EXPECT_GE(w->lastSkidmark, 0);
    for (const Color& c : marks->mesh().colors()) EXPECT_LE(c.a, 1.0f);

    // Up off the ground: every strip ends; sliding on landing starts new ones.
    body->setPosition(car->transform()->position() + Vector3::up * 1.5f);
    body->setVelocity(car->transform()->right() * 15.0f);
    // Two steps are 0.04 s, a fall of about a centimetre, so the wheels are still clear of the
    // ground when the -1 is checked.
    steps(2);
    for (const WheelSkidmarks* w : wheels) EXPECT_EQ(w->lastSkidmark, -1);
    // Falling 1.5 m takes roughly 0.55 s; the limit of 100 steps keeps a car that never lands from
    // hanging the test.
    for (int i = 0; i < 100 && !car->isAllGrounded(); ++i) steps(1);
    body->setVelocity(car->transform()->right() * 15.0f);
    steps(10);
    // The count is cumulative: the four strips from before the lift stay in the mesh and four more
    // are added.
    EXPECT_EQ(strips(*marks), 8);
}

TEST_F(WheelEffectsTest, WithoutASkidMarkRendererEachWheelSaysSoOnceAndDrawsNothing) {
    // Capture has to begin before the spawn, or a message logged while the wheels start would be
    // missed. Four messages over ten steps means one per wheel, not one per step.
    LogCapture log;
    Motorcycle_Controller* car = spawn("car_1");
    ASSERT_NE(car, nullptr);
    car->body->setVelocity(car->transform()->right() * 15.0f);
    steps(10);
    EXPECT_EQ(log.count("No skidmarks object found. Skidmarks will not be drawn"), 4u);
    for (const WheelSkidmarks* w : car->gameObject()->getComponentsInChildren<WheelSkidmarks>())
        EXPECT_EQ(w->lastSkidmark, -1);
}

TEST_F(WheelEffectsTest, ACarSpawnedAfterTheRendererWasReplacedOrHiddenMarksWithTheOneNowInTheScene) {
    // Wheels keep the renderer the last wheel found; a later car must still
    // see what the scene holds when it starts.
    auto sliding = [this](Motorcycle_Controller* car) {
        car->getComponent<CarMain>()->setEnabled(false);
        car->setValues(0, 0, 0, 0);
        steps(50);
        car->body->setVelocity(car->transform()->right() * 15.0f);
        steps(10);
    };
    GameObject* first = GameObject::create("skidmarks");
    first->addComponent<SkidMarks>();
    Motorcycle_Controller* a = spawn("car_1");
    ASSERT_NE(a, nullptr);
    sliding(a);
    // Immediate destruction matters here: car and renderer must be gone before the next wheels
    // look for one.
    Object::destroyImmediate(a->gameObject());
    Object::destroyImmediate(first);

    auto* second = GameObject::create("skidmarks 2")->addComponent<SkidMarks>();
    auto* third = GameObject::create("skidmarks 3")->addComponent<SkidMarks>();
    Motorcycle_Controller* b = spawn("car_1");
    ASSERT_NE(b, nullptr);
    sliding(b);
    // Either of the two renderers may be the one found, so the test follows whichever received
    // marks.
    SkidMarks* used = second->markCount() > 0 ? second : third;
    EXPECT_GT(used->markCount(), 0) << "the replacement renderer is found";
    Object::destroyImmediate(b->gameObject());

    // The object of the one in use switched off: the next car takes the other.
    used->gameObject()->setActive(false);
    SkidMarks* other = used == second ? third : second;
    // Compared by growth rather than with zero, because nothing above requires this renderer to be
    // empty.
    const int before = other->markCount();
    Motorcycle_Controller* c = spawn("car_1");
    ASSERT_NE(c, nullptr);
    sliding(c);
    EXPECT_GT(other->markCount(), before);
    for (const WheelSkidmarks* w : c->gameObject()->getComponentsInChildren<WheelSkidmarks>())
        EXPECT_EQ(w->skidmarks.get(), other);
}

// A body in empty space (no gravity, no ground), so the pushes are all there is.
class NitroTest : public WheelEffectsTest {
protected:
    VehicleNitro* rocket(VehicleNitro::Mode mode, Vector3 velocity = {}) {
        GameObject* go = GameObject::create("rocket");
        auto* body = go->addComponent<Rigidbody>();
        body->setUseGravity(false);
        body->setMass(1200.0f);
        go->transform()->setPosition({0, 100, 0});
        auto* nitro = go->addComponent<VehicleNitro>();
        nitro->mode = mode;
        // The component gets its first frame before the velocity is set, so start-up is over when
        // the test begins to measure.
        frames(1);
        body->setVelocity(velocity);
        return nitro;
    }
    // The rocket is never turned, so its forward direction is world z.
    static float speed(const VehicleNitro* n) { return n->m_rigidbody->velocity().z; }
};

TEST_F(NitroTest, HeldInAccelerationModeItPushesTenMetresASecondSquaredUpToFifty) {
    VehicleNitro* nitro = rocket(VehicleNitro::Mode::Acceleration);
    Input::injectKeyDown(KeyCode::N);
    // 50 frames of 0.02 s at 10 m/s² give 10 m/s, or 0.2 m/s per step; the tolerance of 0.25
    // leaves room for one step more or less.
    frames(50);
    EXPECT_NEAR(speed(nitro), 10.0f, 0.25f);
    Input::injectKeyUp(KeyCode::N);
    frames(10);
    EXPECT_NEAR(speed(nitro), 10.0f, 0.25f);

    // At the top speed the key does nothing; just under it, one more step's worth.
    nitro->m_rigidbody->setVelocity({0, 0, 50});
    Input::injectKeyDown(KeyCode::N);
    frames(20);
    EXPECT_FLOAT_EQ(speed(nitro), 50.0f);
    nitro->m_rigidbody->setVelocity({0, 0, 49.9f});
    frames(20);
    // The limit is tested before a push and the result is not cut back: 49.9 + 0.2 = 50.1, after
    // which the remaining frames add nothing.
    EXPECT_NEAR(speed(nitro), 50.1f, 0.01f);
}

TEST_F(NitroTest, InImpulseModeEachPressIsOneVelocityChangeAndHoldingAddsNoMore) {
    VehicleNitro* nitro = rocket(VehicleNitro::Mode::Impulse);
    for (int press = 1; press <= 3; ++press) {
        Input::injectKeyDown(KeyCode::N);
        // Holding for 20 frames would add far more than 10 m/s if the push repeated.
        frames(20);
        Input::injectKeyUp(KeyCode::N);
        // The release needs frames of its own, so that the next key down counts as a new press.
        frames(2);
        EXPECT_NEAR(speed(nitro), 10.0f * press, 1e-3f) << press;
    }
    nitro->m_rigidbody->setVelocity({0, 0, 50});
    Input::injectKeyDown(KeyCode::N);
    frames(2);
    EXPECT_FLOAT_EQ(speed(nitro), 50.0f);
}

TEST_F(WheelEffectsTest, TheBlurRisesAndFallsOnePixelASecondWithTheArrowsOrWAndSWithinZeroToTwenty) {
    GameObject* plane = Primitives::create(PrimitiveType::Quad, "blur");
    plane->getComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>("FX/BlurPlane"));
    auto* blur = plane->addComponent<BlurControl>();
    auto material = [&] { return plane->getComponent<MeshRenderer>()->material()->getFloat("_blurSizeXY"); };
    frames(1);
    EXPECT_FLOAT_EQ(blur->value, 0.0f);

    // Rows run in order and each starts from the value the last one left: 2 s up gives 2, 2 s more
    // gives 4, 30 s would give 34 but stops at 20, 1 s down gives 19, and 30 s down stops at 0.
    const struct {
        KeyCode key;
        int frames;
        float expected;
    } holds[] = {
        {KeyCode::UpArrow, 100, 2.0f}, {KeyCode::W, 100, 4.0f},   {KeyCode::W, 1500, 20.0f},
        {KeyCode::DownArrow, 50, 19.0f}, {KeyCode::S, 1500, 0.0f},
    };
    for (const auto& h : holds) {
        Input::injectKeyDown(h.key);
        frames(h.frames);
        Input::injectKeyUp(h.key);
        frames(1);
        // One frame changes the value by 0.02, so 0.03 allows a single frame of difference plus
        // rounding.
        EXPECT_NEAR(blur->value, h.expected, 0.03f);
        EXPECT_FLOAT_EQ(material(), blur->value);
        EXPECT_GE(blur->value, 0.0f);
        EXPECT_LE(blur->value, 20.0f);
    }
}

}  // namespace
