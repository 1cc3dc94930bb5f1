#pragma once
// Class-wide race state read by cameras, HUD, vehicles and menus, and the
// operations that start and end a race. Until the racers are built a race
// is the player's car alone on the track's grid, and its places read as the
// registry's starting order.

#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include "races/race_handler.h"

class RaceManager : public engine::ComponentOf<RaceManager> {
public:
    static constexpr int MAX_COMPETITORS = 6;

    static engine::Handle<RaceHandler> currentRace;
    static engine::Handle<RaceHandler> lastRace;
    // The first race of a run is the tutorial race.
    static bool isFirstRace;
    static bool isTutorial;
    // A race is under way (from its start until its end or cancel).
    static bool midRace;
    // From the intro's "GO" until the race ends.
    static bool IsRaceStarted;
    // The race director has set up its racers.
    static bool initialised;
    // Laps of the running race.
    static int MAX_LAPS;
    // The lesson of that name is showing right now.
    static bool doingRotateExample, doingBoostExample, doingBoostExample2, doingDriftExample, doingDriftExample2;
    // Race position of each competitor slot (0 = leading).
    static std::array<int, MAX_COMPETITORS> _position_for_competitor;

    // Starts (or restarts) a race on a track and opens its intro.
    static void startRace(RaceHandler* inRace);
    // Ends the current race; the result screen opens unless restarting.
    static void raceEnded(RaceHandler* inRace, bool wasCancelled, bool restarting);
    // Ends the current race as cancelled; `restart` starts it again at once.
    static void cancelRace(bool restart);
    // Every track's triggers and scenery off.
    static void hideOtherTriggers();

    // The player's racer takes the vehicle of that catalogue id.
    static void setPlayerCharacter(int /*inId*/) {}
    // Position of slot inCompetitor mod 6; -1 gives 5.
    static int getPositionForCompetitor(int inCompetitor);
    // The first race again, every lesson to be shown again.
    static void clearTutorial();

    // One of the race lessons (rotate, boost, second boost, drift, second drift) is showing.
    static bool doingTutorialEffect();

    static void resetStatics();
};
