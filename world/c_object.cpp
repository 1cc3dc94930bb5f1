/*
 * Registers placed objects, decides whether they are shown and recognises the player's car for the
 * kinds built on this base. start caches the kind, registers the object and records the pose that
 * later movement is measured from. showMesh turns the wanted visibility into renderer state, list
 * membership and, through stateChanged, the active state. Distance tests use the shared
 * lastPlayerVec, so they are only as fresh as its last write.
 */
#include "world/c_object.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"
#include "world/mission_manager.h"

std::vector<engine::Handle<CObject>> CObject::activeZombieList;
float CObject::lastPlayerX = 0.0f;
float CObject::lastPlayerZ = 0.0f;
engine::Vector3 CObject::lastPlayerVec;
float CObject::_nearPlayerCutoff = 1600.0f;

bool CObject::goodToGo() {
    return GameManager::Instance && GameManager::playerInGame() && Motorcycle_Controller::playerCar();
}

bool CObject::s_isNearPlayer(const engine::Transform* inTransform) {
    if (!inTransform || !goodToGo()) return false;
    return (inTransform->position() - lastPlayerVec).sqrMagnitude() < _nearPlayerCutoff;
}

int CObject::activeZombieCount() {
    // Runs backwards so that erasing an entry shifts only those already checked; testing before
    // the decrement stops the unsigned index at 0.
    for (size_t i = activeZombieList.size(); i-- > 0;)
        if (!activeZombieList[i]) activeZombieList.erase(activeZombieList.begin() + static_cast<std::ptrdiff_t>(i));
    return static_cast<int>(activeZombieList.size());
}

void CObject::resetZombieList() {
    if (!activeZombieList.empty()) activeZombieList = {};
}

void CObject::ResetObject() { reservedTime = 0.0f; }

void CObject::start() {
    // Deferred to the end of the frame, so the steps below still run.
    if (m_destroyInMissionMode && MissionManager::currentMission) engine::Object::destroy(gameObject());
    isZombie = tickedKind();
    CObjectManager::registerObject(this);
    setInitialValues();
    // A sleeping body stays where it was placed until something wakes it.
    if (engine::Rigidbody* body = _body.get()) body->sleep();
}

void CObject::setInitialValues() {
    engine::Transform* t = transform();
    _thisTransform = t;
    _startPos = t->position();
    _startRotation = t->localEulerAngles();
    _body = getComponent<engine::Rigidbody>();
    _renderer = getComponent<engine::Renderer>();
}

Motorcycle_Controller* CObject::getCarParent(const engine::Transform* inTransform) const {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!player) return nullptr;
    const engine::Transform* target = player->transform();
    for (const engine::Transform* t = inTransform; t; t = t->parent())
        if (t == target) return player;
    return nullptr;
}

bool CObject::CarFromCollider(engine::Collider* collider) {
    // Cleared first, so a failed test never leaves the car of an earlier hit behind.
    _lastCar.reset();
    if (!collider) return false;
    const std::string& name = collider->name();
    if (name != "Collider" && name != "CollidersBox") return false;
    // The search starts at the parent, so the collider must sit on an object below the car's
    // transform, not on the car itself.
    const engine::Transform* parent = collider->transform()->parent();
    if (!parent) return false;
    Motorcycle_Controller* car = getCarParent(parent);
    if (!car) return false;
    _lastCar = car;
    return true;
}

void CObject::Tick() {
    if (!m_spins) return;
    spinVal += engine::Time::deltaTime();
    engine::Transform* t = transform();
    // The absolute value keeps the bob between 0 and 0.25 m above the start, with a peak about
    // every 1.5 s; the turn swings 50 degrees either way.
    t->setLocalPosition(_startPos + engine::Vector3(0.0f, std::fabs(std::sin(2.1f * spinVal)) * 0.25f, 0.0f));
    t->setLocalEulerAngles(_startRotation + engine::Vector3(0.0f, std::sin(2.4486f * spinVal) * 50.0f, 0.0f));
}

bool CObject::showMesh(bool inVal, bool /*doDebug*/) {
    _previouslyEnabled = _currentlyEnabled;
    bool shown;
    if (isZombie) shown = m_alwaysEnabled || (inVal && secondaryCheck());
    else shown = m_alwaysEnabled || inVal;
    _currentlyEnabled = shown;

    // Done before the early return below, so a renderer switched elsewhere is brought back in line
    // even when the shown state has not changed.
    if (engine::Renderer* renderer = _renderer.get()) {
        if (shown && !renderer->enabled()) renderer->setEnabled(true);
        else if (!shown && renderer->enabled() && !m_alwaysEnabled) renderer->setEnabled(false);
    }
    // The first call always goes on: _currentlyEnabled starts false, so an object hidden from the
    // outset would look unchanged and never be deactivated.
    if (shown == _previouslyEnabled && !firstMeshCall) return shown;

    firstMeshCall = false;
    if (isZombie) {
        engine::Handle<CObject> self(this);
        auto it = std::find(activeZombieList.begin(), activeZombieList.end(), self);
        // The search keeps an object from being listed twice and avoids erasing one that is not
        // there.
        if (shown && it == activeZombieList.end()) activeZombieList.push_back(self);
        else if (!shown && it != activeZombieList.end()) activeZombieList.erase(it);
    }
    stateChanged(shown);
    return shown;
}

void CObject::stateChanged(bool currVal) { gameObject()->setActive(currVal); }

std::string CObject::describe() const { return gameObject()->name() + " (CObject)"; }

// Statics outlive the objects, so the viewpoint and the list would otherwise carry over.
void CObject::resetStatics() {
    activeZombieList.clear();
    lastPlayerX = lastPlayerZ = 0.0f;
    lastPlayerVec = engine::Vector3();
    _nearPlayerCutoff = 1600.0f;
}
