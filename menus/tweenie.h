#pragma once
// Drives one float from a start to an end value and hands every value to a
// callback; each tween lives on its own throw-away object "Tweener" and removes
// it when done. Runs on unscaled time, so menus animate while the game is paused.

#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Tweenie : public engine::ComponentOf<Tweenie> {
public:
    using callBackMethod = std::function<void(float)>;
    using bounceMethod = std::function<void()>;

    float startPos = 0.0f;
    float endPos = 0.0f;
    float initialDistance = 0.0f;
    // Growth of counter per second.
    float tvxSpeed = 2.0f;
    // Runs from 0 to pi/2.
    float counter = 0.0f;
    bool ticked = false;
    bool finished = false;
    float outPos = 0.0f;
    callBackMethod callBack;
    bounceMethod bounceBack;
    std::string mTag;
    int sign = 1;
    bool spriteMode = false;
    engine::Handle<engine::GameObject> tweenable;
    bool xMode = true;
    bool scaleMode = false;
    float sf = 10.0f;
    bool instant = false;

    static Tweenie* makeTweenie();

    Tweenie* tween(float _startPos, float _endPos, callBackMethod _callBack, bool _rough, float _speed,
                   const std::string& _tag, bool _enabled);
    Tweenie* tweenSprite(float _startPos, float _endPos, engine::GameObject* _tweenable, bool _xMode, bool _rough,
                         float _speed, bool _enabled);
    Tweenie* scaleTweenSprite(float _startPos, float _endPos, engine::GameObject* _tweenable, float _sf, bool _rough);
    Tweenie* scaleTweenSprite(float _startPos, float _endPos, engine::GameObject* _tweenable);
    void setPos(float inVal);
    Tweenie* setInstant(bool inVal);
    // Off at once; the object goes 0.2 s later.
    void disable();

    void update() override;

private:
    bool disabling_ = false;
};
