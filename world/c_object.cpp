#include "world/c_object.h"

#include "core/game_manager.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"

int CObject::activeZombieCount = 0;

bool CObject::s_isNearPlayer(const engine::Transform* inTransform) {
    if (!inTransform || !GameManager::Instance || !GameManager::playerInGame()) return false;
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!player) return false;
    return (inTransform->position() - player->transform()->position()).sqrMagnitude() <
           nearPlayerDistance * nearPlayerDistance;
}

void CObject::awake() { CObjectManager::registerObject(this); }

void CObject::onDestroy() { CObjectManager::unregisterObject(this); }
