#pragma once
// The mission's hold on the computer drivers of its team vehicles: which
// target each drives for, on which team, when it must plan again, and
// whether a vehicle is a traffic car (a civilian). Kept apart from the
// mission rules so they read as the rules and this as the plumbing.

class MissionTarget;
class Motorcycle_Controller;

namespace mission_drivers {

// A copy of the player's vehicle made into a mission car: computer-driven,
// its driver and path following on, never culled or reset by the
// world-object grid (a fleeing car far from the camera must keep driving).
// A fleeing car tops out below the player's car (kFleeingTopSpeed of it).
void makeMissionCar(Motorcycle_Controller* vehicle, bool isFriendly, bool fleeing);
// The share of the copied vehicle's top speed a fleeing car may reach: at
// full speed the same car could never be caught on a straight, only where
// it brakes for a corner, and a chase would be won by luck.
inline constexpr float kFleeingTopSpeed = 0.6f;
// The target the vehicle's driver heads for; none clears it.
void driveFor(Motorcycle_Controller* vehicle, MissionTarget* target);
// The vehicle's driver plans its route again (its target moved).
void replan(Motorcycle_Controller* vehicle);
// The vehicle's driver holds it (a caught fleeing car stops for good).
void stopDriving(Motorcycle_Controller* vehicle);
// A traffic car of the city (not a mission or race vehicle).
bool isTrafficCar(const Motorcycle_Controller* vehicle);

}  // namespace mission_drivers
