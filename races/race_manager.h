#pragma once
// Class-wide race state read by cameras, HUD, vehicles and menus.

#include <array>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include "races/race_handler.h"

class RaceManager : public engine::ComponentOf<RaceManager> {
public:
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
    static constexpr int MAX_COMPETITORS = 6;
    // The lesson of that name is showing right now.
    static bool doingRotateExample, doingBoostExample, doingBoostExample2, doingDriftExample, doingDriftExample2;
    // Race position of each competitor slot, 0 = leading.
    static std::array<int, MAX_COMPETITORS> _position_for_competitor;

    // Position of slot inCompetitor mod 6 (0 = first); -1 gives the last slot's.
    static int getPositionForCompetitor(int inCompetitor);

    // The player's racer takes the vehicle of that catalogue id.
    static void setPlayerCharacter(int /*inId*/) {}

    // One of the race lessons (rotate, boost, second boost, drift, second drift) is showing.
    static bool doingTutorialEffect();

    // Ends the current race as cancelled; `restart` starts it again at once.
    static void cancelRace(bool restart);

    static void resetStatics();
};
