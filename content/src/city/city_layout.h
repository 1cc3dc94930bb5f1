#pragma once
// Where things are in the city: the street grid, the street profile, and the
// special stretches (overpass, tunnel, lake). Street centre lines run on the
// grid lines; blocks fill the squares between them.

#include <array>

namespace city_layout {

// Street centre lines, the same on both axes.
inline constexpr std::array<float, 6> kGrid = {100, 300, 500, 700, 900, 1100};
inline constexpr float kCityMin = 0, kCityMax = 1200;

// Street profile: two 3.5 m lanes each way, a centre strip, kerbed 3 m
// sidewalks and a 1.5 m verge.
inline constexpr int kLanes = 2;
inline constexpr float kLaneWidth = 3.5f;
inline constexpr float kCentreWidth = 0.25f;
inline constexpr float kSidewalkWidth = 3.0f;
inline constexpr float kKerbHeight = 0.15f;
inline constexpr float kVergeWidth = 1.5f;
inline constexpr float kCarriageHalf = kCentreWidth + kLanes * kLaneWidth;            // 7.25
inline constexpr float kStreetHalf = kCarriageHalf + kSidewalkWidth + kVergeWidth;    // 11.75

// The grid corners are bends of this centre-line radius.
inline constexpr float kBendRadius = 60;

// The north-south street at x = 900 rises over the east-west street at z = 700.
inline constexpr float kOverpassX = 900, kOverpassCrossZ = 700;
inline constexpr float kOverpassHeight = 7;
// The east-west street at z = 1100 runs through a tunnel between these x.
inline constexpr float kTunnelZ = 1100, kTunnelFromX = 540, kTunnelToX = 660;
// The lake fills the block between x 700..900 and z 100..300, inset.
inline constexpr float kLakeMinX = 725, kLakeMaxX = 875, kLakeMinZ = 125, kLakeMaxZ = 275;
inline constexpr float kGroundY = -0.02f;
// The drawn ground is split into tiles this wide, so far ones can be culled.
inline constexpr float kGroundCullTile = 200;
inline constexpr float kLakeBedY = -3.0f, kWaterY = -0.6f;

}  // namespace city_layout
