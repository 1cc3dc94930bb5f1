#pragma once
// UIButton: a clickable widget. It needs a UIBoxCollider on its object (one
// is added when missing). Its target widget (the one on `tweenTarget`, else on
// its own object) shows the state: the normal colour (the widget's colour
// when the button starts), hover, pressed, or disabled, blended over
// `duration` seconds of unscaled time.
//
// A click runs every entry of onClick (see ui_event_delegate.h) with
// UIButton::current() set to the button, the sender. Press and release reach
// the components of the object as the "onPress" / "onRelease" messages (see
// ui_event_system.h); UIEventListener gives callbacks for them.

#include <vector>

#include <functional>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_event_delegate.h"

namespace engine {

class UIWidget;

class UIButton : public ComponentOf<UIButton> {
public:
    enum class State { Normal, Hover, Pressed, Disabled };

    UIButton();

    Handle<GameObject> tweenTarget;
    Color hover{225.0f / 255.0f, 200.0f / 255.0f, 150.0f / 255.0f, 1.0f};
    Color pressed{183.0f / 255.0f, 163.0f / 255.0f, 123.0f / 255.0f, 1.0f};
    Color disabledColor = Color::grey;
    float duration = 0.2f;
    std::vector<UIEventDelegate> onClick;

    // The normal colour; taken from the target widget when the button starts.
    Color defaultColor() const { return defaultColor_; }
    void setDefaultColor(Color c);

    // A disabled button shows the disabled colour and takes no presses (its
    // collider is switched off, so presses reach what lies below).
    bool isEnabled() const;
    void setIsEnabled(bool enabled);

    State state() const { return state_; }
    void setState(State s, bool immediate);

    // The button whose click is being handled, else null.
    static UIButton* current();
    static void resetStatics();

    void awake() override;
    void start() override;
    void onDisable() override;

private:
    void handlePress(const MessageArg& arg);
    void handleHover(const MessageArg& arg);
    void handleClick();
    UIWidget* targetWidget() const;
    Color colorFor(State s) const;

    Color defaultColor_ = Color::white;
    bool defaultTaken_ = false;
    bool hovered_ = false;
    State state_ = State::Normal;
};

// Callbacks for the events of one object, with the object as the sender.
class UIEventListener : public ComponentOf<UIEventListener> {
public:
    UIEventListener();

    std::function<void(GameObject*)> onClick;
    std::function<void(GameObject*)> onRelease;
    std::function<void(GameObject*, bool)> onPress;
    std::function<void(GameObject*, bool)> onHover;
    std::function<void(GameObject*, Vector2)> onDrag;

    // The object's listener, added when missing.
    static UIEventListener* get(GameObject* object);

private:
    void handleClick();
    void handleRelease();
    void handlePress(const MessageArg& arg);
    void handleHover(const MessageArg& arg);
    void handleDrag(const MessageArg& arg);
};

}  // namespace engine
