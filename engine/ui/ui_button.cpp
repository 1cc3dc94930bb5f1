/*
 * Turns pointer messages into button colours and click callbacks. The constructors bind message
 * names to handlers; UIButton's handlers ignore input while isEnabled() is false, and setState
 * records the state and paints or fades the target widget. The normal colour is taken from the
 * widget once, before another state colours it, and defaultTaken_ guards that. UIEventListener is
 * separate and simply passes messages on to its callbacks along with its object.
 */
#include "engine/ui/ui_button.h"

#include "engine/scene/game_object.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
UIButton*& currentButton() {
    static UIButton* b = nullptr;
    return b;
}
}  // namespace

UIButton::UIButton() {
    onMessage("onPress", &UIButton::handlePress);
    onMessage("onHover", &UIButton::handleHover);
    onMessage("onClick", &UIButton::handleClick);
}

UIButton* UIButton::current() { return currentButton(); }
void UIButton::resetStatics() { currentButton() = nullptr; }

void UIButton::awake() {
    // isEnabled() is false without a collider, so a button lacking one would ignore its messages.
    if (!getComponent<UIBoxCollider>()) gameObject()->addComponent<UIBoxCollider>();
}

void UIButton::start() {
    // Skipped when setDefaultColor or an earlier event has already settled the colour.
    if (!defaultTaken_) {
        if (UIWidget* w = targetWidget()) defaultColor_ = w->color();
        defaultTaken_ = true;
    }
    if (!isEnabled()) setState(State::Disabled, true);
}

void UIButton::onDisable() {
    hovered_ = false;
    // Paints at once instead of starting a fade. A button in the Disabled state keeps that look.
    if (defaultTaken_ && state_ != State::Disabled) setState(State::Normal, true);
}

void UIButton::setDefaultColor(Color c) {
    defaultColor_ = c;
    defaultTaken_ = true;
    // Repaints the current state, so the new colour shows at once only if that state is Normal.
    setState(state_, true);
}

bool UIButton::isEnabled() const {
    if (!enabled()) return false;
    UIBoxCollider* c = getComponent<UIBoxCollider>();
    return c && c->enabled();
}

void UIButton::setIsEnabled(bool on) {
    // Only the collider is switched, not the button component; isEnabled() needs both to be on.
    if (UIBoxCollider* c = getComponent<UIBoxCollider>()) c->setEnabled(on);
    if (!defaultTaken_) {
        if (UIWidget* w = targetWidget()) defaultColor_ = w->color();
        defaultTaken_ = true;
    }
    setState(on ? (hovered_ ? State::Hover : State::Normal) : State::Disabled, false);
}

UIWidget* UIButton::targetWidget() const {
    GameObject* go = tweenTarget ? tweenTarget.get() : gameObject();
    return go ? go->getComponent<UIWidget>() : nullptr;
}

Color UIButton::colorFor(State s) const {
    switch (s) {
        case State::Hover: return hover;
        case State::Pressed: return pressed;
        case State::Disabled: return disabledColor;
        case State::Normal: break;
    }
    return defaultColor_;
}

void UIButton::setState(State s, bool immediate) {
    state_ = s;
    UIWidget* w = targetWidget();
    if (!w) return;
    if (!defaultTaken_) {
        // An event before start (pressed in its first frame): the widget still
        // shows the normal colour.
        defaultColor_ = w->color();
        defaultTaken_ = true;
    }
    Color c = colorFor(s);
    if (immediate || duration <= 0.0f) {
        // Stops a fade still running, which would otherwise overwrite the colour set next.
        if (TweenColor* t = w->getComponent<TweenColor>()) t->setEnabled(false);
        w->setColor(c);
        return;
    }
    TweenColor* t = TweenColor::begin(w->gameObject(), duration, c);
    // Lets the fade run while game time is slowed or stopped, as in a pause menu.
    if (t) t->ignoreTimeScale = true;
}

void UIButton::handlePress(const MessageArg& arg) {
    if (!isEnabled()) return;
    bool down = arg.as<bool>(false);
    // A release goes back to whichever look fits the pointer now: press, slide off, release ends
    // in Normal.
    setState(down ? State::Pressed : (hovered_ ? State::Hover : State::Normal), false);
}

void UIButton::handleHover(const MessageArg& arg) {
    if (!isEnabled()) return;
    hovered_ = arg.as<bool>(false);
    // While pressed, the hover flag is recorded but the colour stays; handlePress reads the flag
    // on release.
    if (state_ != State::Pressed) setState(hovered_ ? State::Hover : State::Normal, false);
}

void UIButton::handleClick() {
    if (!isEnabled()) return;
    // Saved and put back so that a click run from inside another button's click leaves current()
    // right for the outer one.
    UIButton* previous = currentButton();
    currentButton() = this;
    // Copied: a click target may destroy this button.
    const std::vector<UIEventDelegate> targets = onClick;
    UIEventDelegate::execute(targets);
    // Touches no member, since this button may be gone by now.
    currentButton() = previous;
}

UIEventListener::UIEventListener() {
    onMessage("onClick", &UIEventListener::handleClick);
    onMessage("onRelease", &UIEventListener::handleRelease);
    onMessage("onPress", &UIEventListener::handlePress);
    onMessage("onHover", &UIEventListener::handleHover);
    onMessage("onDrag", &UIEventListener::handleDrag);
}

void UIEventListener::handleClick() {
    if (onClick) onClick(gameObject());
}
void UIEventListener::handleRelease() {
    if (onRelease) onRelease(gameObject());
}
void UIEventListener::handlePress(const MessageArg& arg) {
    if (onPress) onPress(gameObject(), arg.as<bool>(false));
}
void UIEventListener::handleHover(const MessageArg& arg) {
    if (onHover) onHover(gameObject(), arg.as<bool>(false));
}
void UIEventListener::handleDrag(const MessageArg& arg) {
    if (onDrag) onDrag(gameObject(), arg.as<Vector2>(Vector2()));
}

UIEventListener* UIEventListener::get(GameObject* object) {
    if (!object) return nullptr;
    // Repeated calls return the same listener, so assigning a callback replaces the one set
    // before.
    if (auto* l = object->getComponent<UIEventListener>()) return l;
    return object->addComponent<UIEventListener>();
}

}  // namespace engine
