#pragma once
// The running mission and the registry of placed missions.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include "world/mission_handler.h"

class MissionManager : public engine::ComponentOf<MissionManager> {
public:
    static engine::Handle<MissionHandler> currentMission;
    static engine::Handle<MissionHandler> lastMission;

    static void registerMission(MissionHandler* mission);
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

    static void resetStatics();

private:
    static std::vector<engine::Handle<MissionHandler>> missions_;
};
