#pragma once
// Class-wide race state read by cameras, HUD, vehicles and menus.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class RaceHandler;

class RaceManager : public engine::ComponentOf<RaceManager> {
public:
    static engine::Handle<RaceHandler> currentRace;
    static engine::Handle<RaceHandler> lastRace;
    // The first race of a run is the tutorial race.
    static bool isFirstRace;
    static bool isTutorial;

    // One of the race lessons (rotate, boost, second boost, drift, second drift) is showing.
    static bool doingTutorialEffect();

    static void resetStatics();
};
