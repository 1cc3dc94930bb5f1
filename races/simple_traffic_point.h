#pragma once
// SimpleTrafficPoint: one point of the city's traffic, a child of the
// traffic spawner. Loop group 0 holds parked cars; groups 1 and up are
// driving loops whose points carry their place in the loop as ID, 0 to
// n - 1. The loop's last point closes it: drivers cycle through 0 .. n - 2.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Transform;
}

class SimpleTrafficPoint : public engine::ComponentOf<SimpleTrafficPoint> {
public:
    enum class SpawnType { ALWAYS_SPAWN = 0, NEVER_SPAWN = 1, USE_CHANCE = 2 };
    // How the car spawned here drives: as its template says, or the loop's
    // own style (calm on the ring road's dense points, aggressive on the
    // loops laid out for path following).
    enum class DrivingStyle { TEMPLATE = 0, CALM = 1, AGGRESSIVE = 2 };

    int loopGroup = 0;
    int ID = 0;
    // For USE_CHANCE: spawns when a uniform draw in [0, 1] is at most this.
    float spawnChance = 1.0f;
    SpawnType spawnType = SpawnType::USE_CHANCE;
    // The body variant the spawned car is forced to; -1 a random one.
    int overrideSpawnType = -1;
    DrivingStyle drivingStyle = DrivingStyle::TEMPLATE;
    // Cached when the spawner runs.
    engine::Handle<engine::Transform> _transform;
};
