#include "vehicles/cam_effects.h"

#include "engine/scene/game_object.h"
#include "tools/level_geometry/runtime/billboarder.h"

engine::Handle<engine::Camera> CamEffects::currentCamera;
engine::Handle<CamEffects> CamEffects::self;

void CamEffects::awake() {
    if (auto* camera = getComponent<engine::Camera>()) currentCamera = camera;
}

void CamEffects::start() {
    self = this;
    if (auto* camera = getComponent<engine::Camera>()) {
        currentCamera = camera;
        Billboarder::currentCamera = camera;
    }
}
