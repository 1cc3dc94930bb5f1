#include "world/c_object.h"

#include "core/game_manager.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"

float CObject::lastPlayerX = 0.0f;
float CObject::lastPlayerZ = 0.0f;
engine::Vector3 CObject::lastPlayerVec;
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

void CObject::start() { setInitialValues(); }

void CObject::setInitialValues() {
    engine::Transform* t = transform();
    _thisTransform = t;
    _startPos = t->position();
    _startRotation = t->localEulerAngles();
    _body = getComponent<engine::Rigidbody>();
}

bool CObject::showMesh(bool inVal, bool /*doDebug*/) {
    _previouslyEnabled = _currentlyEnabled;
    const bool shown = m_alwaysEnabled || (inVal && (!tickedKind() || secondaryCheck()));
    _currentlyEnabled = shown;
    if (shown == _previouslyEnabled && !firstMeshCall) return shown;
    firstMeshCall = false;
    stateChanged(shown);
    return shown;
}

void CObject::stateChanged(bool currVal) {
    if (gameObject()->activeSelf() != currVal) gameObject()->setActive(currVal);
}

void CObject::resetStatics() {
    activeZombieCount = 0;
    lastPlayerX = lastPlayerZ = 0.0f;
    lastPlayerVec = engine::Vector3();
}
