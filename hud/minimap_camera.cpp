#include "hud/minimap_camera.h"

#include "core/game_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"

engine::Handle<MinimapCamera> MinimapCamera::Instance;

void MinimapCamera::awake() {
    Instance = this;
    SelfCamera = getComponent<engine::Camera>();
}

void MinimapCamera::lateUpdate() {
    engine::Camera* map = SelfCamera.get();
    if (!map) return;
    engine::Camera* game = CamEffects::currentCamera.get();
    const bool show = GameManager::playerInGame() && game;
    if (map->enabled() != show) map->setEnabled(show);
    if (!show) return;
    const engine::Vector3 p = game->transform()->position();
    const float yaw = game->transform()->eulerAngles().y;
    transform()->setPositionAndRotation({p.x, p.y + height, p.z}, engine::Quaternion::euler(90.0f, yaw, 0.0f));
}
