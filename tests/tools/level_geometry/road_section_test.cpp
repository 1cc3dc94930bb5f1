// A road section's curve, its cross-section lines and rows, its switches and
// its start and end properties.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/quaternion.h"
#include "tests/tools/level_geometry/level_geometry_fixture.h"

using namespace engine;
using lg_test::expectNear;
using VaroZuva::MCRoad;

namespace {

class RoadSectionTest : public lg_test::LevelGeometryTest {};

// Eight segments sample a cubic Bezier at t = i / 8. With z control values 0, 6, 14 and 20, sample
// 1 is (3 * 49 * 6 + 3 * 7 * 14 + 20) / 512 = 2.3359. The steps are uneven because equal steps in
// t are not equal distances.
TEST_F(RoadSectionTest, DefaultCurveSamplesAndPenultimatePoint) {
    MCRoad* road = newRoad();
    road->handle1Pos = Vector3(0, 0, 6);
    road->handle2Pos = Vector3(0, 0, 14);
    road->updateBezier();
    const float expected[] = {0, 2.3359f, 4.8125f, 7.3828f, 10, 12.6172f, 15.1875f, 17.6641f, 20};
    ASSERT_EQ(road->spineSegs.size(), 9u);
    for (int i = 0; i < 9; ++i) expectNear(road->spineSegs[static_cast<size_t>(i)], Vector3(0, 0, expected[i]));
    expectNear(road->penultimatePos(), Vector3(0, 0, 17.6641f));
    // The exit vector is the last sample minus the one before it, 2.3359 long here; it is not
    // normalised.
    expectNear(road->exitVector(), Vector3(0, 0, 20 - 17.6641f));
    // The first entries are the object's axes; later forwards are unit steps.
    ASSERT_EQ(road->spineForwards.size(), 9u);
    // After updateBezier alone the list of ups holds just the object's own up axis, while the
    // forwards already have one entry a sample.
    EXPECT_EQ(road->spineUps.size(), 1u);
    expectNear(road->spineForwards[0], Vector3(0, 0, 1));
    expectNear(road->spineForwards[4], Vector3(0, 0, 1));
}

// With the three points at the origin, where the curve also starts, the samples coincide and the
// steps between them have no length. Normalising such a step would divide by zero, so a zero
// vector is expected. The loop starts at 1 because entry 0 is the object's axis, not a step.
TEST_F(RoadSectionTest, EqualConsecutiveSamplesGiveAZeroHeading) {
    MCRoad* road = newRoad();
    road->endPos = Vector3();
    road->handle1Pos = Vector3();
    road->handle2Pos = Vector3();
    road->updateBezier();
    for (size_t i = 1; i < road->spineForwards.size(); ++i) expectNear(road->spineForwards[i], Vector3());
}

// The curve has nine samples, so indices 0 to 8 yield one point and anything outside yields none.
// Sample 8 is worth its own case because no sample follows it.
TEST_F(RoadSectionTest, ALinePointOutsideTheCurveIsNotComputed) {
    MCRoad* road = newRoad();
    road->loop_smoothing = false;
    MCRoad::Line points;
    road->doSideStrip(0, 3, false, points, MCRoad::TYPE_LANE);
    EXPECT_TRUE(points.empty()) << "no curve yet";

    road->updateBezier();
    struct Case {
        int sample;
        size_t added;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{7, 1}, Case{8, 1}, Case{9, 0}, Case{40, 0}}) {
        // Emptied before each call so that the size is the number of points this call added.
        points.clear();
        road->doSideStrip(0, c.sample, false, points, MCRoad::TYPE_LANE);
        EXPECT_EQ(points.size(), c.added) << "sample " << c.sample;
    }

    // More segments than the curve was sampled with: rebuild the curve first.
    road->lengthSegs = 16;
    points.clear();
    // Sample 12 is valid for 16 segments but lies past the nine samples still stored from the
    // earlier curve, so the stored curve has to set the limit.
    road->doSideStrip(0, 12, false, points, MCRoad::TYPE_LANE);
    EXPECT_TRUE(points.empty());
}

// The range is open at -180 and closed at 180: 180 stays, 540 folds to 180, and 181 becomes -179.
TEST_F(RoadSectionTest, AnglesFoldIntoMinus180To180) {
    const std::pair<float, float> cases[] = {{540, 180}, {-190, 170}, {181, -179}, {180, 180}, {360, 0},
                                             {190, -170}, {-720, 0},  {45, 45}};
    for (auto [in, out] : cases) EXPECT_FLOAT_EQ(MCRoad::fixAngle(in), out) << in;

    // Angles far past a turn fold like the small ones instead of hanging the
    // editor; infinity has no fold and reads as NaN.
    const std::pair<float, float> far[] = {{1e10f, std::fmod(1e10f, 360.0f) - 360.0f}, {-1e10f, 80.0f},
                                           {3600.0f * 3 + 190.0f, -170.0f}, {-4000.0f, 320.0f - 360.0f}};
    // 1e10 leaves a remainder of 280 after whole turns, which folds to -80; its negative gives 80.
    // The -4000 case has a remainder of -40 and is already in range.
    for (auto [in, out] : far) EXPECT_NEAR(MCRoad::fixAngle(in), out, 1e-3f) << in;
    EXPECT_TRUE(std::isnan(MCRoad::fixAngle(std::numeric_limits<float>::infinity())));
    // NaN compares unequal even to itself, so the result has to be tested with isnan.
    EXPECT_TRUE(std::isnan(MCRoad::fixAngle(std::numeric_limits<float>::quiet_NaN())));
}

// In standalone mode the object's transform carries the start, so the local start reads as zero.
// Outside it, _startPos holds the start and the object has to sit unrotated at the origin.
TEST_F(RoadSectionTest, StartPositionInStandaloneModeAndOutOfIt) {
    MCRoad* road = newRoad();
    road->transform()->setPosition({5, 1, 7});
    // A deliberately stale value: startPos must ignore it in standalone mode, and the setter below
    // must clear it to zero instead of storing its argument.
    road->_startPos = Vector3(3, 3, 3);
    expectNear(road->startPos(), Vector3());
    expectNear(road->worldStartPos(), Vector3(5, 1, 7));

    road->setStartPos({1, 2, 3});
    EXPECT_TRUE(log->contains("Setting startPos has no effect in standalone mode. Please use worldStartPos"));
    expectNear(road->_startPos, Vector3());

    road->setWorldStartPos({9, 0, 4});
    EXPECT_TRUE(log->contains("pos being set (9.00, 0.00, 4.00)"));
    expectNear(road->transform()->position(), Vector3(9, 0, 4));

    // Outside standalone mode the object goes to the origin unrotated; a
    // scaled parent is reported, and the start is stored all the same.
    GameObject* parent = GameObject::create("scaled");
    parent->transform()->setLocalScale({2, 2, 2});
    road->transform()->setParent(parent->transform(), false);
    road->transform()->setEulerAngles({0, 30, 0});
    // Has to be switched off before setStartPos, which chooses its behaviour by this flag;
    // otherwise the call would only log and clear the stored start.
    road->standalone_mode = false;
    road->setStartPos({1, 2, 3});
    EXPECT_TRUE(log->contains("MCRoad: Don't scale me! Please ensure all parents are 1,1,1"));
    expectNear(road->startPos(), Vector3(1, 2, 3));
    expectNear(road->transform()->position(), Vector3());
    // Compares the angle between the rotations rather than their components, since q and -q
    // describe the same rotation.
    EXPECT_LT(Quaternion::angle(road->transform()->rotation(), Quaternion::identity()), 1e-3f);
}

// Euler x, y and z are stored as slope, turn and bank. A turn of 200 is folded to 200 - 360 = -160
// on the way in.
TEST_F(RoadSectionTest, RotationSettersStoreFoldedAnglesAndBankLogs) {
    MCRoad* road = newRoad();
    road->setStartRotation(Quaternion::euler(10, 200, 0));
    EXPECT_NEAR(road->slopeStart, 10, 1e-3f);
    EXPECT_NEAR(road->turnStart, -160, 1e-3f);
    // Clears what setStartRotation may have logged, so the count below covers setEndRotation
    // alone.
    log->clear();
    road->setEndRotation(Quaternion::euler(0, 90, 30));
    EXPECT_NEAR(road->turnEnd, 90, 1e-3f);
    EXPECT_NEAR(road->bankEnd(), 30, 1e-3f);
    EXPECT_EQ(log->count("such bank"), 1u);
}

TEST_F(RoadSectionTest, AxesOfARotation) {
    const Quaternion q = Quaternion::euler(20, 35, -10);
    expectNear(MCRoad::Up(q), q * Vector3::up);
    expectNear(MCRoad::Right(q), q * Vector3::right);
    // Forward returns the negated forward axis, unlike Up and Right. Code that needs the real
    // heading must flip the sign.
    expectNear(MCRoad::Forward(q), -(q * Vector3::forward));
}

// The right half of a default row, as (X, Y), then the mirrored left half.
TEST_F(RoadSectionTest, DefaultRowRunsFromTheLeftVergeToTheRightVerge) {
    // The order matters: the side lines are measured from the curve samples, and the rows are
    // gathered from the side lines.
    MCRoad* road = newRoad();
    road->updateBezier();
    road->updateSides();
    road->generateStrips();
    ASSERT_EQ(road->strips.size(), 9u);
    // Two points that share an x but differ in y form a vertical kerb face: at x = 1.6 the row
    // rises by 0.2, and at x = 2.0 it drops back to 0.
    const Vector2 right[] = {{0, 0}, {0.2f, 0}, {1.6f, 0}, {1.6f, 0.2f}, {2.0f, 0.2f}, {2.0f, 0}, {2.2f, 0}};
    for (size_t r : {size_t(0), size_t(4), size_t(8)}) {
        SCOPED_TRACE("row " + std::to_string(r));
        const MCRoad::Line& row = road->strips[r];
        ASSERT_EQ(row.size(), 13u);
        const float z = road->spineSegs[r].z;
        // Point 6 of the 13 is the centre line, and k steps outward from it on both sides. At k =
        // 0 both checks hit that same point.
        for (size_t k = 0; k < 7; ++k) {
            expectNear(row[6 + k], Vector3(right[k].x, right[k].y, z));
            expectNear(row[6 - k], Vector3(-right[k].x, right[k].y, z));
        }
    }
    EXPECT_TRUE(road->trigStrips.empty());
}

// Entry 0 of each pair is the edge nearer the road, entry 1 the outer one. A barrier starts at the
// lane edge, 1.6, and is 0.05 wide. Bottoms and tops agree at y = 0.3, so the default barrier has
// no height. The trigger begins 2 further out than the barrier, is 1 wide and reaches up to 28.
TEST_F(RoadSectionTest, BarrierAndTriggerEdgesWithTheDefaults) {
    MCRoad* road = newRoad();
    road->updateBezier();
    road->updateSides();
    for (const auto* lists : {&road->rightBarrierBottoms, &road->rightBarrierTops}) {
        ASSERT_EQ(lists->size(), 2u);
        EXPECT_NEAR((*lists)[0][3].x, 1.6f, 1e-5f);
        EXPECT_NEAR((*lists)[1][3].x, 1.65f, 1e-5f);
        EXPECT_NEAR((*lists)[0][3].y, 0.3f, 1e-5f);
        EXPECT_NEAR((*lists)[1][3].y, 0.3f, 1e-5f);
    }
    EXPECT_NEAR(road->leftBarrierBottoms[1][3].x, -1.65f, 1e-5f);
    EXPECT_NEAR(road->rightTriggerBottoms[0][2].x, 3.6f, 1e-5f);
    EXPECT_NEAR(road->rightTriggerBottoms[1][2].x, 4.6f, 1e-5f);
    EXPECT_NEAR(road->rightTriggerBottoms[1][2].y, 0, 1e-5f);
    EXPECT_NEAR(road->rightTriggerTops[1][2].y, 28, 1e-5f);
    EXPECT_NEAR(road->leftTriggerTops[0][2].x, -3.6f, 1e-5f);
    EXPECT_TRUE(road->tunnelStrips.empty()) << "no tunnel lines without a tunnel";
}

TEST_F(RoadSectionTest, TunnelRingsWithTheDefaults) {
    MCRoad* road = newRoad();
    road->hasTunnel = true;
    road->updateBezier();
    road->updateSides();
    ASSERT_EQ(road->tunnelStrips.size(), 4u);
    ASSERT_EQ(road->tunnelStripsOuter.size(), 4u);
    // Lines at 45, 135, 225 and 315 degrees.
    const Vector2 inner[] = {{1.6292f, 1.9314f}, {-1.6292f, 1.9314f}, {-1.6292f, -0.3314f}, {1.6292f, -0.3314f}};
    const Vector2 outer[] = {{2.2808f, 2.3839f}, {-2.2808f, 2.3839f}, {-2.2808f, -0.7839f}, {2.2808f, -0.7839f}};
    for (size_t j = 0; j < 4; ++j) {
        // Sample 0 and an inner sample must agree, because a straight level road carries the same
        // ring along its whole length.
        for (size_t i : {size_t(0), size_t(5)}) {
            EXPECT_NEAR(road->tunnelStrips[j][i].x, inner[j].x, 1e-4f) << j;
            EXPECT_NEAR(road->tunnelStrips[j][i].y, inner[j].y, 1e-4f) << j;
            EXPECT_NEAR(road->tunnelStripsOuter[j][i].x, outer[j].x, 1e-4f) << j;
            EXPECT_NEAR(road->tunnelStripsOuter[j][i].y, outer[j].y, 1e-4f) << j;
        }
    }
}

TEST_F(RoadSectionTest, CapsDropTheLiftedSidewalkAtTheirEnd) {
    struct Case {
        bool caps, endCaps;
        float first, last;
    };
    const Case cases[] = {{false, false, 0.2f, 0.2f}, {true, false, 0, 0.2f}, {false, true, 0.2f, 0}, {true, true, 0, 0}};
    for (const Case& c : cases) {
        MCRoad* road = newRoad();
        road->addCaps = c.caps;
        road->addEndCaps = c.endCaps;
        road->updateBezier();
        road->updateSides();
        for (size_t line : {size_t(0), size_t(1)}) {
            EXPECT_NEAR(road->rightBorderSegs[line].front().y, c.first, 1e-5f) << c.caps << c.endCaps;
            EXPECT_NEAR(road->rightBorderSegs[line].back().y, c.last, 1e-5f) << c.caps << c.endCaps;
            EXPECT_NEAR(road->rightBorderSegs[line][4].y, 0.2f, 1e-5f) << "inner samples stay lifted";
        }
        EXPECT_NEAR(road->rightBorderSegs[2].front().y, 0, 1e-5f) << "the last kerbed line is never lifted";
    }
}

// Without a kerb, the three sidewalk lines each move out by 0.4 from the lane edge at 1.6, and all
// three sit at 0.2. With a kerb they lie at 1.6, 2.0 and 2.0, two of them sharing an x to form the
// outer face.
TEST_F(RoadSectionTest, UnkerbedSidewalkRampsAndEveryWidthCounts) {
    MCRoad* road = newRoad();
    road->rightSidewalkRaised = false;
    road->updateBezier();
    road->updateSides();
    const float xs[] = {2.0f, 2.4f, 2.8f};
    for (size_t line = 0; line < 3; ++line) {
        EXPECT_NEAR(road->rightBorderSegs[line][3].x, xs[line], 1e-5f);
        EXPECT_NEAR(road->rightBorderSegs[line][3].y, 0.2f, 1e-5f);
    }
    // The verge adds 0.2 to the last sidewalk line, 2.8 + 0.2 = 3.0, where the kerbed row ends at
    // 2.2.
    EXPECT_NEAR(road->rightGroundSegs[0][3].x, 3.0f, 1e-5f);
    // The side base offset gains one border width.
    EXPECT_NEAR(road->rightBarrierBottoms[0][3].x, 2.0f, 1e-5f);
}

// At a bank of 30 degrees the verge, 2.2 out, moves to (1.905, 1.1). A relative ground height of 1
// follows the tilted up axis and ends at (1.405, 1.966); an absolute one goes straight up to
// (1.905, 2.1).
TEST_F(RoadSectionTest, RelativeGroundHeightTiltsWithTheBankAbsoluteDoesNot) {
    for (bool relative : {true, false}) {
        MCRoad* road = newRoad();
        road->bankStart = 30;
        road->groundHeightStart = road->groundHeightEnd = 1;
        road->groundRelativeStart = road->groundRelativeEnd = relative;
        road->updateBezier();
        road->updateSides();
        const Vector3 p = road->rightGroundSegs[0][0];  // first sample: the start rotation exactly
        const Quaternion q = Quaternion::euler(0, 0, 30);
        const Vector3 lateral = q * Vector3::right * 2.2f;
        if (relative)
            expectNear(p, lateral + q * Vector3::up);
        else
            expectNear(p, lateral + Vector3(0, 1, 0));
    }
}

TEST_F(RoadSectionTest, WithoutLoopSmoothingTheBankTurnsAboutTheHeading) {
    struct Case {
        Vector3 end;
        bool tilted;
    };
    // Heading along x the Euler turn is about x, which the look rotation maps
    // onto the heading: the right axis stays level. Heading along z it tilts.
    for (const Case c : {Case{{20, 0, 0}, false}, Case{{0, 0, 20}, true}}) {
        MCRoad* road = newRoad();
        road->loop_smoothing = false;
        road->endPos = c.end;
        // Both handles lie on the line from start to end, so the curve stays straight and its
        // heading is exactly the axis under test.
        road->handle1Pos = c.end * 0.3f;
        road->handle2Pos = c.end * 0.7f;
        road->bankStart = road->_bankEnd = 40;
        road->updateBezier();
        road->updateSides();
        const Vector3 centre = road->spineSegs[4];
        // The lane edge is measured from the curve sample with the same index, leaving the lateral
        // offset alone. Tilted by 40 degrees it rises 1.6 * sin 40 = 1.03, well over the 0.5
        // limit, and its length stays 1.6 because the offset is only rotated.
        const Vector3 lane = road->rightSegs[0][4] - centre;
        const Vector3 kerbTop = road->rightBorderSegs[0][4] - road->rightSegs[0][4];
        if (c.tilted)
            EXPECT_GT(std::fabs(lane.y), 0.5f);
        else
            EXPECT_NEAR(lane.y, 0, 1e-4f);
        EXPECT_NEAR(lane.magnitude(), 1.6f, 1e-4f);
        expectNear(kerbTop, Vector3(0, 0.2f, 0));  // heights follow the object's up axis
    }
}

// Builds once, sets the switch, then calls the rebuild, reset, lightmap and start and end updates
// in turn. The new end at 50 and the lowered lightmap flag are there so that any call getting
// through would leave a trace.
TEST_F(RoadSectionTest, DisabledSectionIgnoresRebuildsResetAndLightmapRequests) {
    MCRoad* road = newRoad();
    road->updateAll(false);
    const MeshPtr mesh = road->lastMesh;
    road->awaitingLightmap = false;
    road->DISABLE_UPDATES = true;
    road->endPos = Vector3(0, 0, 50);
    road->updateAll(true);
    road->reset();
    road->updateLightmap();
    road->updateStart();
    road->updateEnd();
    EXPECT_EQ(road->lastMesh, mesh);
    EXPECT_FALSE(road->awaitingLightmap);
    // Had reset got past the switch, it would have marked the handles as placed and moved the
    // first one to a third of the way to 50, instead of leaving it at 6.
    EXPECT_FALSE(road->initialSet());
    expectNear(road->spineSegs.back(), Vector3(0, 0, 20));
    expectNear(road->handle1Pos, Vector3(0, 0, 6));
}

// The handles go to 0.33 and 0.66 of the end position: 30 * 0.33 = 9.9 and 30 * 0.66 = 19.8. Reset
// also samples the curve and fills the side lines, but stops before making a mesh.
TEST_F(RoadSectionTest, EditorResetPlacesTheHandlesOnceAndBuildsNoMesh) {
    MCRoad* road = newRoad();
    road->endPos = Vector3(0, 0, 30);
    road->reset();
    expectNear(road->handle1Pos, Vector3(0, 0, 9.9f));
    expectNear(road->handle2Pos, Vector3(0, 0, 19.8f));
    EXPECT_EQ(road->spineSegs.size(), 9u);
    EXPECT_FALSE(road->rightSegs.empty());
    EXPECT_FALSE(road->lastMesh);
    // Stands for a handle moved by hand. The second reset must leave it there, since the automatic
    // placement happens only the first time.
    road->handle1Pos = Vector3(1, 1, 1);
    road->reset();
    expectNear(road->handle1Pos, Vector3(1, 1, 1));
}

}  // namespace
