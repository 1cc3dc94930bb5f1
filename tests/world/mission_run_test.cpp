// One mission's run: the stored star sets, the chase rules, the bonus
// penalties, the mission cars and the scene data a mission cannot run with.

#include "core/tt.h"
#include "engine/core/preferences.h"
#include "hud/minimap_manager.h"
#include "races/ai_handler.h"
#include "tests/world/mission_fixture.h"
#include "world/c_vehicle.h"
#include "vehicles/car_main.h"
#include "vehicles/vehicle_controller.h"
#include "world/mission_target.h"
#include "world/mission_drivers.h"

namespace mission_test {
namespace {

using State = MissionHandler::MissionState;
using Stars = MissionHandler::Stars;

// The stored number is neither a bit mask nor a ranking: 5 means all four stars while 8 means
// three. Stars must therefore be merged as sets and not by taking the larger number. The first
// flag is the finish and the other three are bonuses, which gives eight sets, plus 0 for a mission
// not yet finished.
TEST(MissionStars, EveryStoredValueStandsForOneExactSetAndBack) {
    const struct {
        int value;
        Stars stars;
    } sets[] = {
        {0, {false, false, false, false}}, {1, {true, false, false, false}}, {2, {true, true, false, false}},
        {3, {true, false, true, false}},   {4, {true, true, true, false}},   {5, {true, true, true, true}},
        {6, {true, false, false, true}},   {7, {true, true, false, true}},   {8, {true, false, true, true}},
    };
    for (const auto& s : sets) {
        Stars read{};
        EXPECT_TRUE(MissionHandler::starsForCompletion(s.value, read)) << s.value;
        EXPECT_EQ(read, s.stars) << s.value;
        EXPECT_EQ(static_cast<int>(MissionHandler::completionForStars(s.stars)), s.value) << s.value;
    }
    // Valid values run from 0 to 8, so -1 and 9 lie just outside on either side.
    for (int bad : {-1, 9, 100}) {
        // Starts with all flags set, so the test fails if a rejected value leaves the output
        // untouched instead of clearing it.
        Stars read{true, true, true, true};
        EXPECT_FALSE(MissionHandler::starsForCompletion(bad, read)) << bad;
        EXPECT_EQ(read, Stars{}) << bad;
    }
}

// Runs whose bonus losses are set before they end, and what each leaves held
// and stored; each row continues from the one before.
TEST_F(MissionTest, EarnedStarsSurviveARestartAndNoRunLowersThem) {
    // After the finish flag, the stars stand for not late, not flipped and not unsafe. Row one
    // loses two of them and keeps {1,0,0,1}, stored as 6. Row three earns {1,0,1,0}, which joined
    // with the held set gives {1,0,1,1}, stored as 8. The clean run completes the set, and the
    // stored number drops to 5 although the stars grow.
    const struct {
        const char* run;
        bool late, flipped, unsafe, cancelled;
        Stars held;
        int stored;
    } runs[] = {
        {"safe but slow and wrecked", true, true, false, false, {true, false, false, true}, 6},
        {"cancelled", false, false, false, true, {true, false, false, true}, 6},
        {"slow only", true, false, true, false, {true, false, true, true}, 8},
        {"clean", false, false, false, false, {true, true, true, true}, 5},
        {"unsafe and slow after all four", true, true, true, false, {true, true, true, true}, 5},
    };
    for (const auto& r : runs) {
        // The same name is used in all rows, because the store key is built from it and the stars
        // of one row have to reach the next.
        MissionHandler* m = build({}, "mission_stars");
        startAndPlay(m);
        // The losses are written straight into the mission, after the start and before the end, so
        // no driving is needed to cause them.
        m->carArrivedLate = r.late;
        m->carGotFlipped = r.flipped;
        m->othersFinishedFirst = r.unsafe;
        if (r.cancelled) MissionManager::cancelMission();
        else MissionManager::MissionEnded(m, false);
        EXPECT_EQ(PlayerPrefs::getInt("mission_mission_stars"), r.stored) << r.run;
        // A new scene reads the store afresh.
        Object::destroyImmediate(m->gameObject());
        MissionHandler* again = build({}, "mission_stars");
        // This call is what reads the stored value into the new mission, so it has to come before
        // the star states are compared. Row 0 of those states is the held set.
        again->getMarkerSprite();
        EXPECT_EQ(again->getStarStates()[0], r.held) << r.run;
        const int n = again->numStars();
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 4);
        Object::destroyImmediate(again->gameObject());
    }
}

TEST_F(MissionTest, AStoredValueOutsideTheSetsIsReportedAndReadsAsNoStars) {
    // Stored before the mission exists, so that its first read already finds the bad value. 12
    // lies above 8, the highest stored value that stands for a set.
    PlayerPrefs::setInt("mission_mission_bad", 12);
    MissionHandler* m = build({}, "mission_bad");
    LogCapture log;
    EXPECT_EQ(m->getMarkerSprite(), static_cast<int>(MinimapManager::MarkerSprites::ng_tex_4star_nostar));
    EXPECT_EQ(m->numStars(), 0);
    // A second lookup, to show that the bad value is reported once and not on each call.
    m->getMarkerSprite();
    EXPECT_EQ(log.count("stored completion 12"), 1u);
    EXPECT_EQ(m->getStarStates()[0], Stars{});
}

TEST_F(MissionTest, ACarCaughtAloneEndsTheChase) {
    MissionHandler* m = build({});
    startAndPlay(m);
    Motorcycle_Controller* fleeing = m->getFirstAICar();
    ASSERT_TRUE(fleeing);
    // 0.024 a m/s for a car: 40 m/s leaves 0.04 of its health.
    EXPECT_TRUE(MissionManager::notifyHit(fleeing, hitBy(player, 40.0f)));
    EXPECT_NEAR(fleeing->carHealth, 0.04f, 1e-4f);
    EXPECT_EQ(MissionManager::currentMission.get(), m);
    // Opened after the first ram, so the line it catches belongs to the second one, which makes
    // the catch.
    LogCapture log;
    // 5 m/s costs 0.12 but only 0.04 is left. Health stops at exactly 0 instead of falling to
    // -0.08, and reaching 0 is what counts as the catch.
    EXPECT_TRUE(MissionManager::notifyHit(fleeing, hitBy(player, 5.0f)));
    EXPECT_FLOAT_EQ(fleeing->carHealth, 0.0f);
    EXPECT_TRUE(log.contains("Triggered - mission_test"));
    EXPECT_FALSE(MissionManager::currentMission);
    // A catch earns the finishing star of this run without a drive to the end point.
    EXPECT_EQ(m->getStarStates()[2][0], true);
}

TEST_F(MissionTest, ABikeIsCaughtByOneRamAtFortyMetresASecond) {
    MissionHandler* m = build({});
    startAndPlay(m);
    Motorcycle_Controller* fleeing = m->getFirstAICar();
    // Set after the start, because the fleeing car is created by it. The loss is larger than a
    // full health of 1, so this also checks that health stops at zero.
    fleeing->isBike = true;  // 0.064 a m/s: 40 m/s would take 2.56
    EXPECT_TRUE(MissionManager::notifyHit(fleeing, hitBy(player, 40.0f)));
    EXPECT_FLOAT_EQ(fleeing->carHealth, 0.0f);
    EXPECT_FALSE(MissionManager::currentMission);
}

TEST_F(MissionTest, TwoFleeingCarsAreCaughtOneAfterTheOther) {
    MissionPlaces at;
    // Two starts for the other team give two fleeing cars, which the HUD text calls Blue and Red.
    // They also turn the opening line into the plural.
    at.startsOther = {{0, 0, 40}, {10, 0, 40}};
    MissionHandler* m = build(at);
    startAndPlay(m);
    EXPECT_EQ(hud->string1, "Catch the " + TT::blue("Targets") + "!");
    Motorcycle_Controller* blue = m->getFirstAICar();
    Motorcycle_Controller* red = m->getSecondAICar();
    ASSERT_TRUE(blue && red);
    EXPECT_EQ(m->playerTarget->targetVehicle(), blue);

    // 50 m/s costs a car 0.024 * 50 = 1.2, more than its full health, so a single ram makes the
    // catch.
    MissionManager::notifyHit(blue, hitBy(player, 50.0f));
    EXPECT_EQ(hud->string2, "Blue Caught!");
    EXPECT_EQ(hud->string1, "Now catch Red!");
    // The player team's target passes to the car still free. Left on the caught one, it would keep
    // leading the team to a parked car.
    EXPECT_EQ(m->playerTarget->targetVehicle(), red);
    // Holds both for a caught car without a CarMain and for one whose CarMain is switched off.
    EXPECT_FALSE(blue->_carMain && blue->_carMain->enabled());
    EXPECT_TRUE(blue->getComponent<AIHandler>()->parked) << "a caught car stops driving";
    EXPECT_FALSE(red->getComponent<AIHandler>()->parked);
    EXPECT_EQ(MissionManager::currentMission.get(), m);
    // A caught car hit again counts no second catch.
    MissionManager::notifyHit(blue, hitBy(player, 50.0f));
    EXPECT_EQ(hud->string1, "Now catch Red!");

    MissionManager::notifyHit(red, hitBy(player, 50.0f));
    // The other one is caught already: only this catch's own line.
    EXPECT_EQ(hud->string1, "Red Caught!");
    // The mission survives the first catch and ends with the last one.
    EXPECT_FALSE(MissionManager::currentMission);
}

TEST_F(MissionTest, ACarRammingAFleeingCarCostsItHealth) {
    MissionPlaces at;
    // 15 m ahead is near enough for the loop below: 60 steps of 0.02 s at 20 m/s cover about 24 m.
    at.startsOther = {{0, 0, 15}};
    MissionHandler* m = build(at);
    startAndPlay(m);
    steps(5);
    Motorcycle_Controller* fleeing = m->getFirstAICar();
    // 20 m/s into a standing car: the knock reaches the mission through the
    // fleeing car's own collision report.
    player->body->setVelocity(player->transform()->forward() * 20.0f);
    // Stops at the first loss of health, before further contacts can add to it. A knock at the
    // full 20 m/s costs about 0.48, so the car should be damaged and not yet caught.
    for (int i = 0; i < 60 && fleeing->carHealth >= 1.0f; ++i) steps(1);
    EXPECT_LT(fleeing->carHealth, 1.0f);
    EXPECT_GT(fleeing->carHealth, 0.0f);
}

TEST_F(MissionTest, RammingCountsOnlyInAChaseUnderWay) {
    MissionHandler* m = build({});
    // Started without startAndPlay, which would skip past the intro that the first check needs.
    ASSERT_TRUE(MissionManager::MissionStarted(m, false));
    Motorcycle_Controller* fleeing = m->getFirstAICar();
    // The intro is up: nothing counts.
    EXPECT_FALSE(MissionManager::notifyHit(fleeing, hitBy(player, 40.0f)));
    EXPECT_FLOAT_EQ(fleeing->carHealth, 1.0f);
    // From here a ram can count, so the refusals that follow come from who reports the knock and
    // from the empty collision, not from the intro.
    m->setCurrentState(State::state_get_contraband);
    // The player's own report of the same knock is not a ram.
    EXPECT_FALSE(MissionManager::notifyHit(player, hitBy(fleeing, 40.0f)));
    EXPECT_FLOAT_EQ(fleeing->carHealth, 1.0f);
    // A collision with no collider counts for nothing.
    EXPECT_FALSE(MissionManager::notifyHit(fleeing, Collision{}));
    // Needed before the second mission, whose start would be refused while this one runs.
    MissionManager::cancelMission();

    // A contraband race is won by delivering, not by ramming.
    MissionPlaces race;
    race.chase = false;
    MissionHandler* contra = build(race, "mission_contra");
    startAndPlay(contra);
    Motorcycle_Controller* police = contra->getFirstAICar();
    // In a chase 80 m/s would cost 1.92 and catch the car outright, so the untouched health shows
    // that the ram was ignored and not merely weak.
    EXPECT_FALSE(MissionManager::notifyHit(police, hitBy(player, 80.0f)));
    EXPECT_FLOAT_EQ(police->carHealth, 1.0f);
    EXPECT_EQ(MissionManager::currentMission.get(), contra);
}

TEST_F(MissionTest, HittingATrafficCarCostsTheSafetyBonusOnce) {
    MissionHandler* m = build({});
    startAndPlay(m);
    // Placed 30 m to the side, clear of the player's car, so the hits in this test are the ones
    // reported by hand.
    Motorcycle_Controller* traffic = spawn(vehicle_catalogue::vehicleTemplates()[0], {30, 0, 0});
    traffic->isAI = true;
    EXPECT_FALSE(mission_drivers::isTrafficCar(traffic)) << "a computer car is a civilian only as a traffic car";
    // The component makes a computer car count as traffic, but it is not enough alone: the
    // mission's own cars carry it too, and the last check makes sure they are not taken for
    // civilians.
    traffic->gameObject()->addComponent<CVehicle>();
    ASSERT_TRUE(mission_drivers::isTrafficCar(traffic));
    EXPECT_TRUE(MissionManager::notifyHit(player, hitBy(traffic, 8.0f)));
    EXPECT_TRUE(m->othersFinishedFirst);
    EXPECT_EQ(hud->string2, TT::blue("Hit a civilian!"));
    EXPECT_EQ(hud->string1, "Safety Bonus " + TT::red("lost!"));
    // Blanks the line first. A repeated penalty message would then show up as text, while silence
    // leaves it empty.
    hud->flash("", false);
    MissionManager::notifyHit(player, hitBy(traffic, 8.0f));
    EXPECT_EQ(hud->string1, "");
    // A team car is no civilian.
    EXPECT_FALSE(mission_drivers::isTrafficCar(m->getFirstAICar()));
}

TEST_F(MissionTest, FlipsAreFreeForFiveSecondsAndEachLossSpeaksOnce) {
    MissionHandler* m = build({});
    startAndPlay(m);
    EXPECT_EQ(hud->string1, "Catch the " + TT::blue("Target") + "!");
    // The free time is counted from startAndPlay. 4.9 s are 245 steps of 0.02 s and the further
    // 0.2 s are 10 more, so the two flips fall at 4.9 s and 5.1 s, on either side of the limit.
    wait(4.9f);
    MissionManager::notifyFlip();
    EXPECT_FALSE(m->carGotFlipped);
    wait(0.2f);
    // The start has already played a sound. Clearing it means the clip read below can only come
    // from the flip.
    clearSound();
    MissionManager::notifyFlip();
    EXPECT_TRUE(m->carGotFlipped);
    EXPECT_EQ(hud->string2, TT::blue("Wrecked it!"));
    EXPECT_EQ(hud->string1, "No-Damage Bonus " + TT::red("lost!"));
    EXPECT_EQ(lastSound(), sound(SoundHandler::Sounds::police_garbled));
    hud->flash("", false);
    // Cleared again so that a second flip which spoke would be noticed, both by its line and by
    // its sound.
    clearSound();
    MissionManager::notifyFlip();
    EXPECT_EQ(hud->string1, "");
    EXPECT_EQ(lastSound(), -1);
}

TEST_F(MissionTest, OneFramePastTheAllottedTimeIsTooSlow) {
    MissionHandler* m = build({});
    // Shortened before the start to keep the run brief: the limit is reached after 100 steps of
    // 0.02 s.
    m->allotedTime = 2.0f;
    startAndPlay(m);
    wait(1.98f);
    EXPECT_FALSE(m->carArrivedLate);
    // The wait above ends at step 99, still in time. These two steps lead to step 101, at 2.02 s,
    // the first one past the limit.
    wait(0.04f);
    EXPECT_TRUE(m->carArrivedLate);
    EXPECT_EQ(hud->string2, TT::blue("Too slow!"));
    EXPECT_EQ(hud->string1, "Time Bonus " + TT::red("lost!"));
    // The time left stops at zero and doesn't go negative once the limit has passed.
    EXPECT_FLOAT_EQ(m->getTimeLeft(), 0.0f);
    hud->flash("", false);
    // Another 50 steps past the limit must not flash the loss again.
    wait(1.0f);
    EXPECT_EQ(hud->string1, "");
    MissionManager::MissionEnded(m, false);
    EXPECT_EQ(m->getStarStates()[2], (Stars{true, false, true, true}));
}

TEST_F(MissionTest, MissionCarsAreComputerDrivenCopiesOfThePlayersVehicle) {
    MissionPlaces at;
    // The first friendly start belongs to the player, so a second one is needed to get a team
    // mate.
    at.startsFriendly = {{0, 0, 0}, {5, 0, 0}};
    // Vehicle 99 can't be copied, so the mission cars fall back to vehicle 0 and say so in the
    // log. Choosing vehicle 0 itself gives the same cars without the message.
    const struct {
        int selected;
        bool logged;
    } cases[] = {{0, false}, {99, true}};
    for (const auto& c : cases) {
        // Written before the start, which is when the cars are made from the selected vehicle.
        PlayerPrefs::setInt("cached_vehicle_id", c.selected);
        MissionHandler* m = build(at, "mission_cars_" + std::to_string(c.selected));
        LogCapture log;
        startAndPlay(m);
        EXPECT_EQ(log.contains("mission cars copy vehicle 0"), c.logged);
        ASSERT_EQ(m->friendlies.size(), 2u);
        ASSERT_EQ(m->others.size(), 1u);
        Motorcycle_Controller* mate = m->friendlies[1].get();
        Motorcycle_Controller* fleeing = m->others[0].get();
        // The name prefix tells the two teams' copies apart: xF_ for friendlies, xO_ for the
        // others.
        EXPECT_EQ(mate->gameObject()->name().rfind("xF_", 0), 0u);
        EXPECT_EQ(fleeing->gameObject()->name().rfind("xO_", 0), 0u);
        for (Motorcycle_Controller* car : {mate, fleeing}) {
            EXPECT_TRUE(car->isAI && car->isInTeam);
            // The copies have CarMain switched off and are driven by their AIHandler, which is
            // checked below together with its target.
            EXPECT_FALSE(car->getComponent<CarMain>()->enabled());
        }
        EXPECT_TRUE(mate->isPlayerTeam);
        EXPECT_FALSE(fleeing->isPlayerTeam);
        // Each copy drives itself for its team at its team's target, never
        // frozen by the grid; the fleeing car tops out below the player's car.
        const float top = player->getComponent<VehicleController>()->maxSpeedForward;
        const struct {
            Motorcycle_Controller* car;
            MissionTarget* target;
            float topSpeed;
        } drivers[] = {{mate, m->playerTarget.get(), top},
                       {fleeing, m->aiTarget.get(), top * mission_drivers::kFleeingTopSpeed}};
        for (const auto& d : drivers) {
            auto* driver = d.car->getComponent<AIHandler>();
            ASSERT_NE(driver, nullptr);
            EXPECT_TRUE(driver->aggressiveDriving && driver->enabled());
            EXPECT_EQ(driver->playerTeam, d.car->isPlayerTeam);
            EXPECT_EQ(driver->overrideTarget.get(), d.target);
            EXPECT_TRUE(driver->NavAgent && driver->NavGPS);
            ASSERT_NE(d.car->getComponent<CVehicle>(), nullptr);
            EXPECT_TRUE(d.car->getComponent<CVehicle>()->m_alwaysEnabled);
            EXPECT_FLOAT_EQ(d.car->getComponent<VehicleController>()->maxSpeedForward, d.topSpeed);
        }
        EXPECT_EQ(player->getComponent<AIHandler>(), nullptr) << "the player drives their own car";
        // The targets move once updateTargets runs, and the fleeing car's driver must notice this
        // and give it as the reason for its next update.
        steps(2);
        m->updateTargets();
        EXPECT_EQ(fleeing->getComponent<AIHandler>()->updateReason(), AIHandler::reasonType::targetMoved);
        // The copies started without taking the player's place.
        EXPECT_EQ(Motorcycle_Controller::playerCar(), player);
        EXPECT_EQ(CarMain::Instance.get(), player->getComponent<CarMain>());
        // Ends the run but leaves its cars in place; it is the next start that removes them.
        MissionManager::cancelMission();
        // A new run clears the cars of the last one; the player's stays.
        const Handle<Motorcycle_Controller> oldMate(mate), oldFleeing(fleeing);
        // The old cars are watched through Handles, which test false once their object is
        // destroyed. The plain pointers mate and fleeing must not be used after this start.
        ASSERT_TRUE(MissionManager::MissionStarted(m, false));
        EXPECT_FALSE(oldMate);
        EXPECT_FALSE(oldFleeing);
        EXPECT_EQ(m->friendlies[0].get(), player);
        MissionManager::cancelMission();
        // Empties the team lists, including the player's slot, yet the player's car itself must
        // live on, as the next row starts with it.
        m->deSpawn();
        EXPECT_TRUE(m->friendlies.empty());
        EXPECT_EQ(Motorcycle_Controller::playerCar(), player);
    }
}

TEST_F(MissionTest, ChaseWaypointsWrapRoundThePickupPlaces) {
    MissionHandler* m = build({});
    // With three places the index wraps in both directions: 4 becomes 1 and -1 becomes 2. A bare %
    // would leave -1 negative and index outside the list.
    EXPECT_EQ(m->getChaseWaypoint(0), m->pickup_locations[0]->transform());
    EXPECT_EQ(m->getChaseWaypoint(4), m->pickup_locations[1]->transform());
    EXPECT_EQ(m->getChaseWaypoint(-1), m->pickup_locations[2]->transform());
    MissionPlaces none;
    none.pickups.clear();
    // An empty list has to be caught before the wrap, which would otherwise divide by zero; the
    // answer is then null.
    EXPECT_EQ(build(none, "mission_nowhere")->getChaseWaypoint(3), nullptr);
}

TEST_F(MissionTest, SceneDataAMissionCannotRunWithIsReportedAndNeverStarts) {
    // Each row spoils the default layout, which is complete, in one respect, so the reported
    // problem can be traced to that change.
    const struct {
        const char* problem;
        void (*spoil)(MissionPlaces&);
    } cases[] = {
        {"no giver", [](MissionPlaces& p) { p.giver = false; }},
        {"no targets", [](MissionPlaces& p) { p.targets = false; }},
        {"no pickup places", [](MissionPlaces& p) { p.pickups.clear(); }},
        {"no start for the player", [](MissionPlaces& p) { p.startsFriendly.clear(); }},
        {"a chase without other-team starts", [](MissionPlaces& p) { p.startsOther.clear(); }},
        {"fewer drop-offs than pickup places",
         [](MissionPlaces& p) {
             // This row is a contraband race with three pickup places but just two drop-offs left
             // for the other team.
             p.chase = false;
             p.dropoffsOther.pop_back();
         }},
    };
    GameObject* minimap = GameObject::create("minimap");
    minimap->addComponent<MinimapManager>();
    for (const auto& c : cases) {
        MissionPlaces at;
        c.spoil(at);
        // Opened before build(), because the problem is reported during the frame that build()
        // runs.
        LogCapture log;
        MissionHandler* m = build(at, "mission_spoilt");
        EXPECT_TRUE(log.contains(std::string("MissionHandler mission_spoilt: ") + c.problem)) << c.problem;
        // The same two frames are enough for the sound mission at the end to register, so a
        // mission still unregistered here was turned down and is not merely late.
        steps(2);
        EXPECT_FALSE(m->registered) << c.problem;
        // Asking for the start directly must fail as well, so staying out of the registry is not
        // the sole barrier.
        EXPECT_FALSE(MissionManager::MissionStarted(m, false)) << c.problem;
        EXPECT_FALSE(MissionManager::currentMission) << c.problem;
        Object::destroyImmediate(m->gameObject());
    }
    // A sound one registers once the game ticks.
    MissionHandler* fine = build({}, "mission_fine");
    steps(2);
    EXPECT_TRUE(fine->registered);
    // A count of one also shows that none of the spoilt missions left an entry behind.
    EXPECT_EQ(MissionManager::missionList.size(), 1u);
}

}  // namespace
}  // namespace mission_test
