/*
 * Turns a fraction from 0 to 1 into a fill or crop of one widget and a position for a thumb, and
 * for sliders turns a pointer position back into that fraction. Both input handlers go through
 * setValue, which normalises and stores the value, calls forceUpdate and only then runs the
 * callbacks, so listeners find the widgets already in step. The bar whose callbacks are running is
 * held in one static pointer.
 */
#include "engine/ui/ui_progress_bar.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
UIProgressBar*& currentBar() {
    static UIProgressBar* b = nullptr;
    return b;
}
bool horizontal(UIProgressFill f) { return f == UIProgressFill::LeftToRight || f == UIProgressFill::RightToLeft; }
// True when the value grows from the right or top edge, so the fraction along the axis has to be
// flipped.
bool inverted(UIProgressFill f) { return f == UIProgressFill::RightToLeft || f == UIProgressFill::TopToBottom; }
}  // namespace

UIProgressBar* UIProgressBar::current() { return currentBar(); }
void UIProgressBar::resetStatics() { currentBar() = nullptr; }

void UIProgressBar::setValue(float v) {
    v = mathf::clamp01(v);
    // The step count includes both ends: 5 steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.6 becomes
    // round(2.4) / 4 = 0.5.
    if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (v == value_) return;
    value_ = v;
    forceUpdate();
    // A callback may set another bar's value; restoring the previous pointer makes current() right
    // again for the outer bar's remaining callbacks.
    UIProgressBar* previous = currentBar();
    currentBar() = this;
    UIEventDelegate::execute(onChange);
    currentBar() = previous;
}

Color UIProgressBar::foregroundColor() const {
    UIWidget* w = foregroundWidget.get();
    return w ? w->color() : Color::white;
}

void UIProgressBar::setForegroundColor(Color c) {
    if (UIWidget* w = foregroundWidget.get()) w->setColor(c);
}

void UIProgressBar::forceUpdate() {
    UIWidget* fg = foregroundWidget.get();
    if (fg) {
        auto* sprite = dynamic_cast<UISprite*>(fg);
        if (sprite && sprite->type() == UISpriteType::Filled) {
            // The bar's direction overwrites the sprite's own, so a radial fill set on the sprite
            // does not survive this call.
            sprite->setFillDirection(horizontal(fillDirection) ? UIFillDirection::Horizontal : UIFillDirection::Vertical);
            sprite->setInvertFill(inverted(fillDirection));
            sprite->setFillAmount(value_);
        } else {
            switch (fillDirection) {
                case UIProgressFill::LeftToRight: fg->setDrawRegion({0, 0, value_, 1}); break;
                case UIProgressFill::RightToLeft: fg->setDrawRegion({1 - value_, 0, 1, 1}); break;
                case UIProgressFill::BottomToTop: fg->setDrawRegion({0, 0, 1, value_}); break;
                case UIProgressFill::TopToBottom: fg->setDrawRegion({0, 1 - value_, 1, 1}); break;
            }
        }
    }
    GameObject* t = thumb.get();
    UIWidget* bar = backgroundWidget ? backgroundWidget.get() : fg;
    if (t && bar && t->transform()->parent()) {
        Vector3 c[4];
        bar->worldCorners(c);  // bottom-left, top-left, top-right, bottom-right
        float f = inverted(fillDirection) ? 1.0f - value_ : value_;
        // Interpolates between the midpoints of two opposite edges. With RightToLeft and a value
        // of 0.25, f is 0.75, three quarters of the way from the left edge.
        Vector3 world = horizontal(fillDirection) ? Vector3::lerp((c[0] + c[1]) * 0.5f, (c[2] + c[3]) * 0.5f, f)
                                                  : Vector3::lerp((c[0] + c[3]) * 0.5f, (c[1] + c[2]) * 0.5f, f);
        t->transform()->setPosition(world);
    }
}

void UIProgressBar::start() { forceUpdate(); }

UISlider::UISlider() {
    onMessage("onPress", &UISlider::handlePress);
    onMessage("onDrag", &UISlider::handleDrag);
}

float UISlider::valueAtScreenPoint(Vector2 screen) const {
    UIWidget* bar = backgroundWidget ? backgroundWidget.get() : foregroundWidget.get();
    UIRoot* root = gameObject()->getComponentInParent<UIRoot>();
    // With no widget to measure or no root to convert through, the present value is the answer.
    if (!bar || !root) return value_;
    Vector2 rp = root->screenToRoot(screen);
    Vector3 local = bar->transform()->inverseTransformPoint(root->rootToWorld({rp.x, rp.y, 0}));
    Vector4 r = bar->localRect();
    // The pointer is now in the bar's own space: on a rect from -100 to 100, local x 50 gives
    // 0.75, or 0.25 when inverted.
    float f = horizontal(fillDirection) ? mathf::inverseLerp(r.x, r.z, local.x) : mathf::inverseLerp(r.y, r.w, local.y);
    return inverted(fillDirection) ? 1.0f - f : f;
}

void UISlider::handlePress(const MessageArg& arg) {
    if (arg.as<bool>(false)) setValue(valueAtScreenPoint(UIEventSystem::currentPosition()));
}

// Uses the absolute pointer position, not the drag delta, so snapping to steps cannot build up an
// error.
void UISlider::handleDrag(const MessageArg&) { setValue(valueAtScreenPoint(UIEventSystem::currentPosition())); }

}  // namespace engine
