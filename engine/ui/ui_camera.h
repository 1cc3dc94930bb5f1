#pragma once
// UICamera: the UI's camera. The widget trees are not drawn by a render
// camera (they go to the overlay after every camera); this component stands
// for the view of one root's plane, for code that maps between the 3D view
// and the widgets: a viewport point (0..1 from the bottom-left) is the same
// point of the root's virtual screen. `cullingMask` names the layers it
// handles, so code can find the UI camera of a widget by its layer.

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine {

class Camera;
class UIRoot;

class UICamera : public ComponentOf<UICamera> {
public:
    // The "UI" layer (5) by default.
    uint32_t cullingMask = 1u << 5;

    // The root on this object or above it, else the first root.
    UIRoot* root() const;
    // On the root's plane (z = 0 in root space); z of the argument is ignored.
    Vector3 viewportToWorldPoint(Vector3 viewport) const;
    Vector3 worldToViewportPoint(Vector3 world) const;

    // The enabled UI camera handling a layer, else null.
    static UICamera* findCameraForLayer(int layer);
    // The enabled render camera drawing a layer (lowest depth first), else null.
    static Camera* findGameCameraForLayer(int layer);

    static const std::vector<UICamera*>& list();
    static void resetStatics();
    // Also leaves the list when freed without a disable (scene reset, test teardown).
    ~UICamera() override;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
