#pragma once
// The minimap's top-down camera. Until the HUD's minimap is built it draws
// the map into the top-right corner of the screen while the player drives,
// following the game camera from high above.

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MinimapCamera : public engine::ComponentOf<MinimapCamera> {
public:
    static engine::Handle<MinimapCamera> Instance;

    // The top-down orthographic camera on the same object.
    engine::Handle<engine::Camera> SelfCamera;
    // Metres above the game camera.
    float height = 250.0f;

    void awake() override;
    void lateUpdate() override;

    static void resetStatics() { Instance.reset(); }
};
