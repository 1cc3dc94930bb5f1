/*
 * Sets the sky dome's texture and keeps a separate sky camera turned like the game camera, so the
 * sky follows the view. A routine slowly spins this object, independently of the camera work done
 * in lateUpdate.
 */
#include "tools/level_geometry/runtime/real_sky.h"

#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"

engine::Handle<RealSky> RealSky::Instance;

void RealSky::start() {
    if (auto* dome = getComponent<engine::Renderer>())
        dome->material()->setTexture("_Texture01", dayTime);
    else
        engine::Log::warning("RealSky on " + gameObject()->name() + " has no renderer; the sky texture is not set");
    Instance = this;
}

void RealSky::ResetCamera() {
    engine::GameObject* sky = skyCamera.get();
    engine::Camera* game = CamEffects::currentCamera.get();
    // Copies rotation only; the sky camera keeps its own position.
    if (sky && game) sky->transform()->setRotation(game->transform()->rotation());
}

engine::Routine RealSky::SkyRotation() {
    for (;;) {
        // Scaling by frame time keeps the turning speed the same at any frame rate.
        transform()->rotate(engine::Vector3::up, skySpeed * engine::Time::deltaTime(), engine::Space::World);
        co_await engine::nextFrame();
    }
}

void RealSky::lateUpdate() {
    engine::GameObject* sky = skyCamera.get();
    if (!sky) {
        if (!loggedNoCamera_) engine::Log::warning("RealSky on " + gameObject()->name() + " has no sky camera");
        loggedNoCamera_ = true;
        return;
    }
    // The garage comes first: there the sky camera is held at identity, even when a game camera
    // exists.
    if (GameManager::Instance && GameManager::playerInGarage()) {
        sky->transform()->setRotation(engine::Quaternion::identity());
    } else if (CamEffects::currentCamera) {
        ResetCamera();
    }
}
