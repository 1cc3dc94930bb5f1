/*
 * Checks how the ticker turns its static flags into a time scale, when that scale is written to
 * the engine, and which holds silence the audio. The first and last tests work on the static
 * functions alone, with no ticker object. The others create one, because the scale reaches the
 * engine's clock through its frame update or its first physics step. The flags are class-wide, so
 * each test relies on the fixture's reset to start from normal play.
 */
#include "core/frame_ticker.h"

#include "engine/audio/audio_listener.h"
#include "tests/core/core_fixture.h"

namespace {

class FrameTickerTest : public CoreTest {};

TEST_F(FrameTickerTest, ScaleFromTheFlags) {
    // The four flags and the slow-motion target go in; the scale and noEffects come out. Any one
    // flag wins over slow motion and gives 1e-6, not zero.
    struct Case {
        const char* name;
        bool pause, backScreen, endLives, focus;
        float target;
        float scale;
        bool noEffects;
    };
    // In these rows noEffects holds only at a target of exactly 1, and of the four flags only the
    // end-of-lives screen leaves it true.
    const Case cases[] = {
        {"normal play", false, false, false, false, 1.0f, 1.0f, true},
        {"slow motion", false, false, false, false, 0.25f, 0.25f, false},
        {"almost normal is still slow motion", false, false, false, false, 0.999f, 0.999f, false},
        {"paused", true, false, false, false, 1.0f, 1e-6f, false},
        {"paused during slow motion", true, false, false, false, 0.25f, 1e-6f, false},
        {"quit dialog", false, true, false, false, 1.0f, 1e-6f, false},
        {"quit dialog during slow motion", false, true, false, false, 0.5f, 1e-6f, false},
        {"end of lives", false, false, true, false, 1.0f, 1e-6f, true},
        {"end of lives during slow motion", false, false, true, false, 0.5f, 1e-6f, false},
        {"focus lost", false, false, false, true, 1.0f, 1e-6f, false},
        {"focus lost during slow motion", false, false, false, true, 0.5f, 1e-6f, false},
        {"all four", true, true, true, true, 0.5f, 1e-6f, false},
    };
    for (const Case& c : cases) {
        // All five inputs are written for every row, so nothing carries over from the row before.
        FrameTicker::doingPause = c.pause;
        FrameTicker::doingBackScreen = c.backScreen;
        FrameTicker::endLivesScreen = c.endLives;
        FrameTicker::focusPause = c.focus;
        FrameTicker::tutorialTarg = c.target;
        EXPECT_FLOAT_EQ(FrameTicker::wantedScale(), c.scale) << c.name;
        EXPECT_EQ(FrameTicker::frozen(), c.scale == 1e-6f) << c.name;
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

    // The slow-motion target was never touched by the pause, so releasing it brings back 0.5 and
    // not 1.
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
    // Sixty frames of 1/60 s at a scale of 1e-6 add about a millionth of a second of game time,
    // while unscaled time moves on by a full second.
    EXPECT_LT(engine::Time::time() - gameTime, 0.001f);
    EXPECT_NEAR(engine::Time::unscaledTime() - realTime, 1.0f, 0.01f);
}

TEST_F(FrameTickerTest, FirstPhysicsStepWritesTheDefaultScaleOnce) {
    auto* ticker = engine::GameObject::create("ticker")->addComponent<FrameTicker>();
    FrameTicker::defaultScale = 0.75f;
    // Called directly, with no frame run, so the per-frame update can't overwrite the scale being
    // checked.
    ticker->fixedUpdate();
    EXPECT_FALSE(ticker->firstFrame);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.75f);
    // A different value is put in between, so a second write of 0.75 would show.
    engine::Time::setTimeScale(0.3f);
    ticker->fixedUpdate();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
}

// Audio is held while any of the player's pause, the focus pause and the
// end-of-lives screen holds, whichever order they come and go in; the quit
// dialog freezes the world but never touches audio.
TEST_F(FrameTickerTest, AudioIsHeldWhileAnyHolderHolds) {
    using Call = void (*)(bool);
    const Call pause = &FrameTicker::doPause;
    const Call endLives = &FrameTicker::doEndLive;
    const Call focusLost = &FrameTicker::doFocusPause;
    struct Step {
        const char* name;
        Call call;
        bool value;
        bool audioHeld;
    };
    // The rows build on one another and their order matters: each starts from the holds left by
    // the row before. In the third, leaving the end-of-lives screen keeps audio held because the
    // pause from the first is still on.
    const Step steps[] = {
        {"paused", pause, true, true},
        {"end of lives over the pause", endLives, true, true},
        {"end of lives left while still paused", endLives, false, true},
        {"focus lost while paused", focusLost, true, true},
        {"unpaused while out of focus", pause, false, true},
        {"focus back", focusLost, false, false},
        {"end of lives alone", endLives, true, true},
        {"focus lost on the end-of-lives screen", focusLost, true, true},
        {"focus back on the end-of-lives screen", focusLost, false, true},
        {"end of lives left", endLives, false, false},
        {"unpausing what was not paused", pause, false, false},
    };
    for (const Step& s : steps) {
        s.call(s.value);
        EXPECT_EQ(engine::AudioListener::pause(), s.audioHeld) << s.name;
        // Frozen and held agree here because the quit dialog, which freezes without holding audio,
        // takes no part in the table.
        EXPECT_EQ(FrameTicker::frozen(), s.audioHeld) << s.name;
    }

    // With the dialog up, a pause comes and goes: audio is released, but the scale stays at 1e-6
    // because the dialog still freezes the world.
    FrameTicker::doingBackScreen = true;
    FrameTicker::doPause(true);
    FrameTicker::doPause(false);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_FLOAT_EQ(FrameTicker::wantedScale(), 1e-6f);
}

}  // namespace
