// Tweens: timing on unscaled or game time, pause and resume per object,
// completion callbacks that chain, easing and styles.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/tweens.h"
#include "engine/ui/ui_sprite.h"

using namespace engine;
using ui_test::UITest;

namespace {

// Runs tweens frame by frame and checks where they are after a known number of frames. A test
// starts a tween with a begin call, may adjust the returned component before the next frame, then
// steps with frame() and reads the transform or widget that the tween drives. At 1/60 s per frame,
// 0.5 s is 30 frames, and the expected counts and positions follow from that. framesUntil tests
// its condition before each frame, so it returns 0 if already done, and its limit keeps a tween
// that never ends from hanging the run.
class TweenTest : public UITest {
protected:
    GameObject* object(const std::string& name = "menu") { return GameObject::create(name); }
    // Frames of 1/60 s until `done` or `limit` frames; returns how many ran.
    template <class F>
    int framesUntil(F done, int limit = 1000) {
        int n = 0;
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
};

TEST_F(TweenTest, ScaleTweenOnUnscaledTimeCompletesOnTimeWhileTheGameIsFrozen) {
    GameObject* menu = object();
    menu->transform()->setLocalScale(Vector3::zero);
    // The scale is tiny but not zero, so game time practically stands still while unscaled time
    // runs on.
    Time::setTimeScale(1e-6f);
    TweenScale* t = TweenScale::begin(menu, 0.5f, Vector3::one);
    t->ignoreTimeScale = true;
    // The callback captures both by reference and so records the frame in progress. The loop below
    // leaves frames at 30, which is the value seen by the final frame() call after it.
    int finishedAtFrame = -1, frames = 0;
    UIEventDelegate::add(t->onFinished, [&] {
        finishedAtFrame = frames;
        EXPECT_EQ(UITweener::current(), t);
    });
    for (frames = 1; frames <= 29; ++frames) {
        frame();
        ASSERT_EQ(finishedAtFrame, -1) << "finished early at frame " << frames;
    }
    // After 29 of 30 frames the scale is close to one but must not have reached it.
    EXPECT_GT(menu->transform()->localScale().x, 0.9f);
    EXPECT_LT(menu->transform()->localScale().x, 1.0f);
    frame();  // frame 30: 0.5 s of unscaled time
    EXPECT_EQ(finishedAtFrame, 30);
    EXPECT_EQ(menu->transform()->localScale(), Vector3::one);
    EXPECT_FALSE(t->enabled());
    EXPECT_FALSE(UITweener::isTweening(menu));
}

TEST_F(TweenTest, ScaledTimeTweenWaitsForTheGameClock) {
    GameObject* go = object();
    Time::setTimeScale(1e-6f);
    go->addComponent<UIWidget>();
    TweenAlpha* t = TweenAlpha::begin(go, 0.5f, 0.0f);
    t->ignoreTimeScale = false;
    // Sixty frames add up to only about a millionth of a second of game time, so the 0.5 s tween
    // has hardly moved.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_TRUE(UITweener::isTweening(go));
    EXPECT_LT(t->tweenFactor(), 0.001f);
    Time::setTimeScale(1.0f);
    framesUntil([&] { return !UITweener::isTweening(go); });
    EXPECT_FLOAT_EQ(go->getComponent<UIWidget>()->alpha(), 0.0f);
}

TEST_F(TweenTest, PausedTweenDoesNotAdvanceAndResumesWhereItWas) {
    GameObject* go = object();
    TweenPosition* t = TweenPosition::begin(go, 1.0f, Vector3(100, 0, 0));
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_FALSE(t->isPaused());
    float x = go->transform()->localPosition().x;
    EXPECT_NEAR(x, 25.0f, 0.5f);
    UITweener::pauseTweens(go);
    EXPECT_TRUE(t->isPaused());
    // 120 frames are twice the tween's duration, so a tween that ignored the pause would have
    // finished by now.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(go->transform()->localPosition().x, x);
    EXPECT_TRUE(UITweener::isTweening(go));  // paused, not finished
    UITweener::resumeTweens(go);
    int more = framesUntil([&] { return !UITweener::isTweening(go); });
    // 15 of the 60 frames ran before the pause, leaving exactly 45. A different count would mean
    // that paused time was counted.
    EXPECT_EQ(more, 45);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 100.0f);
}

TEST_F(TweenTest, AxisTweenLeavesTheOtherAxesFree) {
    GameObject* go = object();
    go->transform()->setLocalPosition({10, 20, 30});
    // Axis 0 is x. The tween may write only that component, or it would undo the change to y made
    // between frames.
    TweenPosition::beginAxis(go, 0.5f, 0, -250.0f);
    frame();
    go->transform()->setLocalPosition({go->transform()->localPosition().x, 99, 30});  // someone else moves y
    framesUntil([&] { return !UITweener::isTweening(go); });
    EXPECT_EQ(go->transform()->localPosition(), Vector3(-250, 99, 30));
}

TEST_F(TweenTest, CompletionCallbackMayRestartTheSameTween) {
    // The two-sprite carousel pattern: each completion starts the next leg.
    GameObject* go = object();
    int legs = 0;
    // The function refers to itself by reference so that it can register again, and it has to stay
    // in scope while the frames below run.
    std::function<void()> next = [&] {
        ++legs;
        float target = go->transform()->localPosition().x < 0 ? 0.0f : -250.0f;
        TweenPosition* t = TweenPosition::beginAxis(go, 0.25f, 0, target);
        // The fourth completion starts a fifth tween without a callback. legs therefore stays at 4
        // only if the reused component does not keep the callback from the previous leg.
        if (legs < 4) UIEventDelegate::add(t->onFinished, next);
    };
    TweenPosition* first = TweenPosition::beginAxis(go, 0.25f, 0, -250.0f);
    UIEventDelegate::add(first->onFinished, next);
    // Five tweens of 0.25 s take 15 frames each, and 10 spare frames let the last one settle.
    for (int i = 0; i < 5 * 15 + 10; ++i) frame();
    EXPECT_EQ(legs, 4);
    EXPECT_FALSE(UITweener::isTweening(go));
    EXPECT_EQ(go->getComponents<TweenPosition>().size(), 1u);  // one component, reused
}

TEST_F(TweenTest, DelayThenReverseAndStyles) {
    GameObject* go = object();
    TweenAlpha* t = TweenAlpha::begin(go, 0.5f, 0.0f);
    UISprite* s = go->addComponent<UISprite>();
    t->from = 1.0f;
    t->delay = 0.5f;
    // Restarts the tween so that the new start value and delay apply from its first frame.
    t->resetToBeginning();
    // 28 frames are about 0.47 s, just short of the 0.5 s delay.
    for (int i = 0; i < 28; ++i) frame();
    EXPECT_FLOAT_EQ(s->alpha(), 1.0f);  // still in the delay
    framesUntil([&] { return !t->enabled(); });
    EXPECT_FLOAT_EQ(s->alpha(), 0.0f);
    t->playReverse();
    framesUntil([&] { return !t->enabled(); });
    EXPECT_FLOAT_EQ(s->alpha(), 1.0f);

    TweenColor* c = TweenColor::begin(go, 0.5f, Color::red);
    c->from = Color::white;
    c->style = UITweenStyle::PingPong;
    // The first 0.5 s goes from white to red and the next 0.25 s covers half the way back, so
    // green is at 0.5.
    for (int i = 0; i < 45; ++i) frame();  // 0.75 s: on the way back, half-way
    EXPECT_TRUE(c->enabled());
    EXPECT_FALSE(c->isForward());
    EXPECT_NEAR(s->color().g, 0.5f, 0.02f);
}

TEST(TweenEasing, EveryCurveStartsAtZeroAndEndsAtOne) {
    const UITweenMethod methods[] = {UITweenMethod::Linear,    UITweenMethod::EaseIn,   UITweenMethod::EaseOut,
                                     UITweenMethod::EaseInOut, UITweenMethod::BounceIn, UITweenMethod::BounceOut};
    for (auto m : methods) {
        EXPECT_NEAR(UITweener::ease(m, 0.0f), 0.0f, 1e-3f) << static_cast<int>(m);
        EXPECT_NEAR(UITweener::ease(m, 1.0f), 1.0f, 1e-3f) << static_cast<int>(m);
    }
    // At half time a slow start must lie below the straight line, a slow end above it, and the
    // symmetric curve exactly on it.
    EXPECT_LT(UITweener::ease(UITweenMethod::EaseIn, 0.5f), 0.5f);
    EXPECT_GT(UITweener::ease(UITweenMethod::EaseOut, 0.5f), 0.5f);
    EXPECT_NEAR(UITweener::ease(UITweenMethod::EaseInOut, 0.5f), 0.5f, 1e-5f);
}

TEST_F(TweenTest, ZeroDurationArrivesAtOnce) {
    GameObject* go = object();
    TweenScale::begin(go, 0.0f, Vector3(2, 2, 2));
    // No frame() runs before this check, so begin itself has to apply the end value and finish the
    // tween.
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(UITweener::isTweening(go));
}

}  // namespace
