#pragma once
// A placed mission. Until the mission machinery is built it carries the
// texts the intro shows, its state and the star states the result screen
// reads; it spawns nothing.

#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class Motorcycle_Controller;

namespace engine {
class Transform;
}

class MissionHandler : public engine::ComponentOf<MissionHandler> {
public:
    enum class MissionState {
        state_disabled = 0,
        state_intro,
        state_ended,
        state_get_contraband,
        state_got_contraband,
        state_delivered
    };
    // [stars now held, held before the run, earned in this run].
    using StarStates = std::array<std::array<bool, 4>, 3>;

    bool chaseMode = false;
    // Stars earned in the mission, as its stored completion gives them (0
    // to 4). Nothing sets it until missions are run; the package counts read it.
    int numStars = 0;
    std::string missionTitle = "Training";
    std::string missionText = " 2 bikes just hit the diamond store ";
    MissionState currentState = MissionState::state_disabled;
    StarStates starStates{};
    // Game time the mission last (re)started: the intro keeps it at the clock.
    float startTime = 0.0f;

    void refreshStart();
    StarStates getStarStates() const { return starStates; }
    // Removes the mission's vehicles.
    void deSpawn() {}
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
