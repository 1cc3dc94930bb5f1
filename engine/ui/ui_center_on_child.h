#pragma once
// UICenterOnChild: on the object holding a scroll view's items (a child of
// the scroll view's panel). It springs the view so that one item sits in the
// centre of the panel's clip region: the item nearest the centre after a
// drag (recenter) or a given one (centerOn). onCenter is told the item as
// soon as it is chosen; onFinished runs when the view has arrived. The
// spring runs on unscaled time, so it works in a paused game.

#include <functional>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_event_delegate.h"

namespace engine {

class UIScrollView;
class UIPanel;

class UICenterOnChild : public ComponentOf<UICenterOnChild> {
public:
    float springStrength = 8.0f;
    std::function<void(GameObject*)> onCenter;
    std::vector<UIEventDelegate> onFinished;

    // Centres on the active child nearest the centre of the panel.
    void recenter();
    // Centres on `target` (any transform under the panel).
    void centerOn(Transform* target);
    GameObject* centeredObject() const { return centered_.get(); }
    bool isMoving() const { return moving_; }

    // One step of the spring (the frame's unscaled time).
    void step(float dt);
    void start() override;
    void update() override;

private:
    UIPanel* findPanel() const;
    Vector3 panelCenterWorld(UIPanel* panel) const;

    Handle<GameObject> centered_;
    Vector3 targetPosition_;  // the panel's local position to arrive at
    bool moving_ = false;
    bool hooked_ = false;
};

}  // namespace engine
