#include "world/mission_drivers.h"

#include "vehicles/motorcycle_controller.h"
#include "world/c_vehicle.h"

namespace mission_drivers {

// The traffic driver is not part of the game yet: mission cars stand where
// they are placed and every vehicle counts as a team or player vehicle.
void makeMissionCar(Motorcycle_Controller* vehicle, bool /*isFriendly*/) {
    // Before its start step files it with the grid: a fleeing car far from
    // the camera must never be frozen or put back where it began.
    if (vehicle)
        if (CVehicle* object = vehicle->getComponent<CVehicle>()) object->m_alwaysEnabled = true;
}

void driveFor(Motorcycle_Controller* /*vehicle*/, MissionTarget* /*target*/) {}

void replan(Motorcycle_Controller* /*vehicle*/) {}

// A civilian carries the traffic kind of world object and drives for no team.
bool isTrafficCar(const Motorcycle_Controller* vehicle) {
    return vehicle && vehicle->isAI && !vehicle->isInTeam && vehicle->getComponent<CVehicle>();
}

}  // namespace mission_drivers
