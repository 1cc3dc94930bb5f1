#pragma once
// The race arithmetic on plain values, free of scene objects, so each rule
// can be checked alone: lap indices, relative angles, the drivers' steering
// response, positions from distances, the rubber band and its offsets, the
// race share and the slow-motion ease.
//
// Angles are degrees unless a name says turns (fractions of a full turn).

#include <array>

#include "engine/math/vector3.h"

namespace race_math {

inline constexpr int kMaxCompetitors = 6;

// Index of progress number p within a lap of L waypoints (p itself when L is
// 0); never negative.
int wrapWaypoint(int p, int L);
// Laps completed at progress number id; 0 when L is 0.
int lapOf(int id, int L);

// Turns from a heading (degrees about y) to the point, in (-0.5, 0.5],
// positive to the right.
float relativeTurns(engine::Vector3 from, float headingDegrees, engine::Vector3 point);

// The squared steering response of the drivers: a car reaches full lock at
// 0.1 turn, a motorbike at 1/28 turn; the sign follows the wish.
float steeringInput(float wantedTurns, bool bike);

// How far to shift both aim points sideways (metres along the right
// direction) for the angle to the far aim point: away from the coming turn.
float outsideLineShift(float farTurns);

// Race positions from registered distances: the farthest is 0; of equal
// distances the higher slot is ahead, so positions are always distinct.
void positionsFromDistances(const std::array<float, kMaxCompetitors>& distances,
                            std::array<int, kMaxCompetitors>& positions);

// 1 - min(d1² / d2², 1): the share from the last waypoint to the next, 0 when
// the two waypoints coincide (d2² = 0).
float shareToNext(float d1Squared, float d2Squared);
// currentID / (L × laps), 0 when there is nothing to divide by.
float raceShare(int currentID, int L, int laps);

// The place offset range an opponent draws from: by temperament (1 or 2),
// whether it is still in the first waypoints, and the player's race share.
struct OffsetRange {
    float lo, hi;
};
OffsetRange offsetRange(int raceType, int currentID, float playerShare);

// The pull of an opponent's place against the place it aims for: 3.4 when it
// is further back than it wants to be, 0.64 when further ahead, else 1.
float placeFactor(int ownPosition, int playerPosition, float offset);
// The rubber band's factor on an opponent's engine power for one step.
struct BandInput {
    int myID = 1;
    int ownPosition = 0;     // 0 = first
    int playerPosition = 0;
    float offset = 0.0f;     // wanted (player's place - own place)
    bool computerDriven = true;  // the racer's m_AIEnabled
    bool crawl = false;          // the first race before its boost lesson, or the result screen
    int targetID = 0;
    int raceNumber = 0;
};
float bandFactor(const BandInput& in);

// One frame of the slow-motion ease towards target with unscaled frame time
// u. The factor is capped at 1, so a long frame lands on the target instead
// of passing it.
float easeScale(float scale, float target, float u);

// The progress number a put-back to the waypoint of index `restoredIndex`
// continues from, for a racer whose last waypoint had index `currentIndex`
// and who drives to progress number `targetID`. Walking back over the start
// line costs laps no more than any other step back.
int putBackProgress(int targetID, int currentIndex, int restoredIndex, int L);

}  // namespace race_math
