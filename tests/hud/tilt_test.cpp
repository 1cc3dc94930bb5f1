// Tilt steering: dead zones and scaling, the curve-shaped steering value, the
// smoothing on game time, and a phone without a sensor.

#include <cmath>

#include "core/frame_ticker.h"
#include "engine/core/log.h"
#include "core/gameplay_settings.h"
#include "engine/math/quaternion.h"
#include "engine/platform/input.h"
#include "hud/tilt_quat.h"
#include "tests/hud/hud_fixture.h"

namespace hud_test {
namespace {

class TiltTest : public HudTest {
protected:
    TiltQuat* tilt() {
        auto* t = GameObject::create("tilt_steering")->addComponent<TiltQuat>();
        // Curves whose value at 0 is not 0, so the sign rule inside the dead zone shows.
        t->steerCurveLow = engine::AnimationCurve::linear(0, 0.1f, 1, 0.5f);
        t->steerCurveMed = engine::AnimationCurve::linear(0, 0.2f, 1, 0.7f);
        t->steerCurveHigh = engine::AnimationCurve::linear(0, 0.3f, 1, 1.0f);
        frame();
        return t;
    }
    static void reading(Vector3 a) { engine::Input::setAccelerationOverride(a); }
};

TEST_F(TiltTest, DeadZoneAndScalingOfOneAxis) {
    const struct {
        float v, deadzone, max;
        bool sinBoost;
        float expected;
    } cases[] = {
        {0.14f, 0.14f, 0.48f, false, 0.0f},  {0.48f, 0.14f, 0.48f, false, 1.0f},
        {-0.48f, 0.14f, 0.48f, false, -1.0f}, {0.31f, 0.14f, 0.48f, false, 0.5f},
        {0.9f, 0.14f, 0.48f, false, 1.0f},   {0.0f, 0.14f, 0.48f, false, 0.0f},
        {0.31f, 0.14f, 0.48f, true, 0.70711f}, {0.45f, 0.1f, 0.8f, false, 0.5f},
        // A full-deflection reading inside its dead zone: past the dead zone is full.
        {0.2f, 0.14f, 0.1f, false, 1.0f},    {-0.2f, 0.14f, 0.14f, false, -1.0f},
        {0.1f, 0.14f, 0.1f, false, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TiltQuat::deadZoned(c.v, c.deadzone, c.max, c.sinBoost), c.expected, 1e-4f)
            << c.v << " in " << c.deadzone << ".." << c.max;
}

TEST_F(TiltTest, TheSteeringValueTakesTheRawReadingThroughTheSensitivitysCurve) {
    TiltQuat* t = tilt();
    const struct {
        int sensitivity;
        float x;
        float expected;
    } cases[] = {
        {1, 0.10f, 0.2f},           // inside the dead zone: the curve at 0, positive
        {1, -0.10f, 0.2f},
        {1, -0.5f, -(0.2f + 0.5f * 0.5f)},
        {1, -1.7f, -0.7f},          // beyond 1: the curve at 1
        {1, 0.3f, 0.2f + 0.5f * 0.3f},  // the dead zone is not taken off
        {5, 0.5f, 0.3f + 0.7f * 0.5f},  // 2 and above: high
        {2, 1.0f, 1.0f},
        {-1, 0.5f, 0.1f + 0.4f * 0.5f}, // below 1: low
        {0, -1.0f, -0.5f},
    };
    for (const auto& c : cases) {
        SetSensitivity::setSensitivity(c.sensitivity);
        reading({c.x, -0.643f, -0.766f});
        EXPECT_NEAR(t->weightedXPos(), c.expected, 1e-4f) << "sensitivity " << c.sensitivity << ", x " << c.x;
    }
}

TEST_F(TiltTest, AMissingCurveSteersLinearlyAndSaysSoOnce) {
    auto* t = GameObject::create("tilt")->addComponent<TiltQuat>();
    engine::LogCapture log;
    reading({-0.4f, 0, -1});
    EXPECT_NEAR(t->weightedXPos(), -0.4f, 1e-5f);
    EXPECT_NEAR(t->weightedXPos(), -0.4f, 1e-5f);
    EXPECT_EQ(log.count("steerCurveMed is not set"), 1u);
}

TEST_F(TiltTest, TheSmoothedTiltFollowsOnGameTimeAndHoldsWithoutTiltOrSensor) {
    TiltQuat* t = tilt();
    CarMain::accelerometerControls = true;
    // The resting phone reads no forward tilt: 40 degrees towards the player is level.
    reading({0.48f, -0.643f, -0.766f});
    frame();
    EXPECT_FLOAT_EQ(t->rawXPos, 1.0f);
    EXPECT_NEAR(t->rawYPos, 0.0f, 1e-3f);
    EXPECT_NEAR(t->xPos, 2.0f / 60.0f, 1e-4f);
    frames(120);
    EXPECT_GT(t->xPos, 0.95f);
    // The component's own transform is never turned.
    EXPECT_EQ(t->transform()->rotation(), engine::Quaternion::identity());

    // Frozen, the smoothing barely moves while the steering value still follows.
    engine::Time::setTimeScale(FrameTicker::frozenScale);
    reading({-0.48f, -0.643f, -0.766f});
    const float before = t->xPos;
    frames(60);
    EXPECT_NEAR(t->xPos, before, 1e-4f);
    EXPECT_LT(t->weightedXPos(), 0.0f);
    engine::Time::setTimeScale(1.0f);

    // Touch controls: the values keep what they had.
    CarMain::accelerometerControls = false;
    const float held = t->xPos;
    frames(30);
    EXPECT_FLOAT_EQ(t->xPos, held);

    // No sensor: nothing to steer by, so the car layer falls back to its keys.
    CarMain::accelerometerControls = true;
    reading({0, 0, 0});
    frame();
    EXPECT_EQ(t->xPos, 0.0f);
    EXPECT_EQ(t->yPos, 0.0f);
    EXPECT_FLOAT_EQ(t->rawXPos, -1.0f);
}

TEST_F(TiltTest, ForwardTiltIsTheElevationPastTheCalibration) {
    const struct {
        Vector3 a;
        float fy;
    } cases[] = {
        {{0, -0.643f, -0.766f}, 0.0f},                 // resting, 40 degrees down
        {{0, 0, -1}, 0.6428f},                         // flat on its back
        {{0, -1, 0}, -0.7660f},                        // upright
        // Rolled sideways the forward reading keeps the elevation: 50 degrees down reads as 10 down.
        {{0.5f, -0.766f, -0.4f}, -0.1755f},
    };
    for (const auto& c : cases) EXPECT_NEAR(TiltQuat::forwardReading(c.a, 40.0f), c.fy, 1e-3f);
}

}  // namespace
}  // namespace hud_test
