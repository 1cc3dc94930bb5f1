// The player car layer: turning keys into the four driving inputs, only on
// the player's own car; the reset's cooldown and protection; the stunt
// detectors' two-wheel runs, drifts and rolls.

#include "engine/platform/input.h"
#include "engine/ui/ui_label.h"
#include "tests/vehicles/component_fixture.h"
#include "world/combo_handler.h"
#include "world/simple_bonus_handler.h"

namespace vehicle_test {
namespace {

// Two ways of running time are used here. Calling update() on the layer by hand advances only that
// layer, so inputs, wheel contact and position stay exactly as the test set them; steps() runs
// whole engine frames of 0.02 s.
class CarMainTest : public ComponentTest {
protected:
    // The base fixture and the ground must exist before the car spawns. A failed ASSERT in SetUp
    // keeps the test body from running, so the tests use car_ and layer_ without checking them
    // again.
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(800.0f);
        car_ = spawn("car_1");
        ASSERT_NE(car_, nullptr);
        layer_ = car_->getComponent<CarMain>();
        ASSERT_NE(layer_, nullptr);
    }

    // Order matters to every comparison: speed, steer, brake, handbrake. {0, 0, 0, 1} therefore
    // means a car held by the handbrake alone.
    std::vector<float> inputs() const {
        return {car_->cachedInSpeed, car_->cachedInSteer, car_->cachedBrake, car_->cachedHandbrake};
    }

    // Moves the car along x (the detectors measure ground distance) and runs
    // the layer's frame step, with the wheel contact given.
    void roll(float metres, bool fl, bool fr, bool rl, bool rr) {
        // Contact and position are set before update() so the detectors see both in the same call.
        // No engine frame runs, so the car covers exactly the given metres.
        car_->wheelFLdown = fl;
        car_->wheelFRdown = fr;
        car_->wheelRLdown = rl;
        car_->wheelRRdown = rr;
        car_->transform()->setPosition(car_->transform()->position() + Vector3(metres, 0, 0));
        layer_->update();
    }

    // Both are borrowed pointers into the spawned car's object; destroying the car would leave
    // them dangling.
    Motorcycle_Controller* car_ = nullptr;
    CarMain* layer_ = nullptr;
};

TEST_F(CarMainTest, RaceModeBrakesWhileRollingAndReversesFromAStop) {
    const struct {
        const char* what;
        float forwardSpeed;
        bool back;
        float throttle, brake;
    } cases[] = {
        {"rolling at 10 m/s, back key: brake", 10.0f, true, 0, 1},
        {"all but stopped, back key: reverse", 0.05f, true, -1, 0},
        {"rolling, no key: full throttle", 10.0f, false, 1, 0},
        {"stopped, no key: full throttle", 0.0f, false, 1, 0},
    };
    for (const auto& c : cases) {
        car_->body->setVelocity(car_->transform()->forward() * c.forwardSpeed);
        // The last argument keeps the back key down through update(). With false, as from touch,
        // the update would drop it again.
        layer_->setKey("backward", c.back, true);
        layer_->update();
        EXPECT_FLOAT_EQ(car_->cachedInSpeed, c.throttle) << c.what;
        EXPECT_FLOAT_EQ(car_->cachedBrake, c.brake) << c.what;
    }
}

TEST_F(CarMainTest, TheStartLineHoldsTheCarAndTheGarageStopsIt) {
    race(car_, RaceHandler::RaceState::INTRO);
    layer_->update();
    EXPECT_EQ(inputs(), (std::vector<float>{0, 0, 0, 1}));

    // The race goes first, so that the second result can come only from the garage flag.
    RaceManager::currentRace.reset();
    GameManager::setPlayerInGarage(true);
    layer_->update();
    EXPECT_EQ(inputs(), (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(CarMainTest, TouchSteeringTakesLeftFirstAndABackKeyFromTouchGoesWithTheFinger) {
    // This switch is static, shared by every CarMain, and has to be off for the left and right
    // buttons to steer.
    CarMain::accelerometerControls = false;
    layer_->setKey("left", true, false);
    layer_->setKey("right", true, false);
    layer_->update();
    // With both buttons held, left wins outright: the result is -1, not a cancelled 0.
    EXPECT_FLOAT_EQ(car_->cachedInSteer, -1.0f);

    layer_->setKey("backward", true, false);
    layer_->update();
    EXPECT_FALSE(layer_->backwardButton);
    layer_->setKey("backward", true, true);
    layer_->update();
    EXPECT_TRUE(layer_->backwardButton);
}

TEST_F(CarMainTest, OnlyThePlayersOwnCarTakesThePlayersKeys) {
    // A second car with a layer of its own, as the garage preview has.
    GameManager::setPlayerInGarage(true);
    // The garage flag is up only while this car spawns. Afterwards Instance must still point to
    // the first car's layer.
    Motorcycle_Controller* preview = spawn("car_2", {10, 0, 0});
    GameManager::setPlayerInGarage(false);
    auto* previewLayer = preview->getComponent<CarMain>();
    ASSERT_NE(previewLayer, nullptr);
    EXPECT_EQ(CarMain::Instance.get(), layer_);

    Input::injectKeyDown(KeyCode::D);
    // 20 updates of 0.02 s make 0.4 s, enough for the key to reach its full 1.0 before the engine
    // frame hands it to the car.
    for (int i = 0; i < 20; ++i) Input::update(0.02f);  // the key eases in over a third of a second
    steps(1);
    EXPECT_FLOAT_EQ(car_->cachedInSteer, 1.0f);
    EXPECT_EQ((std::vector<float>{preview->cachedInSpeed, preview->cachedInSteer, preview->cachedBrake,
                                  preview->cachedHandbrake}),
              (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(CarMain::Instance.get(), layer_);
}

TEST_F(CarMainTest, AQuickSecondResetOnlyFreesTheKeysAndALaterOneGoesBackToTheFirstSpot) {
    steps(20);
    layer_->setKey("forward", true, false);
    const Vector3 before = car_->transform()->position();
    ASSERT_TRUE(layer_->resetVehicle(false));
    // Taken after the lift, because a later reset within the protection returns to this spot and
    // not to where the car stood before.
    const Vector3 first = car_->transform()->position();
    EXPECT_NEAR((first - before - Vector3(0.5f, 1.6f, 0.5f)).magnitude(), 0.0f, 1e-3f);
    EXPECT_FALSE(layer_->forwardButton);

    steps(15);  // 0.3 s
    layer_->setKey("forward", true, false);
    const Vector3 moved = car_->transform()->position();
    // Refused inside the cooldown: the car stays where it is, yet the held key is still released.
    EXPECT_FALSE(layer_->resetVehicle(false));
    EXPECT_FALSE(layer_->forwardButton);
    EXPECT_EQ(car_->transform()->position(), moved);

    // 15 + 85 frames of 0.02 s. The cooldown is over but the protection is not, so the car goes
    // back to the first spot without a further lift.
    steps(85);  // 2 s after the first
    ASSERT_TRUE(layer_->resetVehicle(false));
    EXPECT_NEAR((car_->transform()->position() - first).magnitude(), 0.0f, 1e-3f);

    // The protection ends 5 s after the first reset: lifted again.
    steps(200);
    // Now 300 frames, 6 s, after the first reset, so the lift is measured from the car's present
    // place.
    const Vector3 later = car_->transform()->position();
    ASSERT_TRUE(layer_->resetVehicle(false));
    EXPECT_NEAR(car_->transform()->position().y - later.y, 1.6f, 1e-3f);
}

TEST_F(CarMainTest, ADriftShowsFromFifteenMetresCappedAtFiftyAndNoSecondDriftFollows) {
    auto* combo = GameObject::create("combo")->addComponent<Combo_Handler>();
    layer_->combosEnabled = true;
    car_->drifting = true;
    std::vector<std::string> texts;
    // 120 rolls of 0.5 m cover 60 m, enough to run past the 50 m cap.
    for (int i = 0; i < 120; ++i) {
        roll(0.5f, true, true, true, true);
        // Only changes are stored, so texts[0] is the empty start and texts[1] the first text
        // shown. 15.0 m is not yet past the limit; 15.5 m is.
        if (texts.empty() || texts.back() != combo->currentString) texts.push_back(combo->currentString);
    }
    // Nothing until past 15 m, then "Drift 15.50m" ... held at 50.00.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(texts[1], "Drift 15.50m");
    EXPECT_EQ(combo->currentString, "Drift 50.00m");
    EXPECT_FLOAT_EQ(combo->lastStuntScore, 50.0f);

    car_->drifting = false;
    roll(0.5f, true, true, true, true);
    EXPECT_EQ(combo->currentString, "");
    EXPECT_TRUE(layer_->lastStuntWasDrift);
    car_->drifting = true;
    // 30 m of new drifting, twice the distance that showed a text before, must stay silent while
    // the last stunt was a drift.
    for (int i = 0; i < 60; ++i) roll(0.5f, true, true, true, true);
    EXPECT_EQ(combo->currentString, "");
}

TEST_F(CarMainTest, TwoWheelRunsShowFromFiveMetresOnEitherSide) {
    auto* combo = GameObject::create("combo")->addComponent<Combo_Handler>();
    layer_->combosEnabled = true;
    const struct {
        const char* prefix;
        bool fl, fr, rl, rr;
    } sides[] = {{"Left Wheels ", true, false, true, false}, {"Right Wheels ", false, true, false, true}};
    for (const auto& side : sides) {
        std::string first;
        // A roll on four wheels ends any earlier run, so each side counts from zero.
        roll(0.5f, true, true, true, true);
        for (int i = 0; i < 12; ++i) {
            roll(0.5f, side.fl, side.fr, side.rl, side.rr);
            // Keeps the first text shown. The eleventh roll gives 5.50 m, and the twelfth leaves
            // 6.00 m on the readout.
            if (first.empty()) first = combo->currentString;
        }
        EXPECT_EQ(first, std::string(side.prefix) + "5.50m");
        EXPECT_EQ(combo->currentString, std::string(side.prefix) + "6.00m");
        roll(0.5f, true, true, true, true);
        EXPECT_EQ(combo->currentString, "");
    }
}

TEST_F(CarMainTest, ABarrelRollCountsOnceOnTheReadout) {
    GameObject* panel = GameObject::create("readout");
    auto* readout = panel->addComponent<SimpleBonusHandler>();
    for (const char* name : {"jump", "air", "flips"})
        readout->outputLabels.emplace_back(GameObject::create(name, panel->transform())->addComponent<engine::UILabel>());
    layer_->simpleStunts = true;
    steps(1);  // the readout builds its labels when it starts
    car_->getComponent<VehicleController>()->setEnabled(false);
    // From one side through upside down to the other, in the air.
    for (float roll = 0.0f; roll <= 360.0f; roll += 20.0f) {
        car_->transform()->setRotation(Quaternion::euler(0, 0, roll));
        // The loop variable hides the method of the same name, hence this->. The rotation is set
        // first so that update() sees the new angle.
        this->roll(0.5f, false, false, false, false);
    }
    // Labels follow the order in which they were added, so index 2 is the flips label. The full
    // turn in 20 degree steps counts as 1, however many frames it took.
    ASSERT_EQ(readout->labels.size(), 3u);
    EXPECT_FLOAT_EQ(readout->labels[2].currentValue, 1.0f);
    EXPECT_TRUE(readout->labels[2].blocking);
    // Landing ends the series: one flip beats the empty record.
    roll(0.5f, true, true, true, true);
    EXPECT_TRUE(readout->labels[2].flashing);
    EXPECT_FALSE(readout->labels[2].slidingIn);
}

}  // namespace
}  // namespace vehicle_test
