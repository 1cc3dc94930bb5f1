#include "world/mission_drivers.h"

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "races/ai_gps_handler.h"
#include "races/ai_handler.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"
#include "world/c_vehicle.h"
#include "world/mission_target.h"

namespace mission_drivers {

namespace {

// The obstacle volume ahead of a mission car: as wide as a lane, reaching
// 15 m past the nose, like the traffic's own, so a fleeing car brakes and
// swerves for what stands in its road instead of ploughing through it.
constexpr float kSensorWidth = 3.0f, kSensorHeight = 1.6f, kSensorReach = 15.0f, kSensorBehind = 4.0f;

template <typename T>
T* ensure(engine::GameObject* object) {
    T* found = object->getComponent<T>();
    return found ? found : object->addComponent<T>();
}

}  // namespace

// The catalogue's vehicles are built for a player: the copy gets the
// traffic's driver kit (path agent, path line, driver, obstacle volume and
// the world-object kind) before its start step, so the driver finds them
// all when it first runs.
void makeMissionCar(Motorcycle_Controller* vehicle, bool isFriendly, bool fleeing) {
    if (!vehicle) return;
    engine::GameObject* car = vehicle->gameObject();

    auto* agent = ensure<engine::NavMeshAgent>(car);
    auto* path = ensure<AIGPSHandler>(car);
    if (!path->GPSTrail) {
        engine::GameObject* gps = engine::GameObject::create("GPS", car->transform());
        auto* line = gps->addComponent<engine::LineRenderer>();
        line->setEnabled(false);
        path->GPSTrail = line;
    }
    path->NavAgent = agent;
    path->setEnabled(true);

    auto* driver = ensure<AIHandler>(car);
    driver->NavAgent = agent;
    driver->NavGPS = path;
    // Mission cars follow path corners, re-plan as their target moves and
    // recover off the mesh: the calm mode only keeps to a traffic loop.
    driver->aggressiveDriving = true;
    driver->playerTeam = isFriendly;
    driver->parked = false;
    driver->setEnabled(true);
    path->SelfAI = driver;
    if (fleeing)
        if (VehicleController* engine = car->getComponent<VehicleController>()) {
            engine->maxSpeedForward *= kFleeingTopSpeed;
            engine->validate();
        }

    if (!car->transform()->find("Sensor")) {
        engine::GameObject* sensor = engine::GameObject::create("Sensor", car->transform());
        auto* volume = sensor->addComponent<engine::BoxCollider>();
        volume->setIsTrigger(true);
        volume->setCenter({0.0f, 0.9f, (kSensorReach - kSensorBehind) * 0.5f});
        volume->setSize({kSensorWidth, kSensorHeight, kSensorReach + kSensorBehind});
    }

    // Never frozen or put back by the world-object grid: a fleeing car far
    // from the camera must keep driving.
    auto* object = ensure<CVehicle>(car);
    object->m_alwaysEnabled = true;
    object->parked = false;
    object->updateFromSwitch = true;
    object->setEnabled(true);
}

void driveFor(Motorcycle_Controller* vehicle, MissionTarget* target) {
    if (!vehicle || !vehicle->isAI) return;  // the player drives their own car
    if (AIHandler* driver = vehicle->getComponent<AIHandler>()) driver->overrideTarget = target;
}

void replan(Motorcycle_Controller* vehicle) {
    if (!vehicle || !vehicle->isAI) return;
    if (AIHandler* driver = vehicle->getComponent<AIHandler>())
        driver->setUpdateReason(AIHandler::reasonType::targetMoved);
}

void stopDriving(Motorcycle_Controller* vehicle) {
    if (!vehicle || !vehicle->isAI) return;
    // The world object copies its flag into the driver every tick.
    if (CVehicle* object = vehicle->getComponent<CVehicle>()) object->parked = true;
    if (AIHandler* driver = vehicle->getComponent<AIHandler>()) driver->parked = true;
}

// A civilian carries the traffic kind of world object and drives for no team.
bool isTrafficCar(const Motorcycle_Controller* vehicle) {
    return vehicle && vehicle->isAI && !vehicle->isInTeam && vehicle->getComponent<CVehicle>();
}

}  // namespace mission_drivers
