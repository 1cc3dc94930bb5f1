#pragma once
// The race tracks on the city's streets: eight layouts, each raced both
// ways round (races 0..7 clockwise from above, 8..15 the other way), built
// with the race director and the shared scenery in one step of the city
// scene. Each track has waypoints in three lanes along the street centre
// lines (index 0 on the start line), a trigger per index, a grid of six,
// borders in the side streets it passes, a start gantry and cones.

#include <vector>

#include "engine/math/vector3.h"
#include "races/race_handler.h"

namespace race_tracks {

inline constexpr int kLayouts = 8;
inline constexpr int kRaces = 2 * kLayouts;

struct GridPoint {
    float x, z;
};

struct Layout {
    const char* name;   // stem of the track's stored name
    const char* title;
    // Turns in driving order, clockwise from above, starting with the turn
    // before the start line.
    std::vector<GridPoint> corners;
    // Metres from corner 0 along its street to the start line, this way
    // round and the other.
    float startAlong, reverseStartAlong;
    // Laps of a track with its own count; 0 for the director's.
    int laps;
    RaceHandler::BONUSTYPE bonus;
};

const std::vector<Layout>& layouts();

// One point of a track's centre line in driving order: index 0 is the start
// line. `direction` is the way of travel, level.
struct RoutePoint {
    engine::Vector3 position;  // on the road surface
    engine::Vector3 direction;
};
std::vector<RoutePoint> route(int raceNumber);

// The build step: the director, the shared scenery and the sixteen tracks.
void placeRaces();

}  // namespace race_tracks
