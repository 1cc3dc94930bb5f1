#pragma once
// Small components that animate HUD and menu widgets. Their tuning values are
// fields the layouts may override.
//   SinBounceUI   bobs, wobbles and pulses a widget on unscaled time, so it
//                 moves while the game is frozen too.
//   UIFLasher     pulses one widget's alpha and blinks another; switches its
//                 object off once play has been left for the level select.
//   UIProp        an invisible widget: a hit area that draws nothing.
//   NGUIScroller  drifts a widget on an ellipse by offsetting its anchors.

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class UIWidget;
}

class SinBounceUI : public engine::ComponentOf<SinBounceUI> {
public:
    bool doPosition = true, doRotation = true, doRotationX = true, doRotationZ = true, doScale = true;
    float sinMoveitude = 14.0f;  // virtual pixels of bob
    float sinPeriod = 1.0f;      // radians per second
    float sinAmplitude = 14.0f;  // degrees of wobble
    float spinSpeed = 41.0f;     // radians per second of the wobble
    float scaleAmplitude = 0.2f;
    float scalePeriod = 20.0f;

    void update() override;

private:
    bool started_ = false;
    engine::Vector3 startPosition_;
};

class UIFLasher : public engine::ComponentOf<UIFLasher> {
public:
    engine::Handle<engine::UIWidget> alphaBit, blinkyBit;
    float xalphaSinSpeed = 2.0f;
    float xalphaSinAmp = 0.5f;
    float xblinkSpeed = 0.25f;  // s between toggles (strictly more)
    float blinkVal = 0.0f;
    bool flipFlop = false;

    void lateUpdate() override;
};

class UIProp : public engine::ComponentOf<UIProp> {
public:
    void start() override;
};

class NGUIScroller : public engine::ComponentOf<NGUIScroller> {
public:
    float _xSpeed = 2.0f, _ySpeed = 2.0f;           // radians per second
    float _xAmplitude = 10.0f, _yAmplitude = 10.0f;  // virtual pixels

    void start() override;
    void update() override;

private:
    engine::Handle<engine::UIWidget> widget_;
    float left_ = 0.0f, right_ = 0.0f, top_ = 0.0f, bottom_ = 0.0f;
};
