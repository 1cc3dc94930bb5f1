/*
 * Keeps the map camera over the game camera and scales its view by the manager's zoom. awake
 * publishes Instance and the render texture before it switches the object off, so the map widget
 * can bind to both later. From then on update first settles whether the camera draws this frame,
 * and follows the game camera only while the game ticks.
 */
#include "hud/minimap_camera.h"

#include "core/backscreen.h"
#include "core/state_manager.h"
#include "engine/math/quaternion.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "hud/minimap_manager.h"
#include "vehicles/cam_effects.h"

engine::Handle<MinimapCamera> MinimapCamera::Instance;

void MinimapCamera::awake() {
    Instance = this;
    if (!SelfCamera) SelfCamera = getComponent<engine::Camera>();
    if (engine::Camera* camera = SelfCamera.get()) {
        if (!camera->targetTexture) camera->targetTexture = std::make_shared<engine::RenderTexture>(kTextureSize, kTextureSize);
        texture_ = camera->targetTexture;
    }
    gameObject()->setActive(false);
}

void MinimapCamera::onDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void MinimapCamera::update() {
    engine::Camera* camera = SelfCamera.get();
    if (!camera) return;
    Backscreen_Manager* quit = Backscreen_Manager::Instance.get();
    // An open quit dialog wins; otherwise doSwitch inverts the last frame's state, so the camera
    // goes on, off, on.
    const bool on = quit && quit->windowState() ? false : (doSwitch ? !camera->enabled() : true);
    if (camera->enabled() != on) camera->setEnabled(on);
    if (!StateManager::shouldThingsTick()) return;
    engine::Camera* game = CamEffects::currentCamera.get();
    if (game) {
        const engine::Vector3 p = game->transform()->position();
        transform()->setPosition({p.x, kHeight, p.z});
        if (doRotate_) {
            const engine::Vector3 own = transform()->eulerAngles();
            transform()->setRotation(engine::Quaternion::euler(own.x, game->transform()->eulerAngles().y, own.z));
        }
    }
    // ZoomLevel 1.5 gives a half height of 150 m.
    if (MinimapManager* map = MinimapManager::Instance.get()) camera->orthographicSize = map->ZoomLevel * kSizePerZoom;
}

void MinimapCamera::onPreRender() {
    // Fog is a shared static setting, so its value is kept for onPostRender to put back.
    fogWas_ = engine::RenderSettings::fog;
    engine::RenderSettings::fog = false;
}

void MinimapCamera::onPostRender() { engine::RenderSettings::fog = fogWas_; }
