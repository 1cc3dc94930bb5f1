/*
 * Publishes the game camera and eases its field of view between a resting and a widened value. The
 * camera and both values are static: awake offers the camera early, start records its resting
 * view, and update works on whichever camera is current, which need not be the one on its own
 * object.
 */
#include "vehicles/cam_effects.h"

#include <cmath>

#include "core/game_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "tools/level_geometry/runtime/billboarder.h"
#include "vehicles/camera_math.h"
#include "vehicles/motorcycle_controller.h"

engine::Handle<engine::Camera> CamEffects::currentCamera;
engine::Handle<CamEffects> CamEffects::self;
float CamEffects::defaultFOV = 50.0f;
float CamEffects::FOVMax = 20.0f;
float CamEffects::targetFOV = 50.0f;

namespace {
// Off the ground longer than this counts as a jump worth widening for.
constexpr float kLongAirTime = 0.84f;
}  // namespace

void CamEffects::resetStatics() {
    currentCamera.reset();
    self.reset();
    defaultFOV = 50.0f;
    FOVMax = 20.0f;
    targetFOV = 50.0f;
}

void CamEffects::setCurrentCamera(engine::Camera* camera) {
    // Call this while the camera has its resting view, since that value is recorded: 50 gives a
    // maximum of 70. Null clears the camera but keeps the last recorded values.
    currentCamera = camera;
    if (!camera) return;
    defaultFOV = camera->fieldOfView;
    FOVMax = defaultFOV + 20.0f;
}

// Published from creation too, so the screens can switch the game camera
// before its effects have started.
void CamEffects::awake() {
    if (auto* camera = getComponent<engine::Camera>()) currentCamera = camera;
}

void CamEffects::start() {
    self = this;
    auto* camera = getComponent<engine::Camera>();
    setCurrentCamera(camera);
    Billboarder::currentCamera = camera;
}

void CamEffects::update() {
    engine::Camera* camera = currentCamera.get();
    if (!camera) return;
    const Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car || !GameManager::playerInGame()) {
        camera->fieldOfView = defaultFOV;
        return;
    }
    const bool longAir = car->timeOffGround > kLongAirTime;
    targetFOV = car->boostTime() > 0.0f || longAir ? FOVMax : defaultFOV;
    const float rate = longAir ? 2.0f * FOVTime : FOVTime;
    const float next = camera->fieldOfView +
                       (targetFOV - camera->fieldOfView) * camera_math::factor(rate * engine::Time::deltaTime());
    // The next value builds on the current one, so a single non-finite result stored here would
    // persist in every later step.
    if (std::isfinite(next)) camera->fieldOfView = next;
}
