// The race arithmetic on plain values: laps, angles, the drivers' steering,
// positions, the race share, the rubber band and the slow-motion ease.

#include "races/race_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace race_math;

TEST(RaceMath, WaypointIndicesWrapWithinALap) {
    const struct {
        int p, L, index, lap;
    } cases[] = {
        {20, 20, 0, 1}, {21, 20, 1, 1}, {-1, 20, 19, 0}, {-21, 20, 19, -1}, {45, 20, 5, 2}, {7, 0, 7, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapWaypoint(c.p, c.L), c.index) << c.p << " of " << c.L;
        EXPECT_EQ(lapOf(c.p, c.L), c.lap) << c.p << " of " << c.L;
    }
}

TEST(RaceMath, TurnsToAPointFoldIntoHalfATurnEachSide) {
    // A point ahead and 45 degrees to the right of a car heading along +z.
    EXPECT_NEAR(relativeTurns({0, 0, 0}, 0.0f, {10, 0, 10}), 0.125f, 1e-5f);
    EXPECT_NEAR(relativeTurns({0, 0, 0}, 90.0f, {10, 0, 10}), -0.125f, 1e-5f);
    EXPECT_NEAR(relativeTurns({0, 0, 0}, 0.0f, {0, 0, -10}), 0.5f, 1e-5f);
}

TEST(RaceMath, SteeringIsTheSquaredWishWithFullLockAtATenthOfATurn) {
    const struct {
        float wanted;
        bool bike;
        float steer;
    } cases[] = {
        {0.05f, false, 0.25f}, {-0.05f, false, -0.25f}, {0.1f, false, 1.0f}, {0.3f, false, 1.0f},
        {0.0f, false, 0.0f},   {0.02f, true, 0.3136f},  {-0.05f, true, -1.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(steeringInput(c.wanted, c.bike), c.steer, 1e-5f) << c.wanted;
}

TEST(RaceMath, AimPointsMoveToTheOutsideOfTheComingTurn) {
    // 10 degrees to the right two waypoints ahead: both points 0.78 m to the left.
    EXPECT_NEAR(outsideLineShift(10.0f / 360.0f), -0.778f, 1e-3f);
    EXPECT_FLOAT_EQ(outsideLineShift(26.0f / 360.0f), -2.0f);
    EXPECT_FLOAT_EQ(outsideLineShift(-30.0f / 360.0f), 2.0f);
}

TEST(RaceMath, PositionsRankByDistanceAndTiesGoToTheHigherSlot) {
    std::array<int, kMaxCompetitors> p{};
    // Before anyone registers, the distances are the slot numbers.
    positionsFromDistances({0, 1, 2, 3, 4, 5}, p);
    EXPECT_EQ(p, (std::array<int, 6>{5, 4, 3, 2, 1, 0}));
    // Slots 1 and 3 level: slot 3 ahead, and no two share a place.
    positionsFromDistances({10, 20, 5, 20, 1, 0}, p);
    EXPECT_EQ(p, (std::array<int, 6>{2, 1, 3, 0, 4, 5}));
    positionsFromDistances({7, 7, 7, 7, 7, 7}, p);
    EXPECT_EQ(p, (std::array<int, 6>{5, 4, 3, 2, 1, 0}));
}

TEST(RaceMath, RaceShareNeverDividesByZero) {
    // At the last waypoint the share is 0, at the next 1, and never negative beyond it.
    EXPECT_FLOAT_EQ(shareToNext(100.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(shareToNext(0.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(shareToNext(25.0f, 100.0f), 0.75f);  // squared distances: half way is 3/4
    EXPECT_FLOAT_EQ(shareToNext(400.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(shareToNext(4.0f, 0.0f), 0.0f);  // coincident waypoints
    EXPECT_FLOAT_EQ(raceShare(30, 20, 3), 0.5f);
    EXPECT_FLOAT_EQ(raceShare(30, 0, 3), 0.0f);
    EXPECT_FLOAT_EQ(raceShare(30, 20, 0), 0.0f);
}

TEST(RaceMath, OffsetRangesFollowTemperamentAndThePlayersShare) {
    const struct {
        int type, currentID;
        float p, lo, hi;
    } cases[] = {
        {1, 10, 0.5f, -1, 6}, {1, 6, 0.5f, -4, 1}, {1, 10, 0.9f, -5, 1}, {1, 10, 0.6f, -4, 4},
        {1, 10, 0.07f, -6, 1}, {2, 10, 0.5f, -2, 2}, {2, 3, 0.0f, -2, 3}, {2, 10, 0.78f, -2, 1},
    };
    for (const auto& c : cases) {
        const OffsetRange r = offsetRange(c.type, c.currentID, c.p);
        EXPECT_EQ(r.lo, c.lo) << c.type << " " << c.currentID << " " << c.p;
        EXPECT_EQ(r.hi, c.hi) << c.type << " " << c.currentID << " " << c.p;
    }
}

TEST(RaceMath, RubberBandFactors) {
    BandInput base;
    base.targetID = 20;
    const struct {
        const char* name;
        int myID, own, player;
        float offset;
        bool crawl;
        int targetID, raceNumber;
        float factor;
    } cases[] = {
        {"second, player fourth, wants 1.5 ahead: ease off", 1, 1, 3, 1.5f, false, 20, 3, 0.64f},
        {"same places, wants 2.5 ahead: push", 1, 1, 3, 2.5f, false, 20, 3, 3.4f},
        {"exactly where it wants to be", 4, 1, 3, 2.0f, false, 20, 3, 1.0f},
        {"racer 1 on race 0 before waypoint 10", 1, 1, 3, 1.5f, false, 9, 0, 2.6f},
        {"racer 2 on race 0 after waypoint 9", 2, 1, 3, 2.5f, false, 10, 0, 3.4f},
        {"racer 3 staggered start", 3, 1, 3, 1.5f, false, 6, 0, 0.6f},
        {"racer 5 staggered start", 5, 1, 3, 1.5f, false, 2, 4, 0.8f},
        {"crawl: tutorial or result screen", 4, 1, 3, 2.5f, true, 20, 3, 0.1f},
        {"crawl loses to race 0's early push", 1, 1, 3, 2.5f, true, 5, 0, 2.6f},
    };
    for (const auto& c : cases) {
        BandInput in = base;
        in.myID = c.myID;
        in.ownPosition = c.own;
        in.playerPosition = c.player;
        in.offset = c.offset;
        in.crawl = c.crawl;
        in.targetID = c.targetID;
        in.raceNumber = c.raceNumber;
        EXPECT_FLOAT_EQ(bandFactor(in), c.factor) << c.name;
    }
    BandInput idle = base;
    idle.computerDriven = false;
    idle.offset = 3.0f;
    EXPECT_FLOAT_EQ(bandFactor(idle), 1.0f);
}

TEST(RaceMath, SlowMotionEaseLandsOnItsTargetEvenAfterALongFrame) {
    // 4 × u per frame: a 60 fps frame closes a fifteenth of the gap.
    EXPECT_NEAR(easeScale(1.0f, 0.25f, 1.0f / 60.0f), 1.0f - 0.75f / 15.0f, 1e-6f);
    // A frame over a quarter second would overshoot with 4u; it lands instead.
    for (float u : {0.25f, 0.3f, 1.0f, 5.0f}) {
        EXPECT_FLOAT_EQ(easeScale(1.0f, 1e-6f, u), 1e-6f) << u;
        EXPECT_FLOAT_EQ(easeScale(0.25f, 1.0f, u), 1.0f) << u;
    }
    EXPECT_FLOAT_EQ(easeScale(0.5f, 1.0f, -1.0f), 0.5f);
}

TEST(RaceMath, PutBackKeepsProgressAndNeverGainsALapAtTheLine) {
    const struct {
        const char* name;
        int targetID, currentIndex, restoredIndex, expected;
    } cases[] = {
        {"back at the waypoint last reached", 28, 7, 7, 28},
        {"one waypoint further back", 28, 7, 6, 27},
        {"back over the start line", 21, 0, 19, 20},
        {"two back over the line", 41, 0, 18, 39},
    };
    for (const auto& c : cases)
        EXPECT_EQ(putBackProgress(c.targetID, c.currentIndex, c.restoredIndex, 20), c.expected) << c.name;
}

}  // namespace
