#pragma once
// The widget tweens: local position (each axis on its own if asked), local
// scale, alpha (of the widget, else the panel, on the object) and colour (of
// the widget). See ui_tweener.h for timing, easing, styles and pausing.
//
//   TweenScale::begin(menu, 0.5f, Vector3::one)->ignoreTimeScale = true;
//   auto* t = TweenPosition::beginAxis(sprite, 1.5f, 0, -250.0f);
//   UIEventDelegate::add(t->onFinished, [] { ... });

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ui/ui_tweener.h"

namespace engine {

class TweenPosition : public ComponentOf<TweenPosition, UITweener> {
public:
    Vector3 from, to;
    bool worldSpace = false;
    // Axes the tween drives; the others are left as they are.
    bool animateX = true, animateY = true, animateZ = true;

    Vector3 value() const;
    void setValue(Vector3 v);

    // From the current position to `position`, every axis.
    static TweenPosition* begin(GameObject* object, float duration, Vector3 position, bool worldSpace = false);
    // One axis (0 x, 1 y, 2 z) of the local position to `value`; the others stay free.
    static TweenPosition* beginAxis(GameObject* object, float duration, int axis, float value);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

class TweenScale : public ComponentOf<TweenScale, UITweener> {
public:
    Vector3 from = Vector3::one, to = Vector3::one;

    Vector3 value() const;
    void setValue(Vector3 v);
    static TweenScale* begin(GameObject* object, float duration, Vector3 scale);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

class TweenAlpha : public ComponentOf<TweenAlpha, UITweener> {
public:
    float from = 1.0f, to = 1.0f;

    float value() const;
    void setValue(float alpha);
    static TweenAlpha* begin(GameObject* object, float duration, float alpha);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

class TweenColor : public ComponentOf<TweenColor, UITweener> {
public:
    Color from = Color::white, to = Color::white;

    Color value() const;
    void setValue(Color c);
    static TweenColor* begin(GameObject* object, float duration, Color color);

protected:
    void onUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
