#pragma once
// UIBoxCollider: marks a widget object as a target for pointer and touch
// events. It has nothing to do with physics: it is a rectangle in the object's
// local space (the widget's rectangle unless `size` is set) that the UI event
// system hit-tests. Disable it to let presses through to what lies below.

#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine {

class UIBoxCollider : public ComponentOf<UIBoxCollider> {
public:
    // Local centre and size; a zero size follows the widget on the same object.
    Vector2 center;
    Vector2 size;

    // The rectangle in local space: x0, y0, x1, y1. Empty (all zero) without a
    // size or a widget.
    Vector4 localRect() const;
    // Whether a world point lies inside (the point is taken into local space).
    bool containsWorldPoint(Vector3 world) const;

    // Enabled colliders on active objects, in the order enabled.
    static const std::vector<UIBoxCollider*>& list();
    static void resetStatics();
    // Also leaves the list when freed without a disable (scene reset, test teardown).
    ~UIBoxCollider() override;
    void onEnable() override;
    void onDisable() override;
    int enableOrder() const { return enableOrder_; }

private:
    int enableOrder_ = 0;
};

}  // namespace engine
