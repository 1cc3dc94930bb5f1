#include "world/mission_drivers.h"

#include "vehicles/motorcycle_controller.h"

namespace mission_drivers {

// The traffic driver is not part of the game yet: mission cars stand where
// they are placed and every vehicle counts as a team or player vehicle.
void makeMissionCar(Motorcycle_Controller* /*vehicle*/, bool /*isFriendly*/) {}

void driveFor(Motorcycle_Controller* /*vehicle*/, MissionTarget* /*target*/) {}

void replan(Motorcycle_Controller* /*vehicle*/) {}

bool isTrafficCar(const Motorcycle_Controller* vehicle) { return vehicle && vehicle->isAI && !vehicle->isInTeam; }

}  // namespace mission_drivers
