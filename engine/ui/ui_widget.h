#pragma once
// UIWidget: a rectangle of the widget tree with a colour, a depth and a
// size, placed by its transform (the transform's origin is the widget's
// pivot). Labels, sprites and textures derive from it; a plain UIWidget is
// an invisible rectangle that other widgets anchor to and that colliders use.
//
// Alpha is the colour's alpha; what draws is that times the alpha of every
// enclosing widget and panel (finalAlpha), so fading a parent fades its tree.
//
// Anchors: each side may follow a side of a target rectangle, as a relative
// point of the target (0 = its left / bottom edge, 1 = its right / top edge)
// plus an absolute offset in virtual pixels. A target is a widget, or a root
// or panel (the whole screen in root space); an empty target leaves that side
// free. With both sides of an axis anchored the widget's size follows; with
// one, the widget keeps its size and moves. Anchors are applied when the
// widget starts, when the screen size changes and on request
// (updateAnchors); with `anchorEveryFrame` they follow every frame.

#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/render/gui_batch.h"
#include "engine/math/rect.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class UIPanel;
class UIRoot;

struct UIAnchor {
    Handle<GameObject> target;
    float relative = 0.0f;
    float absolute = 0.0f;

    bool isSet() const { return static_cast<bool>(target); }
    void set(GameObject* t, float rel, float abs) {
        target = t;
        relative = rel;
        absolute = abs;
    }
};

// One side of an anchor by name, for the named-field form of setAnchor.
struct UIAnchorSide {
    float relative = 0.0f;  // 0 the target's left / bottom edge, 1 its right / top edge
    float absolute = 0.0f;  // virtual pixels added to that point
};

// All four sides of an anchor by name. The defaults stretch over the target,
// so a caller names only the sides that differ:
//   label->setAnchor(root, {.left = {0.5f, -60}, .bottom = {1, -60}, .right = {0.5f, 60}, .top = {1, -20}});
struct UIAnchorSides {
    UIAnchorSide left{0.0f, 0.0f};
    UIAnchorSide bottom{0.0f, 0.0f};
    UIAnchorSide right{1.0f, 0.0f};
    UIAnchorSide top{1.0f, 0.0f};
};

enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UIWidget : public ComponentOf<UIWidget> {
public:
    UIWidget();
    UIWidget(const UIWidget& other);
    ~UIWidget() override;

    // --- look -----------------------------------------------------------------
    Color color() const { return color_; }
    void setColor(Color c);
    float alpha() const { return color_.a; }
    void setAlpha(float a);
    // Alpha times every enclosing widget's and panel's alpha.
    float finalAlpha() const;
    int depth() const { return depth_; }
    void setDepth(int d) { depth_ = d; }

    // --- size and placement (virtual pixels) ---------------------------------------
    float width() const { return width_; }
    float height() const { return height_; }
    void setWidth(float w);
    void setHeight(float h);
    void setDimensions(float w, float h);
    // (0, 0) bottom-left .. (1, 1) top-right of the rectangle.
    Vector2 pivotOffset() const { return pivot_; }
    void setPivot(UIPivot p);
    void setPivotOffset(Vector2 p);
    // The visible part of the rectangle (x0, y0, x1, y1, each 0..1); simple
    // sprites and textures crop to it (progress bars without a filled sprite).
    Vector4 drawRegion() const { return drawRegion_; }
    void setDrawRegion(Vector4 r);

    // Rectangle in local space: x0, y0, x1, y1 around the pivot.
    Vector4 localRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(Vector3 out[4]) const;
    // The rectangle's centre in world space.
    Vector3 worldCenter() const;

    // --- anchors ---------------------------------------------------------------------
    UIAnchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;
    bool anchorEveryFrame = false;
    bool isAnchored() const;
    // All four sides to one target: relative points of left, bottom, right, top
    // and their absolute offsets.
    void setAnchor(GameObject* target, float relLeft, float absLeft, float relBottom, float absBottom, float relRight,
                   float absRight, float relTop, float absTop);
    // All four sides to the target's edges with the given offsets (stretch).
    void setAnchor(GameObject* target, float left, float bottom, float right, float top);
    // All four sides to one target, each side named.
    void setAnchor(GameObject* target, const UIAnchorSides& sides);
    // Applies the anchors now, then those of anchored widgets below this one.
    void updateAnchors();
    // Takes the anchors' offsets from where the widget is now, keeping their
    // targets and relative points, so the current placement is what they hold.
    void resetAnchors();
    // Applies this widget's anchors only.
    void applyAnchors();

    // --- drawing ---------------------------------------------------------------------
    // Geometry in local space, rebuilt when marked changed.
    const UIGeometry& geometry();
    // The texture the geometry samples; null for plain colour.
    virtual const Texture* mainTexture() const { return nullptr; }
    // Bumped each time the geometry is rebuilt.
    uint64_t geometryVersion() const { return geometryVersion_; }
    // The draw builder's screen-space copy of the geometry, reused while
    // neither the geometry nor the widget's placement and alpha change.
    struct ScreenCache {
        float key[7] = {};
        uint64_t version = 0;
        bool anyVisible = false;
        std::vector<GuiVertex> vertices;
    };
    ScreenCache& screenCache() { return screenCache_; }
    // Asks for the geometry to be rebuilt before the next draw.
    void markChanged() { changed_ = true; }
    bool hasChanged() const { return changed_; }
    // A plain widget draws nothing.
    virtual bool drawsSomething() const { return false; }
    // Told by the draw builder before each draw: screen pixels per virtual
    // pixel of its root (labels pick their raster face by it).
    virtual void setScreenScale(float screenPixelsPerUnit) {}
    // Hidden widgets are not drawn (follow targets hide their widget behind
    // the camera this way without touching its alpha).
    bool hidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }

    // The nearest enclosing panel / root (this object first).
    UIPanel* panel() const;
    UIRoot* root() const;

    // Restarts the enable-order counter (tests, scene reloads).
    static void resetStatics();

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    // How many widgets had been enabled when this one last was (draw order
    // among equal depths follows the tree, not this).
    int enableOrder() const { return enableOrder_; }

protected:
    // Fills the geometry in local space with colour() (its alpha included);
    // the draw builder multiplies in the enclosing alpha.
    virtual void fillGeometry(UIGeometry& out) {}
    // Called when the size changes (labels re-lay out).
    virtual void onResize() { markChanged(); }

    Color color_ = Color::white;
    float width_ = 100.0f;
    float height_ = 100.0f;
    Vector2 pivot_{0.5f, 0.5f};
    Vector4 drawRegion_{0.0f, 0.0f, 1.0f, 1.0f};
    int depth_ = 0;

private:
    UIGeometry geometry_;
    uint64_t geometryVersion_ = 0;
    ScreenCache screenCache_;
    bool changed_ = true;
    bool hidden_ = false;
    int enableOrder_ = 0;
    int anchoredWidth_ = 0, anchoredHeight_ = 0;  // screen size the anchors were applied at
};

// The rectangle an anchor target stands for, as world corners (bottom-left,
// top-left, top-right, bottom-right). False when the object is no target.
bool uiTargetCorners(GameObject* target, Vector3 out[4]);

}  // namespace engine
