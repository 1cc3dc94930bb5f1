#include "vehicles/motorcycle_controller.h"

#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"

engine::Handle<Motorcycle_Controller> Motorcycle_Controller::_playerCar;

void Motorcycle_Controller::sendToCamera(bool /*instant*/) {
    if (!CamEffects::currentCamera) return;
    engine::Transform* cam = CamEffects::currentCamera->transform();
    transform()->setPosition(cam->position());
    transform()->setRotation(cam->rotation());
}
