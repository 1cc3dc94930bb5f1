// The scale tween: its curve, its end, its removal and the sprite forms.

#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::GameObject;

// Collects what a tween hands to its callback in values, one entry per delivered frame, so the
// tests check the curve by index: values[n - 1] belongs to frame n.
class TweenieTest : public MenuTest {
protected:
    std::vector<float> values;
    // The 99 is a requested speed that the expected frame counts show to have no effect. The
    // callback writes into this fixture, so a tween must not tick after the fixture is gone.
    Tweenie* start(float from, float to, bool enabled = true) {
        return Tweenie::makeTweenie()->tween(
            from, to, [this](float v) { values.push_back(v); }, false, 99.0f, "t", enabled);
    }
};

TEST_F(TweenieTest, FollowsTheEasedCurveOvershootsThenSettlesOnTheEnd) {
    struct Case {
        float from, to;
    };
    // A rise, a fall, no distance at all and a negative start. With 2 to 2 the distance d is 0, so
    // each expected value is 2, yet the run must still last its full 52 frames.
    for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, 0.0f}, Case{2.0f, 2.0f}, Case{-3.0f, 5.0f}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        resetAll();
        values.clear();
        Tweenie* t = start(c.from, c.to);
        EXPECT_EQ(t->gameObject()->name(), "Tweener");
        // The tween's object is destroyed during the case, so its end is read through a handle,
        // which turns false, and not through t.
        const engine::Handle<Tweenie> h(t);
        const float d = c.to - c.from;
        // The counter passes pi/2 in frame 51 (2 x 51 / 64 > 1.5708).
        frames(51);
        ASSERT_EQ(values.size(), 51u) << "the rate stays 2 per second whatever speed is asked";
        // At 2 per second and 64 frames per second the counter grows by 1/32 a frame: 0.5 at index
        // 15 and 1.0 at index 31.
        EXPECT_NEAR(values[15], c.from + d * riseAfter(16), 1e-4f);
        EXPECT_NEAR(values[31], c.to, 1e-4f) << "half a second: the end value, moving fastest";
        EXPECT_NEAR(values[50], c.to + 0.7812f * d, 1e-3f) << "the overshoot at counter pi/2";
        EXPECT_TRUE(h->ticked);
        frame();
        EXPECT_EQ(values.back(), c.to) << "exactly the end value, one frame later";
        EXPECT_TRUE(h->finished);
        EXPECT_TRUE(h->enabled());
        frame();
        EXPECT_EQ(values.size(), 52u);
        EXPECT_FALSE(h->enabled()) << "off the frame after the end";
        ASSERT_TRUE(h);
        // These 12 frames are 0.1875 s, just short of the 0.2 s; the 2 after them make 0.219 s,
        // just past it.
        frames(12);
        EXPECT_TRUE(h) << "its object stays 0.2 s";
        frames(2);
        EXPECT_FALSE(h);
    }
}

TEST_F(TweenieTest, AFrameLongerThanTheRunDeliversTheOvershootThenTheEnd) {
    start(0.0f, 1.0f);
    // One second would carry the counter to 2, beyond pi/2, but the expected value is still the
    // one at pi/2, so a long frame must not run further along the curve.
    frame(1.0f);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 1.7812f, 1e-3f);
    frame(1.0f);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], 1.0f);
}

TEST_F(TweenieTest, RunsOnUnscaledTime) {
    engine::Time::setTimeScale(0.0f);
    start(0.0f, 1.0f);
    frames(16);
    ASSERT_EQ(values.size(), 16u);
    EXPECT_NEAR(values.back(), riseAfter(16), 1e-4f);
}

TEST_F(TweenieTest, ATweenStartedDisabledDeliversNothingAndGoes) {
    const engine::Handle<Tweenie> h(start(0.0f, 1.0f, false));
    EXPECT_FALSE(h->enabled());
    // 20 frames are about 0.31 s, longer than the 0.2 s a finished tween's object stays.
    frames(20);
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(h);
}

TEST_F(TweenieTest, WithNeitherCallbackNorTargetItSwitchesOff) {
    Tweenie* t = Tweenie::makeTweenie();
    const engine::Handle<Tweenie> h(t);
    frame();
    EXPECT_FALSE(h->enabled());
    frames(20);
    EXPECT_FALSE(h);
}

TEST_F(TweenieTest, SpriteFormsMoveOrScaleTheirTarget) {
    GameObject* sprite = GameObject::create("sprite");
    sprite->transform()->setLocalPosition({3.7f, 8.6f, 2.0f});

    Tweenie* x = Tweenie::makeTweenie()->tweenSprite(0.0f, 10.0f, sprite, true, true, 1.0f, true);
    // x mode replaces x alone and keeps its fraction; y stays at 8.6.
    x->setPos(4.5f);
    EXPECT_EQ(sprite->transform()->localPosition(), engine::Vector3(4.5f, 8.6f, 2.0f));

    Tweenie* y = Tweenie::makeTweenie()->tweenSprite(0.0f, 10.0f, sprite, false, true, 1.0f, true);
    // Depends on the x of 4.5 left by the step above: flooring turns it into 4, and 6.8 into 6.
    y->setPos(6.8f);
    EXPECT_EQ(sprite->transform()->localPosition(), engine::Vector3(4.0f, 6.0f, 2.0f)) << "y mode floors x and y";

    // The factor 4 multiplies both ends, 1 to 4 and 2 to 8, but the final scale is 2, so it is
    // divided out again when the scale is applied.
    Tweenie* s = Tweenie::makeTweenie()->scaleTweenSprite(1.0f, 2.0f, sprite, 4.0f, true);
    EXPECT_EQ(s->startPos, 4.0f);
    EXPECT_EQ(s->endPos, 8.0f);
    frames(60);
    EXPECT_EQ(sprite->transform()->localScale(), engine::Vector3(2, 2, 2));

    // A target that is gone ends the tween.
    Tweenie* lost = Tweenie::makeTweenie()->tweenSprite(0.0f, 1.0f, sprite, true, true, 1.0f, true);
    const engine::Handle<Tweenie> h(lost);
    engine::Object::destroyImmediate(sprite);
    frame();
    EXPECT_FALSE(h->enabled());
}

}  // namespace
}  // namespace menus_test
