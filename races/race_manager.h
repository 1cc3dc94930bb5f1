#pragma once
// RaceManager: the race director. A class-wide record of the race being run
// and the last one started, the operations that start, cancel and end a
// race, the per-racer registries the racers fill every physics step
// (character, travelled distance, position; six slots, slot 0 the player),
// and the first-race flag with the lesson flags of the tutorial race. Every
// other subsystem reads the race state through it.
//
// One instance sits in the city scene; it only records itself. Nothing here
// is stored: the lesson flags and the first-race flag last for the run.
// The registries hold six entries from the start, so reading them before
// the first race is safe; slots outside 0..5 are ignored on writing.

#include <array>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "races/race_handler.h"

class RaceManager : public engine::ComponentOf<RaceManager> {
public:
    static constexpr int MAX_COMPETITORS = 6;
    static constexpr int NUM_NONBONUS_CHARACTERS = 6;
    static constexpr int NUM_CHARACTERS = 8;

    static engine::Handle<RaceManager> self;
    static engine::Handle<RaceHandler> currentRace;
    static engine::Handle<RaceHandler> lastRace;
    // From the intro's "GO" until the race ends.
    static bool IsRaceStarted;
    // The race was started from the select screen's tutorial offer.
    static bool isTutorial;
    // The next or running race is this run's tutorial race.
    static bool isFirstRace;
    static bool doingRotateExample, doingBoostExample, doingBoostExample2, doingDriftExample, doingDriftExample2;
    static bool doneRotateExample, doneBoostExample, doneBoostExample2, doneDriftExample, doneDriftExample2;
    // The character registry has been built once.
    static bool initialised;
    static int MAX_LAPS;
    static int numUniqueLevels;
    static std::array<int, MAX_COMPETITORS> _character_for_competitor;
    static std::array<int, MAX_COMPETITORS> _position_for_competitor;
    static std::array<float, MAX_COMPETITORS> _distance_for_competitor;

    void awake() override;

    // --- races ----------------------------------------------------------------------------------
    static void startRace(RaceHandler* inRace);
    // Nothing when no race is current.
    static void cancelRace(bool restarting);
    // Ends the current race (inRace is not used); nothing without one.
    static void raceEnded(RaceHandler* inRace, bool wasCancelled, bool restarting);
    // Every track's triggers and scenery off.
    static void hideOtherTriggers();
    static void ClearRaces() {}

    // A race is current, playing, and no intro shows.
    static bool midRace();
    static bool midOrOutro();

    // --- registries -------------------------------------------------------------------------------
    // Rebuilds the three registries (the argument is not used).
    static void setPlayerCharacter(int inID);
    static int getCharacterForCompetitor(int inCompetitor);
    static void registerDistanceForCompetitor(int inCompetitor, float inDistance);
    static void recalculatePositions();
    // 0 = leading; a negative id reads as place 5.
    static int getPositionForCompetitor(int inCompetitor);
    static std::string stringFromPosition(int inVal);

    // --- the tutorial race ----------------------------------------------------------------------------
    static void clearTutorial();
    static bool doingTutorialEffect();

    static void resetStatics();
};
