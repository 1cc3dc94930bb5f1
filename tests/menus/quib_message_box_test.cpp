// The message box as built for the first scene: filled by the manager, closed
// by a real click on its buttons, callbacks after the pop-down has started.

#include "content/src/menus/menus.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_root.h"
#include "menus/quib_message_box.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::GameObject;

// Runs the message box inside the real menu tree on a headless engine. The fixture builds the
// widget root and menus and looks up the one box object. Each test opens it through the manager,
// answers it with an injected mouse click or a direct buttonPressed call, and steps frames until
// the box reaches the state it wants to check. That same object serves every message within a
// test, so button names and callbacks from one message could leak into the next, and several tests
// look for exactly that.
class MessageBoxTest : public MenuTest {
protected:
    // Statics are reset before the screen size is set, so leftovers from an earlier test cannot
    // mix with the 1280x720 used here. A failed assert in SetUp makes gtest skip the test body, so
    // the tests use box without checking it for null.
    void SetUp() override {
        MenuTest::SetUp();
        resetPlatform();
        engine::Screen::setSize(1280, 720);
        engine::Engine::addSystem(std::make_unique<engine::HeadlessPlatformSystem>());
        engine::Engine::addSystem(std::make_unique<engine::UISystem>());
        GameObject* rootObject = GameObject::create("UI Root");
        root = rootObject->addComponent<engine::UIRoot>();
        buildMenus(rootObject);
        // The cast also gives null when a menu of that name exists but has another class.
        box = dynamic_cast<Quib_MessageBox*>(manager()->getMenu("quib_messagebox"));
        ASSERT_NE(box, nullptr);
    }
    // The second reset keeps this test's screen size and injected mouse state from reaching the
    // next test in the process.
    void TearDown() override {
        MenuTest::TearDown();
        resetPlatform();
    }
    static void resetPlatform() {
        engine::Input::resetStatics();
        engine::Screen::resetStatics();
        engine::Camera::resetStatics();
        engine::RenderSystem::resetStatics();
    }

    // A press and release over the centre of a button's widget.
    void click(const QuibButton* button) {
        // The widget's world position goes through root space to screen coordinates, the space in
        // which the mouse position is injected; depth is dropped on the way.
        const engine::Vector3 at = root->worldToRoot(button->transform()->position());
        const engine::Vector2 screen = root->rootToScreen({at.x, at.y});
        engine::Input::injectMousePosition(screen);
        // Press and release each get a frame of their own, so the UI meets the button down first
        // and up afterwards.
        engine::Input::injectMouseButton(0, true);
        frame();
        engine::Input::injectMouseButton(0, false);
        frame();
    }

    // Both pointers refer to components in the test's scene and own nothing.
    engine::UIRoot* root = nullptr;
    Quib_MessageBox* box = nullptr;
};

TEST_F(MessageBoxTest, OkBoxShowsOneButtonAndItsClickPopsDownBeforeTheCallback) {
    std::vector<QuibMenu::stateType> seen;
    // The callback records the box's state at the moment it runs, so the order of closing and
    // calling can be checked afterwards. Passing "empty" as the last argument leaves the button
    // object's name alone.
    manager()->messageBoxOK("Garage", "Not enough money", [&] { seen.push_back(box->state()); }, "Fine", "empty");
    EXPECT_EQ(box->title->text(), "Garage");
    EXPECT_EQ(box->body->text(), "Not enough money");
    EXPECT_EQ(box->lbl_ok->text(), "Fine");
    EXPECT_TRUE(box->btn_ok->gameObject()->activeSelf());
    EXPECT_FALSE(box->btn_no->gameObject()->activeSelf());
    EXPECT_FALSE(box->btn_yes->gameObject()->activeSelf());
    EXPECT_EQ(box->btn_ok->gameObject()->name(), "btn_ok");
    EXPECT_EQ(manager()->getCurrentMenuName(), "quib_messagebox");
    ASSERT_GT(framesUntil(box, QuibMenu::state_up), 0);
    frames(30);  // the click guard's own tween has settled

    engine::LogCapture log;
    click(box->btn_ok.get());
    // The "(ok)" in the log line is the action the click delivered, the same string later tests
    // hand straight to buttonPressed.
    EXPECT_TRUE(log.contains("Unhandled buttonpress() on quib_messagebox (Quib_MessageBox) (ok)"));
    // One entry means one call, and its value shows the pop-down had already begun.
    EXPECT_EQ(seen, std::vector<QuibMenu::stateType>{QuibMenu::popping_down});
    framesUntil(box, QuibMenu::state_down);
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MessageBoxTest, EachButtonRunsOnlyItsOwnCallback) {
    struct Case {
        bool yesNo;
        const char* press;
        std::string called;  // "" for none
    };
    // The third and fifth cases press a button their box does not offer: nothing is called, yet
    // the box still closes. The fifth also follows yes/no boxes, so a "yes" callback left over
    // from them would show up here.
    const std::vector<Case> cases = {
        {true, "yes", "yes"}, {true, "no", "no"}, {true, "ok", ""}, {false, "ok", "ok"}, {false, "yes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.yesNo ? "yes/no box, " : "ok box, ") + c.press);
        std::string called;
        // Names are appended, not assigned, so a callback that ran twice would leave "yesyes" and
        // fail the comparison.
        auto mark = [&](const char* which) { return [&called, which] { called += which; }; };
        if (c.yesNo)
            manager()->messageBoxYesNo("Quit?", "Really", mark("no"), "Stay", mark("yes"), "Leave", "empty", "empty");
        else
            manager()->messageBoxOK("Hi", "There", mark("ok"), "OK", "empty");
        if (c.yesNo) {
            EXPECT_EQ(box->lbl_no->text(), "Stay");
            EXPECT_EQ(box->lbl_yes->text(), "Leave");
            EXPECT_FALSE(box->btn_ok->gameObject()->activeSelf());
            EXPECT_TRUE(box->btn_yes->gameObject()->activeSelf());
        }
        framesUntil(box, QuibMenu::state_up);
        box->buttonPressed(c.press);
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(box->state(), QuibMenu::popping_down);
        // The box is fully down before the next case opens it, so each case starts from a closed
        // box.
        framesUntil(box, QuibMenu::state_down);
    }

    // An OK box without a callback just closes.
    manager()->messageBoxOK("Hi", "There", nullptr, "OK", "empty");
    framesUntil(box, QuibMenu::state_up);
    box->buttonPressed("ok");
    EXPECT_EQ(box->state(), QuibMenu::popping_down);
}

TEST_F(MessageBoxTest, OnlyThePressThatClosesTheBoxRunsACallback) {
    int yes = 0, no = 0;
    manager()->messageBoxYesNo("Buy?", "500", [&] { ++no; }, "No", [&] { ++yes; }, "Yes", "empty", "empty");
    framesUntil(box, QuibMenu::state_up);
    box->buttonPressed("yes");
    // After this frame the box is still on its way down, so the next two presses test the
    // pop-down, while the one further below tests a closed box.
    frame();
    box->buttonPressed("yes");
    box->buttonPressed("no");
    EXPECT_EQ(yes, 1) << "a double tap buys once";
    EXPECT_EQ(no, 0);
    framesUntil(box, QuibMenu::state_down);
    box->buttonPressed("yes");
    EXPECT_EQ(yes, 1) << "a closed box answers nothing";

    // A press while the box is still popping up answers it.
    manager()->messageBoxYesNo("Buy?", "500", [&] { ++no; }, "No", [&] { ++yes; }, "Yes", "empty", "empty");
    ASSERT_EQ(box->state(), QuibMenu::popping_up);
    box->buttonPressed("no");
    EXPECT_EQ(no, 1);
}

TEST_F(MessageBoxTest, OptionalNamesRenameTheButtonsForGoodUnlessEmpty) {
    // The last two arguments name the no button and then the yes button, in the same order as the
    // callbacks.
    manager()->messageBoxYesNo("t", "b", nullptr, "No", nullptr, "Yes", "btn_keep", "empty");
    EXPECT_EQ(box->btn_no->gameObject()->name(), "btn_keep");
    EXPECT_EQ(box->btn_yes->gameObject()->name(), "btn_yes");
    manager()->messageBoxYesNo("t", "b", nullptr, "No", nullptr, "Yes", "empty", "empty");
    EXPECT_EQ(box->btn_no->gameObject()->name(), "btn_keep") << "the name stays for later boxes";
    manager()->messageBoxOK("t", "b", nullptr, "OK", "btn_confirm");
    EXPECT_EQ(box->btn_ok->gameObject()->name(), "btn_confirm");
}

TEST_F(MessageBoxTest, BackFromTheBoxReturnsToItsOpenerAndACallbackMayOpenAMenuAtOnce) {
    TestMenu* garage = addMenu("quib_garage", manager()->gameObject());
    QuibManager::show("quib_garage");
    framesUntil(garage, QuibMenu::state_up);
    manager()->messageBoxOK("t", "b", [] { QuibManager::show("quib_garage"); }, "OK", "empty");
    EXPECT_EQ(box->lastOpenedBy, "quib_garage");
    EXPECT_EQ(garage->state(), QuibMenu::state_down) << "the box hides the menu under it";

    // No frame runs before the checks, so going back must switch the box off at once instead of
    // letting it pop down.
    manager()->showLastMenu();
    EXPECT_EQ(manager()->getCurrentMenuName(), "quib_garage");
    EXPECT_FALSE(box->gameObject()->activeSelf());

    manager()->messageBoxOK("t", "b", [] { QuibManager::show("quib_garage"); }, "OK", "empty");
    framesUntil(box, QuibMenu::state_up);
    // The callback runs inside this call and opens the garage while the box is popping down. The
    // checks below follow without a frame, so the stack must already hold the garage alone.
    box->buttonPressed("ok");
    EXPECT_EQ(stackNames(manager()), std::vector<std::string>{"quib_garage"});
    EXPECT_EQ(box->state(), QuibMenu::state_down) << "the new menu forced the popping-down box off";
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_EQ(garage->state(), QuibMenu::popping_up);
}

TEST_F(MessageBoxTest, WithoutTheBoxNothingIsShown) {
    // Destroyed at once, not at the end of a frame, so the manager's next lookup already has to do
    // without it. The fixture's box pointer must not be used from here on.
    engine::Object::destroyImmediate(box->gameObject());
    engine::LogCapture log;
    manager()->messageBoxOK("t", "b", nullptr, "OK", "empty");
    EXPECT_TRUE(log.contains("No such menu: quib_messagebox"));
    EXPECT_TRUE(manager()->menuStack.empty());
}

}  // namespace
}  // namespace menus_test
