#include "vehicles/cam_effects.h"

#include "engine/scene/game_object.h"

engine::Handle<engine::Camera> CamEffects::currentCamera;

void CamEffects::awake() {
    if (auto* camera = getComponent<engine::Camera>()) currentCamera = camera;
}
