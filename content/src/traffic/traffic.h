#pragma once
// The city's traffic: three traffic-car templates on the basic car (saloon,
// van, taxi) and the traffic spawner with its points, one build step of
// "scene_TheCrazy" after the city.
//
// Every template carries the vehicle component (computer-driven, no player
// layer, 14 m/s top speed), a navigation agent whose speed (0.6) is the
// throttle, the driver and its path line (the line off: a debug aid), the
// traffic-car object and its scaler, four body variants (full body and
// wheels close up, a plain box beyond 50 m; the last a police body that only
// a spawn point can force), the body collider on a child "Collider" tagged
// "AIVehicle" and a trigger volume "Sensor" round the car that gathers the
// obstacles: 3 m wide, so the next lane stays out of it, from 4 m behind to
// 15 m ahead.
//
// The points: group 0 holds 8 parked cars at kerbs on lanes no loop drives;
// groups 1 and up are driving loops on the outer right lane (5.5 m right of
// the centre line): clockwise round blocks or pairs of blocks (right turns
// only) and the ring road both ways, together driving every street. The
// ring loops are calm (points at most 50 m apart, every 15 m in the bends),
// the others aggressive (a point past each junction, at most 100 m apart).
// Each loop's last point closes it at its first point; 32 driving points
// spawn (the rest NEVER_SPAWN), which with the parked cars gives 40 cars.

#include <vector>

#include "engine/math/vector3.h"

namespace traffic {

inline constexpr const char* kTemplates[] = {"traffic_saloon", "traffic_van", "traffic_taxi"};
inline constexpr const char* kSpawnerName = "traffic_spawner";
inline constexpr int kBodyVariants = 4;
inline constexpr float kTopSpeed = 14.0f;     // m/s
inline constexpr float kThrottle = 0.6f;      // the agent's speed setting
inline constexpr float kLaneOffset = 5.5f;    // right of the centre line
inline constexpr float kRaceGridClearance = 60.0f;

// Registers the three templates with engine Resources; harmless twice.
void registerTrafficTemplates();

// The build step: the spawner and its points into the current scene.
void placeTraffic();

// One traffic point as the content lays it out.
struct PointPlace {
    int group = 0;
    int id = 0;
    engine::Vector3 position;
    float yaw = 0.0f;  // degrees, the direction of travel
    bool spawns = false;
    bool aggressive = false;
};
// Every point of every loop, in the spawner's child order.
std::vector<PointPlace> layoutPoints();

}  // namespace traffic
