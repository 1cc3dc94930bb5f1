/*
 * Moves a factor between 0 and 1 as time passes and hands the eased value to a subclass through
 * onUpdate. Each update picks a clock and calls advance, which uses up the delay, steps the
 * factor, wraps it by style and passes it to sample. A Once tween that reaches its end runs its
 * callbacks and then disables itself, unless one of them restarted it. The direction and the
 * generation count carry that state between play, begin and advance.
 */
#include "engine/ui/ui_tweener.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

namespace engine {

namespace {

UITweener*& currentSlot() {
    static UITweener* c = nullptr;
    return c;
}

// Finishing within this of the end counts as the end: frame times summed in
// floats land a hair short of it.
constexpr float kEndTolerance = 1e-5f;

// Four parabolas joined end to end, each later one shifted to its own low point; at v = 1 the last
// gives about 1.
float bounce(float v) {
    if (v < 0.363636f) return 7.5685f * v * v;
    if (v < 0.727272f) {
        v -= 0.545454f;
        return 7.5625f * v * v + 0.75f;
    }
    if (v < 0.909090f) {
        v -= 0.818181f;
        return 7.5625f * v * v + 0.9375f;
    }
    v -= 0.9545454f;
    return 7.5625f * v * v + 0.984375f;
}

}  // namespace

UITweener* UITweener::current() { return currentSlot(); }

float UITweener::ease(UITweenMethod method, float t) {
    constexpr float pi = mathf::PI;
    switch (method) {
        case UITweenMethod::Linear: return t;
        case UITweenMethod::EaseIn: return 1.0f - std::sin(0.5f * pi * (1.0f - t));
        case UITweenMethod::EaseOut: return std::sin(0.5f * pi * t);
        case UITweenMethod::EaseInOut: return t - std::sin(t * 2.0f * pi) / (2.0f * pi);
        case UITweenMethod::BounceIn: return 1.0f - bounce(1.0f - t);
        case UITweenMethod::BounceOut: return bounce(t);
    }
    return t;
}

// Keeps the factor, so a tween turned round at 0.3 runs back from 0.3. The delay is not armed
// again either; resetToBeginning does both.
void UITweener::play(bool forward) {
    direction_ = forward ? 1.0f : -1.0f;
    paused_ = false;
    ++generation_;
    setEnabled(true);
}

void UITweener::resetToBeginning() {
    delayPending_ = true;
    factor_ = direction_ < 0.0f ? 1.0f : 0.0f;
    sample(factor_, false);
}

// The factor is clamped before easing, but what the curve returns is passed on unclamped, so a
// curve may overshoot.
void UITweener::sample(float factor, bool isFinished) {
    float v = ease(method, mathf::clamp01(factor));
    if (animationCurve) v = animationCurve->evaluate(v);
    onUpdate(v, isFinished);
}

void UITweener::advance(float dt) {
    if (paused_ || !enabled()) return;
    if (delayPending_) {
        delayLeft_ = delay;
        delayPending_ = false;
    }
    if (delayLeft_ > 0.0f) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0.0f) return;
        // With 0.01 s of delay left and a 0.016 s frame, the tween itself advances by 0.006 s.
        dt = -delayLeft_;  // the part of the frame after the delay ran out
        delayLeft_ = 0.0f;
    }
    // A zero duration would divide by zero below, so the factor jumps a whole unit instead.
    const bool instant = duration <= 0.0f;
    factor_ += instant ? direction_ : dt / duration * direction_;

    if (style == UITweenStyle::Loop) {
        // Keeps the overshoot, so the speed stays even: 1.25 becomes 0.25, and -0.25 becomes 0.75.
        if (factor_ > 1.0f) factor_ -= std::floor(factor_);
        else if (factor_ < 0.0f) factor_ += std::ceil(-factor_);
    } else if (style == UITweenStyle::PingPong) {
        if (factor_ > 1.0f) {
            // Reflects the overshoot off the end: 1.25 becomes 0.75, now moving down.
            factor_ = 1.0f - (factor_ - std::floor(factor_));
            direction_ = -direction_;
        } else if (factor_ < 0.0f) {
            factor_ = -factor_;
            factor_ -= std::floor(factor_);
            direction_ = -direction_;
        }
    }

    const bool atEnd = style == UITweenStyle::Once &&
                       (instant || (direction_ > 0.0f && factor_ >= 1.0f - kEndTolerance) ||
                        (direction_ < 0.0f && factor_ <= kEndTolerance));
    if (!atEnd) {
        sample(factor_, false);
        return;
    }
    // Snaps to the exact end, so the last value applied has no rounding left in it.
    factor_ = direction_ > 0.0f ? 1.0f : 0.0f;
    sample(factor_, true);
    uint64_t generation = generation_;
    // Saved and put back because a callback may finish another tween, which sets the slot for its
    // own callbacks.
    UITweener* previous = currentSlot();
    currentSlot() = this;
    UIEventDelegate::execute(onFinished);
    currentSlot() = previous;
    // A callback that restarted this tween keeps it running.
    if (generation == generation_) setEnabled(false);
}

void UITweener::update() { advance(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void UITweener::pauseTweens(GameObject* object) {
    if (!object) return;
    for (UITweener* t : object->getComponents<UITweener>()) t->pause();
}

void UITweener::resumeTweens(GameObject* object) {
    if (!object) return;
    for (UITweener* t : object->getComponents<UITweener>()) t->resume();
}

bool UITweener::isTweening(GameObject* object) {
    if (!object) return false;
    for (UITweener* t : object->getComponents<UITweener>())
        if (t->enabled()) return true;
    return false;
}

void UITweener::resetStatics() { currentSlot() = nullptr; }

}  // namespace engine
