#pragma once
// RaceHandler: one race track placed in the city. It holds the track's
// waypoints (registered by the waypoints themselves), its start grid, laps,
// prize and bonus rule, the racers it spawns for a race (slot 0 the
// player), and the four stars a player can earn on it, stored as
// "race_" + myName + "_starx_" + 0..3 (int 0 or 1; absent or of another
// type reads as not earned). Stars are never taken away.
//
// setTriggers switches the track's trigger volumes ("sub_triggers"), its
// own scenery (levelBits) and the shared scenery on or off; switching on
// with doCull hides, on medium and low quality, the ground and road pieces
// farther than occludeDistance from every trigger of the track, and
// switching off shows again what that pass hid.
//
// The race director (race_manager.h) starts, ends and retries races
// through setup, begin, end and deSpawn.

#include <array>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "races/race_waypoint.h"

class Competitor;
class Motorcycle_Controller;
namespace engine {
class Renderer;
}

class RaceHandler : public engine::ComponentOf<RaceHandler> {
public:
    // OUTRO and EXITING are never entered.
    enum class RaceState { INIT = 0, INTRO = 1, PLAYING = 2, OUTRO = 3, EXITING = 4 };
    enum class BONUSTYPE { NOCRASH = 0, AIRTIMEx5 = 1, DRIFTx5 = 2, NOSBOOSTx5 = 3, TAKEDOWNSx2 = 4 };
    using StarStates = std::array<std::array<bool, 4>, 3>;

    // --- scene data ----------------------------------------------------------------
    int raceNumber = 0;
    std::string myName = "unset";
    std::string raceTitle = "Race Name 00";
    std::string raceDescription = "Race Desc 00";
    int levelPrize = 1000;
    bool customLaps = false;
    int lapsCount = 0;
    BONUSTYPE myBonusType = BONUSTYPE::NOCRASH;
    engine::Handle<engine::GameObject> introPostarget;
    engine::Handle<engine::GameObject> previewPosTarget;
    // Entry 0 is the player's; at most six are used.
    std::vector<engine::Handle<engine::GameObject>> startPositions;
    engine::Handle<engine::GameObject> levelBits;
    bool doCull = false;
    float occludeDistance = 300.0f;  // m

    // --- race state ------------------------------------------------------------------
    RaceState myState = RaceState::INIT;
    // Slot order (0 the player); an empty handle is a slot whose spawn failed.
    std::vector<engine::Handle<Motorcycle_Controller>> spawnedCars;
    // The player's racer, or null before the grid is spawned or once it is gone.
    Competitor* playerRacer() const;
    bool didBreakage = false;
    bool star1 = false, star2 = false, star3 = false, star4 = false;
    bool star1StartState = false, star2StartState = false, star3StartState = false, star4StartState = false;
    bool star1EndState = false, star2EndState = false, star3EndState = false, star4EndState = false;
    int numAirtimeBoosts = 0, numDriftBoosts = 0, numNosBoosts = 0, numTakedowns = 0;
    // Game time the race last (re)started: the intro keeps it at the clock.
    float startTime = 0.0f;

    // --- the race ---------------------------------------------------------------------
    void setup(bool isRetrying);
    void begin();
    void end(bool wasCancelled);
    void deSpawn();
    void refreshStart();

    // --- waypoints ---------------------------------------------------------------------
    void RegisterWaypoint(RaceWaypoint* inPoint);
    void unClaimWaypoints();
    int highestWaypointIndex() const { return _highestLevelIndex; }
    // The nearest waypoint of the index (any for -1) and lane (any for
    // loc_either), height differences counted four times; with loc_either a
    // nearer candidate is passed over with the given chance. Null when none.
    RaceWaypoint* getClosestWaypoint(engine::Vector3 inPosition, int inIndex, float inChanceOfError,
                                     RaceWaypoint::WaypointLocation inPreferedLocation) const;
    const std::vector<engine::Handle<RaceWaypoint>>& waypoints() const { return _waypointList; }

    // --- stars and bonus ---------------------------------------------------------------
    // 0 first place, 1 top two, 2 top three, 3 the bonus (other values read star 0).
    bool getStar(int inStar);
    void setStar(int inStar, bool inVal);
    StarStates getStarStates();
    static std::string stringForBonusType(BONUSTYPE inType);
    static std::string miniStringForBonusType(BONUSTYPE inType);
    void notifyNOSBoost() { ++numNosBoosts; }
    void notifyAirtimeBoost() { ++numAirtimeBoosts; }
    void notifyDriftBoost() { ++numDriftBoosts; }
    void notifyTakedown() { ++numTakedowns; }
    void notifyBreakage() { didBreakage = true; }

    // --- scenery ------------------------------------------------------------------------
    void setTriggers(bool inVal, bool forceAll);
    // Whether the trigger volumes are on.
    bool triggersOn() const;

private:
    std::string starKey(int star) const;
    bool& cachedStar(int inStar);
    void cull(bool forceAll);
    void showCulled();
    engine::GameObject* spawnSlot(int slot, int character);

    std::vector<engine::Handle<RaceWaypoint>> _waypointList;
    int _highestLevelIndex = 0;
    // Renderers this track's culling pass switched off.
    std::vector<engine::Handle<engine::Renderer>> culled_;
    // A track without waypoints says so once.
    mutable bool warnedNoWaypoints_ = false;
};
