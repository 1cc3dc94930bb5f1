// Button delivery: to the nearest menu, to an explicit target, "global_"
// strings to the screen manager, and strings that reach no menu.

#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::GameObject;

// Records what a target object receives.
class Receiver : public engine::ComponentOf<Receiver> {
public:
    // Each message name is bound to a handler with its own prefix, so a journal line shows both
    // which message arrived and what it carried.
    Receiver() {
        onMessage("buttonPressed", &Receiver::gotString);
        onMessage("setCar", &Receiver::gotCar);
        onMessage("setLevel", &Receiver::gotLevel);
    }
    void gotString(const engine::MessageArg& a) { note("string " + a.as<std::string>()); }
    void gotCar(const engine::MessageArg& a) { note("car " + std::to_string(a.as<int>())); }
    void gotLevel(const engine::MessageArg& a) { note("level " + std::to_string(a.as<int>())); }
};

class QuibButtonTest : public MenuTest {
protected:
    QuibButton* buttonUnder(GameObject* parent, const std::string& action) {
        QuibButton* b = GameObject::create("button", parent ? parent->transform() : nullptr)->addComponent<QuibButton>();
        b->myString = action;
        return b;
    }
    static void click(QuibButton* b) { b->gameObject()->sendMessage("onClick"); }
};

TEST_F(QuibButtonTest, StringsGoToTheNearestEnclosingMenu) {
    TestMenu* outer = addMenu("outer");
    GameObject* innerObject = GameObject::create("inner", outer->transform());
    innerObject->addComponent<TestMenu>();
    GameObject* row = GameObject::create("row", innerObject->transform());
    QuibButton* deep = buttonUnder(row, "btn_play");
    QuibButton* onOuter = buttonUnder(outer->gameObject(), "btn_back");
    QuibButton* onMenuItself = outer->gameObject()->addComponent<QuibButton>();
    onMenuItself->myString = "btn_self";
    QuibManager::show("outer");

    // The search climbs from the button: deep passes row and stops at inner, onOuter stops at
    // outer one level up, and onMenuItself finds the menu on its own object. No frame has run, so
    // the exact comparison holds just these three button lines.
    click(deep);
    click(onOuter);
    click(onMenuItself);
    EXPECT_EQ(journal(), (std::vector<std::string>{"inner.button btn_play", "outer.button btn_back",
                                                   "outer.button btn_self"}));
}

TEST_F(QuibButtonTest, RoutingTable) {
    struct Case {
        const char* name;
        bool toTarget;
        bool useString;
        std::string action;
        std::string function;
        std::string expected;  // journal line, or "" for none
        std::string log;       // a log line that must appear, or ""
    };
    // myInt is 7 in each row. A number sent to a target arrives as setCar though functionString
    // says buttonPressed, while a number for the menu travels under functionString, here setLevel.
    // A target takes precedence over the global_ prefix, and the prefix over useString.
    const std::vector<Case> cases = {
        {"target gets the string", true, true, "btn_x", "buttonPressed", "string btn_x", ""},
        {"target gets the number as setCar", true, false, "btn_x", "buttonPressed", "car 7", ""},
        {"target wins over global_", true, true, "global_minimap", "buttonPressed", "string global_minimap", ""},
        {"global_ goes to the screen manager", false, true, "global_minimap", "buttonPressed", "", "g_mini"},
        {"global_ whatever useString says", false, false, "global_minimap", "buttonPressed", "", "g_mini"},
        {"number to the menu under the string message", false, false, "btn_x", "setLevel", "level 7", ""},
        {"a message the menu lacks is not required", false, true, "btn_x", "noSuchHandler", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the world for each row, since the menus, screen manager and journal lines of
        // the row before would otherwise take part in this one.
        resetAll();
        journal().clear();
        GameObject* managers = GameObject::create("managers");
        managers->addComponent<Screen_Manager>();
        TestMenu* menu = addMenu("menu_a");
        // The menu object carries a Receiver beside its TestMenu, so messages to the menu show up
        // as string or level lines. The target's Receiver notes the same text, and a string
        // delivered to both would fail the comparison by giving two lines.
        menu->gameObject()->addComponent<Receiver>();
        QuibManager::show("menu_a");
        GameObject* target = GameObject::create("target");
        target->addComponent<Receiver>();

        QuibButton* b = buttonUnder(menu->gameObject(), c.action);
        b->myInt = 7;
        b->useString = c.useString;
        b->functionString = c.function;
        if (c.toTarget) b->targetObject = target;
        engine::LogCapture log;
        click(b);
        std::vector<std::string> lines = journal();
        // The menu's own buttonPressed also hears string messages sent to it.
        std::erase_if(lines, [](const std::string& s) { return s.rfind("menu_a.", 0) == 0; });
        if (c.expected.empty())
            EXPECT_TRUE(lines.empty()) << lines.front();
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.expected});
        // For the global_ rows without a target, which expect no journal line, the log is the sole
        // evidence that the click went anywhere.
        if (!c.log.empty()) {
            EXPECT_TRUE(log.contains(c.log));
        }
        // Holds for the noSuchHandler row too: a menu without the handler stays silent, unlike an
        // explicit target.
        EXPECT_FALSE(log.contains("has no receiver"));
        EXPECT_FALSE(log.contains("message went nowhere"));
    }
}

TEST_F(QuibButtonTest, AStringNoMenuTakesIsLoggedAndGlobalsNeedAScreenManager) {
    GameObject* panel = GameObject::create("panel");
    // panel has no menu on it or above it, so the climb finds nothing to deliver to.
    QuibButton* b = buttonUnder(panel, "btn_lost");
    engine::LogCapture log;
    click(b);
    EXPECT_TRUE(log.contains("message went nowhere: btn_lost"));

    b->myString = "global_minimap";
    click(b);
    // One capture spans the whole test, so the checks name the button's string: the earlier "went
    // nowhere" line carries btn_lost and cannot disturb the check for global_minimap.
    EXPECT_FALSE(log.contains("g_mini")) << "no screen manager, no global action";
    EXPECT_FALSE(log.contains("message went nowhere: global_minimap"));

    // An explicit target without a handler is reported by the engine.
    GameObject* mute = GameObject::create("mute");
    b->myString = "btn_x";
    b->targetObject = mute;
    click(b);
    EXPECT_TRUE(log.contains("has no receiver"));
}

}  // namespace
}  // namespace menus_test
