/*
 * Checks the engine's clocks against frames of known length: the fixed-step accumulator, the cap
 * on long frames, the time scale, an injected clock and the level clock. Components sample Time
 * from inside fixedUpdate and update, where deltaTime has different meanings, and the tests read
 * the samples after running frames. StepCounter tests begin with makeCounter(), whose frame of
 * zero length gets the component started without adding time. The expected step counts rest on a
 * fixed step of 0.02 s.
 */
#include <cmath>

#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

class StepCounter : public ComponentOf<StepCounter> {
public:
    void fixedUpdate() override {
        ++fixedSteps;
        fixedDelta = Time::deltaTime();
        fixedTimeSeen = Time::time();
        inFixed = Time::inFixedTimeStep();
    }
    void update() override {
        // The difference gives the fixed steps run since the previous update. It matches the
        // current frame because a frame runs its fixed steps before update.
        stepsPerFrame.push_back(fixedSteps - lastCount);
        lastCount = fixedSteps;
        frameDelta = Time::deltaTime();
    }
    int fixedSteps = 0;
    int lastCount = 0;
    std::vector<int> stepsPerFrame;
    float fixedDelta = 0, fixedTimeSeen = 0, frameDelta = 0;
    bool inFixed = false;
};

StepCounter* makeCounter() {
    auto* c = GameObject::create("counter")->addComponent<StepCounter>();
    Engine::runFrame(0.0f);  // start; no time passes
    // The starting frame recorded an entry of 0 steps, which would shift the expected lists by
    // one. It still counts in Time::frameCount().
    c->stepsPerFrame.clear();
    return c;
}

}  // namespace

TEST_F(SceneTest, FixedStepsPerFrameFollowTheAccumulator) {
    struct Case {
        float frameTime;
        int frames;
        std::vector<int> stepsPerFrame;
    };
    // Time too short for a step is carried over. With frames of 0.05 s the first runs 2 steps and
    // leaves 0.01 s, the second has 0.06 s and runs 3, and then the pattern repeats.
    const std::vector<Case> cases = {
        {0.02f, 4, {1, 1, 1, 1}},
        {0.04f, 3, {2, 2, 2}},
        {1.0f / 60.0f, 6, {0, 1, 1, 1, 1, 1}},  // 0.0167, 0.0333, 0.05, 0.0667, 0.0833, 0.1
        {0.01f, 4, {0, 1, 0, 1}},
        {0.05f, 4, {2, 3, 2, 3}},
        {0.1f, 2, {5, 5}},
        {1.0f / 30.0f, 3, {1, 2, 2}},  // 0.0333, 0.0667, 0.1
        {0.0f, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The fixture resets once per test, but these cases share one test. Without a reset here,
        // time left over from one case would add steps to the next.
        Engine::resetForTests();
        StepCounter* counter = makeCounter();
        for (int i = 0; i < c.frames; ++i) Engine::runFrame(c.frameTime);
        EXPECT_EQ(counter->stepsPerFrame, c.stepsPerFrame) << "frame time " << c.frameTime;
    }
}

TEST_F(SceneTest, LongFramesAreCappedAtMaximumDeltaTime) {
    StepCounter* counter = makeCounter();
    Engine::runFrame(1.0f);  // a one-second hitch adds only 0.3333 s of game time
    // 0.3333 / 0.02 is 16.67, so 16 whole steps run and the remainder stays in the accumulator.
    EXPECT_EQ(counter->stepsPerFrame, (std::vector<int>{16}));
    EXPECT_NEAR(Time::deltaTime(), 0.3333f, 1e-6f);
    EXPECT_NEAR(Time::time(), 0.3333f, 1e-6f);
    // The cap applies to game time only; the unscaled clock takes the full second.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 1.0f);
    // Half a second is above the cap too, so both frames add 0.3333 s, and the running total of
    // steps goes from 16 to 33 to 49.
    Engine::runFrame(0.5f);
    Engine::runFrame(0.5f);
    // 0.9999 s of game time in all: 49 whole steps.
    EXPECT_EQ(counter->fixedSteps, 49);
}

TEST_F(SceneTest, FixedStepClocksInsideAndOutsideTheStep) {
    StepCounter* counter = makeCounter();
    frames(3, 0.05f);
    EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f);
    EXPECT_TRUE(counter->inFixed);
    EXPECT_NEAR(counter->fixedTimeSeen, 0.14f, 1e-5f);  // the 7th step
    EXPECT_FLOAT_EQ(counter->frameDelta, 0.05f);
    EXPECT_NEAR(Time::time(), 0.15f, 1e-6f);
    EXPECT_FALSE(Time::inFixedTimeStep());
    // Three frames from the test and one from makeCounter().
    EXPECT_EQ(Time::frameCount(), 4);
}

TEST_F(SceneTest, TimeScaleScalesGameTimeOnly) {
    StepCounter* counter = makeCounter();
    Time::setTimeScale(0.5f);
    frames(4, 0.02f);
    // Four frames of 0.02 s at half scale make 0.04 s of game time, which is two steps.
    EXPECT_EQ(counter->fixedSteps, 2);
    EXPECT_NEAR(Time::time(), 0.04f, 1e-6f);
    EXPECT_NEAR(Time::unscaledTime(), 0.08f, 1e-6f);
    EXPECT_FLOAT_EQ(counter->frameDelta, 0.01f);

    Time::setTimeScale(1e-6f);
    frames(600, 1.0f / 60.0f);  // ten real seconds
    // Ten real seconds at this scale add 0.00001 s of game time, far less than a step.
    EXPECT_EQ(counter->fixedSteps, 2);
    EXPECT_NEAR(Time::time(), 0.04f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime(), 10.08f, 1e-3f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 10.08f, 1e-3f);

    Time::setTimeScale(-1.0f);  // refused: clamped to 0
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Comparisons with NaN are false, so a clamp built on them alone could let it through; the
    // scale must still read 0.
    Time::setTimeScale(std::nanf(""));
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(SceneTest, InjectedClockDrivesRealtimeAndUntimedFrames) {
    double now = 100.0;
    // The clock reads now by reference, so the test moves time by changing the variable. Its value
    // at this point, 100, becomes the zero of realtimeSinceStartup().
    Engine::setClock([&] { return now; });
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.0f);
    Engine::runFrame();  // the first untimed frame has no length
    now += 0.25;
    Engine::runFrame();
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.25f);
    now += 0.5;
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.75f);  // moves within a frame
}

TEST_F(SceneTest, TimeSinceLevelLoadRestartsWithEachLoad) {
    SceneManager::registerScene("one", 0, [] {});
    frames(30, 0.02f);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.6f, 1e-5f);
    SceneManager::loadScene("one");
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0f, 1e-6f);
    frames(5, 0.02f);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.1f, 1e-5f);
    // Loading restarts the level clock but not game time: 0.6 s before the load and 0.1 s after
    // it.
    EXPECT_NEAR(Time::time(), 0.7f, 1e-5f);
}

namespace {

// Damps towards 10 with the default step, as camera and HUD scripts do.
class Damper : public ComponentOf<Damper> {
public:
    void fixedUpdate() override {
        // The velocity starts from zero on each call, so the result depends only on the step that
        // smoothDamp picks by default.
        float v = 0.0f;
        fixedStep = mathf::defaultDeltaTime();
        fixedValue = mathf::smoothDamp(0.0f, 10.0f, v, 0.3f);
    }
    void update() override {
        float v = 0.0f;
        frameStep = mathf::defaultDeltaTime();
        frameValue = mathf::smoothDamp(0.0f, 10.0f, v, 0.3f);
    }
    float fixedStep = 0, fixedValue = 0, frameStep = 0, frameValue = 0;
};

}  // namespace

TEST_F(SceneTest, SmoothDampWithoutAStepUsesTheFrameOrFixedStep) {
    auto* d = GameObject::create("camera")->addComponent<Damper>();
    Time::setTimeScale(0.5f);
    Engine::runFrame(0.1f);  // 0.05 s of game time: two fixed steps
    EXPECT_FLOAT_EQ(d->frameStep, 0.05f);
    // The time scale shortens the frame step but not the fixed step, which stays at 0.02 s.
    EXPECT_FLOAT_EQ(d->fixedStep, 0.02f);
    float v = 0.0f;
    EXPECT_FLOAT_EQ(d->frameValue, mathf::smoothDamp(0.0f, 10.0f, v, 0.3f, mathf::Infinity, 0.05f));
    // Set back to zero so that the second expected value starts from the same velocity as the call
    // in Damper.
    v = 0.0f;
    EXPECT_FLOAT_EQ(d->fixedValue, mathf::smoothDamp(0.0f, 10.0f, v, 0.3f, mathf::Infinity, 0.02f));
}
