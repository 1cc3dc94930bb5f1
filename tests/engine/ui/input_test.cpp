// Pointer and touch routing: the front widget takes the press; buttons,
// their click targets, colours and disabled state; sliders and drags.

#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"

using namespace engine;
using ui_test::UITest;

namespace {

// A component with a method the click targets name.
class ClickCounter : public ComponentOf<ClickCounter> {
public:
    // Methods are found by the text registered here, not by their C++ names. A click target naming
    // "countClick" or a message called "onPress" reaches the component only because of these two
    // lines.
    ClickCounter() {
        onMessage("countClick", &ClickCounter::countClick);
        onMessage("onPress", &ClickCounter::onPress);
    }
    void countClick() { ++clicks; }
    void onPress(const MessageArg& a) { presses.push_back(a.as<bool>(false)); }
    // Kept per component, so a cloned object counts its own clicks.
    int clicks = 0;
    std::vector<bool> presses;
};

// Supplies a root 720 virtual pixels high, with buttons placed in coordinates whose origin is the
// centre of the screen.
class InputRoutingTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = makeRoot(720);
    }
    // The sprite is centred on `pos`, so with the default size it reaches 100 to each side and 50
    // up and down. The higher depth is in front where buttons overlap.
    UIButton* button(const std::string& name, int depth, Vector3 pos, float w = 200, float h = 100) {
        UISprite* s = addWidget<UISprite>(root->gameObject(), name, w, h, pos);
        s->setDepth(depth);
        s->setAtlas(testAtlas());
        s->setSpriteName("white");
        return s->gameObject()->addComponent<UIButton>();
    }
    // Root space (virtual pixels, centre origin) to screen pixels for the injector.
    Vector2 screenAt(float x, float y) const { return root->rootToScreen({x, y}); }
    // Press and release get a frame each, so the button passes through its pressed state. The
    // pointer stays at this place afterwards.
    void click(Vector2 at) {
        Input::injectMousePosition(at);
        Input::injectMouseButton(0, true);
        frame();
        Input::injectMouseButton(0, false);
        frame();
    }
    UIRoot* root = nullptr;
};

TEST_F(InputRoutingTest, OverlappingButtonsOnlyTheHigherDepthOneIsClicked) {
    // This button covers -100 to 100 across and -50 to 50 up, and the next one -50 to 150 and -30
    // to 70. The point (20, 10) is therefore in both, and (-90, -40) only in this one.
    UIButton* low = button("low", 1, {0, 0, 0});
    UIButton* high = button("high", 5, {50, 20, 0});
    int lowClicks = 0, highClicks = 0;
    UIEventDelegate::add(low->onClick, [&] { ++lowClicks; });
    UIEventDelegate::add(high->onClick, [&] {
        ++highClicks;
        // current() names the clicked button while its callbacks run, so one shared callback can
        // tell its senders apart.
        EXPECT_EQ(UIButton::current(), high);  // the sender
    });
    frame();
    click(screenAt(20, 10));  // inside both
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    click(screenAt(-90, -40));  // only the low one
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(highClicks, 1);
    // Creation order does not matter: raise the low one above.
    low->getComponent<UIWidget>()->setDepth(9);
    // Depth 9 now beats 5, so the same point goes to the other button.
    click(screenAt(20, 10));
    EXPECT_EQ(lowClicks, 2);
    EXPECT_EQ(highClicks, 1);
}

TEST_F(InputRoutingTest, PanelDepthComesBeforeWidgetDepth) {
    GameObject* front = GameObject::create("front", root->transform());
    // The panel's depth is compared first. The sprite at depth 0 in this panel therefore wins over
    // the button at depth 50, which does not belong to it.
    front->addComponent<UIPanel>()->setDepth(10);
    UISprite* s = addWidget<UISprite>(front, "inFront", 200, 100);
    s->setDepth(0);
    UIButton* a = s->gameObject()->addComponent<UIButton>();
    UIButton* b = button("behind", 50, {0, 0, 0});
    int hitsA = 0, hitsB = 0;
    UIEventDelegate::add(a->onClick, [&] { ++hitsA; });
    UIEventDelegate::add(b->onClick, [&] { ++hitsB; });
    frame();
    click(screenAt(0, 0));
    EXPECT_EQ(hitsA, 1);
    EXPECT_EQ(hitsB, 0);
}

TEST_F(InputRoutingTest, ClickTargetsCallAComponentMethodByName) {
    UIButton* b = button("b", 1, {0, 0, 0});
    GameObject* manager = GameObject::create("manager");
    auto* counter = manager->addComponent<ClickCounter>();
    b->onClick.emplace_back(counter, "countClick");
    // An unknown name is logged and does not stop the valid target listed before it.
    b->onClick.emplace_back(counter, "noSuchMethod");
    LogCapture log;
    frame();
    click(screenAt(0, 0));
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_TRUE(log.contains("manager: no method noSuchMethod for the event"));
    // A target that is gone is skipped.
    destroyImmediate(manager);
    // `counter` was destroyed along with its object, so it must not be read after this point; the
    // click only has to go through without calling it.
    click(screenAt(0, 0));
}

TEST_F(InputRoutingTest, PressAndReleaseReachTheObjectAndShowColours) {
    UIButton* b = button("b", 1, {0, 0, 0});
    // With no fade time the colour changes at once, so it can be compared exactly after a single
    // frame.
    b->duration = 0.0f;
    auto* listener = b->gameObject()->addComponent<ClickCounter>();
    UIWidget* w = b->getComponent<UIWidget>();
    // Set before the first frame; the button returns to this colour when it is back in its normal
    // state.
    w->setColor(Color(0.5f, 0.5f, 0.5f, 1));
    std::vector<std::string> events;
    auto* l = UIEventListener::get(b->gameObject());
    // The same handler is called for both halves of a press, with true on the way down and false
    // on the way up.
    l->onPress = [&](GameObject* sender, bool down) {
        EXPECT_EQ(sender, b->gameObject());
        events.push_back(down ? "press" : "unpress");
    };
    l->onRelease = [&](GameObject*) { events.push_back("release"); };
    l->onClick = [&](GameObject*) { events.push_back("click"); };
    frame();

    Input::injectMousePosition(screenAt(0, 0));
    Input::injectMouseButton(0, true);
    frame();
    EXPECT_EQ(b->state(), UIButton::State::Pressed);
    EXPECT_EQ(w->color(), b->pressed);
    Input::injectMouseButton(0, false);
    frame();
    // Letting go produces three events in a fixed order, with the click last, so a click handler
    // can rely on the release having been handled.
    EXPECT_EQ((std::vector<std::string>{"press", "unpress", "release", "click"}), events);
    // The component on the same object gets the same two calls through its registered "onPress"
    // message, without using the listener.
    EXPECT_EQ((std::vector<bool>{true, false}), listener->presses);
    EXPECT_EQ(b->state(), UIButton::State::Hover);  // the mouse is still over it
    EXPECT_EQ(w->color(), b->hover);

    // The button reaches only 100 across and 50 up from the centre, so this point is well outside
    // it and the hover ends.
    Input::injectMousePosition(screenAt(500, 300));
    frame();
    EXPECT_EQ(b->state(), UIButton::State::Normal);
    EXPECT_EQ(w->color(), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(InputRoutingTest, PressedThenLetGoElsewhereOrDraggedDoesNotClick) {
    UIButton* b = button("b", 1, {0, 0, 0});
    int clicks = 0;
    UIEventDelegate::add(b->onClick, [&] { ++clicks; });
    frame();
    Input::injectMousePosition(screenAt(0, 0));
    Input::injectMouseButton(0, true);
    frame();
    // This is past the button's edge at 100, so the release below happens off the button and gives
    // no click.
    Input::injectMousePosition(screenAt(400, 0));
    frame();
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_EQ(clicks, 0);

    // Dragged away and back: a drag, not a click.
    Input::injectMousePosition(screenAt(0, 0));
    Input::injectMouseButton(0, true);
    frame();
    // 60 is still on the button, so it is the distance moved that turns the press into a drag.
    // Coming back to the starting point does not undo that.
    Input::injectMousePosition(screenAt(60, 0));
    frame();
    Input::injectMousePosition(screenAt(0, 0));
    frame();
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_EQ(clicks, 0);

    // Down and up within one frame still clicks.
    Input::injectMouseButton(0, true);
    // Both changes arrive before the same frame, so looking only at whether the button is held at
    // that moment would lose the press.
    Input::injectMouseButton(0, false);
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputRoutingTest, DisabledButtonLetsThePressThroughAndTouchesWorkLikeTheMouse) {
    UIButton* under = button("under", 1, {0, 0, 0});
    UIButton* over = button("over", 2, {0, 0, 0});
    int underClicks = 0, overClicks = 0;
    UIEventDelegate::add(under->onClick, [&] { ++underClicks; });
    UIEventDelegate::add(over->onClick, [&] { ++overClicks; });
    frame();
    // Both buttons cover the same place and this one is in front. Once disabled it no longer takes
    // the press, which goes on to the one behind.
    over->setIsEnabled(false);
    EXPECT_FALSE(over->isEnabled());
    // The number identifies the finger, and the end of a touch must carry the same one as its
    // beginning.
    Input::injectTouchBegan(3, screenAt(0, 0));
    frame();
    Input::injectTouchEnded(3, screenAt(0, 0));
    frame();
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(overClicks, 0);
    // Enabled again, the front button takes the next touch, and the one behind keeps its count.
    over->setIsEnabled(true);
    Input::injectTouchBegan(4, screenAt(0, 0));
    frame();
    Input::injectTouchEnded(4, screenAt(0, 0));
    frame();
    EXPECT_EQ(overClicks, 1);
}

TEST_F(InputRoutingTest, ButtonDestroyedByItsOwnClickIsSafe) {
    UIButton* b = button("b", 1, {0, 0, 0});
    GameObject* go = b->gameObject();
    // The callback destroys the object that owns the very list of callbacks being run, so the
    // click code must not depend on the button once it returns. The lambda captures the object
    // itself, not the button.
    UIEventDelegate::add(b->onClick, [go] { destroyImmediate(go); });
    frame();
    click(screenAt(0, 0));
    // The destroyed button must also be gone from hit testing.
    EXPECT_EQ(UIEventSystem::raycast(screenAt(0, 0)), nullptr);
}

TEST_F(InputRoutingTest, CollidersOfInactiveOrCollapsedObjectsAreNotHit) {
    UIButton* b = button("b", 1, {0, 0, 0});
    frame();
    EXPECT_EQ(UIEventSystem::raycast(screenAt(0, 0)), b->gameObject());
    b->transform()->setLocalScale(Vector3::zero);
    // There is no frame() between the change and this check, so the raycast has to use the
    // transform as it stands now.
    EXPECT_EQ(UIEventSystem::raycast(screenAt(0, 0)), nullptr);
    // The scale is restored first, so the last check fails to hit only because the object is
    // inactive.
    b->transform()->setLocalScale(Vector3::one);
    b->gameObject()->setActive(false);
    EXPECT_EQ(UIEventSystem::raycast(screenAt(0, 0)), nullptr);
}

TEST_F(InputRoutingTest, SliderFollowsThePointerAlongItsBar) {
    // The bar is 400 wide and centred, so it runs from -200 to 200 and a pointer at x gives (x +
    // 200) / 400.
    UISprite* bg = addWidget<UISprite>(root->gameObject(), "slider", 400, 40);
    bg->setAtlas(testAtlas());
    bg->setSpriteName("white");
    UISprite* fg = addWidget<UISprite>(bg->gameObject(), "fill", 400, 40);
    fg->setAtlas(testAtlas());
    fg->setSpriteName("bar");
    // A filled sprite shows the value through its fill amount, so the widget keeps its full width.
    fg->setType(UISpriteType::Filled);
    // Here the test adds a collider itself, which the button() helper does not do.
    bg->gameObject()->addComponent<UIBoxCollider>();
    UISlider* slider = bg->gameObject()->addComponent<UISlider>();
    slider->backgroundWidget = bg;
    slider->foregroundWidget = fg;
    int changes = 0;
    UIEventDelegate::add(slider->onChange, [&] { ++changes; });
    frame();
    Input::injectMousePosition(screenAt(100, 0));  // three quarters along
    Input::injectMouseButton(0, true);
    frame();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
    EXPECT_NEAR(fg->fillAmount(), 0.75f, 1e-3f);
    // The button is still held, so the slider follows without a new press: (-100 + 200) / 400 is
    // 0.25.
    Input::injectMousePosition(screenAt(-100, 0));
    frame();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
    // The drag goes on after the pointer has left the bar, so the slider can be pulled fully to
    // its end.
    Input::injectMousePosition(screenAt(-900, 0));  // beyond the end: clamped
    frame();
    EXPECT_EQ(slider->value(), 0.0f);
    Input::injectMouseButton(0, false);
    frame();
    // One change for each of 0.75, 0.25 and 0; letting go adds none.
    EXPECT_EQ(changes, 3);
    // Five steps leave four gaps between the values 0, 0.25, 0.5, 0.75 and 1, so 0.3 goes to the
    // nearest one, 0.25.
    slider->numberOfSteps = 5;
    slider->setValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}

}  // namespace

namespace {

TEST_F(InputRoutingTest, ClonedButtonKeepsItsLookAnchorsAndClickTargetsInsideTheCopy) {
    // A grid built from one template button: each copy clicks its own counter.
    UIButton* templ = button("template", 1, {0, 0, 0}, 100, 100);
    auto* counter = templ->gameObject()->addComponent<ClickCounter>();
    // The target is a component on the template itself. In the copy it has to point to the copy's
    // own counter, or both buttons would count in one place.
    templ->onClick.emplace_back(counter, "countClick");
    auto* w = templ->getComponent<UIWidget>();
    // Starting 50 to the left of and below the centre puts this 100 x 100 button exactly on the
    // origin.
    w->leftAnchor.set(root->gameObject(), 0.5f, -50);
    w->bottomAnchor.set(root->gameObject(), 0.5f, -50);
    frame();

    GameObject* copy = Object::instantiate(templ->gameObject(), root->transform());
    copy->setName("vs1");
    auto* cw = copy->getComponent<UIWidget>();
    ASSERT_TRUE(cw);
    EXPECT_EQ(cw->width(), 100.0f);
    // The anchor's target, the root, is outside the copied tree, so the copy still follows it. Its
    // left side moves from -50 to 150, and it now covers 150 to 250, clear of the template. The
    // new offset takes effect only with the update that follows.
    cw->leftAnchor.absolute += 200;
    cw->updateAnchors();
    frame();
    // This is the middle of the copy, and the later click at the origin is the middle of the
    // template. Each must raise only its own counter.
    click(screenAt(200, 0));
    auto* copyCounter = copy->getComponent<ClickCounter>();
    EXPECT_EQ(copyCounter->clicks, 1);
    EXPECT_EQ(counter->clicks, 0);
    click(screenAt(0, 0));
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(copyCounter->clicks, 1);
}

}  // namespace
