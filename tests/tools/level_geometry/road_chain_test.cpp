// Chained road sections: taking the start and end from neighbours, pushing a
// rebuild to them, and numbering a chain.

#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/level_geometry/level_geometry_fixture.h"

using namespace engine;
using lg_test::expectNear;
using VaroZuva::MCRoad;

namespace {

class RoadChainTest : public lg_test::LevelGeometryTest {
protected:
    // Sections laid end to end along z, linked both ways.
    std::vector<MCRoad*> chain(int count, bool closed = false) {
        std::vector<MCRoad*> roads;
        for (int k = 0; k < count; ++k) {
            MCRoad* r = newRoad("section" + std::to_string(k));
            r->standalone_mode = false;
            r->setStartPos({0, 0, 20.0f * k});
            r->handle1Pos = {0, 0, 20.0f * k + 6};
            r->handle2Pos = {0, 0, 20.0f * k + 14};
            r->endPos = {0, 0, 20.0f * k + 20};
            if (!roads.empty()) {
                r->lastRoad = roads.back();
                roads.back()->nextRoad = r;
            }
            roads.push_back(r);
        }
        if (closed) {
            roads.front()->lastRoad = roads.back();
            roads.back()->nextRoad = roads.front();
        }
        return roads;
    }
};

TEST_F(RoadChainTest, UpdateEndCopiesTheNextStartAndLogsSuchBankTwice) {
    auto roads = chain(2);
    MCRoad* a = roads[0];
    MCRoad* b = roads[1];
    b->setStartPos({3, 1, 25});
    b->turnStart = 15;
    b->bankStart = 5;
    b->segmentWidthStart = 2.5f;
    b->triggerTopStart = 9;
    b->renderSideCollider = true;
    b->carriageWidthStart = 0.7f;  // not shared
    log->clear();
    a->updateEnd();
    EXPECT_EQ(log->count("such bank"), 2u);
    expectNear(a->endPos, Vector3(3, 1, 25));
    EXPECT_NEAR(a->turnEnd, 15, 1e-3f);
    EXPECT_NEAR(a->bankEnd(), 5, 1e-3f);
    EXPECT_FLOAT_EQ(a->segmentWidthEnd, 2.5f);
    EXPECT_FLOAT_EQ(a->triggerTopEnd, 9);
    EXPECT_TRUE(a->renderSideCollider);
    EXPECT_FLOAT_EQ(a->carriageWidthEnd, 0.2f);
    ASSERT_TRUE(a->lastMesh) << "rebuilt";
}

TEST_F(RoadChainTest, UpdateStartJoinsTheFirstSampleToThePreviousLastSample) {
    auto roads = chain(2);
    MCRoad* a = roads[0];
    MCRoad* b = roads[1];
    a->endPos = {4, 2, 22};
    a->turnEnd = 20;
    a->slopeEnd = -5;
    a->borderHeightEnd = 0.35f;
    a->numSegs_LaneRight = 3;  // not shared
    a->skin_Lane = RoadUVs::roadTypes::WOOD;
    a->updateAll(false);
    b->updateStart();
    expectNear(b->worldStartPos(), a->worldEndPos());
    expectNear(b->spineSegs.front(), a->spineSegs.back());
    ASSERT_EQ(b->strips.front().size(), 13u);
    // The joint rows meet point for point where the line counts agree (the left half).
    for (size_t k = 0; k <= 6; ++k) expectNear(b->strips.front()[k], a->strips.back()[k], 2e-4f);
    EXPECT_NEAR(b->turnStart, 20, 1e-3f);
    EXPECT_NEAR(b->slopeStart, -5, 1e-3f);
    EXPECT_FLOAT_EQ(b->borderHeightStart, 0.35f);
    EXPECT_EQ(b->numSegs_LaneRight, 1);
    EXPECT_EQ(b->skin_Lane, RoadUVs::roadTypes::LANE_NOLINES);
    expectNear(b->endPos, Vector3(0, 0, 40));  // its own end stays
}

TEST_F(RoadChainTest, RebuildWithConnectedRoadsReachesOnlyTheDirectNeighbours) {
    auto roads = chain(4);
    for (MCRoad* r : roads) r->updateAll(false);
    std::vector<MeshPtr> before;
    for (MCRoad* r : roads) before.push_back(r->lastMesh);
    log->clear();
    roads[1]->updateAll(true);
    // The next section for its start, then for its end; the previous for its end.
    EXPECT_EQ(log->count("such bank"), 4u);
    EXPECT_NE(roads[0]->lastMesh, before[0]);
    EXPECT_NE(roads[1]->lastMesh, before[1]);
    EXPECT_NE(roads[2]->lastMesh, before[2]);
    EXPECT_EQ(roads[3]->lastMesh, before[3]);
}

TEST_F(RoadChainTest, NumberingFromTheLastSectionRenamesAllButTheFirst) {
    auto roads = chain(3);
    roads[0]->gameObject()->setName("first");
    roads[1]->myID = 7;
    roads[2]->updateIDs();
    EXPECT_TRUE(log->contains("First road in chain = first"));
    EXPECT_EQ(roads[0]->myID, 0);
    EXPECT_EQ(roads[0]->gameObject()->name(), "first");
    EXPECT_EQ(roads[1]->gameObject()->name(), "rd_RoadSection_1");
    EXPECT_EQ(roads[2]->gameObject()->name(), "rd_RoadSection_2");
    EXPECT_EQ(roads[2]->myID, 2);
}

TEST_F(RoadChainTest, NumberingFromTheMiddleLeavesTheSectionsAfterIt) {
    auto roads = chain(3);
    roads[2]->myID = 5;
    roads[1]->updateIDs();
    EXPECT_EQ(roads[0]->myID, 0);
    EXPECT_EQ(roads[1]->myID, 1);
    EXPECT_EQ(roads[1]->gameObject()->name(), "rd_RoadSection_1");
    EXPECT_EQ(roads[2]->myID, 5);
    EXPECT_EQ(roads[2]->gameObject()->name(), "section2");
}

TEST_F(RoadChainTest, NumberingAClosedLoopEndsWhereTheWalkClosed) {
    auto roads = chain(3, true);
    roads[1]->prefix = "loop_";
    roads[1]->updateIDs();
    // Backwards from 1: 1, 0, 2, then 1 again (already marked): numbering starts at 1.
    EXPECT_TRUE(log->contains("First road in chain = section1"));
    EXPECT_EQ(roads[1]->myID, 0);
    EXPECT_EQ(roads[2]->myID, 1);
    EXPECT_EQ(roads[0]->myID, 2);
    EXPECT_EQ(roads[1]->gameObject()->name(), "loop_RoadSection_0");
    EXPECT_EQ(roads[2]->gameObject()->name(), "rd_RoadSection_1");
    EXPECT_EQ(roads[0]->gameObject()->name(), "rd_RoadSection_2");
}

// Every barrier edge, post box and tunnel ring line of `a` ends where the
// matching one of `b` starts.
void expectLinesMeet(const MCRoad& a, const MCRoad& b) {
    const std::pair<const MCRoad::LineList*, const MCRoad::LineList*> lists[] = {
        {&a.leftBarrierBottoms, &b.leftBarrierBottoms},   {&a.leftBarrierTops, &b.leftBarrierTops},
        {&a.rightBarrierBottoms, &b.rightBarrierBottoms}, {&a.rightBarrierTops, &b.rightBarrierTops},
        {&a.tunnelStrips, &b.tunnelStrips},               {&a.tunnelStripsOuter, &b.tunnelStripsOuter},
    };
    for (const auto& [la, lb] : lists) {
        ASSERT_EQ(la->size(), lb->size());
        for (size_t l = 0; l < la->size(); ++l) expectNear((*la)[l].back(), (*lb)[l].front(), 2e-4f);
    }
    // The posts of the joint sample: the last two boxes of a, the first two of b.
    if (a.numCubes() >= 2 && b.numCubes() >= 2) {
        for (size_t k = 0; k < 16; ++k)
            expectNear(a.leftPostBottoms[a.leftPostBottoms.size() - 16 + k], b.leftPostBottoms[k], 2e-4f);
    }
}

TEST_F(RoadChainTest, JoiningKeepsEachStartProfileAndTheLinesMeetAtEveryJoint) {
    auto roads = chain(3);
    MCRoad* plain = roads[0];
    MCRoad* walled = roads[1];
    MCRoad* tube = roads[2];
    auto guarded = [](MCRoad& r, float offset, float top, float thickness, float width) {
        r.barrierLeft = r.barrierRight = true;
        r.leftBarrierPosts = r.rightBarrierPosts = true;
        r.hasTunnel = true;
        r.barrierOffsetStart = r.barrieroffsetEnd = offset;
        r.barrierHeightTopStart = r.barrierheightTopEnd = top;
        r.postOffsetStart = r.postOffsetEnd = offset * 0.5f;
        r.tunnelThicknessStart = r.tunnelThicknessEnd = thickness;
        r.tunnelWidthStart = r.tunnelWidthEnd = width;
    };
    // The first has neither barriers nor a tunnel; the other two differ in every size.
    guarded(*walled, 1.0f, 0.9f, 0.4f, 1.44f);
    guarded(*tube, 0.5f, 0.6f, 0.12f, 1.85f);
    plain->hasTunnel = true;  // its rings are compared, not drawn
    plain->numTunnelSegments = walled->numTunnelSegments = tube->numTunnelSegments = 6;
    plain->updateAll(false);
    walled->updateAll(false);
    walled->joinToPrevious();
    tube->updateAll(false);
    tube->joinToPrevious();

    // Each keeps the start it was given: the barrier does not swing in from
    // the previous section's kerb, nor the tube taper from its wall.
    EXPECT_FLOAT_EQ(walled->barrierOffsetStart, 1.0f);
    EXPECT_FLOAT_EQ(walled->tunnelThicknessStart, 0.4f);
    EXPECT_FLOAT_EQ(tube->barrierOffsetStart, 0.5f);
    EXPECT_FLOAT_EQ(tube->tunnelThicknessStart, 0.12f);
    EXPECT_FLOAT_EQ(tube->tunnelWidthStart, 1.85f);
    // The section before a change runs it over its length.
    EXPECT_FLOAT_EQ(walled->barrieroffsetEnd, 0.5f);
    EXPECT_FLOAT_EQ(walled->tunnelWidthEnd, 1.85f);
    EXPECT_FLOAT_EQ(plain->barrieroffsetEnd, 1.0f);
    EXPECT_TRUE(walled->startMatchesPreviousEnd());
    EXPECT_TRUE(tube->startMatchesPreviousEnd());
    expectLinesMeet(*plain, *walled);
    expectLinesMeet(*walled, *tube);
    expectNear(tube->worldStartPos(), walled->worldEndPos());
}

TEST_F(RoadChainTest, JoiningMatchingProfilesRebuildsOnlyTheJoinedSection) {
    auto roads = chain(2);
    roads[0]->updateAll(false);
    const MeshPtr before = roads[0]->lastMesh;
    log->clear();
    roads[1]->joinToPrevious();
    EXPECT_EQ(roads[0]->lastMesh, before) << "nothing to change on the previous section";
    EXPECT_TRUE(roads[1]->lastMesh);
    // A frozen previous section cannot take the change: the start follows it, as updateStart does.
    roads[0]->DISABLE_UPDATES = true;
    roads[1]->borderHeightStart = 0.5f;
    roads[1]->joinToPrevious();
    EXPECT_FLOAT_EQ(roads[1]->borderHeightStart, 0.2f);
}

TEST_F(RoadChainTest, EndsWithoutNeighboursDoNothing) {
    MCRoad* road = newRoad();
    road->updateStart();
    road->updateEnd();
    EXPECT_FALSE(road->lastMesh);
    EXPECT_FALSE(log->contains("such bank"));
}

}  // namespace
