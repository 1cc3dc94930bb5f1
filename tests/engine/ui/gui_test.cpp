// The immediate-mode GUI: drawn after the cameras from components' onGui,
// buttons answer in the frame they are let go, sizes are measured.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/gui.h"
#include "engine/ui/ui_sprite.h"

using namespace engine;
using ui_test::UITest;

namespace {

// `clicked` is overwritten on each onGui() call while `clicks` adds up, so a test can check both
// the exact frame of a click and the total.
class DebugPanel : public ComponentOf<DebugPanel> {
public:
    void onGui() override {
        Gui::box({0, 0, 300, 200});
        Gui::label({10, 10, 280, 20}, "Logger active.");
        clicked = Gui::button({10, 100, 100, 40}, "Close");
        if (clicked) ++clicks;
        Gui::textArea({150, 100, 140, 80}, "line one\nline two");
    }
    bool clicked = false;
    int clicks = 0;
};

class GuiTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The render system takes ownership on the next line. This pointer stays behind only for
        // reading statistics and must not be deleted here.
        backend = new HeadlessRenderBackend(1280, 720);
        Engine::addSystem(std::make_unique<RenderSystem>(std::unique_ptr<RenderBackend>(backend)));
    }
    // Gui pixels are top-down; the injector takes bottom-up.
    static Vector2 at(float x, float y) { return {x, Screen::height() - y}; }
    HeadlessRenderBackend* backend = nullptr;
};

TEST_F(GuiTest, ButtonIsTrueOnlyInTheFrameItIsLetGoInside) {
    auto* panel = GameObject::create("debug")->addComponent<DebugPanel>();
    frame();
    EXPECT_GT(backend->stats().overlayQuads, 20);  // box, text, button, text area
    // The point lies inside the Close button, which spans 10 to 110 across and 100 to 140 down. On
    // a screen 720 high it is injected as y = 600.
    Input::injectMousePosition(at(50, 120));
    Input::injectMouseButton(0, true);
    frame();
    EXPECT_FALSE(panel->clicked);
    Input::injectMouseButton(0, false);
    frame();
    // The click is reported in the frame of the release. In the next frame it is false again,
    // although the pointer has not moved.
    EXPECT_TRUE(panel->clicked);
    frame();
    EXPECT_FALSE(panel->clicked);
    EXPECT_EQ(panel->clicks, 1);

    // Pressed outside and let go inside is no click.
    Input::injectMousePosition(at(500, 500));
    Input::injectMouseButton(0, true);
    frame();
    // The pointer reaches the button and lets go within one frame. The press began elsewhere, so
    // the count stays at 1.
    Input::injectMousePosition(at(50, 120));
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_EQ(panel->clicks, 1);

    // A disabled component draws nothing.
    panel->setEnabled(false);
    frame();
    // The count covers one frame and does not add up, so it falls to zero as soon as nothing is
    // drawn.
    EXPECT_EQ(backend->stats().overlayQuads, 0);
}

TEST_F(GuiTest, WidgetTreesAndTheImmediateGuiBothReachTheRenderersOverlay) {
    UIRoot* root = makeRoot();
    auto* s = addWidget<UISprite>(root->gameObject(), "hud", 100, 20);
    s->setAtlas(testAtlas());
    s->setSpriteName("white");
    frame();
    // The UI system counts only widget quads, while the backend counts the whole overlay. One
    // sprite gives 1 in both, and the debug panel added below raises only the backend's number.
    EXPECT_EQ(ui->lastStats().quads, 1);
    EXPECT_EQ(backend->stats().overlayQuads, 1);
    GameObject::create("debug")->addComponent<DebugPanel>();
    frame();
    EXPECT_GT(backend->stats().overlayQuads, 20);
    EXPECT_EQ(ui->lastStats().quads, 1);
}

TEST_F(GuiTest, SizesFollowTheFontSize) {
    Gui::setFontSize(18);
    EXPECT_EQ(Gui::fontSize(), 18);
    Vector2 small = Gui::calcSize("xx Repeated message clamped!");
    Gui::setFontSize(36);
    Vector2 big = Gui::calcSize("xx Repeated message clamped!");
    // The height of one line is the font size plus the padding above and below, so taking off
    // twice the padding leaves 36.
    EXPECT_NEAR(big.y - 2 * Gui::skin().label.padding, 36.0f, 0.01f);
    // The same 4 is taken off both widths so that a fixed margin does not spoil the ratio; the
    // rest should double with the font size.
    EXPECT_NEAR((big.x - 4) / (small.x - 4), 2.0f, 0.1f);
    // At a width of 60 the text needs several lines, so it must come out taller than the single
    // line measured above.
    EXPECT_GT(Gui::skin().label.calcHeight("a long line that must wrap at this width", 60), big.y);
}

}  // namespace
