#pragma once
// The hand-placed world objects of the city, in city_layout's frame (metres,
// y up; a heading is the yaw in degrees: 0 = +z, 90 = +x, 180 = -z, 270 = -x).
// Launch pads and start portals stand on streets no race drives (a teleport
// or a throw past a race's waypoint triggers would end the racer's progress);
// exits may stand anywhere.

#include <array>

#include "engine/math/vector3.h"

namespace world_layout {

// Lanes: the inner lane's centre and the middle of a direction's two lanes,
// from the centre line.
inline constexpr float kInnerLane = 2.0f;
inline constexpr float kOuterLane = 5.5f;
inline constexpr float kBothLanes = 3.75f;

// --- launch pads -------------------------------------------------------------------------
inline constexpr float kPadPitch = 20.0f;       // degrees nose up
inline constexpr float kPadWidth = 6.5f;        // both lanes of one direction
inline constexpr float kPadLength = 4.0f;
inline constexpr float kMidBlockLaunch = 26.0f;  // m/s

struct LaunchPad {
    const char* name;
    engine::Vector3 at;   // on the road, the wedge's low edge
    float heading;
    float speed;          // forcedExitSpeed
    bool fixVehiclePosition;
    bool aimed;           // thrown at kLakeTarget rather than along the wedge
};

// The lake jump stands on the grass east of the x = 700 street, aimed 45
// degrees up over the lake; the speed carries a car onto the far street.
inline constexpr engine::Vector3 kLakeJump{716.0f, 0.0f, 200.0f};
inline constexpr float kLakeJumpSpeed = 42.0f;
// Far up the line of the throw: the angle hardly changes with where on the
// wedge the car happens to be.
inline constexpr engine::Vector3 kLakeTarget{716.0f + 100.0f, 100.0f, 200.0f};
// A paved apron from the street's verge to the jump.
inline constexpr float kApronFromX = 711.0f, kApronToX = 722.0f, kApronHalfWidth = 4.5f;

inline constexpr std::array<LaunchPad, 5> kLaunchPads = {{
    {"launch_ew500", {200.0f, 0.0f, 500.0f - kBothLanes}, 90.0f, kMidBlockLaunch, true, false},
    {"launch_ew900", {200.0f, 0.0f, 900.0f + kBothLanes}, 270.0f, kMidBlockLaunch, true, false},
    {"launch_ns700", {700.0f - kBothLanes, 0.0f, 1000.0f}, 180.0f, kMidBlockLaunch, true, false},
    {"launch_ns900", {900.0f + kBothLanes, 0.0f, 400.0f}, 0.0f, kMidBlockLaunch, true, false},
    {"lake_jump", kLakeJump, 90.0f, kLakeJumpSpeed, false, true},
}};

// --- portals -------------------------------------------------------------------------------
inline constexpr float kRingRadius = 3.0f;  // 6 m across
inline constexpr float kRingTube = 0.35f;
inline constexpr float kRingCentreHeight = 3.2f;

struct PortalPair {
    const char* name;
    engine::Vector3 start;
    float startHeading;
    engine::Vector3 exit;
    float exitHeading;
    float forcedExitSpeed;
    float minimumExitSpeed;
    float boostTime;
};

inline constexpr std::array<PortalPair, 3> kPortals = {{
    // Up onto the overpass deck, at least 18 m/s, with a boost on arrival.
    {"portal_deck", {500.0f + kBothLanes, 0.0f, 400.0f}, 0.0f, {900.0f + kBothLanes, 7.5f, 650.0f}, 0.0f, 0.0f, 18.0f, 1.0f},
    // Over the junction at (500, 900), keeping the car's speed.
    {"portal_hop", {500.0f + kBothLanes, 0.0f, 760.0f}, 0.0f, {500.0f + kBothLanes, 0.5f, 1040.0f}, 0.0f, 0.0f, 0.0f, 1.0f},
    // From the x = 500 street across to the lake's far side, out at 25 m/s
    // without a boost, towards the launch pad on the x = 900 street.
    {"portal_lake", {500.0f - kBothLanes, 0.0f, 160.0f}, 180.0f, {900.0f + kBothLanes, 0.5f, 240.0f}, 0.0f, 25.0f, 0.0f, 0.0f},
}};

// --- boost pads, cones, coins -------------------------------------------------------------
inline constexpr float kBoostPadWidth = 3.0f, kBoostPadLength = 4.0f;
inline constexpr float kBoostPadAlong = 0.4f;  // of the stretch, in each direction's sense
inline constexpr int kFuelConeStretches = 8, kFuelConesPerRow = 3;
inline constexpr float kFuelConeHeight = 0.6f;  // above the lane
inline constexpr int kQuickConeRows = 4, kQuickConesPerRow = 10;
inline constexpr engine::Vector3 kCoinJunction{500.0f, 0.0f, 500.0f};
inline constexpr int kNetworkCoins = 8;
inline constexpr float kCoinCircle = 6.0f, kCoinHeight = 1.4f;

// --- fences and trees ----------------------------------------------------------------------
inline constexpr float kFenceOffset = 11.35f;     // from the centre line
inline constexpr float kPicketLength = 5.2f;
inline constexpr int kRunMin = 4, kRunMax = 10;   // pickets
inline constexpr float kTreeSpacingMin = 10.0f, kTreeSpacingMax = 14.0f;
inline constexpr int kTreesMin = 1, kTreesMax = 3;  // between two runs
inline constexpr float kJunctionClearance = 25.0f;  // from the junction's edge
inline constexpr float kLakeFenceGap = 4.0f;        // from the water's edge
inline constexpr float kLakeJumpOpening = 9.0f;     // half the gap left at the jump

// Stretches of verge where nothing is placed: the vehicles' dent fence by
// the free-play start and the way onto the lake jump.
struct Clearing {
    float minX, minZ, maxX, maxZ;
};
inline constexpr std::array<Clearing, 2> kClearings = {{
    {320.0f, 486.0f, 440.0f, 492.0f},
    {705.0f, 190.0f, 715.0f, 210.0f},
}};

// --- the city's edge --------------------------------------------------------------------------
struct EdgeWall {
    const char* name;
    engine::Vector3 at;
    bool matchX;  // stands at a fixed x and follows the player's z
};
inline constexpr float kWallLength = 40.0f, kWallHeight = 4.0f, kWallThickness = 1.0f;
inline constexpr std::array<EdgeWall, 4> kEdgeWalls = {{
    {"edge_west", {4.0f, kWallHeight * 0.5f, 600.0f}, true},
    {"edge_east", {1196.0f, kWallHeight * 0.5f, 600.0f}, true},
    {"edge_south", {600.0f, kWallHeight * 0.5f, 4.0f}, false},
    {"edge_north", {600.0f, kWallHeight * 0.5f, 1196.0f}, false},
}};

}  // namespace world_layout
