#pragma once
// One race track placed in the level: its waypoints, start grid, prize,
// bonus rule and the four stars a player can earn on it, stored as
// "race_" + myName + "_starx_" + 0..3 (int; absent or of another type reads
// as not earned). Until the race logic is built the track places the
// player's car on its grid and counts nothing; stars are only read.

#include <array>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "races/race_waypoint.h"

class Motorcycle_Controller;

class RaceHandler : public engine::ComponentOf<RaceHandler> {
public:
    // OUTRO and EXITING are never entered.
    enum class RaceState { INIT = 0, INTRO = 1, PLAYING = 2, OUTRO = 3, EXITING = 4 };
    enum class BONUSTYPE { NOCRASH = 0, AIRTIMEx5 = 1, DRIFTx5 = 2, NOSBOOSTx5 = 3, TAKEDOWNSx2 = 4 };
    // [stored stars, stars held when the race began, stars earned by it].
    using StarStates = std::array<std::array<bool, 4>, 3>;

    // --- scene data --------------------------------------------------------------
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
    // Entry 0 is the player's.
    std::vector<engine::Handle<engine::GameObject>> startPositions;

    // --- race state ----------------------------------------------------------------
    RaceState myState = RaceState::INIT;
    bool star1 = false, star2 = false, star3 = false, star4 = false;
    bool star1StartState = false, star2StartState = false, star3StartState = false, star4StartState = false;
    bool star1EndState = false, star2EndState = false, star3EndState = false, star4EndState = false;
    // Game time the race last (re)started: the intro keeps it at the clock.
    float startTime = 0.0f;
    // The racers this track spawned, in slot order (the player first).
    std::vector<engine::Handle<Motorcycle_Controller>> spawnedCars;

    // Bonus event counters, reported by the vehicles.
    int numNosBoosts = 0;
    int numAirtimeBoosts = 0;
    int numDriftBoosts = 0;
    int numTakedowns = 0;
    void notifyNOSBoost() { ++numNosBoosts; }
    void notifyAirtimeBoost() { ++numAirtimeBoosts; }
    void notifyDriftBoost() { ++numDriftBoosts; }
    void notifyTakedown() { ++numTakedowns; }

    // --- the race --------------------------------------------------------------------
    // Places the player's vehicle (spawned when there is none) on start position 0.
    void setup(bool isRetrying);
    // Takes the star snapshot.
    void begin();
    void deSpawn();
    void refreshStart();

    // --- waypoints ---------------------------------------------------------------------
    void RegisterWaypoint(RaceWaypoint* inPoint);
    int highestWaypointIndex() const { return _highestLevelIndex; }
    // The nearest waypoint of the index (any for -1) and lane (any for
    // loc_either), height differences counted four times; null when none.
    RaceWaypoint* getClosestWaypoint(engine::Vector3 inPosition, int inIndex, float inChanceOfError,
                                     RaceWaypoint::WaypointLocation inPreferedLocation) const;

    // --- stars ---------------------------------------------------------------------------
    // 0 first place, 1 top two, 2 top three, 3 the bonus (other values read star 0).
    bool getStar(int inStar);
    StarStates getStarStates();
    static std::string stringForBonusType(BONUSTYPE inType);
    static std::string miniStringForBonusType(BONUSTYPE inType);

    // Switches the track's start triggers and its scenery on or off.
    void setTriggers(bool triggers, bool scenery);
    bool triggersOn() const { return triggersOn_; }
    bool sceneryOn() const { return sceneryOn_; }

private:
    std::vector<engine::Handle<RaceWaypoint>> _waypointList;
    int _highestLevelIndex = 0;
    bool triggersOn_ = true;
    bool sceneryOn_ = true;
};
