#pragma once
// The running mission and the registry of placed missions.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include "world/mission_handler.h"

class Motorcycle_Controller;
namespace engine {
class Collision;
}

class MissionManager : public engine::ComponentOf<MissionManager> {
public:
    static engine::Handle<MissionHandler> currentMission;
    static engine::Handle<MissionHandler> lastMission;

    static void registerMission(MissionHandler* mission);
    // Every mission registered since the last ClearMissions (entries of
    // destroyed missions read empty).
    static const std::vector<engine::Handle<MissionHandler>>& registeredMissions() { return missions_; }
    // Clears the minimap's markers, destroys every registered mission (last to
    // first) and forgets the current one. Every scene load starts with it.
    static void ClearMissions();
    // Ends the current mission as cancelled; nothing without one.
    static void cancelMission();
    static void MissionEnded(MissionHandler* mission, bool cancelled);
    // Makes the mission current (again, on a retry).
    static void MissionStarted(MissionHandler* mission, bool isRetry);
    // A big jump or a flip of the player's vehicle, for the current mission;
    // nothing without one.
    static void notifyBigJump() {}
    static void notifyFlip() {}
    // A collision of a mission or race vehicle: whether it counts as a hit.
    // True without a mission; with one, false for a collision with nothing
    // (until the missions judge hits themselves, every other hit counts).
    static bool notifyHit(Motorcycle_Controller* ownController, const engine::Collision& inCollision);

    static void resetStatics();

private:
    static std::vector<engine::Handle<MissionHandler>> missions_;
};
