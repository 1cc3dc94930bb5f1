/*
 * Animates one property of an object between two values: position, scale, alpha or colour. Each
 * begin() gets its tween from UITweener::begin, takes the property's current value as the start,
 * stores the target and hands over to finishIfInstant, which either jumps to the end or enables
 * the tween. From then on onUpdate turns the factor it is given into a value and writes it through
 * setValue. The begin functions return null when no tween could be had.
 */
#include "engine/ui/tweens.h"

#include "engine/scene/game_object.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
// A zero duration means "be there now", without a frame's wait.
template <class T>
T* finishIfInstant(T* t) {
    // Must run after from, to and the axis flags are set, because the instant case applies them at
    // once. The tween is then switched off, so it does not go on driving the property.
    if (t && t->duration <= 0.0f) {
        t->sample(1.0f, true);
        t->setEnabled(false);
    } else if (t) {
        t->setEnabled(true);
    }
    return t;
}
}  // namespace

// --- position -------------------------------------------------------------------

Vector3 TweenPosition::value() const { return worldSpace ? transform()->position() : transform()->localPosition(); }

void TweenPosition::setValue(Vector3 v) {
    if (worldSpace) transform()->setPosition(v);
    else transform()->setLocalPosition(v);
}

void TweenPosition::onUpdate(float f, bool) {
    // Starts from the present position so that axes not animated keep whatever other code gave
    // them since the last update.
    Vector3 v = value();
    // Unclamped, so easing may overshoot: from 0 to 10, a factor of 1.1 gives 11.
    Vector3 target = Vector3::lerpUnclamped(from, to, f);
    if (animateX) v.x = target.x;
    if (animateY) v.y = target.y;
    if (animateZ) v.z = target.z;
    setValue(v);
}

TweenPosition* TweenPosition::begin(GameObject* object, float duration, Vector3 position, bool worldSpace) {
    TweenPosition* t = UITweener::begin<TweenPosition>(object, duration);
    if (!t) return nullptr;
    t->worldSpace = worldSpace;
    t->animateX = t->animateY = t->animateZ = true;
    // Read after worldSpace is set, since value() picks the space by that flag.
    t->from = t->value();
    t->to = position;
    return finishIfInstant(t);
}

TweenPosition* TweenPosition::beginAxis(GameObject* object, float duration, int axis, float value) {
    TweenPosition* t = UITweener::begin<TweenPosition>(object, duration);
    if (!t) return nullptr;
    t->worldSpace = false;
    t->from = t->value();
    // Copying from first leaves the other axes without a change. Axis 0 to -250 from (10, 20, 0)
    // gives a target of (-250, 20, 0) with only animateX on.
    t->to = t->from;
    // Keeps the index inside the vector: -1 becomes x and 5 becomes z.
    axis = mathf::clamp(axis, 0, 2);
    t->to[axis] = value;
    t->animateX = axis == 0;
    t->animateY = axis == 1;
    t->animateZ = axis == 2;
    return finishIfInstant(t);
}

// --- scale ------------------------------------------------------------------------

Vector3 TweenScale::value() const { return transform()->localScale(); }
void TweenScale::setValue(Vector3 v) { transform()->setLocalScale(v); }
void TweenScale::onUpdate(float f, bool) { setValue(Vector3::lerpUnclamped(from, to, f)); }

TweenScale* TweenScale::begin(GameObject* object, float duration, Vector3 scale) {
    TweenScale* t = UITweener::begin<TweenScale>(object, duration);
    if (!t) return nullptr;
    t->from = t->value();
    t->to = scale;
    return finishIfInstant(t);
}

// --- alpha ------------------------------------------------------------------------

float TweenAlpha::value() const {
    // The widget wins when the object has both; setValue uses the same order, so the value read is
    // the one later written. With neither, reads give 1 and writes do nothing.
    if (UIWidget* w = getComponent<UIWidget>()) return w->alpha();
    if (UIPanel* p = getComponent<UIPanel>()) return p->alpha();
    return 1.0f;
}

void TweenAlpha::setValue(float a) {
    if (UIWidget* w = getComponent<UIWidget>()) w->setAlpha(a);
    else if (UIPanel* p = getComponent<UIPanel>()) p->setAlpha(a);
}

void TweenAlpha::onUpdate(float f, bool) { setValue(mathf::lerpUnclamped(from, to, f)); }

TweenAlpha* TweenAlpha::begin(GameObject* object, float duration, float alpha) {
    TweenAlpha* t = UITweener::begin<TweenAlpha>(object, duration);
    if (!t) return nullptr;
    t->from = t->value();
    t->to = alpha;
    return finishIfInstant(t);
}

// --- colour -----------------------------------------------------------------------

Color TweenColor::value() const {
    UIWidget* w = getComponent<UIWidget>();
    // Without a widget the start colour is white and setValue has no effect.
    return w ? w->color() : Color::white;
}

void TweenColor::setValue(Color c) {
    if (UIWidget* w = getComponent<UIWidget>()) w->setColor(c);
}

void TweenColor::onUpdate(float f, bool) { setValue(Color::lerpUnclamped(from, to, f)); }

TweenColor* TweenColor::begin(GameObject* object, float duration, Color color) {
    TweenColor* t = UITweener::begin<TweenColor>(object, duration);
    if (!t) return nullptr;
    t->from = t->value();
    t->to = color;
    return finishIfInstant(t);
}

}  // namespace engine
