#pragma once
// The base of every front-end screen: a component on the root object of one
// widget tree. It pops the tree up and down with a scale animation and calls
// its subclass through fixed hooks; the menu manager (quib_manager.h) decides
// which menus are shown.
//
// A screen derives as `class Quib_X : public engine::ComponentOf<Quib_X, QuibMenu>`
// and overrides the hooks it needs. Overrides that extend rather than replace
// call the base form at the end of their own.

#include <string>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class QuibBase;
class Tweenie;

class QuibMenu : public engine::ComponentOf<QuibMenu> {
public:
    enum stateType { state_down = 0, popping_up = 1, state_up = 2, popping_down = 3 };

    QuibMenu();
    QuibMenu(const QuibMenu& other);

    // Stored with the menu, so a scene may give another start value. Write it
    // through setState to notify the sub-components.
    stateType _state = state_down;
    // Object name of the menu that was current when the manager showed this
    // one: where back goes.
    std::string lastOpenedBy;
    // Showing this menu first hides the current one.
    bool hideOthers = true;
    // An overlay does not count in QuibManager::activeMenus.
    bool isOverlay = false;
    // Pop up and down without the scale tween.
    bool disableAnimation = false;
    // Read by QuibManager::hideHUD only.
    bool hideHUD = false;
    // Set by the manager when it shows the menu; a menu without it switches
    // its own object off every frame.
    bool popped_up_by_menu_manager = false;
    // The direct child named "clickguard" (any case), found again at every pop-up.
    engine::Handle<engine::GameObject> clickGuard;
    // Told of every state change, in order; never holds one twice.
    std::vector<engine::Handle<QuibBase>> notifyComponents;
    // The running scale tween.
    engine::Handle<Tweenie> lastTweenie;

    // Tweens are made only while this is set.
    static bool doAnimation;

    stateType state() const { return _state; }
    // Stores the state, then tells every live sub-component.
    void setState(stateType s);

    // --- hooks, overridden by the screens -------------------------------------
    // Once, before the menu's first frame (after the sub-components are collected).
    virtual void safeStart();
    // The action strings of the menu's buttons.
    virtual void buttonPressed(const std::string& inString);
    // Each frame while popping up.
    virtual void safePoppingUp();
    // Each frame while up (already in the frame that completes the pop-up).
    virtual void safeUpdate();
    // Each physics step while up.
    virtual void safeFixedUpdate();
    // Scale reached 1: clears the tween.
    virtual void didPopUp();
    // Scale reached 0, or forced: object off, tween cleared.
    virtual void didPopDown(bool forced);
    // Starts the scale-up from state_down or popping_down; nothing otherwise.
    virtual void popUp();
    // Starts the scale-down from popping_up or state_up; forced goes straight
    // to state_down in any state.
    virtual void popDown(bool forced);

    // --- helpers ----------------------------------------------------------------
    // Destroys the running scale tween's object, if any.
    void clearTweenie();
    // A fresh scale tween from start to end (only while doAnimation is set).
    void tweenMe(float start, float end);
    void scaleCallback(float inScale);
    void callback_clickguard(float inVal);
    engine::Vector2 getScale() const;
    void setScale(float inX, float inY);
    void registerSubComponent(QuibBase* inBase);
    void checkSubComponents();
    void populateSubComponents(engine::Transform* t);
    void markPoppedUpByManager() { popped_up_by_menu_manager = true; }

    // "objectname (ClassName)", used in the menu's log lines.
    std::string toString() const;

    // Engine callbacks; screens override the safe* hooks instead.
    void start() override;
    void update() override;
    void fixedUpdate() override;

    static void resetStatics();

private:
    void onButtonMessage(const engine::MessageArg& arg);
};
