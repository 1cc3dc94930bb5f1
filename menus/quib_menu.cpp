/*
 * Runs the pop-up and pop-down cycle that the screens join through hooks. popUp and popDown set
 * the state and start a tween, the tween only writes the scale, and update reads that scale each
 * frame and moves on to state_up or state_down once an end is reached. setState passes each change
 * to the sub-components, which checkSubComponents gathers from the widget tree at start and at
 * each pop-up. A forced popDown waits for no tween and finishes within the call.
 */
#include "menus/quib_menu.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/math/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_base.h"
#include "menus/tweenie.h"

bool QuibMenu::doAnimation = true;

namespace {

std::string demangled(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. If it fails, the
    // raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

QuibMenu::QuibMenu() { onMessage("buttonPressed", &QuibMenu::onButtonMessage); }

// A copy starts without a tween: the original's tween drives the original.
QuibMenu::QuibMenu(const QuibMenu& other)
    : ComponentOf<QuibMenu>(other),
      _state(other._state),
      lastOpenedBy(other.lastOpenedBy),
      hideOthers(other.hideOthers),
      isOverlay(other.isOverlay),
      disableAnimation(other.disableAnimation),
      hideHUD(other.hideHUD),
      popped_up_by_menu_manager(other.popped_up_by_menu_manager),
      clickGuard(other.clickGuard),
      notifyComponents(other.notifyComponents) {}

void QuibMenu::resetStatics() { doAnimation = true; }

std::string QuibMenu::toString() const {
    const std::string objectName = gameObject() ? gameObject()->name() : std::string("null");
    // typeid on the dereferenced object gives the class of the actual screen, not QuibMenu.
    return objectName + " (" + demangled(typeid(*this).name()) + ")";
}

void QuibMenu::onButtonMessage(const engine::MessageArg& arg) {
    // A button message may carry text or a number: 3 arrives as "3". Any other payload, or none,
    // arrives as an empty string.
    if (const auto* text = arg.get<std::string>()) {
        buttonPressed(*text);
    } else if (const auto* number = arg.get<int>()) {
        buttonPressed(std::to_string(*number));
    } else {
        buttonPressed("");
    }
}

void QuibMenu::setState(stateType s) {
    // Stored before the loop, so a sub-component that asks for the state in its hook gets the new
    // one.
    _state = s;
    // By index: a hook may register further sub-components.
    for (size_t i = 0; i < notifyComponents.size(); ++i) {
        QuibBase* base = notifyComponents[i].get();
        if (!base) continue;
        switch (s) {
            case state_down: base->parentPoppedDown(); break;
            case popping_up: base->parentPoppingUp(); break;
            case state_up: base->parentPoppedUp(); break;
            // The argument is false for a forced pop-down as well; there the state_down notice
            // follows within the same popDown call.
            case popping_down: base->parentPoppingDown(false); break;
        }
    }
}

// --- hooks ----------------------------------------------------------------------

void QuibMenu::safeStart() { engine::Log::log("Unhandled safeStart() on " + toString()); }

void QuibMenu::buttonPressed(const std::string& inString) {
    engine::Log::log("Unhandled buttonpress() on " + toString() + " (" + inString + ")");
}

void QuibMenu::safePoppingUp() {}

void QuibMenu::safeUpdate() { engine::Log::log("unhandled safeupdate " + gameObject()->name()); }

void QuibMenu::safeFixedUpdate() {}

void QuibMenu::didPopUp() { clearTweenie(); }

void QuibMenu::didPopDown(bool /*forced*/) {
    gameObject()->setActive(false);
    clearTweenie();
}

void QuibMenu::popUp() {
    // A menu already popping up or up is left alone, so a repeated call does not restart its
    // animation.
    if (_state != state_down && _state != popping_down) return;
    checkSubComponents();
    if (engine::GameObject* guard = clickGuard.get()) {
        if (doAnimation) {
            guard->transform()->setLocalScale({0.0f, 1.0f, 1.0f});
            engine::Handle<QuibMenu> me(this);
            // Not the menu's own tween: it runs to its end and removes itself.
            Tweenie::makeTweenie()->tween(
                0.0f, 1.0f,
                [me](float v) {
                    if (me) me->callback_clickguard(v);
                },
                true, 0.0f, "clickguard:" + gameObject()->name(), true);
        } else {
            guard->transform()->setLocalScale({2.0f, 1.0f, 1.0f});
        }
    }
    // When a closing menu is reopened, the sub-components hear that it is down before they hear
    // that it is popping up. didPopDown is not called in that case.
    setState(state_down);
    clearTweenie();
    // Without tweens nothing would raise the scale from 0, so such a menu
    // appears at full size.
    if (disableAnimation || !doAnimation)
        setScale(1.0f, 1.0f);
    else
        setScale(0.0f, 0.0f);
    setState(popping_up);
    // Switched on only after the scale is set, so an object that was off does not show for a
    // moment at the scale it last had.
    gameObject()->setActive(true);
    if (!disableAnimation) tweenMe(0.0f, 1.0f);
}

void QuibMenu::popDown(bool forced) {
    if (_state == popping_up || _state == state_up) {
        clearTweenie();
        setState(popping_down);
        tweenMe(1.0f, 0.0f);
    }
    // Runs in any state, even when the menu is already down, so didPopDown(true) can come several
    // times in a row and overrides must bear that. The tween started just above is removed by the
    // base didPopDown, which an override therefore has to reach.
    if (forced) {
        setState(state_down);
        didPopDown(true);
    }
}

// --- helpers ----------------------------------------------------------------------

void QuibMenu::clearTweenie() {
    if (Tweenie* tw = lastTweenie.get()) {
        // Silenced at once: a tween later in this frame's order must not
        // write its old value over the new scale before the object goes.
        tw->callBack = nullptr;
        tw->setEnabled(false);
        engine::Object::destroy(tw->gameObject());
    }
    lastTweenie.reset();
}

void QuibMenu::tweenMe(float start, float end) {
    // One scale tween at a time: an older one still running would write its own values to the same
    // scale.
    clearTweenie();
    if (!doAnimation) return;
    // The tween lives on its own object and may outlast the menu, so the callback holds a handle
    // and does nothing once the menu is gone.
    engine::Handle<QuibMenu> me(this);
    Tweenie* tw = Tweenie::makeTweenie();
    lastTweenie = tw;
    tw->tween(
        start, end,
        [me](float v) {
            if (me) me->scaleCallback(v);
        },
        false, 0.0f, "", true);
}

void QuibMenu::scaleCallback(float inScale) { transform()->setLocalScale({inScale, inScale, 1.0f}); }

void QuibMenu::callback_clickguard(float inVal) {
    if (engine::GameObject* guard = clickGuard.get()) guard->transform()->setLocalScale({inVal, 1.0f, 1.0f});
}

engine::Vector2 QuibMenu::getScale() const {
    const engine::Vector3 s = transform()->localScale();
    return {s.x, s.y};
}

void QuibMenu::setScale(float inX, float inY) { transform()->setLocalScale({inX, inY, 1.0f}); }

void QuibMenu::registerSubComponent(QuibBase* inBase) {
    if (!inBase) return;
    // The tree is walked again at each pop-up, so known sub-components come back here; listing
    // them twice would notify them twice.
    for (const auto& h : notifyComponents)
        if (h.get() == inBase) return;
    notifyComponents.emplace_back(inBase);
}

void QuibMenu::checkSubComponents() {
    clickGuard.reset();
    for (engine::Transform* child : transform()->children()) {
        if (engine::strings::toLowerInvariant(child->gameObject()->name()) == "clickguard") {
            clickGuard = child->gameObject();
            break;
        }
    }
    if (engine::GameObject* guard = clickGuard.get())
        guard->transform()->setLocalScale({doAnimation ? 0.0f : 2.0f, 1.0f, 1.0f});
    populateSubComponents(transform());
}

void QuibMenu::populateSubComponents(engine::Transform* t) {
    if (!t) return;
    // An object's own components come before those of its children, so on the first walk parents
    // are listed, and later notified, ahead of what lies below them.
    for (QuibBase* base : t->gameObject()->getComponents<QuibBase>()) registerSubComponent(base);
    // A copy: a sub-component's hook must not upset the walk.
    const std::vector<engine::Transform*> children = t->children();
    for (engine::Transform* child : children) populateSubComponents(child);
}

// --- engine callbacks -------------------------------------------------------------

void QuibMenu::start() {
    checkSubComponents();
    safeStart();
}

void QuibMenu::update() {
    // A menu left on in the scene without being shown switches itself off.
    if (!popped_up_by_menu_manager) {
        gameObject()->setActive(false);
        return;
    }

    if (_state == popping_up) {
        engine::Vector2 s = getScale();
        // Snapping lets the exact comparison below succeed even if the tween stops just short. At
        // 0.97 the menu stays in popping_up for another frame; at 0.995 it becomes 1 and the
        // pop-up completes.
        if (s.x > 0.99f) s.x = 1.0f;
        if (s.y > 0.99f) s.y = 1.0f;
        setScale(s.x, s.y);
        if (s.x == 1.0f && s.y == 1.0f) {
            setState(state_up);
            didPopUp();
        }
    } else if (_state == popping_down) {
        // The scale may still be 1 here with no tween to lower it, so the close ends at the first
        // update without looking at it.
        if (disableAnimation || !doAnimation) {
            setState(state_down);
            didPopDown(false);
        } else {
            engine::Vector2 s = getScale();
            if (s.x < 0.01f) s.x = 0.0f;
            if (s.y < 0.01f) s.y = 0.0f;
            setScale(s.x, s.y);
            if (engine::mathf::approximately(s.x, 0.0f) && engine::mathf::approximately(s.y, 0.0f)) {
                setState(state_down);
                didPopDown(false);
            }
        }
    }

    // The state is read afresh because the hooks above may have changed it: if didPopUp calls
    // popDown(false), the menu is popping down and neither hook runs.
    if (_state == popping_up)
        safePoppingUp();
    else if (_state == state_up)
        safeUpdate();
}

void QuibMenu::fixedUpdate() {
    if (_state == state_up) safeFixedUpdate();
}
