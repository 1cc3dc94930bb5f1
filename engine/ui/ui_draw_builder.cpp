#include "engine/ui/ui_draw_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "engine/math/matrix4x4.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {

// Colour to bytes without the library's round-to-nearest call: this runs for
// every vertex of every widget each frame.
inline uint8_t toByte(float v) {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

struct PanelInfo {
    int depth = 0;
    int order = 0;
    std::optional<Rect> scissor;  // screen pixels, top-left origin
};

struct Entry {
    UIWidget* widget;
    Matrix4x4 toRoot;
    float inheritedAlpha;
    const PanelInfo* panel;
    int treeIndex;
};

// parent x TRS(local). Most widgets are not rotated: then the product is the
// parent's columns scaled plus a translated origin, without a quaternion.
Matrix4x4 childMatrix(const Matrix4x4& parent, const Transform& t) {
    const Quaternion q = t.localRotation();
    const Vector3 p = t.localPosition(), s = t.localScale();
    if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) return parent * Matrix4x4::TRS(p, q, s);
    Matrix4x4 m;
    const float k[3] = {s.x, s.y, s.z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) m(r, c) = parent(r, c) * k[c];
    for (int r = 0; r < 4; ++r) m(r, 3) = parent(r, 0) * p.x + parent(r, 1) * p.y + parent(r, 2) * p.z + parent(r, 3);
    return m;
}

struct Walker {
    const UIRoot* root;
    float halfW, halfH, scale;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<PanelInfo>> panels;
    PanelInfo rootPanel;
    int treeIndex = 0;

    Vector2 toScreen(Vector3 p) const { return {(p.x + halfW) * scale, (halfH - p.y) * scale}; }

    void visit(const Transform* t, const Matrix4x4& parentM, float alpha, const PanelInfo* panel, bool isRoot) {
        const GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        Matrix4x4 m = isRoot ? Matrix4x4::identity() : childMatrix(parentM, *t);
        UIWidget* widget = nullptr;
        go->forEachComponent([&](Component& c) {
            // The transform is always there and never a widget: skip its casts.
            if (&c == static_cast<const Component*>(t) || !c.enabled()) return;
            if (auto* w = dynamic_cast<UIWidget*>(&c)) {
                if (!widget) widget = w;
            } else if (auto* p = dynamic_cast<UIPanel*>(&c)) {
                auto info = std::make_unique<PanelInfo>();
                info->depth = p->depth();
                info->order = p->enableOrder();
                info->scissor = panel->scissor;
                if (p->hasClipping()) {
                    Vector4 r = p->finalClipRegion();
                    Vector2 a = toScreen(m.multiplyPoint3x4({r.x - r.z * 0.5f, r.y - r.w * 0.5f, 0}));
                    Vector2 b = toScreen(m.multiplyPoint3x4({r.x + r.z * 0.5f, r.y + r.w * 0.5f, 0}));
                    Rect clip(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
                    info->scissor = panel->scissor ? Rect::intersect(*panel->scissor, clip) : clip;
                }
                alpha *= p->alpha();
                panel = info.get();
                panels.push_back(std::move(info));
            }
        });
        if (widget) {
            entries.push_back({widget, m, alpha, panel, treeIndex++});
            alpha *= widget->alpha();
        }
        for (const Transform* child : t->children()) visit(child, m, alpha, panel, false);
    }
};

// What the draw order of one entry depends on, in tree order.
struct OrderKey {
    const UIWidget* widget;
    int panelDepth, panelOrder, depth;
    bool operator==(const OrderKey&) const = default;
};

// The draw order of the last frame per root: a HUD whose widgets, depths and
// panels are as they were sorts to the same order, so it is reused.
struct RootOrder {
    std::vector<OrderKey> keys;
    std::vector<uint32_t> order;  // entries' tree indices in draw order
};

void sortForDrawing(const UIRoot& root, std::vector<Entry>& entries) {
    static thread_local std::unordered_map<const UIRoot*, RootOrder> orders;
    static thread_local std::vector<OrderKey> keys;
    static thread_local std::vector<Entry> sorted;
    keys.clear();
    for (const Entry& e : entries) keys.push_back({e.widget, e.panel->depth, e.panel->order, e.widget->depth()});
    RootOrder& last = orders[&root];
    if (keys != last.keys) {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.panel->depth != b.panel->depth) return a.panel->depth < b.panel->depth;
            if (a.panel->order != b.panel->order) return a.panel->order < b.panel->order;
            if (a.widget->depth() != b.widget->depth()) return a.widget->depth() < b.widget->depth();
            return a.treeIndex < b.treeIndex;
        });
        last.keys = keys;
        last.order.clear();
        for (const Entry& e : entries) last.order.push_back(static_cast<uint32_t>(e.treeIndex));
        // Roots come and go with scenes; a stale entry only costs memory, but not without bound.
        if (orders.size() > 64) {
            RootOrder keep = std::move(last);
            orders.clear();
            orders[&root] = std::move(keep);
        }
        return;
    }
    // Entries are in tree order here, so a tree index is a position.
    sorted.clear();
    for (uint32_t i : last.order) sorted.push_back(entries[i]);
    entries.swap(sorted);
}

}  // namespace

UIDrawStats UIDrawBuilder::build(GuiBatch& batch) {
    UIDrawStats total;
    // Copy: drawing must not be disturbed by roots enabling or disabling.
    std::vector<UIRoot*> roots = UIRoot::list();
    for (UIRoot* r : roots) {
        if (!r->isActiveAndEnabled()) continue;
        UIDrawStats s = build(*r, batch);
        total.widgets += s.widgets;
        total.quads += s.quads;
        total.batches += s.batches;
    }
    return total;
}

UIDrawStats UIDrawBuilder::build(UIRoot& root, GuiBatch& batch) {
    UIDrawStats stats;
    static thread_local Walker w;
    w.root = &root;
    Vector2 size = root.virtualSize();
    w.halfW = size.x * 0.5f;
    w.halfH = size.y * 0.5f;
    w.scale = root.screenScale();
    w.entries.clear();
    w.panels.clear();
    w.treeIndex = 0;
    w.rootPanel = PanelInfo{};
    w.visit(root.transform(), Matrix4x4::identity(), 1.0f, &w.rootPanel, true);

    sortForDrawing(root, w.entries);

    size_t commandsBefore = batch.commands().size();
    const PanelInfo* scissorOwner = nullptr;
    bool scissorOn = false;
    for (const Entry& e : w.entries) {
        UIWidget* widget = e.widget;
        if (!widget->drawsSomething() || widget->hidden()) continue;
        widget->setScreenScale(w.scale);
        const UIGeometry& g = widget->geometry();
        if (g.empty()) continue;
        const float alpha = e.inheritedAlpha;
        // Invisible widgets (faded out, blinking off) cost nothing to draw.
        if (alpha < 0.002f) continue;
        if (e.panel != scissorOwner) {
            scissorOwner = e.panel;
            if (e.panel->scissor) {
                batch.setScissor(*e.panel->scissor);
                scissorOn = true;
            } else if (scissorOn) {
                batch.clearScissor();
                scissorOn = false;
            }
        }
        // Local (x, y) to screen pixels in one affine step: root space, then
        // the centre origin and y flip of the screen, folded together.
        const Matrix4x4& m = e.toRoot;
        const float ax = w.scale * m(0, 0), bx = w.scale * m(0, 1), cx = w.scale * (m(0, 3) + w.halfW);
        const float ay = -w.scale * m(1, 0), by = -w.scale * m(1, 1), cy = w.scale * (w.halfH - m(1, 3));
        const float key[7] = {ax, bx, cx, ay, by, cy, alpha};
        UIWidget::ScreenCache& cache = widget->screenCache();
        // Most of a HUD stands still: reuse last frame's screen vertices then.
        if (cache.version != widget->geometryVersion() || std::memcmp(cache.key, key, sizeof key) != 0) {
            cache.version = widget->geometryVersion();
            std::memcpy(cache.key, key, sizeof key);
            cache.vertices.resize(g.vertices.size());
            bool anyVisible = false;
            for (size_t i = 0; i < g.vertices.size(); ++i) {
                const UIVertex& v = g.vertices[i];
                const Vector2 screen{ax * v.position.x + bx * v.position.y + cx,
                                     ay * v.position.x + by * v.position.y + cy};
                const Color& c = v.color;
                const float a = c.a * alpha;
                anyVisible |= a >= 0.002f;
                cache.vertices[i] = {screen, v.uv, Color32(toByte(c.r), toByte(c.g), toByte(c.b), toByte(a))};
            }
            cache.anyVisible = anyVisible;
        }
        if (!cache.anyVisible) continue;
        const std::vector<GuiVertex>& verts = cache.vertices;
        if (g.hasSecondary()) {
            if (g.secondaryStart > 0) batch.drawTriangles(verts.data(), verts.size(), g.indices.data(), g.secondaryStart, g.texture);
            batch.drawTriangles(verts.data(), verts.size(), g.indices.data() + g.secondaryStart,
                                g.indices.size() - g.secondaryStart, g.secondaryTexture);
        } else {
            batch.drawTriangles(verts.data(), verts.size(), g.indices.data(), g.indices.size(), g.texture);
        }
        ++stats.widgets;
        stats.quads += static_cast<int>(g.indices.size() / 6);
    }
    if (scissorOn) batch.clearScissor();
    stats.batches = static_cast<int>(batch.commands().size() - commandsBefore);
    return stats;
}

}  // namespace engine
