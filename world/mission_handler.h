#pragma once
// A placed mission.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class Motorcycle_Controller;

namespace engine {
class Transform;
}

class MissionHandler : public engine::ComponentOf<MissionHandler> {
public:
    bool chaseMode = false;
    // What the player must reach; the route guidance leads there.
    engine::Handle<engine::GameObject> playerTarget;

    // The first and second of the mission's computer vehicles; none while
    // the mission has none.
    Motorcycle_Controller* getFirstAICar() const { return nullptr; }
    Motorcycle_Controller* getSecondAICar() const { return nullptr; }
    // Pickup location inPoint modulo their number, the chase drivers' next
    // waypoint; none while the mission has no pickup locations.
    engine::Transform* getChaseWaypoint(int /*inPoint*/) const { return nullptr; }

    void awake() override;
};
