#pragma once
// CamEffects: on the game camera. It publishes the current game camera to
// the rest of the game (culling, sky, billboards, the minimap and the presets
// read its pose) and widens its field of view while the player's vehicle
// boosts or flies; the chase camera's own field-of-view step runs later in
// the same frame, from the value this one leaves.

#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class CamEffects : public engine::ComponentOf<CamEffects> {
public:
    // The current game camera. Set it with setCurrentCamera, which also
    // records its field of view as defaultFOV and FOVMax = that + 20.
    static engine::Handle<engine::Camera> currentCamera;
    // The camera effects component that started last.
    static engine::Handle<CamEffects> self;
    static float defaultFOV;  // degrees; 50 until a camera is set
    static float FOVMax;      // degrees; 20 until a camera is set
    static float targetFOV;   // degrees
    static void setCurrentCamera(engine::Camera* camera);

    // Easing rate of the widening, per second (doubled in long jumps).
    float FOVTime = 1.0f;

    // Effect components on the camera that the quality presets switch on and off.
    std::vector<engine::Handle<engine::Component>> hiQualityScripts;
    std::vector<engine::Handle<engine::Component>> medQualityScripts;
    std::vector<engine::Handle<engine::Component>> lowQualityScripts;
    // Held for scene data; nothing switches them.
    std::vector<engine::Handle<engine::Component>> screenieScripts;
    std::vector<engine::Handle<engine::Component>> hiQualityBoostScripts;
    std::vector<engine::Handle<engine::Component>> hiQualityDriftScripts;

    void awake() override;
    void start() override;
    void update() override;

    static void resetStatics();
};
