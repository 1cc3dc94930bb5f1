// The menu manager and the menu base: show, pop-up and pop-down sequences,
// the stack, back, lookups and sub-components.

#include "engine/scene/scene_manager.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::GameObject;
using Strings = std::vector<std::string>;

// The first frame count after which the rising tween has passed `threshold`.
int firstFrameAbove(float threshold) {
    // The search has no upper bound, so the threshold must lie below the top of the tween's curve
    // or the loop never ends.
    int k = 1;
    while (riseAfter(k) <= threshold) ++k;
    return k;
}

TEST_F(MenuTest, PopUpNotifiesThenScalesAlongTheTweenAndFinishesAtTheThreshold) {
    TestMenu* a = addMenu("menu_a");
    GameObject::create("part", a->transform())->addComponent<TestBase>();

    QuibManager::show("menu_a");
    // Even on a first show the child hears poppedDown before poppingUp. The menu's own safeStart
    // is not here yet, as it waits for the first frame.
    EXPECT_EQ(journal(), (Strings{"part.poppedDown", "part.poppingUp"}));
    EXPECT_EQ(a->state(), QuibMenu::popping_up);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->getScale().x, 0.0f);
    EXPECT_EQ(tweenerCount(), 1);

    frames(16);
    EXPECT_EQ(journal().back(), "menu_a.safeStart");
    // A quarter second in: 1 - cos(pi/4).
    EXPECT_NEAR(a->getScale().x, 0.29289f, 1e-4f);
    EXPECT_NEAR(a->getScale().y, 0.29289f, 1e-4f);
    // Only x and y follow the tween; z keeps its full size throughout.
    EXPECT_EQ(a->transform()->localScale().z, 1.0f);
    EXPECT_EQ(a->poppingUpFrames, 16);
    EXPECT_EQ(a->state(), QuibMenu::popping_up);

    journal().clear();
    // framesUntil counts from this point, so the 16 frames already run are added to get the total
    // since the show.
    const int done = 16 + framesUntil(a, QuibMenu::state_up);
    // The menu ticks before its tween, so it sees the value written the frame before.
    EXPECT_EQ(done, firstFrameAbove(0.99f) + 1);
    EXPECT_NEAR(done * kFrame, 0.5f, 0.05f);
    // The parts are told before the menu's own hook runs, so didPopUp can rely on parts that have
    // already heard poppedUp.
    EXPECT_EQ(journal(), (Strings{"part.poppedUp", "menu_a.didPopUp"}));
    // This is an exact comparison on purpose: the menu finishes once it sees a scale above 0.99,
    // and must then stand at exactly 1.
    EXPECT_EQ(a->transform()->localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(a->upFrames, 1) << "safeUpdate runs in the frame that completes the pop-up";
    EXPECT_FALSE(a->lastTweenie);
    EXPECT_EQ(tweenerCount(), 0);
    EXPECT_TRUE(QuibManager::activeMenus());
}

TEST_F(MenuTest, UnforcedPopDownScalesToZeroThenSwitchesTheMenuOff) {
    TestMenu* a = addMenu("menu_a");
    GameObject::create("part", a->transform())->addComponent<TestBase>();
    QuibManager::show("menu_a");
    ASSERT_GT(framesUntil(a, QuibMenu::state_up), 0);
    journal().clear();

    a->popDown(false);
    EXPECT_EQ(journal(), (Strings{"part.poppingDown"}));
    EXPECT_EQ(a->state(), QuibMenu::popping_down);
    // The menu stops counting as active as soon as it starts to go down, though it is still drawn
    // and switched on.
    EXPECT_FALSE(QuibManager::activeMenus());
    frames(16);
    EXPECT_NEAR(a->getScale().x, 1.0f - 0.29289f, 1e-4f);
    EXPECT_TRUE(a->gameObject()->activeSelf());

    // The counterpart of firstFrameAbove for the way down: the scale is 1 minus the rise, and the
    // menu is done once it reads less than 0.01. The extra frame in the next check is again the
    // menu reading the value of the frame before.
    int k = 1;
    while (1.0f - riseAfter(k) >= 0.01f) ++k;
    EXPECT_EQ(16 + framesUntil(a, QuibMenu::state_down), k + 1);
    EXPECT_EQ(journal(), (Strings{"part.poppingDown", "part.poppedDown", "menu_a.didPopDown"}));
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->getScale(), engine::Vector2(0, 0));
    // A menu that pops itself down stays on the stack until the next show hides it.
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_a"}));
    addMenu("menu_b");
    journal().clear();
    QuibManager::show("menu_b");
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_b"}));
    // There is no poppingDown here because the menu was already down, but the forced path still
    // sends the other hooks a second time.
    EXPECT_EQ(journal(), (Strings{"part.poppedDown", "menu_a.didPopDown(forced)"}));
}

// The table's rule: poppingDown is sent only from up and popping up, where it has not been sent
// yet. The poppedDown and didPopDown hooks run from every state, even from down, so handlers must
// cope with hearing them twice.
TEST_F(MenuTest, ForcedPopDownGoesStraightDownFromEveryState) {
    struct Case {
        const char* name;
        QuibMenu::stateType from;
        Strings hooks;
    };
    const std::vector<Case> cases = {
        {"up", QuibMenu::state_up, {"part.poppingDown", "part.poppedDown", "m.didPopDown(forced)"}},
        {"popping up", QuibMenu::popping_up, {"part.poppingDown", "part.poppedDown", "m.didPopDown(forced)"}},
        {"popping down", QuibMenu::popping_down, {"part.poppedDown", "m.didPopDown(forced)"}},
        {"down", QuibMenu::state_down, {"part.poppedDown", "m.didPopDown(forced)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a menu called "m" again, so the one before has to be cleared away or the
        // lookup by name would find two.
        resetAll();
        journal().clear();
        TestMenu* m = addMenu("m");
        GameObject::create("part", m->transform())->addComponent<TestBase>();
        QuibManager::show("m");
        // Popping down can only be entered from fully up, so that case first runs the whole
        // pop-up. The "popping up" case needs nothing after the show.
        if (c.from == QuibMenu::state_up || c.from == QuibMenu::popping_down) framesUntil(m, QuibMenu::state_up);
        if (c.from == QuibMenu::popping_down) m->popDown(false);
        if (c.from == QuibMenu::state_down) manager()->hideMenu(m);
        // The frame lets a menu that is still popping up run its safeStart now, so that the
        // journal cleared below records only what popDown causes. The assertion then makes sure
        // the frame did not carry the menu out of the wanted state.
        frame();
        ASSERT_EQ(m->state(), c.from);
        journal().clear();

        m->popDown(true);
        EXPECT_EQ(journal(), c.hooks);
        EXPECT_EQ(m->state(), QuibMenu::state_down);
        EXPECT_FALSE(m->gameObject()->activeSelf());
        frame();
        EXPECT_EQ(tweenerCount(), 0);
    }
}

TEST_F(MenuTest, PopUpOnAShownMenuDoesNothingButShowingItAgainAnimatesFromZero) {
    TestMenu* a = addMenu("menu_a");
    GameObject::create("part", a->transform())->addComponent<TestBase>();
    QuibManager::show("menu_a");
    framesUntil(a, QuibMenu::state_up);
    journal().clear();

    // Calling popUp directly on a menu that is up returns without hooks or a tween. Going through
    // the manager, as below, first hides the menu and so starts over.
    a->popUp();
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(a->state(), QuibMenu::state_up);
    EXPECT_EQ(tweenerCount(), 0);

    QuibManager::show("menu_a");
    // The first three entries come from the manager hiding the current menu, which is this same
    // one; the last two are the start of the new pop-up.
    EXPECT_EQ(journal(), (Strings{"part.poppingDown", "part.poppedDown", "menu_a.didPopDown(forced)",
                                  "part.poppedDown", "part.poppingUp"}));
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_a"}));
    EXPECT_EQ(a->lastOpenedBy, "menu_a") << "re-shown by name, it was its own opener";
    EXPECT_EQ(a->state(), QuibMenu::popping_up);
    EXPECT_EQ(a->getScale().x, 0.0f);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    // A count above 30 shows that the animation ran its full length and did not resume near the
    // end.
    EXPECT_GT(framesUntil(a, QuibMenu::state_up), 30);

    // As a return from back it keeps the opener it had.
    a->lastOpenedBy = "menu_z";
    // The true marks a return. Without it, menu_a would be recorded as its own opener again, as it
    // was above.
    manager()->showMenu("menu_a", true, "");
    EXPECT_EQ(a->lastOpenedBy, "menu_z");
}

TEST_F(MenuTest, ShowingAMenuThatIsOnButNotShownTogglesItOffFirst) {
    TestMenu* a = addMenu("menu_a");
    // The object is switched on behind the manager's back, so it is active while its state is
    // still down.
    a->gameObject()->setActive(true);
    engine::LogCapture log;
    QuibManager::show("menu_a");
    EXPECT_TRUE(log.contains("toggling menu off... menu_a (menus_test::TestMenu)"));
    // The one entry comes from the switching off. This menu has no parts, so the pop-up that
    // follows leaves nothing in the journal yet.
    EXPECT_EQ(journal(), (Strings{"menu_a.didPopDown(forced)"}));
    EXPECT_EQ(a->state(), QuibMenu::popping_up);
    EXPECT_TRUE(a->gameObject()->activeSelf());
}

TEST_F(MenuTest, OnlyTheCurrentMenuIsHiddenAndOnlyByMenusThatHideOthers) {
    TestMenu* a = addMenu("menu_a");
    TestMenu* b = addMenu("menu_b");
    TestMenu* c = addMenu("menu_c");
    // With hideOthers off, b goes on top of a and leaves a up and listed.
    b->hideOthers = false;
    QuibManager::show("menu_a");
    framesUntil(a, QuibMenu::state_up);

    QuibManager::show("menu_b");
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_a", "menu_b"}));
    frames(40);
    EXPECT_EQ(a->state(), QuibMenu::state_up);
    EXPECT_EQ(b->state(), QuibMenu::state_up);
    EXPECT_EQ(b->lastOpenedBy, "menu_a");

    // c hides the current menu (b); a, below it, stays listed and up.
    QuibManager::show("menu_c");
    // Only the top of the stack is hidden, so a survives although c does hide others. A menu
    // covered this way stays up until something hides it by name or hides them all.
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_a", "menu_c"}));
    EXPECT_EQ(b->state(), QuibMenu::state_down);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(a->state(), QuibMenu::state_up);
    EXPECT_EQ(manager()->getCurrentMenuName(), "menu_c");

    QuibManager::hideAllMenus();
    EXPECT_TRUE(manager()->menuStack.empty());
    // The loop takes the two menus still listed before the call; b was already down.
    for (QuibMenu* m : {static_cast<QuibMenu*>(a), static_cast<QuibMenu*>(c)}) {
        EXPECT_EQ(m->state(), QuibMenu::state_down);
        EXPECT_FALSE(m->gameObject()->activeSelf());
    }
    EXPECT_EQ(manager()->currentMenu(), nullptr);
    EXPECT_EQ(manager()->getCurrentMenuName(), "");
    EXPECT_FALSE(manager()->gotLastMenu());
}

TEST_F(MenuTest, AMenuDestroyedWhileShownLeavesTheOneBelowCurrent) {
    TestMenu* a = addMenu("menu_a");
    TestMenu* b = addMenu("menu_b");
    TestMenu* c = addMenu("menu_c");
    b->hideOthers = false;
    QuibManager::show("menu_a");
    framesUntil(a, QuibMenu::state_up);
    QuibManager::show("menu_b");
    framesUntil(b, QuibMenu::state_up);
    // Destroying the object directly bypasses the manager, so a dead handle stays on the stack
    // above menu_a and must be skipped when the current menu is looked up.
    engine::Object::destroyImmediate(b->gameObject());

    EXPECT_EQ(manager()->currentMenu(), a);
    EXPECT_EQ(manager()->getCurrentMenuName(), "menu_a");
    QuibManager::show("menu_c");
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_c"})) << "the empty entry goes with the show";
    EXPECT_EQ(a->state(), QuibMenu::state_down) << "the menu left current is hidden";
    // The opener is the living menu found below the dead entry, which is what gives the back step
    // that follows somewhere to go.
    EXPECT_EQ(c->lastOpenedBy, "menu_a");
    manager()->showLastMenu();
    EXPECT_EQ(manager()->getCurrentMenuName(), "menu_a");
}

TEST_F(MenuTest, BackWalksTheChainOfOpenersAndFallsBackToTheIntro) {
    TestMenu* a = addMenu("menu_a");
    TestMenu* b = addMenu("menu_b");
    TestMenu* c = addMenu("menu_c");
    QuibManager::show("menu_a");
    QuibManager::show("menu_b");
    QuibManager::show("menu_c");
    // Nothing was current when a was shown, so it has no opener. This is where the chain of back
    // steps ends.
    EXPECT_EQ(a->lastOpenedBy, "");
    EXPECT_EQ(b->lastOpenedBy, "menu_a");
    EXPECT_EQ(c->lastOpenedBy, "menu_b");
    EXPECT_TRUE(manager()->gotLastMenu());

    manager()->showLastMenu();
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_b"}));
    // If a return stored the menu just left, b would now name menu_c and going back would bounce
    // between the two forever.
    EXPECT_EQ(b->lastOpenedBy, "menu_a") << "a return keeps the opener stored at the first show";
    EXPECT_EQ(c->state(), QuibMenu::state_down);
    manager()->showLastMenu();
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_a"}));
    EXPECT_EQ(a->lastOpenedBy, "");

    engine::LogCapture log;
    manager()->showLastMenu();
    EXPECT_TRUE(log.contains("overriding to intro menu"));
    EXPECT_EQ(log.count("No such menu: quib_intro"), 2u);
    // The intro menu is not registered here, and the failed lookup comes before any hiding, so
    // menu_a stays listed. It is still popping up because no frame has run since it was shown.
    EXPECT_EQ(stackNames(manager()), (Strings{"menu_a"}));
    EXPECT_EQ(a->state(), QuibMenu::popping_up);
}

TEST_F(MenuTest, OverridePreviousNamesTheOpener) {
    addMenu("menu_a");
    TestMenu* b = addMenu("menu_b");
    QuibManager::show("menu_a");
    // The last argument takes precedence over the current menu, which would have made menu_a the
    // opener. The name is stored as given, without a menu of that name having to exist.
    manager()->showMenu("MENU_B", false, "quib_settings");
    EXPECT_EQ(b->lastOpenedBy, "quib_settings");
    // The current menu is b itself at this point, so a null name must not be replaced by the
    // current one, or b would become its own opener.
    manager()->showMenu(b, false, nullptr);
    EXPECT_EQ(b->lastOpenedBy, "quib_settings") << "no previous name given keeps the old one";
}

TEST_F(MenuTest, LookupsIgnoreCaseLetTheLastMatchWinAndSkipDestroyedEntries) {
    TestMenu* first = addMenu("Menu_A");
    TestMenu* second = addMenu("menu_a");
    TestMenu* gone = addMenu("menu_gone");
    // Destroying the menu does not take it off the manager's list, so every later lookup meets an
    // empty handle and must step over it.
    engine::Object::destroyImmediate(gone->gameObject());

    engine::LogCapture log;
    EXPECT_EQ(manager()->getMenu("MENU_A"), second);
    EXPECT_TRUE(log.contains("getMenu multiple matches: menu_a"));
    EXPECT_TRUE(log.contains("there's a null menu in your menu list thingie"));
    EXPECT_EQ(manager()->getMenu("menu_b"), nullptr);
    EXPECT_TRUE(log.contains("No such menu: menu_b"));

    log.clear();
    QuibManager::show("nothing_here");
    // One show of an unknown name logs the message twice, just as the missing intro menu does in
    // the back test.
    EXPECT_EQ(log.count("No such menu: nothing_here"), 2u);
    EXPECT_TRUE(manager()->menuStack.empty());
    EXPECT_FALSE(first->gameObject()->activeSelf());

    log.clear();
    // The cast makes sure the overload taking a menu pointer is the one called.
    manager()->showMenu(static_cast<QuibMenu*>(nullptr), false, nullptr);
    EXPECT_TRUE(log.contains("showMenu() - null menu"));
}

TEST_F(MenuTest, WithoutAManagerNothingIsShownAndTheQueriesReadFalse) {
    engine::LogCapture log;
    QuibManager::show("menu_a");
    EXPECT_TRUE(log.contains("QuibManager not loaded yet..."));
    EXPECT_FALSE(QuibManager::activeMenus());
    EXPECT_FALSE(QuibManager::hideHUD());
    QuibManager::clearEverything();
    Quib_Loading::show();
    // The count covers all five calls above, so some of them return without logging when there is
    // no manager.
    EXPECT_EQ(log.count("QuibManager not loaded yet..."), 2u);
}

TEST_F(MenuTest, ActiveMenusCountsNonOverlaysPoppingUpOrUpAndHideHudAnyListedMenu) {
    TestMenu* overlay = addMenu("overlay");
    TestMenu* full = addMenu("full");
    overlay->isOverlay = true;
    EXPECT_FALSE(QuibManager::activeMenus());

    QuibManager::show("overlay");
    frames(40);
    EXPECT_EQ(overlay->state(), QuibMenu::state_up);
    EXPECT_FALSE(QuibManager::activeMenus());

    // Leaving the overlay listed shows that it neither counts by itself nor hides the full menu
    // from the count.
    full->hideOthers = false;
    QuibManager::show("full");
    EXPECT_TRUE(QuibManager::activeMenus()) << "popping up counts";
    framesUntil(full, QuibMenu::state_up);
    EXPECT_TRUE(QuibManager::activeMenus());
    full->popDown(false);
    EXPECT_FALSE(QuibManager::activeMenus()) << "popping down does not";

    EXPECT_FALSE(QuibManager::hideHUD());
    full->hideHUD = true;
    framesUntil(full, QuibMenu::state_down);
    // hideHUD asks whether a menu is on the stack, not what state it is in. A menu that popped
    // itself down stays listed until the next show, so it goes on hiding the HUD, while
    // activeMenus already reads false.
    EXPECT_TRUE(QuibManager::hideHUD()) << "whatever the menu's state";
}

TEST_F(MenuTest, AMenuLeftOnWithoutBeingShownSwitchesItselfOff) {
    TestMenu* stray = addMenu("stray");
    stray->gameObject()->setActive(true);
    frame();
    // An active object whose state is down puts itself away in its first update, before either
    // per-frame hook has run.
    EXPECT_FALSE(stray->gameObject()->activeSelf());
    EXPECT_EQ(stray->upFrames, 0);
    EXPECT_EQ(stray->poppingUpFrames, 0);
}

TEST_F(MenuTest, SubComponentsRegisterWithTheNearestMenuAndTheOuterTreeListsThemToo) {
    TestMenu* outer = addMenu("outer");
    GameObject* innerObject = GameObject::create("inner", outer->transform());
    TestMenu* inner = innerObject->addComponent<TestMenu>();
    TestBase* part = GameObject::create("part", innerObject->transform())->addComponent<TestBase>();
    // Reached by the walk even while switched off.
    GameObject* hidden = GameObject::create("hidden", outer->transform());
    // Switching the object off before the component is added keeps the engine from starting that
    // component, which is why it has not looked for its parent menu below.
    hidden->setActive(false);
    TestBase* hiddenPart = hidden->addComponent<TestBase>();

    QuibManager::show("outer");
    EXPECT_TRUE(part->gotParent);
    EXPECT_EQ(part->parentMenu.get(), inner);
    // Counting the matches, and not just looking for one, lets the checks notice a part that was
    // added twice.
    auto listed = [](const QuibMenu* m, const QuibBase* b) {
        return std::count_if(m->notifyComponents.begin(), m->notifyComponents.end(),
                             [&](const auto& h) { return h.get() == b; });
    };
    EXPECT_EQ(listed(inner, part), 1);
    // Two routes fill the lists: a part registers with its nearest menu, here inner, and a menu
    // being shown walks its whole tree. The outer menu therefore notifies the parts of the inner
    // one as well.
    EXPECT_EQ(listed(outer, part), 1);
    EXPECT_EQ(listed(outer, hiddenPart), 1);
    EXPECT_FALSE(hiddenPart->gotParent) << "not yet created by the engine";

    QuibManager::show("outer");
    EXPECT_EQ(listed(outer, part), 1) << "never listed twice";

    // Outside every menu nothing registers.
    TestBase* loose = GameObject::create("loose")->addComponent<TestBase>();
    EXPECT_FALSE(loose->gotParent);
}

TEST_F(MenuTest, ClickGuardOpensOnItsOwnTweenRunningToItsEnd) {
    TestMenu* a = addMenu("menu_a");
    GameObject* guard = GameObject::create("ClickGuard", a->transform());

    QuibManager::show("menu_a");
    EXPECT_EQ(a->clickGuard.get(), guard);
    // The guard is found by its name under the menu and starts with no width; only its x is
    // animated.
    EXPECT_EQ(guard->transform()->localScale(), engine::Vector3(0, 1, 1));
    EXPECT_EQ(tweenerCount(), 2);
    bool tagged = false;
    GameObject::forEachObject([&](GameObject& go) {
        // Any one match is enough, so the result is gathered with an or over all objects. The tag
        // carries the menu's name, which tells one menu's guard tween from another's.
        if (auto* t = go.getComponent<Tweenie>()) tagged |= t->mTag == "clickguard:menu_a";
    });
    EXPECT_TRUE(tagged);

    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        frame();
        // The peak is recorded because the guard widens well past 1 before it comes back, which
        // its final scale alone would not show.
        highest = std::max(highest, guard->transform()->localScale().x);
    }
    EXPECT_EQ(a->state(), QuibMenu::state_up);
    EXPECT_NEAR(highest, 1.7812f, 1e-3f);
    EXPECT_EQ(guard->transform()->localScale().x, 1.0f);
    frames(20);
    EXPECT_EQ(tweenerCount(), 0) << "the guard's tween removes itself";

    // Without animation the guard is simply opened wide.
    manager()->hideMenu(a);
    frame();
    QuibMenu::doAnimation = false;
    QuibManager::show("menu_a");
    // The width here is 2, not the 1 on which the tween comes to rest, so code that reads the
    // guard's scale must expect both.
    EXPECT_EQ(guard->transform()->localScale(), engine::Vector3(2, 1, 1));
    EXPECT_EQ(tweenerCount(), 0);
}

TEST_F(MenuTest, WithoutAnimationMenusPopAtFullSizeInTheNextFrame) {
    struct Case {
        const char* name;
        bool disableAnimation;
        bool doAnimation;
    };
    // Either switch alone is enough: the first case sets the menu's own flag and leaves the static
    // one on, the second does the reverse.
    for (const Case& c : {Case{"menu switch", true, true}, Case{"class-wide switch", false, false}}) {
        SCOPED_TRACE(c.name);
        resetAll();
        TestMenu* a = addMenu("menu_a");
        a->disableAnimation = c.disableAnimation;
        QuibMenu::doAnimation = c.doAnimation;
        QuibManager::show("menu_a");
        EXPECT_EQ(a->getScale(), engine::Vector2(1, 1));
        EXPECT_EQ(tweenerCount(), 0);
        // The size is full at once, but the state changes only in the menu's own update, so code
        // that waits for state_up still needs one frame.
        EXPECT_EQ(framesUntil(a, QuibMenu::state_up), 1);
        a->popDown(false);
        EXPECT_EQ(framesUntil(a, QuibMenu::state_down), 1);
        EXPECT_FALSE(a->gameObject()->activeSelf());
    }
}

TEST_F(MenuTest, MenusAnimateOnUnscaledTimeAndStepOnlyWhileUp) {
    TestMenu* a = addMenu("menu_a");
    engine::Time::setTimeScale(0.0f);
    QuibManager::show("menu_a");
    // The frame count matches that of a running game, so a menu opened while paused is not held at
    // zero size.
    EXPECT_EQ(framesUntil(a, QuibMenu::state_up), firstFrameAbove(0.99f) + 1) << "a paused game still animates";
    EXPECT_EQ(a->fixedSteps, 0);

    engine::Time::setTimeScale(1.0f);
    // The menu is taken down and shown again so that it is popping up while game time runs. With
    // time stopped, the count of zero proved nothing about the state.
    a->popDown(true);
    QuibManager::show("menu_a");
    frames(20);
    EXPECT_EQ(a->fixedSteps, 0) << "no physics-step hook while popping up";
    framesUntil(a, QuibMenu::state_up);
    frames(32);
    // This is a lower bound, because physics steps do not line up one to one with frames.
    EXPECT_GE(a->fixedSteps, 20);
}

TEST_F(MenuTest, TheBaseHooksLogWhatASubclassLeftUnhandled) {
    QuibMenu* plain = addMenu<QuibMenu>("menu_p");
    engine::LogCapture log;
    QuibManager::show("menu_p");
    frame();
    EXPECT_TRUE(log.contains("Unhandled safeStart() on menu_p (QuibMenu)"));
    framesUntil(plain, QuibMenu::state_up);
    frames(2);
    // Three updates: one in the frame that completes the pop-up, and the two that follow.
    EXPECT_EQ(log.count("unhandled safeupdate menu_p"), 3u);
    // The message is delivered by method name, the way a button's press reaches its menu; the text
    // is passed on as the button's name.
    plain->gameObject()->sendMessage("buttonPressed", std::string("btn_x"));
    EXPECT_TRUE(log.contains("Unhandled buttonpress() on menu_p (QuibMenu) (btn_x)"));
}

}  // namespace
}  // namespace menus_test

namespace menus_test {
namespace {

TEST_F(MenuTest, APopUpRunsOnAcrossASceneLoad) {
    engine::SceneManager::registerScene("first", 0, [] {});
    engine::SceneManager::registerScene("second", 1, [] {});
    engine::SceneManager::loadScene("first");
    frame();
    // Loading a scene destroys the objects that are not marked to be kept, so the manager has to
    // be marked before the second load.
    engine::Object::dontDestroyOnLoad(manager()->gameObject());
    TestMenu* a = addMenu("menu_a");
    QuibManager::show("menu_a");
    // Ten frames stop partway through the rise, so the load falls in the middle of the animation.
    frames(10);
    engine::SceneManager::loadScene("second");
    // The tween must outlive the load as well. If it went with the old scene, the scale would stay
    // where it stood and the menu would never pass its threshold.
    EXPECT_GT(framesUntil(a, QuibMenu::state_up), 0);
    EXPECT_EQ(a->getScale(), engine::Vector2(1, 1));
}

}  // namespace
}  // namespace menus_test
