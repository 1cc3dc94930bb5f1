// The race component on real catalogue cars on a straight test track:
// progress through the triggers, the finish, put-backs and the hook, the
// motion guard, the wrong way, slow motion, the lessons and the borders.

#include <gtest/gtest.h>

#include <cmath>

#include "core/frame_ticker.h"
#include "core/tt.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/resources.h"
#include "engine/scene/time.h"
#include "hud/instructor.h"
#include "menus/quib_eval.h"
#include "menus/quib_mission_start.h"
#include "races/border_script.h"
#include "tests/races/race_fixture.h"
#include "vehicles/health_system.h"

namespace race_test {
namespace {

class CompetitorTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        GameObject::create("hud")->addComponent<Instructor>();
        GameObject::create("lives")->addComponent<HealthSystem>();
        // The time scale follows the slow motion and the lessons.
        GameObject::create("ticker")->addComponent<FrameTicker>();
        steps(1);
    }

    // Moves a car, at rest, to a point (its body too).
    static void teleport(Motorcycle_Controller* mc, Vector3 p, float yaw = 0.0f) {
        const Quaternion q = Quaternion::euler(0, yaw, 0);
        mc->transform()->setPositionAndRotation(p, q);
        if (Rigidbody* rb = mc->body.get()) {
            rb->setPosition(p);
            rb->setRotation(q);
            rb->setVelocity(Vector3::zero);
            rb->setAngularVelocity(Vector3::zero);
        }
    }

    // Through the triggers in order until the racer drives to progress number `target`.
    static void advanceTo(Competitor* r, int target, int L) {
        while (r->targetID < target) reach(r, r->targetID % L);
    }
};

TEST_F(CompetitorTest, WaypointsAreReachedOnlyInOrderAndLapsWrap) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* r = racer(track, 1);
    ASSERT_NE(r, nullptr);
    // Spawned on the grid: progress 0 is current, waypoints 1 and 2 chosen.
    EXPECT_EQ(r->currentID, 0);
    EXPECT_EQ(r->targetID, 1);
    ASSERT_TRUE(r->nextWaypoint);
    EXPECT_EQ(r->nextWaypoint->m_Index, 1);
    EXPECT_EQ(r->futureWaypoint->m_Index, 2);

    advanceTo(r, 4, 20);
    reach(r, 5);  // one ahead of the target: ignored
    EXPECT_EQ(r->targetID, 4);
    reach(r, 4);
    EXPECT_EQ(r->targetID, 5);

    advanceTo(r, 20, 20);
    EXPECT_EQ(r->wrapWaypoint(r->targetID), 0);
    reach(r, 0);
    EXPECT_EQ(r->currentID, 20);
    EXPECT_EQ(r->currentLap(), 1);
    EXPECT_EQ(r->nextWaypoint->m_Index, 1);
}

TEST_F(CompetitorTest, FinishersJumpAheadInFinishingOrderAndShareOneClearedBoard) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* first = racer(track, 1);
    Competitor* second = racer(track, 2);
    for (Competitor* r : {first, second}) advanceTo(r, 60, 20);
    // Racer 1 leads, racer 2 is second.
    RaceManager::registerDistanceForCompetitor(1, 59.5f);
    RaceManager::registerDistanceForCompetitor(2, 59.4f);
    RaceManager::recalculatePositions();

    Instructor::flash("older", false);
    reach(first, 0);  // progress 60: three laps
    EXPECT_TRUE(first->m_finishedRace);
    EXPECT_EQ(first->currentID, 60 + 20 * 6 * 100);
    reach(second, 0);
    EXPECT_EQ(second->currentID, 60 + 20 * 5 * 100);
    // The first finish cleared the board; the second only adds its own line.
    const Instructor& hud = *Instructor::self;
    EXPECT_EQ(hud.string1, "Player " + TT::blue(3) + " finished!");
    EXPECT_EQ(hud.string2, "Player " + TT::blue(2) + " finished!");
    EXPECT_EQ(hud.string3, TT::alpha(" "));
    // A finish counts once; the finished racer drives on.
    reach(first, 1);
    EXPECT_EQ(first->currentID, 12061);
    EXPECT_EQ(RaceManager::getPositionForCompetitor(1), 0);

    // The place is the one at the line: a racer that passed another since the
    // places were last ranked finishes ahead of it.
    Competitor* passer = racer(track, 3);
    Competitor* passed = racer(track, 4);
    for (Competitor* r : {passer, passed}) advanceTo(r, 60, 20);
    RaceManager::registerDistanceForCompetitor(3, 59.1f);
    RaceManager::registerDistanceForCompetitor(4, 59.8f);
    RaceManager::recalculatePositions();
    ASSERT_EQ(RaceManager::getPositionForCompetitor(3), 3);
    reach(passer, 0);
    EXPECT_EQ(passer->currentID, 60 + 20 * (6 - 2) * 100);
    EXPECT_EQ(RaceManager::getPositionForCompetitor(3), 2);
}

TEST_F(CompetitorTest, PutBackTakesTheNearestFreeWaypointAndTheHookWaitsForAClearRoad) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* a = racer(track, 1);
    Competitor* b = racer(track, 2);
    // Both stuck near waypoint 7 of lap 1: progress 27, driving to 28.
    for (Competitor* r : {a, b}) {
        advanceTo(r, 28, 20);
        teleport(r->myController.get(), {0.0f, 0.3f, 141.0f});
        r->timeSinceUntick = 10.0f;
    }
    a->doUnstick(true, true);
    EXPECT_TRUE(a->isUnsticking);
    EXPECT_EQ(a->currentID, 28);
    EXPECT_NEAR(a->transform()->position().z, 140.0f, 1e-3f);
    EXPECT_NEAR(a->transform()->position().y, 2.5f, 1e-3f);  // 2 m over the waypoint
    ASSERT_TRUE(a->unstickRestorationPoint);
    EXPECT_TRUE(a->unstickRestorationPoint->m_isClaimed);
    // Its waypoint is taken: the second goes one back, and loses that one.
    b->doUnstick(true, true);
    EXPECT_EQ(b->currentID, 27);
    EXPECT_NEAR(b->transform()->position().z, 120.0f, 1e-3f);
    teleport(b->myController.get(), {0.0f, 2.5f, -400.0f});  // out of the way

    // Another racer 30 m away holds the hook (hanging racers never count)...
    Motorcycle_Controller* near = track->spawnedCars[3].get();
    teleport(near, {30.0f, 2.5f, 140.0f});
    near->body->setConstraints(FreezeAll);
    steps(10);
    EXPECT_TRUE(a->isUnsticking);
    // ...35 m away it does not: racer 1 drops with full throttle and a boost.
    teleport(near, {35.0f, 2.5f, 140.0f});
    steps(1);
    EXPECT_FALSE(a->isUnsticking);
    EXPECT_FLOAT_EQ(a->myController->cachedInSpeed, 1.0f);
    EXPECT_TRUE(a->myController->boosting());
    EXPECT_FALSE(a->unstickRestorationPoint->m_isClaimed);
    EXPECT_EQ(a->myController->body->constraints(), RigidbodyConstraintsNone);
}

TEST_F(CompetitorTest, ParkedRacersDoNotHoldTheHook) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* a = racer(track, 1);
    advanceTo(a, 8, 20);
    teleport(a->myController.get(), {0.0f, 0.3f, 141.0f});
    a->doUnstick(true, true);
    // The tutorial parks its opponents on the grid: inactive, they never count.
    Motorcycle_Controller* parked = track->spawnedCars[3].get();
    teleport(parked, {10.0f, 0.3f, 140.0f});
    parked->gameObject()->setActive(false);
    steps(10);
    EXPECT_FALSE(a->isUnsticking);
}

TEST_F(CompetitorTest, TheMotionGuardUndoesGlitchesFromWhereTheRacerStood) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* r = racer(track, 2);
    Rigidbody* rb = r->myController->body.get();
    // Seeded where the racer stands, not at the origin.
    const Vector3 grid = rb->position();
    EXPECT_GT((r->lastSafePosition - Vector3::zero).magnitude(), 5.0f);
    EXPECT_NEAR((r->lastSafePosition - grid).magnitude(), 0.0f, 0.5f);

    rb->setVelocity({0, 0, 10});
    r->dumpPeakVelocity();
    const Vector3 safe = rb->position();
    rb->setVelocity({80, 0, 0});  // flung by a glitch
    rb->setPosition(safe + Vector3(30, 5, 0));
    r->dumpPeakVelocity();
    EXPECT_NEAR((rb->position() - safe).magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR((rb->velocity() - Vector3(0, 0, 9.5f)).magnitude(), 0.0f, 1e-3f);

    rb->setAngularVelocity({0, 0, 2});
    r->dumpPeakVelocity();
    rb->setAngularVelocity({0, 30, 0});
    r->dumpPeakVelocity();
    EXPECT_NEAR((rb->angularVelocity() - Vector3(0, 0, 1.9f)).magnitude(), 0.0f, 1e-3f);
}

TEST_F(CompetitorTest, AWrongWayThatCannotBePutRightCostsOneLifeEveryFourSeconds) {
    RaceHandler* track = straightTrack(20);
    start(track);
    track->myState = RaceHandler::RaceState::PLAYING;
    Motorcycle_Controller* player = track->spawnedCars[0].get();
    steps(30);  // settled on its wheels
    Motorcycle_Controller::disableRestore = true;
    teleport(player, player->transform()->position(), 180.0f);
    player->body->setConstraints(FreezeAll);
    const int lives = HealthSystem::PlayerHealth();
    steps(225);  // 4.5 s facing the wrong way
    EXPECT_EQ(HealthSystem::PlayerHealth(), lives - 2);
    EXPECT_NE(Instructor::self->string1.find("WRONG WAY!"), std::string::npos);
}

TEST_F(CompetitorTest, SlowMotionEasesDownAndBackWithoutPassingItsTargets) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* player = racer(track, 0);
    player->isSlowing = true;
    float lowest = 1.0f;
    // Long frames (a third of a second) would overshoot a plain 4u ease, even below 0.
    for (int i = 0; i < 40 && (player->isSlowing || player->isReturning); ++i) {
        Engine::runFrame(0.3f);
        lowest = std::min(lowest, FrameTicker::tutorialTarg);
        EXPECT_GE(FrameTicker::tutorialTarg, FrameTicker::frozenScale);
        EXPECT_LE(FrameTicker::tutorialTarg, FrameTicker::defaultScale);
    }
    EXPECT_FALSE(player->isSlowing);
    EXPECT_FALSE(player->isReturning);
    EXPECT_NEAR(lowest, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(FrameTicker::tutorialTarg, FrameTicker::defaultScale);
}

TEST_F(CompetitorTest, ALessonEndsOnTimeEvenWhenACinematicStartedDuringIt) {
    RaceHandler* track = straightTrack(20);
    RaceManager::isFirstRace = true;
    start(track);
    Competitor* player = racer(track, 0);
    RaceManager::doneRotateExample = true;
    RaceManager::doingBoostExample = true;
    player->timeSinceLastTutorial = 0.0f;
    player->cinematicTimer = 1.0f;  // the game is all but frozen: it never runs out by itself
    int frames = 0;
    while (RaceManager::doingBoostExample && frames < 600) {
        Engine::runFrame(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_FALSE(RaceManager::doingBoostExample);
    EXPECT_TRUE(RaceManager::doneBoostExample);
    EXPECT_NEAR(frames / 60.0f, 8.0f, 0.05f);  // real seconds
    EXPECT_LT(FrameTicker::tutorialTarg, 0.01f);  // it was eased down meanwhile
}

TEST_F(CompetitorTest, TheDriftLessonWantsUnbrokenBraking) {
    RaceHandler* track = straightTrack(20);
    RaceManager::isFirstRace = true;
    start(track);
    Competitor* player = racer(track, 0);
    steps(1);  // frames of 0.02 s
    auto brake = [&](int frames, bool state) {
        for (int i = 0; i < frames; ++i) player->doubleBraked(state);
    };
    RaceManager::doingDriftExample = true;
    brake(5, true);
    brake(1, false);
    brake(5, true);  // 0.1 s, a break, 0.1 s
    EXPECT_TRUE(RaceManager::doingDriftExample);
    brake(1, false);
    brake(8, true);  // 0.16 s at once
    EXPECT_FALSE(RaceManager::doingDriftExample);
    EXPECT_TRUE(RaceManager::doneDriftExample);
}

TEST_F(CompetitorTest, AFinishBehindACancelledRacesResultScreenEndsNothing) {
    RaceHandler* track = straightTrack(20);
    start(track);
    Competitor* player = racer(track, 0);
    RaceManager::cancelRace(false);  // left for the level select mid-race
    ASSERT_FALSE(RaceManager::currentRace);
    ASSERT_TRUE(player->m_AIEnabled);  // the computer drives it behind the result screen
    engine::LogCapture log;
    advanceTo(player, 60, 20);
    reach(player, 0);
    EXPECT_TRUE(player->m_finishedRace);
    EXPECT_NE(Instructor::self->string1.find("You finished"), std::string::npos);
    EXPECT_FALSE(log.contains("Showtrace"));  // no second result screen
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(PlayerPrefs::hasKey("race_test_3_starx_" + std::to_string(s)));
    EXPECT_FALSE(PlayerPrefs::hasKey("raceunlockedx_4"));
}

TEST_F(CompetitorTest, BordersReportRacersOnlyOutsideTheirGraceAndLeaveTrafficAlone) {
    RaceHandler* track = straightTrack(20);
    start(track);
    track->myState = RaceHandler::RaceState::PLAYING;
    auto* border = GameObject::create("border")->addComponent<BorderScript>();
    Competitor* player = racer(track, 0);
    auto boxOf = [](Motorcycle_Controller* mc) {
        return mc->transform()->find("CollidersBox")->gameObject()->getComponent<Collider>();
    };
    // Within 4 s of the spawn: no crash.
    border->onTriggerEnter(boxOf(player->myController.get()));
    EXPECT_FALSE(player->doingCinematic());
    EXPECT_FALSE(track->didBreakage);
    player->timeSinceUntick = 5.0f;
    border->onTriggerEnter(boxOf(player->myController.get()));
    EXPECT_TRUE(player->doingCinematic());
    EXPECT_TRUE(track->didBreakage);  // the no-crash bonus is gone

    engine::LogCapture log;
    GameObject* traffic = GameObject::create("traffic_car");
    traffic->addComponent<Rigidbody>();
    GameObject* trafficBox = GameObject::create("CollidersBox", traffic->transform());
    trafficBox->setTag("AIVehicle");
    border->onTriggerEnter(trafficBox->addComponent<BoxCollider>());
    EXPECT_TRUE(log.lines().empty());
    GameObject* loose = Object::instantiate(engine::Resources::load("car_1"));
    loose->setActive(true);
    border->onTriggerEnter(boxOf(loose->getComponent<Motorcycle_Controller>()));
    EXPECT_TRUE(log.contains("This car is not competing in any races..."));
}

}  // namespace
}  // namespace race_test
