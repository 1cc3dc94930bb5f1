#pragma once
// UIPanel: a group of widgets drawn together. Panels draw in depth order
// (lower first); the widgets under a panel draw in their own depth order
// within it, so a panel's depth is an offset above every widget depth of the
// panels below. A panel's alpha multiplies everything under it. A clipping
// panel cuts its widgets to its clip region (scroll views).

#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/scene/component.h"

namespace engine {

enum class UIPanelClipping { None, Clip };

class UIPanel : public ComponentOf<UIPanel> {
public:
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a; }
    int depth() const { return depth_; }
    void setDepth(int d) { depth_ = d; }

    UIPanelClipping clipping = UIPanelClipping::None;
    // Centre (x, y) and size (z, w) of the clip region in the panel's local space,
    // before clipOffset.
    Vector4 baseClipRegion;
    // Moved against the panel's own movement by scroll views, so the region
    // stays put on screen while the content scrolls.
    Vector2 clipOffset;

    // Centre and size of the clip region in local space, clipOffset applied.
    Vector4 finalClipRegion() const;
    bool hasClipping() const { return clipping != UIPanelClipping::None; }

    // alpha times every enclosing panel's and widget's alpha.
    float finalAlpha() const;

    // Enabled panels, in the order they were enabled.
    static const std::vector<UIPanel*>& list();
    static void resetStatics();
    // Also leaves the list when freed without a disable (scene reset, test teardown).
    ~UIPanel() override;
    void onEnable() override;
    void onDisable() override;

    // Order among panels of equal depth (set when enabled).
    int enableOrder() const { return enableOrder_; }

private:
    float alpha_ = 1.0f;
    int depth_ = 0;
    int enableOrder_ = 0;
};

}  // namespace engine
