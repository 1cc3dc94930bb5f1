#pragma once
// One race track placed in the level.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Motorcycle_Controller;

class RaceHandler : public engine::ComponentOf<RaceHandler> {
public:
    // OUTRO and EXITING are never entered.
    enum class RaceState { INIT = 0, INTRO = 1, PLAYING = 2, OUTRO = 3, EXITING = 4 };

    int raceNumber = 0;
    RaceState myState = RaceState::INIT;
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

    // Star 0 first place, 1 top two, 2 top three, 3 the bonus; earned when the
    // stored key "race_" + track name + "_starx_" + star is above 0.
    bool getStar(int star) const;

    // Switches the track's start triggers and its scenery on or off.
    void setTriggers(bool triggers, bool scenery);
    bool triggersOn() const { return triggersOn_; }
    bool sceneryOn() const { return sceneryOn_; }

private:
    bool triggersOn_ = true;
    bool sceneryOn_ = true;
};
