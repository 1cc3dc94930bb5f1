#pragma once
// UIRoot: the top of a widget tree. Widgets are laid out in virtual pixels:
// the root is `manualHeight` virtual pixels high whatever the window, and as
// wide as the window's aspect makes it, so a layout made for one screen keeps
// its proportions on every other. Root space has its origin at the centre of
// the screen, x right, y up.
//
// The root re-applies every anchor of its tree when the screen size changes
// (the UI system checks once per frame) and on request.

#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/rect.h"
#include "engine/scene/component.h"

namespace engine {

class UIWidget;

class UIRoot : public ComponentOf<UIRoot> {
public:
    int manualHeight = 720;

    // Virtual pixels per screen pixel.
    float pixelSizeAdjustment() const;
    // Screen pixels per virtual pixel.
    float screenScale() const;
    int activeHeight() const { return manualHeight > 0 ? manualHeight : 720; }
    // The root's virtual size (width from the screen's aspect).
    Vector2 virtualSize() const;
    // The screen in root space: centred on the origin.
    Rect virtualRect() const;

    // Screen pixels (bottom-left origin, y up) to root space and back.
    Vector2 screenToRoot(Vector2 screenPixels) const;
    Vector2 rootToScreen(Vector2 rootPoint) const;
    // World points to root space and back (through the root's transform).
    Vector3 worldToRoot(Vector3 world) const;
    Vector3 rootToWorld(Vector3 rootPoint) const;

    // Re-applies the anchors of every widget in the tree, parents first.
    void updateAllAnchors();

    // Enabled roots, in the order they were enabled.
    static const std::vector<UIRoot*>& list();
    static UIRoot* first();
    static void resetStatics();
    // Also leaves the list when freed without a disable (scene reset, test teardown).
    ~UIRoot() override;

    void onEnable() override;
    void onDisable() override;

    // Set by the UI system: the screen size the anchors were last applied for.
    int appliedWidth = 0;
    int appliedHeight = 0;
};

}  // namespace engine
