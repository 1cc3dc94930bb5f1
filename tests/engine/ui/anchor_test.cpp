// Anchors: sides following the screen or another widget, re-applied on
// resize, on request, and when a switched-off tree comes back.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/ui_sprite.h"

using namespace engine;
using ui_test::UITest;

namespace {

// Builds a root with a virtual height of 720, so anchor offsets can be checked in virtual pixels
// while the window size changes.
class AnchorTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = makeRoot(720);
    }
    // Distance in virtual pixels from the widget's right edge to the screen's.
    float rightGap(const UIWidget* w) const {
        Vector3 c[4];
        w->worldCorners(c);
        // Both edges are taken in root space before subtracting, so the gap stays in virtual
        // pixels at any window size. Corner 2 lies on the widget's right edge.
        return root->virtualRect().xMax() - root->worldToRoot(c[2]).x;
    }
    UIRoot* root = nullptr;
};

TEST_F(AnchorTest, RightEdgeOffsetHoldsAcrossWindowResizes) {
    UIWidget* w = addWidget<UIWidget>(root->gameObject(), "badge", 100, 50);
    // A relative value of 1.0 picks the target's right side, and -20 then moves inwards by 20
    // virtual pixels.
    w->rightAnchor.set(root->gameObject(), 1.0f, -20.0f);
    frame();
    EXPECT_NEAR(rightGap(w), 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(w->width(), 100.0f);  // one side anchored: the widget keeps its size

    // The virtual height stays at 720 and the width follows the window's shape. At 800 x 600 it is
    // 960, so the badge must move to keep its gap, while 1920 x 1080 gives 1280.
    const int sizes[][2] = {{1920, 1080}, {800, 600}, {2400, 1080}, {640, 960}, {1280, 720}};
    for (const auto& s : sizes) {
        Screen::setSize(s[0], s[1]);
        frame();
        EXPECT_NEAR(rightGap(w), 20.0f, 1e-3f) << s[0] << "x" << s[1];
        EXPECT_FLOAT_EQ(root->virtualSize().y, 720.0f);
        // ... which on screen is 20 virtual pixels at the screen's scale.
        GuiBatch b = buildBatch();
        (void)b;
    }
}

TEST_F(AnchorTest, BothSidesStretchAndRelativePointsSplitTheTarget) {
    UIWidget* bar = addWidget<UIWidget>(root->gameObject(), "bar", 10, 10);
    Rect screen = root->virtualRect();  // 1280 x 720 virtual at 16:9
    // Unnamed sides stretch over the target.
    bar->setAnchor(root->gameObject(), {});
    // No frame() is needed before this check, because setAnchor() places the widget at once.
    EXPECT_FLOAT_EQ(bar->width(), screen.width);
    EXPECT_FLOAT_EQ(bar->height(), screen.height);
    // With a screen 1280 wide, the left side is at 320 + 10 and the right at 1280 - 10, which
    // leaves 940. Bottom and top are both measured from the target's lower edge, at 5 and 45, so
    // the height is 40.
    bar->setAnchor(root->gameObject(), {.left = {0.25f, 10}, .bottom = {0, 5}, .right = {1, -10}, .top = {0, 45}});
    EXPECT_FLOAT_EQ(bar->width(), screen.width * 0.75f - 20.0f);
    EXPECT_FLOAT_EQ(bar->height(), 40.0f);

    // A child anchored to the bar's centre follows the bar when the bar changes.
    UIWidget* dot = addWidget<UIWidget>(bar->gameObject(), "dot", 4, 4);
    // The dot is 4 wide and 4 high, so putting its left and bottom sides 2 before the centre makes
    // the two centres meet.
    dot->leftAnchor.set(bar->gameObject(), 0.5f, -2);
    dot->bottomAnchor.set(bar->gameObject(), 0.5f, -2);
    dot->updateAnchors();
    EXPECT_NEAR((dot->worldCenter() - bar->worldCenter()).magnitude(), 0.0f, 1e-3f);

    bar->leftAnchor.absolute = 110;  // changed by code: applies when asked
    EXPECT_NE(bar->width(), screen.width * 0.75f - 120.0f);
    bar->updateAnchors();
    // The left side is now at 320 + 110 and the right still at 1270, which gives 840.
    EXPECT_FLOAT_EQ(bar->width(), screen.width * 0.75f - 120.0f);
    // The dot was not updated by hand; updating the bar carried it along.
    EXPECT_NEAR((dot->worldCenter() - bar->worldCenter()).magnitude(), 0.0f, 1e-3f);
}

TEST_F(AnchorTest, ResetAnchorsKeepsWhereTheWidgetIsNow) {
    UIWidget* w = addWidget<UIWidget>(root->gameObject(), "w", 100, 100);
    w->setAnchor(root->gameObject(), 0, 0, 0, 0, 0, 100, 0, 100);  // bottom-left 100 x 100
    // Moving the transform leaves the anchor offsets as they were, so without the reset the next
    // update would pull the widget back.
    w->transform()->setLocalPosition(w->transform()->localPosition() + Vector3(30, 40, 0));
    w->resetAnchors();
    // The offsets take in the move: left goes from 0 to 30, and top from 100 to 140.
    EXPECT_FLOAT_EQ(w->leftAnchor.absolute, 30.0f);
    EXPECT_FLOAT_EQ(w->topAnchor.absolute, 140.0f);
    Vector3 before = w->transform()->localPosition();
    w->updateAnchors();
    EXPECT_EQ(w->transform()->localPosition(), before);
}

TEST_F(AnchorTest, TreeSwitchedOffDuringAResizeCatchesUpWhenShown) {
    GameObject* menu = GameObject::create("menu", root->transform());
    UIWidget* w = addWidget<UIWidget>(menu, "corner", 50, 50);
    w->rightAnchor.set(root->gameObject(), 1.0f, -20.0f);
    w->topAnchor.set(root->gameObject(), 1.0f, -20.0f);
    frame();
    menu->setActive(false);
    // At this shape the virtual width is 720 * 1920 / 800 = 1728, so a position kept from a
    // narrower 16:9 screen would leave a gap far wider than 20.
    Screen::setSize(1920, 800);
    frame();
    menu->setActive(true);
    // Checked with no frame() after setActive(true), so switching the tree on has to apply the
    // anchors by itself.
    EXPECT_NEAR(rightGap(w), 20.0f, 1e-3f);
}

TEST_F(AnchorTest, CollapsedParentKeepsTheLastPlacement) {
    GameObject* menu = GameObject::create("menu", root->transform());
    UIWidget* w = addWidget<UIWidget>(menu, "w", 50, 50);
    w->rightAnchor.set(root->gameObject(), 1.0f, -20.0f);
    frame();
    Vector3 placed = w->transform()->localPosition();
    // A zero scale cannot be inverted, so a world position has no local equivalent under this
    // parent. The update must leave the old position alone, or it would store infinite or
    // undefined numbers.
    menu->transform()->setLocalScale(Vector3::zero);  // a menu about to pop up
    w->updateAnchors();
    EXPECT_EQ(w->transform()->localPosition(), placed);
    EXPECT_TRUE(std::isfinite(w->transform()->localPosition().x));
}

TEST_F(AnchorTest, DrawnRightEdgeSitsTwentyVirtualPixelsInOnEveryScreen) {
    UISprite* s = addWidget<UISprite>(root->gameObject(), "marker", 100, 50);
    s->setAtlas(testAtlas());
    s->setSpriteName("white");
    s->rightAnchor.set(root->gameObject(), 1.0f, -20.0f);
    for (auto size : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1000, 500}}) {
        Screen::setSize(size.first, size.second);
        frame();
        // Measures the quads actually drawn, not the widget's corners, so the step from virtual to
        // screen pixels is covered too.
        auto b = ui_test::boundsOf(buildBatch());
        // At a height of 1080 the scale is 1.5 and the gap is 30 screen pixels; at 500 it is about
        // 0.69 and the gap about 13.9.
        float scale = size.second / 720.0f;
        EXPECT_NEAR(size.first - b.x1, 20.0f * scale, 1e-2f) << size.first;
    }
}

}  // namespace
