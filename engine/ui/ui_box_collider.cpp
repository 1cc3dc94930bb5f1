/*
 * Keeps a list of the enabled UI hit rectangles and tests world points against them. Enabling adds
 * a collider, disabling or destroying removes it; the list holds plain pointers and owns nothing.
 */
#include "engine/ui/ui_box_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/vector4.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
std::vector<UIBoxCollider*>& colliders() {
    static std::vector<UIBoxCollider*> c;
    return c;
}
int& colliderCounter() {
    static int n = 0;
    return n;
}
}  // namespace

Vector4 UIBoxCollider::localRect() const {
    // One non-zero axis is enough to use the explicit size. Center (10, 0) with size (100, 40)
    // gives -40, -20, 60, 20.
    if (size.x != 0.0f || size.y != 0.0f)
        return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, center.x + size.x * 0.5f, center.y + size.y * 0.5f};
    if (UIWidget* w = gameObject()->getComponent<UIWidget>()) {
        Vector4 r = w->localRect();
        return {r.x + center.x, r.y + center.y, r.z + center.x, r.w + center.y};
    }
    return {0, 0, 0, 0};
}

bool UIBoxCollider::containsWorldPoint(Vector3 world) const {
    // Checked first because a scale of 0 has no usable inverse for the transform below.
    Vector3 s = transform()->lossyScale();
    // A collapsed object (a menu scaled to 0) covers nothing.
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    Vector3 p = transform()->inverseTransformPoint(world);
    Vector4 r = localRect();
    return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
}

const std::vector<UIBoxCollider*>& UIBoxCollider::list() { return colliders(); }

void UIBoxCollider::resetStatics() {
    colliders().clear();
    colliderCounter() = 0;
}

void UIBoxCollider::onEnable() {
    // A collider enabled again gets a new, higher number and moves to the end of the list.
    enableOrder_ = ++colliderCounter();
    if (std::find(colliders().begin(), colliders().end(), this) == colliders().end()) colliders().push_back(this);
}

void UIBoxCollider::onDisable() { std::erase(colliders(), this); }

// Does nothing when onDisable has already removed it.
UIBoxCollider::~UIBoxCollider() { std::erase(colliders(), this); }

}  // namespace engine
