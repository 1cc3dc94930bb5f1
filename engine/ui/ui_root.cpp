/*
 * Converts between screen pixels, the fixed-height virtual space and world space, and keeps the
 * list of enabled roots. Both screen conversions rest on virtualSize and a single scale for the
 * two axes, which works because the width is derived from the screen's aspect. The list holds
 * plain pointers it does not own, so a root has to leave it before its memory goes.
 */
#include "engine/ui/ui_root.h"

#include <algorithm>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
std::vector<UIRoot*>& roots() {
    static std::vector<UIRoot*> r;
    return r;
}
}  // namespace

float UIRoot::pixelSizeAdjustment() const {
    // A height of 720 on a 1440 pixel screen gives 0.5. The floor of 1 avoids dividing by zero
    // when the screen reports no height.
    return static_cast<float>(activeHeight()) / static_cast<float>(std::max(1, Screen::height()));
}

float UIRoot::screenScale() const {
    return static_cast<float>(std::max(1, Screen::height())) / static_cast<float>(activeHeight());
}

Vector2 UIRoot::virtualSize() const {
    float h = static_cast<float>(activeHeight());
    float aspect = static_cast<float>(std::max(1, Screen::width())) / static_cast<float>(std::max(1, Screen::height()));
    return {h * aspect, h};
}

Rect UIRoot::virtualRect() const {
    Vector2 size = virtualSize();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

Vector2 UIRoot::screenToRoot(Vector2 p) const {
    Vector2 size = virtualSize();
    float k = pixelSizeAdjustment();
    // Scales first, then moves the origin from the corner to the centre; rootToScreen undoes this
    // in reverse order. At 1920x1080 with height 720, the top right pixel corner maps to (640,
    // 360).
    return {p.x * k - size.x * 0.5f, p.y * k - size.y * 0.5f};
}

Vector2 UIRoot::rootToScreen(Vector2 p) const {
    Vector2 size = virtualSize();
    float k = screenScale();
    return {(p.x + size.x * 0.5f) * k, (p.y + size.y * 0.5f) * k};
}

Vector3 UIRoot::worldToRoot(Vector3 world) const { return transform()->inverseTransformPoint(world); }
Vector3 UIRoot::rootToWorld(Vector3 p) const { return transform()->transformPoint(p); }

void UIRoot::updateAllAnchors() {
    // getComponentsInChildren lists parents before children, so a widget's
    // anchor targets higher up the tree are already in place when it applies.
    for (UIWidget* w : gameObject()->getComponentsInChildren<UIWidget>())
        if (w->isAnchored()) w->applyAnchors();
    // Recording the size is what stops UISystem::checkScreenSize from applying the anchors again
    // next frame.
    appliedWidth = Screen::width();
    appliedHeight = Screen::height();
}

const std::vector<UIRoot*>& UIRoot::list() { return roots(); }
UIRoot* UIRoot::first() { return roots().empty() ? nullptr : roots().front(); }
void UIRoot::resetStatics() { roots().clear(); }

void UIRoot::onEnable() {
    // The search keeps a root from being listed twice if it is enabled again while still listed.
    if (std::find(roots().begin(), roots().end(), this) == roots().end()) roots().push_back(this);
}

void UIRoot::onDisable() { std::erase(roots(), this); }

UIRoot::~UIRoot() { std::erase(roots(), this); }

}  // namespace engine
