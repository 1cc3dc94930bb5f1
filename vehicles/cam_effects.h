#pragma once
// Camera switching and effects; names the current game camera.

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CamEffects : public engine::ComponentOf<CamEffects> {
public:
    // The current game camera, read by culling, sky, billboards, the minimap and the presets.
    static engine::Handle<engine::Camera> currentCamera;

    void awake() override;

    static void resetStatics() { currentCamera.reset(); }
};
