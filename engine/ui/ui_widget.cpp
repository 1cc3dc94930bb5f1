/*
 * Keeps a widget's rectangle, colour and anchors, and rebuilds its geometry only when something
 * marked it changed. Anchoring turns the target into four world corners, measures them in the
 * space of the widget's parent, and derives position and size from the resulting edges. Setters
 * ignore equal values and otherwise set the changed flag, directly or through onResize; geometry()
 * clears that flag and raises the version. The screen size stored by applyAnchors lets onEnable
 * notice a resize that happened while the widget was off.
 */
#include "engine/ui/ui_widget.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"

namespace engine {

namespace {

int& widgetCounter() {
    static int n = 0;
    return n;
}

bool nearZero(float v) { return std::fabs(v) < 1e-6f; }

struct Span {
    float min = 0.0f, max = 0.0f;
};

// The target's rectangle in `space` (the anchored widget's parent), per axis.
bool targetSpans(GameObject* target, const Transform* space, Span& x, Span& y) {
    Vector3 corners[4];
    if (!uiTargetCorners(target, corners)) return false;
    // Starts inverted, so the first corner sets both ends. A rotated target yields its
    // axis-aligned bounds in this space.
    x = {INFINITY, -INFINITY};
    y = {INFINITY, -INFINITY};
    for (Vector3 c : corners) {
        Vector3 p = space ? space->inverseTransformPoint(c) : c;
        x.min = std::min(x.min, p.x);
        x.max = std::max(x.max, p.x);
        y.min = std::min(y.min, p.y);
        y.max = std::max(y.max, p.y);
    }
    // A NaN corner never wins the comparisons, which leaves the minimum at INFINITY, so unusable
    // coordinates are rejected here.
    return std::isfinite(x.min) && std::isfinite(y.min);
}

}  // namespace

// Tries the most specific meaning first: a widget's rectangle, a panel's clip region, the root's
// virtual screen, and last the bare position.
bool uiTargetCorners(GameObject* target, Vector3 out[4]) {
    if (!target) return false;
    if (UIWidget* w = target->getComponent<UIWidget>()) {
        w->worldCorners(out);
        return true;
    }
    UIPanel* panel = target->getComponent<UIPanel>();
    if (panel && panel->hasClipping()) {
        Vector4 r = panel->finalClipRegion();
        // The region holds a centre and a size: x = 10 with z = 200 spans -90 to 110.
        float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f, y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
        const Transform* t = target->transform();
        out[0] = t->transformPoint({x0, y0, 0});
        out[1] = t->transformPoint({x0, y1, 0});
        out[2] = t->transformPoint({x1, y1, 0});
        out[3] = t->transformPoint({x1, y0, 0});
        return true;
    }
    UIRoot* root = target->getComponent<UIRoot>();
    // A panel without clipping has no rectangle of its own, so it stands for the root enclosing
    // it.
    if (!root && panel) root = target->getComponentInParent<UIRoot>();
    if (root) {
        Rect r = root->virtualRect();
        out[0] = root->rootToWorld({r.xMin(), r.yMin(), 0});
        out[1] = root->rootToWorld({r.xMin(), r.yMax(), 0});
        out[2] = root->rootToWorld({r.xMax(), r.yMax(), 0});
        out[3] = root->rootToWorld({r.xMax(), r.yMin(), 0});
        return true;
    }
    // All corners coincide, so relative points make no difference and only the absolute offsets
    // separate the sides.
    Vector3 p = target->transform()->position();
    for (int i = 0; i < 4; ++i) out[i] = p;
    return true;
}

UIWidget::UIWidget() = default;

// Cached geometry, hidden state, enable order and recorded screen size are left at their defaults.
// The changed flag therefore starts true and the copy builds its own geometry. A new field that
// should survive copying must be added to this list.
UIWidget::UIWidget(const UIWidget& other)
    : ComponentOf<UIWidget>(other),
      leftAnchor(other.leftAnchor),
      rightAnchor(other.rightAnchor),
      bottomAnchor(other.bottomAnchor),
      topAnchor(other.topAnchor),
      anchorEveryFrame(other.anchorEveryFrame),
      color_(other.color_),
      width_(other.width_),
      height_(other.height_),
      pivot_(other.pivot_),
      drawRegion_(other.drawRegion_),
      depth_(other.depth_) {}

UIWidget::~UIWidget() = default;

void UIWidget::setColor(Color c) {
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    markChanged();
}

void UIWidget::setAlpha(float a) {
    if (a == color_.a) return;
    color_.a = a;
    markChanged();
}

// Needs a game object. The widget's own object contributes its panel as well; the loop starts at
// the parent so nothing counts twice. Alpha 0.8 under a panel at 0.5 gives 0.4.
float UIWidget::finalAlpha() const {
    float a = color_.a;
    if (UIPanel* p = gameObject()->getComponent<UIPanel>()) a *= p->alpha();
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (UIWidget* w = go->getComponent<UIWidget>()) a *= w->alpha();
        if (UIPanel* p = go->getComponent<UIPanel>()) a *= p->alpha();
    }
    return a;
}

void UIWidget::setWidth(float w) { setDimensions(w, height_); }
void UIWidget::setHeight(float h) { setDimensions(width_, h); }

// Negative sizes become 0, for instance when anchored edges cross. Subclasses hear of a change
// through onResize, which by default marks the geometry changed; an override has to do that itself
// if it needs a rebuild.
void UIWidget::setDimensions(float w, float h) {
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    onResize();
}

void UIWidget::setPivot(UIPivot p) {
    // Indexed by the enum value, so the entries must stay in the order of UIPivot: Center is 4 and
    // gives (0.5, 0.5).
    static const Vector2 offsets[] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f},
                                      {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}};
    setPivotOffset(offsets[static_cast<int>(p)]);
}

// The transform stays put and the rectangle shifts around it, which alters the local geometry.
void UIWidget::setPivotOffset(Vector2 p) {
    if (p.x == pivot_.x && p.y == pivot_.y) return;
    pivot_ = p;
    markChanged();
}

void UIWidget::setDrawRegion(Vector4 r) {
    r.x = mathf::clamp01(r.x);
    r.y = mathf::clamp01(r.y);
    r.z = mathf::clamp01(r.z);
    r.w = mathf::clamp01(r.w);
    if (r.x == drawRegion_.x && r.y == drawRegion_.y && r.z == drawRegion_.z && r.w == drawRegion_.w) return;
    drawRegion_ = r;
    markChanged();
}

Vector4 UIWidget::localRect() const {
    // Width 100 with pivot x 0.25 runs from -25 to 75.
    float x0 = -pivot_.x * width_, y0 = -pivot_.y * height_;
    return {x0, y0, x0 + width_, y0 + height_};
}

void UIWidget::worldCorners(Vector3 out[4]) const {
    Vector4 r = localRect();
    const Transform* t = transform();
    out[0] = t->transformPoint({r.x, r.y, 0});
    out[1] = t->transformPoint({r.x, r.w, 0});
    out[2] = t->transformPoint({r.z, r.w, 0});
    out[3] = t->transformPoint({r.z, r.y, 0});
}

Vector3 UIWidget::worldCenter() const {
    Vector4 r = localRect();
    return transform()->transformPoint({(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, 0});
}

bool UIWidget::isAnchored() const {
    return leftAnchor.isSet() || rightAnchor.isSet() || bottomAnchor.isSet() || topAnchor.isSet();
}

void UIWidget::setAnchor(GameObject* target, float relLeft, float absLeft, float relBottom, float absBottom,
                         float relRight, float absRight, float relTop, float absTop) {
    leftAnchor.set(target, relLeft, absLeft);
    bottomAnchor.set(target, relBottom, absBottom);
    rightAnchor.set(target, relRight, absRight);
    topAnchor.set(target, relTop, absTop);
    updateAnchors();
}

// Offsets are added to the edges, so a 10 unit inset on every side is (10, 10, -10, -10).
void UIWidget::setAnchor(GameObject* target, float left, float bottom, float right, float top) {
    setAnchor(target, 0.0f, left, 0.0f, bottom, 1.0f, right, 1.0f, top);
}

void UIWidget::setAnchor(GameObject* target, const UIAnchorSides& sides) {
    setAnchor(target, sides.left.relative, sides.left.absolute, sides.bottom.relative, sides.bottom.absolute,
              sides.right.relative, sides.right.absolute, sides.top.relative, sides.top.absolute);
}

// Works in the parent's space, where the local position lives. Each axis is solved by itself: two
// edges fix size and position, one edge fixes only position, none leaves the axis alone.
void UIWidget::applyAnchors() {
    if (!isAnchored() || !gameObject()) return;
    Transform* t = transform();
    Transform* parent = t->parent();
    Vector3 scale = t->localScale();
    // A collapsed scale (a menu popping up from 0) has no inverse: keep the
    // last placement and apply again when asked.
    if (nearZero(scale.x) || nearZero(scale.y)) return;
    if (parent) {
        // The target's corners are brought into the parent's space by its inverse, which a
        // collapsed parent lacks.
        Vector3 ps = parent->lossyScale();
        if (nearZero(ps.x) || nearZero(ps.y)) return;
    }
    anchoredWidth_ = Screen::width();
    anchoredHeight_ = Screen::height();

    auto edge = [&](const UIAnchor& a, bool horizontal, float& out) {
        // A side aimed at the widget's own object counts as free; otherwise its placement would
        // feed back into itself.
        if (!a.isSet() || a.target.get() == gameObject()) return false;
        Span x, y;
        if (!targetSpans(a.target.get(), parent, x, y)) return false;
        const Span& s = horizontal ? x : y;
        // Unclamped, so relative points outside 0 to 1 work. On a target from 0 to 200, relative
        // 0.5 and absolute -60 give 40.
        out = mathf::lerpUnclamped(s.min, s.max, a.relative) + a.absolute;
        return true;
    };

    Vector3 pos = t->localPosition();
    float w = width_, h = height_;
    float l = 0, r = 0, b = 0, tp = 0;
    bool hasL = edge(leftAnchor, true, l), hasR = edge(rightAnchor, true, r);
    bool hasB = edge(bottomAnchor, false, b), hasT = edge(topAnchor, false, tp);
    if (hasL && hasR) {
        // Edges are in parent units but the width is local, hence the division. Edges 40 and 240
        // at scale 2 with pivot 0.5 give width 100 and x 140.
        w = (r - l) / scale.x;
        pos.x = l + pivot_.x * (r - l);
    } else if (hasL) {
        pos.x = l + pivot_.x * w * scale.x;
    } else if (hasR) {
        // The pivot sits the remaining share of the scaled width left of the edge: right edge 200,
        // width 100, scale 1 and pivot 0.5 give 150.
        pos.x = r - (1.0f - pivot_.x) * w * scale.x;
    }
    if (hasB && hasT) {
        h = (tp - b) / scale.y;
        pos.y = b + pivot_.y * (tp - b);
    } else if (hasB) {
        pos.y = b + pivot_.y * h * scale.y;
    } else if (hasT) {
        pos.y = tp - (1.0f - pivot_.y) * h * scale.y;
    }
    t->setLocalPosition(pos);
    setDimensions(w, h);
}

void UIWidget::updateAnchors() {
    if (!gameObject()) return;
    // Goes first, because widgets below may be anchored to this one and must measure its new
    // rectangle.
    applyAnchors();
    for (UIWidget* w : gameObject()->getComponentsInChildren<UIWidget>())
        if (w != this && w->isAnchored()) w->applyAnchors();
}

// The inverse of applyAnchors: solves each set side for its absolute offset. With the left edge at
// 40 and a target from 0 to 200 at relative 0.5, the offset becomes -60. Free sides, and sides
// whose target can't be measured, keep their old offset.
void UIWidget::resetAnchors() {
    if (!isAnchored()) return;
    Transform* t = transform();
    Transform* parent = t->parent();
    Vector3 corners[4];
    worldCorners(corners);
    Span mx{INFINITY, -INFINITY}, my{INFINITY, -INFINITY};
    for (Vector3 c : corners) {
        Vector3 p = parent ? parent->inverseTransformPoint(c) : c;
        mx = {std::min(mx.min, p.x), std::max(mx.max, p.x)};
        my = {std::min(my.min, p.y), std::max(my.max, p.y)};
    }
    auto reset = [&](UIAnchor& a, bool horizontal, float edgeValue) {
        if (!a.isSet()) return;
        Span x, y;
        if (!targetSpans(a.target.get(), parent, x, y)) return;
        const Span& s = horizontal ? x : y;
        a.absolute = edgeValue - mathf::lerpUnclamped(s.min, s.max, a.relative);
    };
    reset(leftAnchor, true, mx.min);
    reset(rightAnchor, true, mx.max);
    reset(bottomAnchor, false, my.min);
    reset(topAnchor, false, my.max);
}

// The flag is cleared after fillGeometry, so a markChanged made while filling is lost. The version
// rises with every rebuild, which lets holders of a derived copy tell that theirs is stale.
const UIGeometry& UIWidget::geometry() {
    if (changed_) {
        geometry_.clear();
        fillGeometry(geometry_);
        geometry_.texture = mainTexture();
        changed_ = false;
        ++geometryVersion_;
    }
    return geometry_;
}

UIPanel* UIWidget::panel() const { return gameObject() ? gameObject()->getComponentInParent<UIPanel>() : nullptr; }
UIRoot* UIWidget::root() const { return gameObject() ? gameObject()->getComponentInParent<UIRoot>() : nullptr; }

void UIWidget::resetStatics() { widgetCounter() = 0; }

// A widget that moves when it starts takes the anchored widgets below it
// along, in case they started first against its old place.
void UIWidget::start() {
    if (isAnchored()) updateAnchors();
}

void UIWidget::onEnable() {
    enableOrder_ = ++widgetCounter();
    // The screen may have changed size while this tree was switched off.
    if (started() && isAnchored() && (anchoredWidth_ != Screen::width() || anchoredHeight_ != Screen::height()))
        applyAnchors();
}

void UIWidget::onDisable() {}

void UIWidget::lateUpdate() {
    // Applies this widget's anchors only; anchored widgets below need their own flag or a call to
    // updateAnchors to follow.
    if (anchorEveryFrame) applyAnchors();
}

}  // namespace engine
