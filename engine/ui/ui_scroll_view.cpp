/*
 * Slides a panel under a clip region that stays in place, by dragging or by gliding a chosen child
 * to the centre. Pointer messages go from UIDragScrollView to the view's drag and press, and the
 * release after a drag runs onDragFinished. UICenterOnChild hooks into that list in start, picks
 * the nearest child in recenter, sets a goal in centerOn and approaches it in step on each update.
 */
#include "engine/ui/ui_scroll_view.h"

#include <cmath>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_center_on_child.h"
#include "engine/ui/ui_panel.h"

namespace engine {

UIPanel* UIScrollView::panel() const { return getComponent<UIPanel>(); }

void UIScrollView::moveRelative(Vector3 delta) {
    Transform* t = transform();
    t->setLocalPosition(t->localPosition() + delta);
    if (UIPanel* p = panel()) {
        // The delta is in the parent's space; the clip region lives in the panel's.
        Vector3 local = delta;
        Vector3 s = t->localScale();
        if (std::fabs(s.x) > 1e-6f) local.x /= s.x;
        if (std::fabs(s.y) > 1e-6f) local.y /= s.y;
        // With a scale of 2, a delta of 10 shifts the offset by -5, which is -10 in the parent's
        // space and cancels the panel's move.
        p->clipOffset = p->clipOffset - Vector2(local.x, local.y);
    }
}

void UIScrollView::drag(Vector2 d) {
    if (movement == UIScrollMovement::Horizontal) d.y = 0.0f;
    else if (movement == UIScrollMovement::Vertical) d.x = 0.0f;
    // Set here and not in press, so a press released without a drag does not run onDragFinished.
    dragging_ = true;
    // The pointer's delta is in root space; bring it into the parent's.
    Vector3 delta{d.x, d.y, 0.0f};
    if (Transform* parent = transform()->parent()) {
        Vector3 s = parent->lossyScale();
        if (std::fabs(s.x) > 1e-6f) delta.x /= s.x;
        if (std::fabs(s.y) > 1e-6f) delta.y /= s.y;
    }
    moveRelative(delta);
}

void UIScrollView::press(bool pressed) {
    if (pressed) return;
    bool wasDragging = dragging_;
    // Cleared before the callbacks run, so they already see isDragging() as false.
    dragging_ = false;
    if (wasDragging) UIEventDelegate::execute(onDragFinished);
}

UIDragScrollView::UIDragScrollView() {
    onMessage("onPress", &UIDragScrollView::handlePress);
    onMessage("onDrag", &UIDragScrollView::handleDrag);
}

void UIDragScrollView::handlePress(const MessageArg& arg) {
    // The view is looked up for each message, so moving the object under another view needs no new
    // setup.
    if (UIScrollView* v = gameObject()->getComponentInParent<UIScrollView>()) v->press(arg.as<bool>(false));
}

void UIDragScrollView::handleDrag(const MessageArg& arg) {
    if (UIScrollView* v = gameObject()->getComponentInParent<UIScrollView>()) v->drag(arg.as<Vector2>(Vector2()));
}

// --- centre on child -------------------------------------------------------------------

UIPanel* UICenterOnChild::findPanel() const { return gameObject()->getComponentInParent<UIPanel>(); }

Vector3 UICenterOnChild::panelCenterWorld(UIPanel* p) const {
    if (p->hasClipping()) {
        Vector4 r = p->finalClipRegion();
        return p->transform()->transformPoint({r.x, r.y, 0});
    }
    return p->transform()->position();
}

void UICenterOnChild::start() {
    // start may run again without adding a second callback; if no view was found, a later call
    // tries again.
    if (hooked_) return;
    if (UIScrollView* v = gameObject()->getComponentInParent<UIScrollView>()) {
        // The callback lives in the view's list and can outlast this component, so it holds a
        // handle it can test instead of a raw this.
        Handle<UICenterOnChild> self(this);
        UIEventDelegate::add(v->onDragFinished, [self] {
            if (self && self->isActiveAndEnabled()) self->recenter();
        });
        hooked_ = true;
    }
}

void UICenterOnChild::recenter() {
    UIPanel* p = findPanel();
    if (!p) return;
    Vector3 centre = panelCenterWorld(p);
    Transform* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Transform* child : transform()->children()) {
        if (!child->gameObject()->activeInHierarchy()) continue;
        float d = (child->position() - centre).sqrMagnitude();
        // Squared distances give the same order without a square root. On a tie the earlier child
        // wins, and with no active child nothing moves.
        if (d < bestDistance) {
            bestDistance = d;
            best = child;
        }
    }
    if (best) centerOn(best);
}

void UICenterOnChild::centerOn(Transform* target) {
    UIPanel* p = findPanel();
    if (!p || !target) return;
    Transform* pt = p->transform();
    Vector3 offsetWorld = target->position() - panelCenterWorld(p);
    Vector3 offset = pt->parent() ? pt->parent()->inverseTransformVector(offsetWorld) : offsetWorld;
    if (UIScrollView* v = p->getComponent<UIScrollView>()) {
        if (v->movement == UIScrollMovement::Horizontal) offset.y = 0.0f;
        else if (v->movement == UIScrollMovement::Vertical) offset.x = 0.0f;
    }
    offset.z = 0.0f;
    // Moving the panel by the opposite of the offset brings the target to the centre: a target 120
    // to the right with the panel at x -50 gives a goal of -170.
    targetPosition_ = pt->localPosition() - offset;
    centered_ = target->gameObject();
    moving_ = true;
    // Runs as the glide begins; onFinished marks its end.
    if (onCenter) onCenter(target->gameObject());
}

void UICenterOnChild::step(float dt) {
    if (!moving_) return;
    UIPanel* p = findPanel();
    if (!p) {
        moving_ = false;
        return;
    }
    Transform* pt = p->transform();
    Vector3 pos = pt->localPosition();
    // Exponential easing covers the same share of the distance in a given time at any frame rate:
    // strength 10 over 0.1 s covers about 63 percent, in one step or several.
    Vector3 next = Vector3::lerp(pos, targetPosition_, 1.0f - std::exp(-springStrength * dt));
    // Easing alone only creeps towards the goal, so within half a unit (0.25 squared) it snaps,
    // which also makes the equality test below succeed.
    if ((next - targetPosition_).sqrMagnitude() < 0.25f) next = targetPosition_;
    Vector3 delta = next - pos;
    if (UIScrollView* v = p->getComponent<UIScrollView>()) {
        v->moveRelative(delta);
    } else {
        pt->setLocalPosition(next);
        p->clipOffset = p->clipOffset - Vector2(delta.x, delta.y);
    }
    if (next == targetPosition_) {
        // Cleared before the callbacks, so one of them can call centerOn and start a new glide.
        moving_ = false;
        UIEventDelegate::execute(onFinished);
    }
}

void UICenterOnChild::update() { step(Time::unscaledDeltaTime()); }

}  // namespace engine
