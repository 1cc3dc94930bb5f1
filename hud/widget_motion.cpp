/*
 * Animates widgets mostly by recomputing a value from the clock and a fixed base each frame, so
 * errors do not build up. SinBounceUI takes its base position on its first update and NGUIScroller
 * its anchor offsets in start(), so later layout changes to those values are overwritten.
 * UIFLasher adds a frame-time counter for its blink, and UIProp acts just once.
 */
#include "hud/widget_motion.h"

#include "core/screen_manager.h"
#include "core/state_manager.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_widget.h"

namespace mathf = engine::mathf;
using engine::Vector3;

void SinBounceUI::update() {
    engine::Transform* t = transform();
    if (!started_) {
        started_ = true;
        startPosition_ = t->localPosition();
    }
    const float time = engine::Time::unscaledTime();
    if (doPosition) t->setLocalPosition(startPosition_ + Vector3::up * (mathf::sin(time * sinPeriod) * sinMoveitude));
    // Each rotation sets the whole orientation: of those switched on, the last shows.
    if (doRotation) t->setRotation(engine::Quaternion::euler(Vector3::up * (sinAmplitude * mathf::sin(time * spinSpeed))));
    if (doRotationX) t->setRotation(engine::Quaternion::euler(Vector3::right * (sinAmplitude * mathf::cos(time * spinSpeed))));
    if (doRotationZ) t->setRotation(engine::Quaternion::euler(Vector3::forward * (sinAmplitude * mathf::sin(time * spinSpeed))));
    // The scale swings about one, not about the layout's own scale: an amplitude of 0.2 gives 0.8
    // to 1.2.
    if (doScale) t->setLocalScale(Vector3::one * (1.0f + scaleAmplitude * mathf::sin(time * scalePeriod)));
}

void UIFLasher::lateUpdate() {
    Screen_Manager* screens = Screen_Manager::Instance.get();
    // While things do not tick, the pulse, the blink timer and the switch-off all wait.
    if (!StateManager::shouldThingsTick() || !screens) return;
    // Play not entered yet, or left for the level select since: the hint is done.
    if (screens->loadInFrames <= -1.0f) gameObject()->setActive(false);
    // The absolute sine doubles the pulse rate: with the defaults alpha runs from 0.5 to 1 and
    // repeats about every 1.57 s.
    if (engine::UIWidget* w = alphaBit.get())
        w->setAlpha(xalphaSinAmp * mathf::abs(mathf::sin(xalphaSinSpeed * engine::Time::time())) + 0.5f);
    blinkVal += engine::Time::deltaTime();
    if (blinkVal > xblinkSpeed) {
        // The excess is dropped, so each blink phase lasts a whole number of frames, a little over
        // xblinkSpeed. After a toggle, flipFlop is true while the widget shows.
        blinkVal = 0.0f;
        if (engine::UIWidget* w = blinkyBit.get()) {
            const bool was = flipFlop;
            flipFlop = !flipFlop;
            w->setAlpha(was ? 0.00001f : 1.0f);
        }
    }
}

void UIProp::start() {
    if (engine::UIWidget* w = getComponent<engine::UIWidget>()) w->setAlpha(0.0f);
}

void NGUIScroller::start() {
    widget_ = getComponent<engine::UIWidget>();
    if (engine::UIWidget* w = widget_.get()) {
        left_ = w->leftAnchor.absolute;
        right_ = w->rightAnchor.absolute;
        top_ = w->topAnchor.absolute;
        bottom_ = w->bottomAnchor.absolute;
    }
}

void NGUIScroller::update() {
    engine::UIWidget* w = widget_.get();
    if (!w) return;
    const float time = engine::Time::time();
    // Opposite sides get the same offset, which moves the widget without resizing it. Sine against
    // cosine at equal speeds traces an ellipse, a circle of radius 10 with the defaults.
    const float dx = _xAmplitude * mathf::sin(time * _xSpeed);
    const float dy = _yAmplitude * mathf::cos(time * _ySpeed);
    w->leftAnchor.absolute = left_ + dx;
    w->rightAnchor.absolute = right_ + dx;
    w->topAnchor.absolute = top_ + dy;
    w->bottomAnchor.absolute = bottom_ + dy;
    w->updateAnchors();
}
