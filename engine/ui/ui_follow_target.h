#pragma once
// UIFollowTarget: keeps its widget over a world object. Each late frame the
// target's position is projected through the game camera to a viewport
// point, and that point is taken back to the UI plane through the UI camera;
// the widget is moved there (local z 0). Behind the game camera the widget
// is hidden (its own widget and its children's), and shown again when the
// target comes back in front. Missing cameras are looked up by layer: the
// game camera drawing the target's layer, the UI camera handling this
// object's layer.

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class Camera;
class UICamera;

class UIFollowTarget : public ComponentOf<UIFollowTarget> {
public:
    Handle<Transform> target;
    Handle<Camera> gameCamera;
    Handle<UICamera> uiCamera;
    // Also hide while the target is off the screen (in front of the camera).
    bool hideOffScreen = false;

    // Fills in the missing cameras by layer.
    void findCameras();
    bool isVisible() const { return visible_; }
    // Places the widget now.
    void follow();

    void start() override;
    void lateUpdate() override;

private:
    void setVisible(bool visible);
    bool visible_ = true;
};

}  // namespace engine
