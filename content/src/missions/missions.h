#pragma once
// The city's eight missions, each with its giver on a sidewalk: four chases
// (ram the fleeing cars) and four contraband races against the police. A
// build step of "scene_TheCrazy", after the race tracks.
//
// Places stand in the outer lane of a street, named by the street and a
// distance along it, so the table reads as directions rather than points.

#include <string>
#include <vector>

#include "engine/math/vector3.h"

namespace missions {

// A spot on a street: the east-west street at z = `line` (alongX) or the
// north-south one at x = `line`, `at` metres along it, facing the way of
// travel (dir +1 toward growing x or z), `lateral` metres to the right of
// the centre line.
struct Spot {
    bool alongX;
    float line;
    float at;
    int dir = 1;
    float lateral = 5.5f;
};

engine::Vector3 position(const Spot& s);
float heading(const Spot& s);  // degrees, 0 = +z, 90 = +x

struct MissionRow {
    const char* name;  // myName; the stored "mission_" key
    const char* title;
    const char* text;  // empty: the default text
    bool chase;
    float allotedTime;
    bool playBell;
    bool introFixedCamera;
    Spot giver;
    Spot playerStart;
    std::vector<Spot> teamStarts;   // team-mates
    std::vector<Spot> otherStarts;  // fleeing cars or police
    std::vector<Spot> pickups;      // a chase's waypoints
    std::vector<Spot> dropoffsFriendly, dropoffsOther;
};

const std::vector<MissionRow>& missionRows();

// The giver's sidewalk: 8.75 m off the centre line, on the right of its spot.
inline constexpr float kSidewalk = 8.75f;
// The pull-over trigger over the kerb lane: along, across, high (m).
inline constexpr float kPullOverLength = 14.0f, kPullOverWidth = 5.0f, kPullOverHeight = 4.0f;
inline constexpr float kTargetRadius = 4.0f;

void placeMissions();

}  // namespace missions
