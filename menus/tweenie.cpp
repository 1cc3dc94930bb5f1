/*
 * Moves one number from a start to an end value on unscaled time and hands each step to a
 * callback. makeTweenie() makes the carrier object, then tween() or a sprite variant sets up the
 * run; the sprite variants install setPos() as the callback. update() advances counter, delivers
 * the values and finally calls disable(), which removes the carrier.
 */
#include "menus/tweenie.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/routine.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;
}  // namespace

Tweenie* Tweenie::makeTweenie() {
    engine::GameObject* go = engine::GameObject::create("Tweener");
    // Menus live across scene loads; a load in the middle of a pop-up must not
    // take the tween and leave the menu half-scaled. A tween outlives its
    // driver harmlessly: it ends and removes itself.
    engine::Object::dontDestroyOnLoad(go);
    return go->addComponent<Tweenie>();
}

Tweenie* Tweenie::tween(float _startPos, float _endPos, callBackMethod _callBack, bool _rough, float /*_speed*/,
                        const std::string& _tag, bool _enabled) {
    startPos = _startPos;
    endPos = _endPos;
    callBack = std::move(_callBack);
    mTag = _tag;
    counter = 0.0f;
    ticked = false;
    finished = false;
    initialDistance = _endPos - _startPos;
    const int rising = (_endPos - _startPos) >= 0.0f ? 1 : -1;
    sign = _rough ? rising : -rising;
    // A tween passed in as not enabled is removed through disable(); it is not kept for a later
    // start.
    if (!_enabled) disable();
    return this;
}

Tweenie* Tweenie::tweenSprite(float _startPos, float _endPos, engine::GameObject* _tweenable, bool _xMode, bool _rough,
                              float _speed, bool _enabled) {
    tweenable = _tweenable;
    spriteMode = true;
    xMode = _xMode;
    return tween(
        _startPos, _endPos, [this](float v) { setPos(v); }, _rough, _speed, "", _enabled);
}

Tweenie* Tweenie::scaleTweenSprite(float _startPos, float _endPos, engine::GameObject* _tweenable, float _sf,
                                   bool _rough) {
    tweenable = _tweenable;
    spriteMode = true;
    scaleMode = true;
    sf = _sf;
    // Both ends are multiplied by sf and setPos() divides by it again. With sf 10 a scale from 0
    // to 1 runs from 0 to 10, and a value of 5 sets scale 0.5, so sf must not be zero.
    return tween(
        _startPos * sf, _endPos * sf, [this](float v) { setPos(v); }, _rough, 0.0f, "", true);
}

Tweenie* Tweenie::scaleTweenSprite(float _startPos, float _endPos, engine::GameObject* _tweenable) {
    return scaleTweenSprite(_startPos, _endPos, _tweenable, sf, true);
}

void Tweenie::setPos(float inVal) {
    engine::GameObject* target = tweenable.get();
    // The target may be destroyed in mid-tween; the tween then removes itself.
    if (!target) {
        disable();
        return;
    }
    engine::Transform* t = target->transform();
    if (scaleMode) {
        const float s = inVal / sf;
        t->setLocalScale({s, s, s});
    } else if (xMode) {
        const engine::Vector3 p = t->localPosition();
        t->setLocalPosition({inVal, p.y, p.z});
    } else {
        const engine::Vector3 p = t->localPosition();
        // Vertical motion snaps x and y down to whole units, 12.7 to 12 and -0.5 to -1; horizontal
        // motion keeps its fractions.
        t->setLocalPosition({std::floor(p.x), std::floor(inVal), p.z});
    }
}

Tweenie* Tweenie::setInstant(bool inVal) {
    instant = inVal;
    return this;
}

void Tweenie::disable() {
    // update() can ask more than once, and the flag keeps a second removal from being started.
    if (disabling_ || destroyed() || isMarkedForDestroy() || !gameObject()) return;
    disabling_ = true;
    setEnabled(false);
    // Real seconds, like the motion: a paused game still clears its tweens.
    // A routine needs an active object; an inactive one goes at once.
    if (gameObject()->activeInHierarchy()) {
        startRoutine([this]() -> engine::Routine {
            co_await engine::waitRealSeconds(0.2f);
            engine::Object::destroy(gameObject());
        });
    } else {
        engine::Object::destroy(gameObject());
    }
}

void Tweenie::update() {
    if (!callBack && !tweenable) disable();
    if (spriteMode && !tweenable) disable();

    if (!finished) {
        float value;
        if (ticked) {
            value = endPos;
            finished = true;
        } else {
            counter += tvxSpeed * engine::Time::unscaledDeltaTime();
            // At the default speed of 2 per second the ceiling is reached after about 0.79 s. The
            // next frame then delivers exactly endPos.
            if (counter > kHalfPi) {
                ticked = true;
                counter = kHalfPi;
                // Runs once, before this frame's value goes out.
                if (bounceBack) bounceBack();
            }
            value = endPos - initialDistance * std::cos(counter * kPi * 0.5f);
        }
        outPos = value;
        if (callBack) {
            // A copy: the callback may clear or replace this tween's callback.
            callBackMethod cb = callBack;
            cb(value);
            // Leaves before disable(), so the end value is delivered in one frame and the removal
            // starts in the next.
            return;
        }
    }
    disable();
}
