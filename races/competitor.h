#pragma once
// The race component of one race car; the player is always competitor 0.
// Until the race logic is built this holds the states the vehicle reads and
// the hooks it calls, all idle: no cinematic, no blinking, no recovery.

#include <array>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Competitor : public engine::ComponentOf<Competitor> {
public:
    int myID = 0;
    // The computer drives this car.
    bool m_AIEnabled = false;

    // -1 while off.
    float cinematicTimer = -1.0f;
    float flashTimer = -1.0f;
    bool isSlowing = false;
    bool isReturning = false;
    bool wasTakedown = false;
    bool isUnsticking = false;
    // Seconds since the last put-back on the track.
    float timeSinceUntick = 0.0f;

    // Laps completed.
    int currentLap = 0;
    // The player's racer only, per slot: squared distance to that racer, its
    // bearing from this car's heading (a fraction of a turn, -0.5 .. 0.5, 0
    // straight ahead) and its transform.
    std::array<float, 6> cachedVehicleDistances{};
    std::array<float, 6> cachedVehicleAngles{};
    std::array<engine::Handle<engine::Transform>, 6> cachedVehicleTransforms;

    // The HUD shows opponent markers only while the last race plays and this
    // racer is in no slow motion, return or cinematic.
    bool doShowMarkers() const;

    bool isFlashing() const { return flashTimer > -1.0f; }
    bool doingCinematic() const { return cinematicTimer > -1.0f; }
    bool doingTimeeffects() const { return isSlowing || isReturning; }
    bool doingTakedown() const { return wasTakedown && doingTimeeffects(); }

    // Prepares the component for a race.
    void init(int inID, int inCharacter) { myID = inID; (void)inCharacter; }
    // The lessons of the first race.
    void boosted() {}
    void doubleBoosted() {}
    void doubleBraked(bool /*state*/) {}
    // Puts the car back on the track.
    void doUnstick(bool /*inGotoWaypoint*/, bool /*doTheJingleThing*/) {}
    // The car crashed or left the track.
    void notifyBreakage(bool /*OOB*/) {}
};
