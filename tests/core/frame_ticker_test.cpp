#include "core/frame_ticker.h"

#include "engine/audio/audio_listener.h"
#include "tests/core/core_fixture.h"

namespace {

class FrameTickerTest : public CoreTest {};

TEST_F(FrameTickerTest, ScaleFromTheFlags) {
    struct Case {
        const char* name;
        bool pause, backScreen, endLives;
        float target;
        float scale;
        bool noEffects;
    };
    const Case cases[] = {
        {"normal play", false, false, false, 1.0f, 1.0f, true},
        {"slow motion", false, false, false, 0.25f, 0.25f, false},
        {"almost normal is still slow motion", false, false, false, 0.999f, 0.999f, false},
        {"paused", true, false, false, 1.0f, 1e-6f, false},
        {"paused during slow motion", true, false, false, 0.25f, 1e-6f, false},
        {"quit dialog", false, true, false, 1.0f, 1e-6f, false},
        {"quit dialog during slow motion", false, true, false, 0.5f, 1e-6f, false},
        {"end of lives", false, false, true, 1.0f, 1e-6f, true},
        {"end of lives during slow motion", false, false, true, 0.5f, 1e-6f, false},
        {"all three", true, true, true, 0.5f, 1e-6f, false},
    };
    for (const Case& c : cases) {
        FrameTicker::doingPause = c.pause;
        FrameTicker::doingBackScreen = c.backScreen;
        FrameTicker::endLivesScreen = c.endLives;
        FrameTicker::tutorialTarg = c.target;
        EXPECT_FLOAT_EQ(FrameTicker::wantedScale(), c.scale) << c.name;
        EXPECT_EQ(FrameTicker::noEffects(), c.noEffects) << c.name;
        EXPECT_EQ(FrameTicker::doingTutorial(), c.target != 1.0f) << c.name;
    }
}

TEST_F(FrameTickerTest, EveryFrameWritesTheScaleAndUnpausingReturnsToSlowMotion) {
    engine::GameObject::create("ticker")->addComponent<FrameTicker>();
    FrameTicker::tutorialTarg = 0.5f;
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);

    FrameTicker::doPause(true);
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1e-6f);

    FrameTicker::doPause(false);
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);

    // Nothing else may hold a scale for longer than a frame.
    engine::Time::setTimeScale(3.0f);
    frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(FrameTickerTest, FrozenWorldKeepsUnscaledTimeRunning) {
    engine::GameObject::create("ticker")->addComponent<FrameTicker>();
    frame();
    FrameTicker::doingBackScreen = true;
    frame();  // the freeze takes hold from this frame's update on
    const float gameTime = engine::Time::time();
    const float realTime = engine::Time::unscaledTime();
    frames(60);
    EXPECT_LT(engine::Time::time() - gameTime, 0.001f);
    EXPECT_NEAR(engine::Time::unscaledTime() - realTime, 1.0f, 0.01f);
}

TEST_F(FrameTickerTest, FirstPhysicsStepWritesTheDefaultScaleOnce) {
    auto* ticker = engine::GameObject::create("ticker")->addComponent<FrameTicker>();
    FrameTicker::defaultScale = 0.75f;
    ticker->fixedUpdate();
    EXPECT_FALSE(ticker->firstFrame);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.75f);
    engine::Time::setTimeScale(0.3f);
    ticker->fixedUpdate();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
}

TEST_F(FrameTickerTest, AudioPauseFollowsTheLastCall) {
    FrameTicker::doPause(true);
    FrameTicker::doEndLive(true);
    EXPECT_TRUE(engine::AudioListener::pause());
    // Leaving the end-of-lives screen resumes audio even though the game is still paused.
    FrameTicker::doEndLive(false);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_TRUE(FrameTicker::doingPause);
    EXPECT_FLOAT_EQ(FrameTicker::wantedScale(), 1e-6f);
    // The quit dialog's freeze never touches audio.
    FrameTicker::doingBackScreen = true;
    EXPECT_FALSE(engine::AudioListener::pause());
}

}  // namespace
