#pragma once
// Where the packages, the zombies, the minefield and the plane stand, in
// city_layout's frame (metres, y up; headings are yaws in degrees, 0 = +z).
// Heights come from the surfaces under each spot when the scene is built.

#include <array>

#include "engine/math/vector3.h"

namespace package_layout {

// --- packages --------------------------------------------------------------------------------

// The surface a package stands on: the first one below head height (a
// street, a sidewalk, the tunnel's floor, the park), or the top one (a deck
// over a street).
enum class Level { Street, Deck };

struct PackageSpot {
    int group;
    float x, z;
    Level level = Level::Street;
};

inline constexpr float kSidewalk = 8.75f;  // the sidewalk's middle, from the centre line
inline constexpr float kTrigger = 1.6f;    // m, the trigger box's side
inline constexpr float kModelHeight = 1.0f;

// Group 0: one on the sidewalk in the middle of every stretch of street (60),
// on alternating sides; worked out from the street grid, not listed here.
inline constexpr int kPlainPerStretch = 1;

// Red (2): the lake jump's landing on the x = 900 street, the overpass deck,
// the tunnel and the lake park; black stars (4): where the pads and portals
// put a car down, the overpass span, the goal ramp and the plane.
inline constexpr std::array<PackageSpot, 30> kPlacedPackages = {{
    // The lake jump comes down on the far street.
    {2, 891.0f, 200.0f}, {2, 897.0f, 200.0f}, {2, 903.0f, 200.0f}, {2, 909.0f, 200.0f},
    // Along the deck's southbound lanes.
    {2, 896.25f, 740.0f, Level::Deck}, {2, 896.25f, 720.0f, Level::Deck},
    {2, 896.25f, 680.0f, Level::Deck}, {2, 896.25f, 660.0f, Level::Deck},
    // In the tunnel, both directions.
    {2, 560.0f, 1103.75f}, {2, 585.0f, 1096.25f}, {2, 615.0f, 1103.75f}, {2, 640.0f, 1096.25f},
    // The park round the lake, between the streets and the lake's fence.
    {2, 716.0f, 140.0f}, {2, 716.0f, 260.0f}, {2, 884.0f, 160.0f}, {2, 884.0f, 240.0f},
    {2, 770.0f, 116.0f}, {2, 830.0f, 116.0f}, {2, 770.0f, 284.0f}, {2, 830.0f, 284.0f},
    // The four street launch pads' landings, about 50 m on.
    {4, 250.0f, 496.25f}, {4, 150.0f, 903.75f}, {4, 696.25f, 950.0f}, {4, 903.75f, 450.0f},
    // Just past the three portal exits.
    {4, 903.75f, 665.0f, Level::Deck}, {4, 503.75f, 1055.0f}, {4, 903.75f, 258.0f},
    // The middle of the overpass span, the goal ramp's top, before the plane's nose.
    {4, 903.75f, 700.0f, Level::Deck}, {4, 400.0f, 882.0f, Level::Deck}, {4, 155.7f, 155.7f},
}};

// Blue (1) and green (3) are carried by zombies: on sidewalks a few metres
// past a junction's corner, each at least 3 m from its grid cell's edges (a
// zombie stops walking 1 m short of them).
inline constexpr std::array<PackageSpot, 35> kCarriedPackages = {{
    {1, 308.75f, 116.75f},  {3, 508.75f, 116.75f},  {1, 691.25f, 116.75f},  {3, 908.75f, 116.75f},
    {1, 116.75f, 308.75f},  {3, 316.75f, 308.75f},  {1, 516.75f, 308.75f},  {3, 716.75f, 308.75f},
    {1, 916.75f, 308.75f},  {3, 1116.75f, 308.75f}, {1, 116.75f, 508.75f},  {3, 316.75f, 508.75f},
    {1, 516.75f, 508.75f},  {3, 716.75f, 508.75f},  {1, 916.75f, 508.75f},  {3, 1116.75f, 508.75f},
    {1, 91.25f, 716.75f},   {3, 308.75f, 716.75f},  {1, 508.75f, 716.75f},  {3, 691.25f, 716.75f},
    {1, 1108.75f, 716.75f}, {3, 116.75f, 908.75f},  {1, 316.75f, 908.75f},  {3, 516.75f, 908.75f},
    {1, 716.75f, 908.75f},  {3, 916.75f, 908.75f},  {1, 1116.75f, 908.75f}, {3, 316.75f, 1108.75f},
    {1, 516.75f, 1108.75f}, {3, 716.75f, 1108.75f}, {1, 916.75f, 1108.75f},
    // A second guard at four junctions, on another of their corners.
    {1, 283.25f, 291.25f}, {1, 691.25f, 483.25f}, {1, 483.25f, 891.25f}, {1, 891.25f, 1083.25f},
}};

// --- zombies without packages ---------------------------------------------------------------

struct Wanderer {
    float x, z, heading;
};
// On the lake park's lawns.
inline constexpr std::array<Wanderer, 10> kWanderers = {{
    {716.0f, 170.0f, 90.0f}, {716.0f, 230.0f, 90.0f}, {884.0f, 135.0f, 270.0f}, {884.0f, 265.0f, 270.0f},
    {740.0f, 116.0f, 0.0f},  {800.0f, 116.0f, 0.0f},  {860.0f, 116.0f, 0.0f},  {740.0f, 284.0f, 180.0f},
    {800.0f, 284.0f, 180.0f}, {860.0f, 284.0f, 180.0f},
}};

// --- the minefield -----------------------------------------------------------------------------

// The block between the streets at x 300 and 500, z 700 and 900; no building stands on it.
inline constexpr float kFieldBlockMinX = 300.0f, kFieldBlockMaxX = 500.0f;
inline constexpr float kFieldBlockMinZ = 700.0f, kFieldBlockMaxZ = 900.0f;
inline constexpr float kFieldLeft = 330.0f, kFieldRight = 470.0f;
inline constexpr float kFieldBack = 740.0f, kFieldFront = 860.0f;
inline constexpr engine::Vector3 kFieldCentre{400.0f, 0.0f, 800.0f};
inline constexpr int kFieldMines = 60;
inline constexpr int kFieldTries = 40;
inline constexpr float kFieldMinDistance = 9.0f;
// The fence round it, 5 m outside the edges, and its two gates.
inline constexpr float kFenceMinX = 325.0f, kFenceMaxX = 475.0f;
inline constexpr float kFenceMinZ = 735.0f, kFenceMaxZ = 865.0f;
inline constexpr float kGateHalfWidth = 7.0f;
// The start gate faces the z = 700 street; the source mine waits just
// outside it, where no mine is laid.
inline constexpr engine::Vector3 kStartGate{400.0f, 0.0f, kFenceMinZ};
inline constexpr engine::Vector3 kSourceMine{400.0f, 0.0f, 725.0f};
// The goal ramp climbs from the field to the z = 900 street's sidewalk.
inline constexpr engine::Vector3 kGoalRampFoot{400.0f, 0.0f, 870.0f};
inline constexpr float kGoalRampWidth = 10.0f, kGoalRampLength = 16.0f, kGoalRampPitch = 2.5f;

// --- the plane ----------------------------------------------------------------------------------

// Inside the bend at the city's south-west corner, nose to the north-east.
inline constexpr engine::Vector3 kPlaneAt{150.0f, 0.0f, 150.0f};
inline constexpr float kPlaneHeading = 45.0f;

}  // namespace package_layout
