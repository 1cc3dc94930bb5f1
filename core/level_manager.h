#pragma once
// Race lookup by race number, race unlocks and the nearest restore point.
// The tracks are placed in the city scene; the lookup list is built on first
// use and kept for the run, since the city is loaded once per run.

#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RaceHandler;

class LevelManager : public engine::ComponentOf<LevelManager> {
public:
    static engine::Handle<LevelManager> self;
    static int maxLevels;
    // Indexed by race number; an entry may be empty.
    static std::vector<engine::Handle<RaceHandler>> sortedRaces;
    static bool hasSortedRaces;
    static engine::Vector3 lastRestorePoint;

    void awake() override { self = this; }

    static RaceHandler* raceForLevel(int inLevel, bool dbg = false);
    static int numRaces();
    static int refreshRaceStars();
    static bool isLevelUnlocked(int raceNumber);
    static bool isLevelUnlocked(const RaceHandler* race);
    static void setLevelUnlocked(int raceNumber, int value);
    // Result in lastRestorePoint; false when the scene has no restore point.
    static bool getNearestRestorePoint(engine::Vector3 position);

    static void resetStatics();

private:
    static void buildSortedRaces(bool dbg);
};
