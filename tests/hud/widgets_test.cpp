// The small widget behaviours: follow target in its band, flasher, bounce,
// carousel, scroller, invisible prop and team arrow.

#include <algorithm>
#include <cmath>

#include "core/frame_ticker.h"
#include "core/screen_manager.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "hud/team_arrow.h"
#include "hud/ui_follow_target.h"
#include "hud/unlock_animation_button.h"
#include "hud/widget_motion.h"
#include "tests/hud/hud_fixture.h"

namespace hud_test {
namespace {

// Drives each widget component with frame() and run(), and reads the positions, alphas, sprite
// names or anchors it leaves. SetUp() makes a root 720 units high on layer 5 with a UI camera, and
// sprite() hangs widgets under it, so expected positions are in root units with 0 in the middle.
// Components that need other objects get them through their fields, some while the parent is still
// inactive, and start once it is activated. The team arrow is tried on a car outside that tree.
class WidgetsTest : public HudTest {
protected:
    engine::UIRoot* root = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        GameObject* o = GameObject::create("UI Root");
        o->setLayer(5);
        root = o->addComponent<engine::UIRoot>();
        root->manualHeight = 720;
        o->addComponent<engine::UICamera>();
    }
    // Without a parent the sprite goes straight under the root, so SetUp() must have run.
    engine::UISprite* sprite(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = GameObject::create(name, (parent ? parent : root->gameObject())->transform());
        o->setLayer(5);
        return o->addComponent<engine::UISprite>();
    }
};

TEST_F(WidgetsTest, AFollowedMarkerKeepsToItsBandAndComesBackMirroredFromBehindTheCamera) {
    GameObject* eye = GameObject::create("game camera");
    // Mask 1 covers layer 0 alone, so this camera leaves out the UI on layer 5.
    eye->addComponent<engine::Camera>()->cullingMask = 1;
    GameObject* target = GameObject::create("rival");
    engine::UISprite* marker = sprite("marker");
    auto* follow = marker->gameObject()->addComponent<UIFollowTarget>();

    // Without a target it only counts down.
    follow->showTime = 1.0f;
    // Thirty frames are half a second, and the marker must not move during them.
    frames(30);
    EXPECT_NEAR(follow->showTime, 0.5f, 0.02f);
    EXPECT_EQ(marker->transform()->localPosition(), Vector3::zero);

    follow->target = target->transform();
    follow->XStart();
    // The bottom edge is at -360, so the band is -300 to -200. A target level with the camera
    // would sit at 0 and is held at -200. One behind goes to the lower limit and keeps its true
    // side, although projecting a point behind a camera flips its x.
    const struct {
        const char* name;
        Vector3 at;
        float y;
        int side;  // sign of x, 0 for the middle
    } cases[] = {
        // 720 high: the band runs from 60 to 160 above the bottom edge.
        {"high up ahead", {0, 30, 10}, -200, 0},
        {"low ahead", {0, -30, 10}, -300, 0},
        {"ahead to the right", {5, 0, 10}, -200, 1},
        {"behind to the left", {-5, 0, -10}, -300, -1},
        {"behind to the right", {5, 0, -10}, -300, 1},
    };
    for (const auto& c : cases) {
        target->transform()->setPosition(c.at);
        frame();
        const Vector3 p = marker->transform()->localPosition();
        EXPECT_FLOAT_EQ(p.y, c.y) << c.name;
        if (c.side == 0) EXPECT_NEAR(p.x, 0.0f, 1.0f) << c.name;
        else EXPECT_EQ(p.x > 0.0f ? 1 : -1, c.side) << c.name;
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_FALSE(marker->hidden()) << c.name;
    }
    // The x is drawn in towards the middle.
    target->transform()->setPosition({5, 0, 10});
    frame();
    // Viewport x runs from 0 to 1 across the virtual rectangle. It is turned into root units,
    // rounded down, and only then scaled by 0.64; rounding after the scaling would give other
    // values.
    const Vector3 vp = eye->getComponent<engine::Camera>()->worldToViewportPoint({5, 0, 10});
    const float unscaled = root->virtualRect().x + vp.x * root->virtualRect().width;
    EXPECT_NEAR(marker->transform()->localPosition().x, std::floor(unscaled) * 0.64f, 0.01f);
}

TEST_F(WidgetsTest, TheFirstPlayHintPulsesBlinksAndLeavesOnceTheLevelSelectOpens) {
    openTickGate();
    GameObject* holder = GameObject::create("screens");
    // The manager sits on an inactive object, so it does not tick and loadInFrames stays as the
    // test sets it. Instance is assigned by hand.
    holder->setActive(false);
    Screen_Manager::Instance = holder->addComponent<Screen_Manager>();
    Screen_Manager::Instance->loadInFrames = 2.8f;
    GameObject* hint = GameObject::create("hint", root->transform());
    engine::UISprite* words = sprite("words", hint);
    engine::UISprite* pointer = sprite("pointer", hint);
    auto* flasher = hint->addComponent<UIFLasher>();
    flasher->alphaBit = words;
    flasher->blinkyBit = pointer;

    // Toggles only once strictly more than 0.25 s has gathered.
    frame(0.125f);
    // Two steps make exactly 0.25, which is not enough. 0.125 is exact in binary, so no rounding
    // tips it over; the third step toggles.
    frame(0.125f);
    EXPECT_FLOAT_EQ(pointer->alpha(), 1.0f);
    EXPECT_FALSE(flasher->flipFlop);
    frame(0.125f);
    EXPECT_TRUE(flasher->flipFlop);
    EXPECT_FLOAT_EQ(pointer->alpha(), 1.0f);
    frames(3, 0.125f);
    EXPECT_FALSE(flasher->flipFlop);
    // The dark half of the blink is almost zero, not zero.
    EXPECT_FLOAT_EQ(pointer->alpha(), 0.00001f);
    const float a = words->alpha();
    EXPECT_GE(a, 0.5f);
    EXPECT_LE(a, 1.0f);

    // A negative loadInFrames makes the hint switch itself off; the 2.8 above kept it up.
    Screen_Manager::Instance->loadInFrames = -1.0f;
    frame();
    EXPECT_FALSE(hint->activeSelf());
}

TEST_F(WidgetsTest, BounceWithOnlyTheScalePulsesBetweenFourFifthsAndSixFifthsAlsoWhenFrozen) {
    engine::UISprite* s = sprite("bouncer");
    auto* bounce = s->gameObject()->addComponent<SinBounceUI>();
    bounce->doPosition = bounce->doRotation = bounce->doRotationX = bounce->doRotationZ = false;
    // The pulse must reach both extremes under the frozen scale, so it cannot run on scaled time.
    engine::Time::setTimeScale(FrameTicker::frozenScale);
    float lo = 10, hi = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        lo = std::min(lo, s->transform()->localScale().x);
        hi = std::max(hi, s->transform()->localScale().x);
    }
    EXPECT_NEAR(lo, 0.8f, 0.01f);
    EXPECT_NEAR(hi, 1.2f, 0.01f);
    EXPECT_EQ(s->transform()->localPosition(), Vector3::zero);
}

TEST_F(WidgetsTest, TheCarouselStepsBothWaysThroughTheCarsAndPausesWhenOff) {
    GameObject* button = GameObject::create("garage", root->transform());
    button->setActive(false);
    engine::UISprite* front = sprite("front", button);
    engine::UISprite* behind = sprite("behind", button);
    behind->transform()->setLocalPosition({250, 0, 0});
    auto* carousel = button->addComponent<UnlockAnimationButton>();
    carousel->carSprites = {"car0", "car1", "car2"};
    carousel->sprite_1 = front;
    carousel->sprite_2 = behind;
    front->setSpriteName("car0");
    behind->setSpriteName("car1");
    // Activated last, so the carousel starts with its sprites, names and places already set.
    button->setActive(true);

    // Each slide takes 1.5 s; just after the first, the cars have swapped: the
    // front one has gone out left and comes back from behind with the car
    // before it, the other has come in and now leaves in turn.
    run(1.55f);
    EXPECT_NEAR(front->transform()->localPosition().x, 250.0f, 10.0f);
    // This sprite began as car0 and steps back, wrapping to the end of the list.
    EXPECT_EQ(front->spriteName(), "car2");
    EXPECT_NEAR(behind->transform()->localPosition().x, 0.0f, 10.0f);
    // Just below 0: the 0.05 s beyond the first slide has already begun to carry it out to the
    // left.
    EXPECT_LT(behind->transform()->localPosition().x, 0.0f);
    EXPECT_EQ(behind->spriteName(), "car1");
    run(1.5f);
    EXPECT_NEAR(front->transform()->localPosition().x, 0.0f, 10.0f);
    EXPECT_NEAR(behind->transform()->localPosition().x, 250.0f, 10.0f);
    // This sprite steps forward, from car1 to car2, where the other stepped back. With three cars
    // the two now show the same one.
    EXPECT_EQ(behind->spriteName(), "car2");
    EXPECT_EQ(front->spriteName(), "car2");

    // Off, the tweens hold still.
    engine::LogCapture log;
    carousel->setEnabled(false);
    EXPECT_TRUE(log.contains("DISABLE TWEEN"));
    const float x = front->transform()->localPosition().x;
    run(0.5f);
    EXPECT_FLOAT_EQ(front->transform()->localPosition().x, x);
    carousel->setEnabled(true);
    run(0.5f);
    EXPECT_NE(front->transform()->localPosition().x, x);
}

TEST_F(WidgetsTest, OneCarShowsOnBothSpritesAndNoCarsIsSaidOnce) {
    for (size_t cars : {1u, 0u}) {
        // Run again so that each row has its own root for the button and sprites to hang under.
        SetUp();
        engine::LogCapture log;
        GameObject* button = GameObject::create("garage", root->transform());
        button->setActive(false);
        auto* carousel = button->addComponent<UnlockAnimationButton>();
        carousel->sprite_1 = sprite("front", button);
        carousel->sprite_2 = sprite("behind", button);
        carousel->sprite_2->transform()->setLocalPosition({250, 0, 0});
        if (cars) carousel->carSprites = {"only"};
        button->setActive(true);
        // Long enough for two slides of 1.5 s, so both sprites have come to a change of car: a
        // single car wraps to itself, and an empty list is still reported only once.
        run(3.2f);
        if (cars) {
            EXPECT_EQ(carousel->sprite_1->spriteName(), "only");
            EXPECT_EQ(carousel->sprite_2->spriteName(), "only");
        } else {
            EXPECT_EQ(log.count("no car sprites"), 1u);
        }
    }
}

TEST_F(WidgetsTest, ThePropIsInvisibleAndTheScrollerDriftsWithoutResizing) {
    engine::UISprite* prop = sprite("prop");
    prop->gameObject()->addComponent<UIProp>();
    frame();
    EXPECT_EQ(prop->alpha(), 0.0f);

    engine::UILabel* title = GameObject::create("title", root->transform())->addComponent<engine::UILabel>();
    // The sides lie 200 either side of the middle, the top and bottom 90 and 170 below the top
    // edge: 400 by 80. The drift moves the left offset 10 either way around -200.
    title->setAnchor(root->gameObject(), {.left = {0.5f, -200}, .bottom = {1, -170}, .right = {0.5f, 200}, .top = {1, -90}});
    title->gameObject()->addComponent<NGUIScroller>();
    frame();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 240; ++i) {
        frame();
        lo = std::min(lo, title->leftAnchor.absolute);
        hi = std::max(hi, title->leftAnchor.absolute);
        // Opposite edges have to move together; if one lagged, the title would change size as it
        // drifts.
        EXPECT_NEAR(title->rightAnchor.absolute - title->leftAnchor.absolute, 400.0f, 1e-3f);
        EXPECT_NEAR(title->topAnchor.absolute - title->bottomAnchor.absolute, 80.0f, 1e-3f);
    }
    EXPECT_NEAR(lo, -210.0f, 0.2f);
    EXPECT_NEAR(hi, -190.0f, 0.2f);
    EXPECT_NEAR(title->width(), 400.0f, 1e-3f);
}

TEST_F(WidgetsTest, TheTeamArrowBobsAndStaysLevelOnARollingCar) {
    GameObject* car = GameObject::create("car");
    GameObject* arrowObject = GameObject::create("team_arrow", car->transform());
    // The resting height is set before the component is added; the bob goes one unit either way
    // from it, 2 to 4.
    arrowObject->transform()->setLocalPosition({0, 3, 0});
    arrowObject->addComponent<TeamArrow>();
    car->transform()->setEulerAngles({0, 0, 40});
    float lo = 10, hi = -10;
    for (int i = 0; i < 400; ++i) {
        frame();
        lo = std::min(lo, arrowObject->transform()->localPosition().y);
        hi = std::max(hi, arrowObject->transform()->localPosition().y);
        // Checked on every frame: the arrow's own rotation has to undo the 40 degrees of roll it
        // inherits from the car.
        EXPECT_GT(arrowObject->transform()->up().y, 0.9999f);
    }
    EXPECT_NEAR(lo, 2.0f, 0.01f);
    EXPECT_NEAR(hi, 4.0f, 0.01f);
}

}  // namespace
}  // namespace hud_test
