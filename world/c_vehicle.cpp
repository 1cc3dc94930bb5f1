/*
 * Decides when a traffic car is active, at which of two detail levels, and in which grid cell it
 * is filed. secondaryCheck answers whether the car may show and leaves the wanted detail in
 * subStateVisible. stateChanged switches the object on or off and raises flags, and the next Tick
 * of an enabled car reads them and turns on the matching scripts and objects. start has to run
 * first, since it fills the handles to the driver, scaler, agent and controllers that the later
 * steps use.
 */
#include "world/c_vehicle.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/transform.h"
#include "races/ai_handler.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"
#include "world/c_object_manager.h"
#include "world/car_scaler.h"
#include "world/grid_culling.h"

using engine::Vector3;

namespace {

// The camera test: the car must lie within about 76 degrees of the view direction.
constexpr float kInViewDot = 0.24f;

void enableAll(const std::vector<engine::Handle<engine::Component>>& scripts, bool on) {
    for (const auto& handle : scripts)
        if (engine::Component* script = handle.get()) script->setEnabled(on);
}

void activateAll(const std::vector<engine::Handle<engine::GameObject>>& objects, bool on) {
    for (const auto& handle : objects)
        if (engine::GameObject* object = handle.get()) object->setActive(on);
}

void stopBody(engine::Rigidbody* body) {
    if (!body || body->isKinematic()) return;
    body->setVelocity(Vector3::zero);
    body->setAngularVelocity(Vector3::zero);
}

}  // namespace

float CVehicle::fixAngle(float inAngle) { return engine::mathf::wrapAngle(inAngle); }

// --- start ------------------------------------------------------------------------------

void CVehicle::start() {
    CObject::start();
    navAgent = getComponent<engine::NavMeshAgent>();
    myHandler = getComponent<AIHandler>();
    myScaler = getComponent<CarScaler>();
    myCC = getComponent<VehicleController>();
    myController = getComponent<Motorcycle_Controller>();
    // The grid shows it when it may be seen.
    if (!m_alwaysEnabled) gameObject()->setActive(false);
    if (!isChaseBike) chooseMesh();
}

void CVehicle::chooseMesh() {
    const int hiCount = static_cast<int>(hiSharedMeshes.size());
    const int loCount = static_cast<int>(loSharedMeshes.size());
    const std::string name = gameObject()->name();
    if (hiCount == 0 && loCount == 0) {
        if (!hiMeshFilters.empty() || !loMeshFilters.empty())
            engine::Log::warning("CVehicle: " + name + " has mesh filters but no body meshes; its meshes stay");
        return;
    }
    if (hiCount != loCount)
        engine::Log::warning("CVehicle: " + name + " has " + std::to_string(hiCount) + " high-detail and " +
                             std::to_string(loCount) + " low-detail body meshes; a missing one keeps its filter's mesh");
    // The high-detail list sets the range unless it is empty. With 5 high-detail and 3 low-detail
    // bodies, a meshID of 3 changes the high-detail filters and the collider but leaves the
    // low-detail filters alone.
    const int count = hiCount > 0 ? hiCount : loCount;
    int forced = forceMeshID;
    if (forced >= count) {
        engine::Log::warning("CVehicle: " + name + " forced to body " + std::to_string(forced) + " of " +
                             std::to_string(count) + "; a random one instead");
        forced = -1;
    }
    // The upper bound is exclusive: 5 bodies give 0 to 4, and a 4 is then moved down to 3, so body
    // 3 comes up twice as often as the others. A single body stays 0.
    meshID = engine::Random::range(0, count);
    if (forced < 0) {
        // The last body (the police car) only where a spawn point asks for it.
        if (count > 1 && meshID == count - 1) meshID = count - 2;
    } else {
        meshID = forced;
    }
    if (meshID < loCount)
        for (const auto& handle : loMeshFilters)
            if (engine::MeshFilter* filter = handle.get()) filter->setSharedMesh(loSharedMeshes[static_cast<size_t>(meshID)]);
    if (meshID < hiCount) {
        const engine::MeshPtr& mesh = hiSharedMeshes[static_cast<size_t>(meshID)];
        for (const auto& handle : hiMeshFilters)
            if (engine::MeshFilter* filter = handle.get()) filter->setSharedMesh(mesh);
        if (engine::MeshCollider* collider = meshCollider.get()) collider->setSharedMesh(mesh);
    }
}

// --- visibility and detail ------------------------------------------------------------------

bool CVehicle::answer(bool shown) {
    returnVal = shown;
    gotState = true;
    return shown;
}

bool CVehicle::secondaryCheck() {
    if (CObjectManager::debugEverything) return true;
    if (isChaseBike) {
        subStateVisible = true;
        return answer(true);
    }
    subStateVisible = false;
    engine::Transform* t = _thisTransform.get();
    if (!t) return answer(true);

    const Vector3 at = t->position();
    const float dx = at.x - CObject::lastPlayerX, dz = at.z - CObject::lastPlayerZ;
    // Squared like the thresholds: 30 m in x and 40 m in z give 2500, which equals thresh_mid and
    // so already counts as low detail, the test being strict.
    const float d = dx * dx + dz * dz;
    const bool shownNow = currentlyEnabled();
    if (d < thresh_close) {
        subStateVisible = true;
        return shownNow ? showChecked(shownNow) : answer(false);
    }
    if (d > thresh_far) return answer(false);

    engine::Camera* camera = CamEffects::currentCamera.get();
    if (!camera) return answer(false);  // nothing sees it
    const engine::Transform* view = camera->transform();
    Vector3 toCar = at - view->position();
    // A car right at the camera has no direction to normalize; the zero vector makes the dot 0,
    // below kInViewDot, so it counts as out of view.
    toCar = toCar.sqrMagnitude() < 0.00001f * 0.00001f ? Vector3::zero : toCar.normalized();
    if (Vector3::dot(view->forward(), toCar) < kInViewDot) {
        subStateVisible = false;
        return answer(false);
    }
    if (d < thresh_mid) {
        // Never pops up close by: only a car already shown stays.
        if (!shownNow) return answer(false);
        subStateVisible = true;
        return showChecked(shownNow);
    }
    subStateVisible = false;
    return showChecked(shownNow);
}

bool CVehicle::showChecked(bool shownNow) {
    engine::Transform* t = transform();
    // Below -0.1 the car is tipped by more than about 96 degrees. A half turn about its own
    // forward axis keeps the heading and flips the sign of up().y, so -0.9 becomes 0.9. A car
    // already shown is left as it lies.
    if (!shownNow && t->up().y < -0.1f) {
        // On its roof: upright before anyone sees it.
        t->setRotation(engine::Quaternion::angleAxis(180.0f, t->forward()) * t->rotation());
        if (engine::Rigidbody* body = _body.get()) body->setAngularVelocity(Vector3::zero);
    }
    Motorcycle_Controller* mc = myController.get();
    // The road rule starts only once the car has been found on a road, so one placed off the road
    // can still appear. It holds back hidden cars only; a shown car that leaves the road stays.
    if (beenOnRoad) {
        // Off the road (in a park, on the lake shore) it stays out of sight.
        if (!shownNow && !m_alwaysEnabled && myCC && mc && !mc->isOnRoad()) {
            subStateVisible = false;
            return answer(false);
        }
    } else if (myCC && mc && mc->isOnRoad()) {
        beenOnRoad = true;
    }
    return answer(true);
}

void CVehicle::stateChanged(bool currVal) {
    if (gameObject()->activeSelf() != currVal) gameObject()->setActive(currVal);
    if (currVal) {
        // Makes Tick apply the detail even if it has not changed. A car hidden and shown again at
        // low detail has subStateVisible equal to lastStubStateVisible, and without this flag its
        // scripts would stay off.
        updateFromSwitch = true;
        doHandleStateChange = true;
        if (AIHandler* driver = myHandler.get()) driver->setUpdateReason(AIHandler::reasonType::init);
    } else {
        // Both detail sets go off here and not in Tick, which applies detail only while the car is
        // enabled.
        enableAll(allQualityScripts, false);
        enableAll(lowQualityScripts, false);
        enableAll(highQualityScripts, false);
        activateAll(lowQualityObjects, false);
        activateAll(highQualityObjects, false);
    }
}

// --- tick and reset ---------------------------------------------------------------------------

void CVehicle::Tick() {
    CObject::Tick();
    checkGrid();
    if (AIHandler* driver = myHandler.get()) driver->parked = parked;
    if (currentlyEnabled()) {
        if (subStateVisible != lastStubStateVisible || updateFromSwitch) applyDetail();
        if (doHandleStateChange && !subStateVisible)
            if (CarScaler* scaler = myScaler.get()) scaler->scaleObjects(lowQualityObjects);
        doHandleStateChange = false;
        lastStubStateVisible = subStateVisible;
        // The game drives the car; the agent only answers path queries.
        if (engine::NavMeshAgent* agent = navAgent.get()) {
            agent->setUpdatePosition(false);
            agent->setUpdateRotation(false);
        }
    }
    updateFromSwitch = false;
}

void CVehicle::applyDetail() {
    enableAll(allQualityScripts, true);
    enableAll(highQualityScripts, subStateVisible);
    enableAll(lowQualityScripts, !subStateVisible);
    activateAll(highQualityObjects, subStateVisible);
    activateAll(lowQualityObjects, !subStateVisible);
}

// The placed pose is written after RecoverVehicle so that it wins over any place the recovery
// gives, and the body is stopped a second time so that no speed left by the recovery carries the
// car off. checkGrid comes last because it reads the final position. Clearing beenOnRoad suspends
// the road rule until the car is next found on a road.
void CVehicle::ResetObject() {
    reservedTime = 0.0f;
    beenOnRoad = false;
    stopBody(_body.get());
    if (AIHandler* driver = myHandler.get()) driver->RecoverVehicle(true, false, Vector3::zero);
    transform()->setPosition(_startPos);
    transform()->setLocalEulerAngles(_startRotation);
    stopBody(_body.get());
    checkGrid();
}

void CVehicle::PositionChanged() {
    // Acts only when myGridValue differs from originalGridValue; otherwise refiling is left to
    // Tick and ResetObject.
    if (myGridValue != originalGridValue) checkGrid();
}

void CVehicle::checkGrid() {
    if (m_alwaysEnabled) return;
    const int cell = GridCulling::getGridForPosition(transform()->position());
    if (cell != myGridValue) CObjectManager::moveObject(this, cell);
}
