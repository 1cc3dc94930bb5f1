#pragma once
// Camera switching and effects; names the current game camera.

#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CamEffects : public engine::ComponentOf<CamEffects> {
public:
    // The current game camera, read by culling, sky, billboards, the minimap and the presets.
    static engine::Handle<engine::Camera> currentCamera;
    // The camera effects component that started last.
    static engine::Handle<CamEffects> self;

    // Effect components on the camera that the quality presets switch on and off.
    std::vector<engine::Handle<engine::Component>> hiQualityScripts;
    std::vector<engine::Handle<engine::Component>> medQualityScripts;
    std::vector<engine::Handle<engine::Component>> lowQualityScripts;

    void awake() override;
    void start() override;

    static void resetStatics() {
        currentCamera.reset();
        self.reset();
    }
};
