#pragma once
// MissionManager: the registry of the missions placed in the city and the
// switchboard between the running mission and the rest of the game. Placed
// missions register themselves once the game ticks; the registry starts and
// ends them (the ordered sequences of MissionStarted and MissionEnded),
// keeps the minimap's mission markers in step, and forwards game events
// (flips, hits, big jumps, bumps, greetings) to the running mission.
//
// A player starts a mission by pulling over at its giver in free play
// (MissionStarter); the result screen's retry starts the last one again.
// MissionStarted refuses a start over a running mission or race and one
// without a player vehicle, with a log line; MissionEnded of a mission that
// is not running does nothing.
//
// Class-wide state, one component instance (the first created is `self`;
// later ones change nothing).

#include <string>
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
    // How a run ends. A failed run (the other team won the contraband race)
    // earns nothing and keeps the stored completion, like a cancel, but says so.
    enum class Outcome { completed = 0, cancelled = 1, failed = 2 };

    // --- tuning (scene data) ----------------------------------------------------
    bool doTaxiSounds = false;    // passenger voices on mission events
    bool doPoliceSounds = true;   // police radio on mission events

    // --- class-wide ---------------------------------------------------------------
    static engine::Handle<MissionManager> self;
    static std::vector<engine::Handle<MissionHandler>> missionList;
    // Every mission registered since the last ClearMissions.
    static const std::vector<engine::Handle<MissionHandler>>& registeredMissions() { return missionList; }
    static engine::Handle<MissionHandler> currentMission;
    // The mission started last; kept after it ends, cleared by a race start.
    static engine::Handle<MissionHandler> lastMission;

    void awake() override;
    // The running mission's clock: the Time bonus is lost one frame past
    // its allotted time.
    void update() override;

    // Minimap markers cleared, every registered mission's object destroyed
    // (last to first), the list emptied and currentMission cleared;
    // lastMission stays. Every scene load starts with it.
    static void ClearMissions();
    static void RegisterMission(MissionHandler* mission);
    static void UpdateMissions(bool missionStarted, bool missionEnded);
    // Starts the mission; false (with "MissionManager::MissionStarted-
    // refused: " + why) when a mission or race runs, there is no player
    // vehicle or no mission.
    static bool MissionStarted(MissionHandler* mission, bool isRetry);
    static void MissionEnded(MissionHandler* mission, bool wasCancelled);
    static void MissionEnded(MissionHandler* mission, Outcome outcome);
    static void cancelMission();

    // --- events forwarded to the running mission; nothing without one --------------
    static void notifyHello();
    static void notifyFlip();
    // Whether the hit counts; true without a running mission.
    static bool notifyHit(Motorcycle_Controller* ownController, const engine::Collision& inCollision);
    static void notifyDamage();
    static void notifyBigJump();

    static void resetStatics();

private:
    static bool refuse(const std::string& reason);
};
