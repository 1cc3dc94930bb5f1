#pragma once
// UITweener: the base of the widget tweens (position, scale, alpha, colour;
// see tweens.h). A tween runs while its component is enabled, moving its
// factor from 0 to 1 over `duration` seconds after `delay`, eased by
// `method` (and then by `animationCurve` when set), and applies the eased
// value each frame. `ignoreTimeScale` (the default, so menus animate while the
// game is frozen) runs it on unscaled time, otherwise on game time.
//
// Styles: Once stops at the end, runs onFinished, and switches itself off;
// Loop starts again; PingPong runs back and forth. A paused tween keeps its
// place and does not advance until resumed; it still counts as tweening.
//
// begin<T>(object, duration) is how code starts a tween: it reuses the
// object's tween of that type (or adds one), restarts it from the current
// value with style Once, and clears its onFinished list, so a completion
// callback may start the next tween on the same component.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_event_delegate.h"

namespace engine {

enum class UITweenMethod { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
enum class UITweenStyle { Once, Loop, PingPong };

class UITweener : public Component {
public:
    UITweenMethod method = UITweenMethod::Linear;
    UITweenStyle style = UITweenStyle::Once;
    std::optional<AnimationCurve> animationCurve;
    bool ignoreTimeScale = true;
    float delay = 0.0f;
    float duration = 1.0f;
    int tweenGroup = 0;
    std::vector<UIEventDelegate> onFinished;

    // The tween whose onFinished list is running, else null.
    static UITweener* current();

    float tweenFactor() const { return factor_; }
    void setTweenFactor(float f) { factor_ = mathf::clamp01(f); }
    bool isForward() const { return direction_ > 0.0f; }
    bool isPaused() const { return paused_; }

    void play(bool forward);
    void playForward() { play(true); }
    void playReverse() { play(false); }
    void toggle() { play(!isForward()); }
    // Back to the start of the current direction; the delay counts again.
    void resetToBeginning();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }

    // Applies the value for a factor (0..1, eased here).
    void sample(float factor, bool isFinished);
    // One step of `dt` seconds (the frame's unscaled or scaled time).
    void advance(float dt);
    void update() override;

    static float ease(UITweenMethod method, float t);

    // Per object: every tween on it.
    static void pauseTweens(GameObject* object);
    static void resumeTweens(GameObject* object);
    static bool isTweening(GameObject* object);
    static void resetStatics();

protected:
    virtual void onUpdate(float factor, bool isFinished) = 0;

    template <class T>
    static T* begin(GameObject* object, float duration);

private:
    float factor_ = 0.0f;
    float direction_ = 1.0f;
    float delayLeft_ = 0.0f;
    bool delayPending_ = true;
    bool paused_ = false;
    uint64_t generation_ = 0;  // bumped by every restart, so a callback's restart is not undone
};

template <class T>
T* UITweener::begin(GameObject* object, float duration) {
    if (!object) return nullptr;
    T* t = object->getComponent<T>();
    if (!t) t = object->addComponent<T>();
    t->duration = duration;
    t->style = UITweenStyle::Once;
    t->factor_ = 0.0f;
    t->direction_ = 1.0f;
    t->delayPending_ = true;
    t->paused_ = false;
    t->onFinished.clear();
    ++t->generation_;
    return t;
}

}  // namespace engine
