// The track: stars and unlocks by place and bonus, the closest-waypoint
// search, waypoint registration, setting up and removing the racers, and
// the scenery switches with their distance culling.

#include <gtest/gtest.h>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/math/random.h"
#include "menus/quib_detect.h"
#include "races/race_scenery.h"
#include "tests/races/race_fixture.h"

namespace race_test {
namespace {

using BONUS = RaceHandler::BONUSTYPE;
using Loc = RaceWaypoint::WaypointLocation;

// Most tests build a track from bare objects, call the public methods in the order a race would,
// and read the result back from PlayerPrefs, the log or the objects themselves. The star tests run
// begin(), then placePlayer(), then end(), because the stars are judged from the standings at the
// finish. RaceManager's standings and PlayerPrefs are static state, so each test sets the values
// it depends on. Objects that register themselves need a step before they can be queried, which is
// why steps(1) often follows the building of a scene.
class RaceTrackTest : public RaceTest {
protected:
    // The name goes to myName as well as to the object, and storedStars() builds its keys from it.
    // The number picks the unlock key and the shared scenery: track 6 unlocks through
    // raceunlockedx_7.
    static RaceHandler* bareTrack(const std::string& name, int number = 3) {
        auto* track = GameObject::create(name)->addComponent<RaceHandler>();
        track->myName = name;
        track->raceNumber = number;
        return track;
    }
    // Nothing here registers the waypoint. It does that itself through myParent once the scene is
    // stepped, so step before searching or counting.
    static RaceWaypoint* point(RaceHandler* track, int index, Loc lane, Vector3 at) {
        GameObject* go = GameObject::create("wp");
        go->transform()->setPosition(at);
        auto* w = go->addComponent<RaceWaypoint>();
        w->m_Index = index;
        w->m_Location = lane;
        w->myParent = track;
        return w;
    }
    // Reads the stored keys directly instead of through getStar(), so a fault in the getter cannot
    // hide a wrong write. A missing key reads 0, the same as a star not earned.
    static std::vector<int> storedStars(const std::string& name) {
        std::vector<int> out;
        for (int s = 0; s < 4; ++s) out.push_back(PlayerPrefs::getInt("race_" + name + "_starx_" + std::to_string(s), 0));
        return out;
    }
    // The player (slot 0) in place p of six.
    static void placePlayer(int p) {
        // The cases of one test share the static distances, so all six slots are reset before the
        // new order is laid out.
        for (int slot = 0; slot < 6; ++slot) RaceManager::registerDistanceForCompetitor(slot, 0.0f);
        // Slots 1..p ahead of the player.
        for (int slot = 1; slot < 6; ++slot)
            RaceManager::registerDistanceForCompetitor(slot, slot <= p ? 100.0f : 1.0f);
        // The player sits between the two groups. For p = 2, slots 1 and 2 have 100, slots 3 to 5
        // have 1 and the player 50, so two are ahead and the zero-based place is 2.
        RaceManager::registerDistanceForCompetitor(0, 50.0f);
        RaceManager::recalculatePositions();
        // ASSERT_EQ leaves only this helper. On a wrong place the test is marked failed, but its
        // caller still carries on.
        ASSERT_EQ(RaceManager::getPositionForCompetitor(0), p);
    }
};

TEST_F(RaceTrackTest, StarsAndUnlocksFollowThePlaceAndTheBonus) {
    // Places count from 0. Star 0 needs the win, star 1 second place or better, star 2 third or
    // better, and star 3 the bonus alone, so a fourth place with its bonus gives {0, 0, 0, 1}. The
    // next track opens for the first three places only; the bonus star does not open it, and a
    // cancelled race earns nothing even from the lead.
    const struct {
        const char* name;
        int place;
        BONUS bonus;
        int nos, airtime, drifts, takedowns;
        bool crashed, cancelled;
        std::vector<int> stars;
        bool unlocks;
    } cases[] = {
        {"won clean", 0, BONUS::NOCRASH, 0, 0, 0, 0, false, false, {1, 1, 1, 1}, true},
        {"second clean", 1, BONUS::NOCRASH, 0, 0, 0, 0, false, false, {0, 1, 1, 1}, true},
        {"third after a crash", 2, BONUS::NOCRASH, 0, 0, 0, 0, true, false, {0, 0, 1, 0}, true},
        // The bonus counts are the ones the player is told: five, and two.
        {"fourth with five NOS", 3, BONUS::NOSBOOSTx5, 5, 0, 0, 0, false, false, {0, 0, 0, 1}, false},
        {"fourth with four NOS", 3, BONUS::NOSBOOSTx5, 4, 0, 0, 0, false, false, {0, 0, 0, 0}, false},
        {"airtime five", 5, BONUS::AIRTIMEx5, 0, 5, 0, 0, false, false, {0, 0, 0, 1}, false},
        {"drifts five", 5, BONUS::DRIFTx5, 0, 0, 5, 0, false, false, {0, 0, 0, 1}, false},
        {"two takedowns", 4, BONUS::TAKEDOWNSx2, 0, 0, 0, 2, false, false, {0, 0, 0, 1}, false},
        {"one takedown", 4, BONUS::TAKEDOWNSx2, 0, 0, 0, 1, false, false, {0, 0, 0, 0}, false},
        {"cancelled while winning", 0, BONUS::NOCRASH, 0, 0, 0, 0, false, true, {0, 0, 0, 0}, false},
    };
    int k = 0;
    for (const auto& c : cases) {
        // Stars are kept once earned, so a name used twice would carry the first case's stars into
        // the next. The unlock key depends on the track number, which is 6 in every case, and so
        // has to be deleted each time.
        const std::string name = "track" + std::to_string(k++);
        RaceHandler* track = bareTrack(name, 6);
        track->myBonusType = c.bonus;
        PlayerPrefs::deleteKey("raceunlockedx_7");
        track->begin();
        placePlayer(c.place);
        // The counters are written after begin() and before end(), so nothing begin() does to them
        // can disturb the case.
        track->numNosBoosts = c.nos;
        track->numAirtimeBoosts = c.airtime;
        track->numDriftBoosts = c.drifts;
        track->numTakedowns = c.takedowns;
        if (c.crashed) track->notifyBreakage();
        track->end(c.cancelled);
        EXPECT_EQ(storedStars(name), c.stars) << c.name;
        EXPECT_EQ(PlayerPrefs::getInt("raceunlockedx_7", 0) > 0, c.unlocks) << c.name;
        // Row 2 holds what this run earned. It equals the stored stars here only because each case
        // starts with none.
        const auto states = track->getStarStates();
        for (int s = 0; s < 4; ++s) EXPECT_EQ(states[2][static_cast<size_t>(s)], c.stars[static_cast<size_t>(s)] == 1) << c.name;
    }
}

TEST_F(RaceTrackTest, StarsAreKeptAndStarKeysOfAnotherTypeReadAsNotEarned) {
    RaceHandler* track = bareTrack("harbour");
    // A key stored as a string or a float does not count even when its value is one. Only the
    // integer key for star 2 reads as earned.
    PlayerPrefs::setString("race_harbour_starx_0", "1");
    PlayerPrefs::setFloat("race_harbour_starx_1", 1.0f);
    PlayerPrefs::setInt("race_harbour_starx_2", 1);
    EXPECT_FALSE(track->getStar(0));
    EXPECT_FALSE(track->getStar(1));
    EXPECT_TRUE(track->getStar(2));
    // The result is false because star 0 still holds the string here. After the integer is stored
    // below, the same call would read an earned star.
    EXPECT_FALSE(track->getStar(7));  // any other number reads star 0

    // Won before: a worse run takes nothing away, and the screen sees it as old.
    PlayerPrefs::setInt("race_harbour_starx_0", 1);
    track->begin();
    placePlayer(4);
    track->end(false);
    // Row 0 is what was held before the race, row 1 what is held after it, and row 2 what this run
    // earned. Star 0 is therefore true, true, false: kept, but not won again from fifth place.
    const auto states = track->getStarStates();
    EXPECT_TRUE(states[0][0]);
    EXPECT_TRUE(states[1][0]);
    EXPECT_FALSE(states[2][0]);
    EXPECT_EQ(PlayerPrefs::getInt("race_harbour_starx_0", 0), 1);
}

// Seen from the origin, level40 and above10 both weigh 40 and far weighs 60. Ties go by
// registration order, so the order in which the points are created matters. With index 1 and an
// error of 1.0, level40 is the first pick and is passed over, which leaves far as the answer
// although it is further away.
TEST_F(RaceTrackTest, ClosestWaypointWeighsHeightFourTimesAndHonoursIndexAndLane) {
    RaceHandler* track = bareTrack("search");
    RaceWaypoint* level40 = point(track, 1, Loc::loc_left, {40.0f, 0.0f, 0.0f});
    RaceWaypoint* above10 = point(track, 2, Loc::loc_center, {0.0f, 10.0f, 0.0f});  // counts as 40 m
    RaceWaypoint* far = point(track, 1, Loc::loc_right, {0.0f, 0.0f, 60.0f});
    steps(1);
    // Equal weighted distances: the earlier registered one stays.
    EXPECT_EQ(track->getClosestWaypoint({0, 0, 0}, -1, 0.0f, Loc::loc_either), level40);
    // One metre up, above10 weighs 9 * 4 = 36 while level40 is still at least 40 away, so the tie
    // is broken.
    EXPECT_EQ(track->getClosestWaypoint({0, 1, 0}, -1, 0.0f, Loc::loc_either), above10);
    EXPECT_EQ(track->getClosestWaypoint({0, 0, 0}, 1, 0.0f, Loc::loc_right), far);
    // Index 2 exists only in the centre lane. A search that matches no point gives null instead of
    // the nearest point of another lane or index.
    EXPECT_EQ(track->getClosestWaypoint({0, 0, 0}, 2, 0.0f, Loc::loc_left), nullptr);
    EXPECT_EQ(track->getClosestWaypoint({0, 0, 0}, 9, 0.0f, Loc::loc_either), nullptr);
    EXPECT_EQ(track->highestWaypointIndex(), 2);

    // With a certain error the first replacement is passed over, never a later one.
    EXPECT_EQ(track->getClosestWaypoint({0, 0, 0}, 1, 1.0f, Loc::loc_either), far);
    // A particular lane is never passed over.
    EXPECT_EQ(track->getClosestWaypoint({0, 0, 0}, 1, 1.0f, Loc::loc_left), level40);
}

TEST_F(RaceTrackTest, NullAndDuplicateWaypointsAreRefusedWithTheirLines) {
    RaceHandler* track = bareTrack("refusals");
    RaceWaypoint* w = point(track, 4, Loc::loc_center, {});
    steps(1);
    // The capture starts after the step in which w registered itself, so the explicit call below
    // is already the second registration.
    LogCapture log;
    track->RegisterWaypoint(nullptr);
    track->RegisterWaypoint(w);
    EXPECT_TRUE(log.contains("WaypointManager.RegisterWaypoint(): Recieved null Waypoint"));
    EXPECT_TRUE(log.contains("WaypointManager.RegisterWaypoint(): Attempt to register duplicate waypoint"));
    EXPECT_EQ(track->waypoints().size(), 1u);

    // A track without waypoints says so once and its racers drive on.
    RaceHandler* empty = bareTrack("empty", 4);
    EXPECT_EQ(empty->getClosestWaypoint({}, 0, 0.0f, Loc::loc_either), nullptr);
    EXPECT_EQ(empty->getClosestWaypoint({}, 1, 0.0f, Loc::loc_either), nullptr);
    // Two searches, one line: the track remembers that it has complained, so a search made every
    // frame does not flood the log.
    EXPECT_EQ(log.count("has no waypoints"), 1u);
}

TEST_F(RaceTrackTest, SetupSpawnsSixRacersAndSurvivesBadSceneData) {
    // Eight start places: six are raced, the rest logged.
    RaceHandler* track = straightTrack(10, 8);
    LogCapture log;
    start(track);
    ASSERT_EQ(track->spawnedCars.size(), 6u);
    EXPECT_TRUE(log.contains("8 start positions; only the first 6 are raced"));
    Motorcycle_Controller* player = track->spawnedCars[0].get();
    EXPECT_EQ(player, Motorcycle_Controller::playerCar());
    EXPECT_FALSE(player->isAI);
    for (size_t i = 1; i < 6; ++i) {
        Motorcycle_Controller* mc = track->spawnedCars[i].get();
        ASSERT_NE(mc, nullptr);
        EXPECT_TRUE(mc->isAI);
        // rfind with position 0 can match only at the very start, so this checks for a prefix.
        EXPECT_EQ(mc->gameObject()->name().rfind("XXX_", 0), 0u);
        // Opponents are named so the takedown rule knows them for cars.
        EXPECT_NE(mc->gameObject()->name().find("car_"), std::string::npos);
        EXPECT_TRUE(mc->competitor->m_AIEnabled);
        // The competitor's ID equals the slot in spawnedCars. Slot 0 is the player, as
        // placePlayer() also assumes.
        EXPECT_EQ(mc->competitor->myID, static_cast<int>(i));
    }

    // A retry in the same frame: the player's doomed car is not taken again.
    engine::Handle<Motorcycle_Controller> old(player);
    track->deSpawn();
    EXPECT_FALSE(Motorcycle_Controller::playerCar());
    track->setup(false);
    EXPECT_NE(track->spawnedCars[0].get(), old.get());
    steps(1);
    // The handle turns false once the car is destroyed, where the raw pointer in player would
    // dangle.
    EXPECT_FALSE(old);
    // The old car's destruction comes after the new one has taken over, and must not clear the new
    // player car.
    EXPECT_EQ(track->spawnedCars[0].get(), Motorcycle_Controller::playerCar());
}

TEST_F(RaceTrackTest, WithoutOpponentsThePlayerRacesAloneAndFailedSlotsStayEmpty) {
    RaceHandler* track = straightTrack(10);
    // The list is emptied before start(), since the racers are created from it there.
    catalogue_->opponentVehicles.clear();
    LogCapture log;
    start(track);
    EXPECT_TRUE(log.contains("no opponent vehicles; the player races alone"));
    // The vector keeps its six entries with empty handles, so an index still means the same slot.
    // Code that walks it has to test each entry.
    ASSERT_EQ(track->spawnedCars.size(), 6u);
    EXPECT_TRUE(track->spawnedCars[0]);
    for (size_t i = 1; i < 6; ++i) EXPECT_FALSE(track->spawnedCars[i]);
    EXPECT_TRUE(log.contains("NULL MC GENERATION ON ITER 1 CHAR"));
    // Everything that walks the racers skips the empty slots.
    track->myState = RaceHandler::RaceState::PLAYING;
    steps(50);
    EXPECT_TRUE(RaceManager::currentRace);
}

TEST_F(RaceTrackTest, CustomLapsLastForTheirRaceOnly) {
    RaceHandler* track = straightTrack(10);
    track->customLaps = true;
    track->lapsCount = 2;
    start(track);
    EXPECT_EQ(RaceManager::MAX_LAPS, 2);
    RaceManager::cancelRace(false);
    // MAX_LAPS is static and shared by all races. Without this reset the next race would also run
    // two laps.
    EXPECT_EQ(RaceManager::MAX_LAPS, 3);
}

class CullingTest : public RaceTrackTest {
protected:
    // A ground tile whose bounds centre lies `distance` m east of the trigger.
    MeshRenderer* tile(float distance) {
        GameObject* go = GameObject::create("tile");
        go->transform()->setPosition({distance, 0.0f, 0.0f});
        go->addComponent<MeshFilter>()->setSharedMesh(Primitives::cube());
        go->addComponent<GroundCulling>();
        return go->addComponent<MeshRenderer>();
    }
    RaceHandler* culledTrack() {
        RaceHandler* track = bareTrack("culled");
        track->doCull = true;
        GameObject* triggers = GameObject::create("sub_triggers", track->transform());
        // The 3 in the name matches bareTrack's default number. The trigger is never moved, so it
        // stays at the origin and a tile's x is its distance.
        GameObject* t = GameObject::create("x_race_3_0", triggers->transform());
        t->addComponent<RaceWaypointTrigger>();
        triggers->setActive(false);
        return track;
    }
};

TEST_F(CullingTest, FarPiecesHideOnMediumQualityAndComeBackWhenTheTrackGoesOff) {
    // The limit counts as far: at exactly 300 m a piece is hidden on this quality level, at 299.9
    // m it stays.
    MeshRenderer* edge = tile(300.0f);
    MeshRenderer* inside = tile(299.9f);
    GameObject::create("junction")->addComponent<RoadMarker>();  // no renderer: skipped
    RaceHandler* track = culledTrack();
    Quib_Detect::qualityLevel = 1;
    track->setTriggers(true, false);
    EXPECT_FALSE(edge->enabled());
    EXPECT_TRUE(inside->enabled());
    // Free play after the race sees the whole city again.
    track->setTriggers(false, false);
    EXPECT_TRUE(edge->enabled());

    // The tile is visible from the check above, so this and the two cases that follow show that
    // nothing hides it, not that something brings it back.
    track->setTriggers(true, true);  // forceAll
    EXPECT_TRUE(edge->enabled());
    Quib_Detect::qualityLevel = 0;  // high quality never culls
    track->setTriggers(true, false);
    EXPECT_TRUE(edge->enabled());
    Quib_Detect::qualityLevel = 2;
    track->doCull = false;
    track->setTriggers(true, false);
    EXPECT_TRUE(edge->enabled());
}

TEST_F(RaceTrackTest, SharedSceneryFollowsTheTrackNumberModEight) {
    GameObject* holder = GameObject::create("scenery");
    auto* manager = holder->addComponent<RaceSelectorManager>();
    steps(1);
    auto selector = [&](int onlyFor) {
        auto* s = GameObject::create("barrier", holder->transform())->addComponent<RaceSelector>();
        // One flag per track number modulo 8. Each selector here is on for a single value, so two
        // of them tell the cases apart.
        s->lev.fill(false);
        s->lev[static_cast<size_t>(onlyFor)] = true;
        manager->selectors.emplace_back(s);
        return s;
    };
    RaceSelector* one = selector(1);
    RaceSelector* five = selector(5);
    // 9 mod 8 is 1, so one is on and five is off.
    manager->enableFor(9, false);
    EXPECT_TRUE(one->gameObject()->activeSelf());
    EXPECT_FALSE(five->gameObject()->activeSelf());
    // Negative numbers wrap upwards: -3 becomes 5, where C++'s own remainder would give -3 and an
    // index outside the array.
    manager->enableFor(-3, false);
    EXPECT_FALSE(one->gameObject()->activeSelf());
    // No selector here is on for 2, so five can be active only through the force flag.
    manager->enableFor(2, true);
    EXPECT_TRUE(five->gameObject()->activeSelf());

    // Switched off, a selector stays known; destroyed ones drop out at the next registration.
    manager->selectors.clear();
    one->gameObject()->setActive(false);
    EXPECT_EQ(manager->selectors.size(), 1u);
    Object::destroyImmediate(one->gameObject());
    manager->UpdateStatList(five);
    ASSERT_EQ(manager->selectors.size(), 1u);
    EXPECT_EQ(manager->selectors[0].get(), five);

    // A track switches its own scenery and then the shared selection.
    RaceHandler* track = bareTrack("scenic", 13);
    track->levelBits = GameObject::create("bits", track->transform());
    track->setTriggers(true, false);
    EXPECT_TRUE(track->levelBits->activeSelf());
    EXPECT_TRUE(five->gameObject()->activeSelf());
    track->setTriggers(false, false);
    EXPECT_FALSE(track->levelBits->activeSelf());
}

}  // namespace
}  // namespace race_test
