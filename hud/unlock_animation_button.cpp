/*
 * Drives the carousel from tween completions instead of a per-frame update. start() records the
 * two resting places and launches one slide per sprite; each finished slide calls step(), which
 * picks that sprite's next move and starts another slide. The sprites therefore run as two
 * independent chains that stay in turn because every slide lasts equally long.
 */
#include "hud/unlock_animation_button.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_sprite.h"

using engine::Vector3;

void UnlockAnimationButton::start() {
    engine::UISprite* first = sprite_1.get();
    engine::UISprite* second = sprite_2.get();
    if (!first || !second) {
        engine::Log::warning("UnlockAnimationButton: " + gameObject()->name() + " lacks a sprite; no carousel");
        return;
    }
    // Both places come from the layout and must be read before the slides below start moving the
    // sprites.
    startPos = first->transform()->localPosition();
    behindPos = second->transform()->localPosition();
    slide(first, kOutX, true);
    slide(second, startPos.x, false);
}

void UnlockAnimationButton::slide(engine::UISprite* sprite, float x, bool first) {
    engine::TweenPosition* tween = engine::TweenPosition::beginAxis(sprite->gameObject(), kSlideTime, 0, x);
    // The callback holds a handle, not a bare pointer, so a tween that finishes after the button
    // is gone does nothing.
    engine::Handle<UnlockAnimationButton> self(this);
    engine::UIEventDelegate::add(tween->onFinished, [self, first] {
        if (UnlockAnimationButton* button = self.get()) button->step(first);
    });
}

void UnlockAnimationButton::step(bool first) {
    engine::UISprite* sprite = (first ? sprite_1 : sprite_2).get();
    if (!sprite) return;
    engine::Transform* t = sprite->transform();
    // A sprite resting at startPos has just come in and now leaves with its picture unchanged;
    // anywhere else it has just gone out. Slides change only x, so the match relies on startPos
    // and behindPos sharing y and z.
    if ((t->localPosition() - startPos).sqrMagnitude() < 1e-10f) {
        slide(sprite, kOutX, first);
        return;
    }
    t->setLocalPosition(behindPos);
    slide(sprite, startPos.x, first);
    if (first)
        showCar(sprite, sprite1Index, -1);
    else
        showCar(sprite, sprite2Index, +1);
}

void UnlockAnimationButton::showCar(engine::UISprite* sprite, int& index, int direction) {
    const int n = static_cast<int>(carSprites.size());
    if (n == 0) {
        if (!reportedEmpty_) engine::Log::warning("UnlockAnimationButton: no car sprites; the carousel keeps its pictures");
        reportedEmpty_ = true;
        return;
    }
    // The second modulo wraps negative steps: from index 0 with 5 sprites, -1 % 5 is -1, plus 5 is
    // 4.
    index = ((index + direction) % n + n) % n;
    sprite->setSpriteName(carSprites[static_cast<size_t>(index)]);
}

void UnlockAnimationButton::onDisable() {
    engine::Log::log("DISABLE TWEEN");
    if (sprite_1) engine::UITweener::pauseTweens(sprite_1->gameObject());
    if (sprite_2) engine::UITweener::pauseTweens(sprite_2->gameObject());
}

void UnlockAnimationButton::onEnable() {
    // Before start() has launched the slides there is nothing to resume; sprite_1 answers for both
    // sprites.
    if (!sprite_1 || !engine::UITweener::isTweening(sprite_1->gameObject())) return;
    engine::UITweener::resumeTweens(sprite_1->gameObject());
    if (sprite_2) engine::UITweener::resumeTweens(sprite_2->gameObject());
}
