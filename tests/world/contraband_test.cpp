// The contraband race: pickups, steals, recoveries and deliveries as team
// vehicles enter the two mission targets.

#include "core/tt.h"
#include "engine/core/preferences.h"
#include "engine/ui/ui_label.h"
#include "tests/world/mission_fixture.h"
#include "world/simple_bonus_handler.h"

namespace mission_test {
namespace {

using State = MissionHandler::MissionState;
using Stars = MissionHandler::Stars;
using Sounds = SoundHandler::Sounds;

// The tests play a race by hand: race builds and starts it, wait lets the pause between changes
// run out, and enter puts a vehicle into a target. Each side has one target object that moves
// between pickup, carrier and drop-off, so the tests read where it points to see whose turn it is.
class ContrabandTest : public MissionTest {
protected:
    // Gives the race as many drop-offs per team as pickups, so each round has its own three
    // places. They are all left at the default position, and the tests therefore tell them apart
    // by transform pointer. The optional team mate is later found at friendlies[1].
    MissionHandler* race(int pickups, bool teamMate) {
        MissionPlaces at;
        at.chase = false;
        at.pickups.resize(static_cast<size_t>(pickups));
        at.dropoffsFriendly.resize(static_cast<size_t>(pickups));
        at.dropoffsOther.resize(static_cast<size_t>(pickups));
        if (teamMate) at.startsFriendly.push_back({5, 0, 0});
        MissionHandler* m = build(at, "mission_contra");
        startAndPlay(m);
        return m;
    }
    // A vehicle enters a target the way the trigger hands it on.
    void enter(MissionTarget* target, Motorcycle_Controller* vehicle) {
        // Calls the handler directly with a collider of the vehicle, so nobody has to drive there
        // and the moment of entry is exact.
        target->onTriggerEnter(hitBy(vehicle, 0).collider);
    }
    MissionTarget* mine(MissionHandler* m) { return m->playerTarget.get(); }
    MissionTarget* theirs(MissionHandler* m) { return m->aiTarget.get(); }
};

TEST_F(ContrabandTest, NothingHappensWithinASecondOfAChangeNotEvenTheSound) {
    MissionHandler* m = race(3, false);
    // 0.98 s is just inside the one-second pause that follows the start; the 0.06 s further down
    // brings it to 1.04 s, just outside. The sound is cleared in between so that the start's own
    // sounds do not count.
    wait(0.98f);
    clearSound();
    enter(mine(m), player);
    EXPECT_EQ(lastSound(), -1);
    EXPECT_EQ(m->currentState(), State::state_get_contraband);
    wait(0.06f);
    enter(mine(m), player);
    EXPECT_EQ(lastSound(), sound(Sounds::popcone));
    EXPECT_EQ(m->currentState(), State::state_got_contraband);
    // Straight after the pickup: the drop-off does nothing yet.
    clearSound();
    enter(mine(m), player);
    EXPECT_EQ(lastSound(), -1);
    // Still 0, which shows that the second entry was not taken as a delivery although the player
    // already carried the package.
    EXPECT_EQ(m->playerScore, 0);
}

TEST_F(ContrabandTest, ThePlayersPickupBoostsAndPoliceStealItAfterASecondAndAHalf) {
    MissionHandler* m = race(3, false);
    wait(1.1f);
    // Clears any boost left from the start, so the level of 1 read below comes from the pickup.
    player->endBoost();
    enter(mine(m), player);
    EXPECT_TRUE(player->isBearer());
    EXPECT_EQ(hud->string2, "[6464DF]YOU[-] got the package!");
    EXPECT_EQ(player->boostLevel, 1);
    // The player's target is now the first drop-off; the police chase the player.
    EXPECT_EQ(mine(m)->_cachedTransform.get(), m->dropoffs_friendly[0]->transform());
    // The other side's target now rides on the carrier, so entering it means catching the player.
    // After the theft the roles swap: the player's target follows the police car and theirs moves
    // to their drop-off.
    EXPECT_EQ(theirs(m)->targetVehicle(), player);
    EXPECT_TRUE(m->dummy_dropoff_friendly->activeSelf());
    EXPECT_FALSE(m->dummy_contra->activeSelf());

    Motorcycle_Controller* police = m->getFirstAICar();
    wait(1.5f);
    enter(theirs(m), police);
    EXPECT_EQ(hud->string2, "[F83636]Police[-] stole the package!");
    EXPECT_TRUE(police->isBearer());
    EXPECT_FALSE(player->isBearer());
    EXPECT_EQ(mine(m)->targetVehicle(), police);
    EXPECT_EQ(theirs(m)->_cachedTransform.get(), m->dropoffs_others[0]->transform());
    // The player's own target does not steal it back at once.
    wait(0.5f);
    enter(mine(m), player);
    EXPECT_TRUE(police->isBearer());
    wait(0.6f);
    enter(mine(m), player);
    EXPECT_TRUE(player->isBearer());
    EXPECT_EQ(hud->string2, "[6464DF]YOU[-] have the package!");
}

TEST_F(ContrabandTest, ATeamMatesPickupGivesNoBoost) {
    MissionHandler* m = race(3, true);
    Motorcycle_Controller* mate = m->friendlies[1].get();
    // The checks make sure this is a computer-driven member of the player's team; with the player
    // here the boost of 0 below would be the wrong expectation.
    ASSERT_TRUE(mate && mate->isAI && mate->isPlayerTeam);
    wait(1.1f);
    enter(mine(m), mate);
    EXPECT_TRUE(mate->isBearer());
    EXPECT_EQ(mate->boostLevel, 0);
    EXPECT_EQ(hud->string1, TT::blue("Protect them!"));
}

TEST_F(ContrabandTest, ThreePickupsWinAfterThreeDeliveriesWithHintsBetween) {
    GameObject* panel = GameObject::create("bonus");
    auto* bonus = panel->addComponent<SimpleBonusHandler>();
    bonus->outputLabels.emplace_back(GameObject::create("label0", panel->transform())->addComponent<UILabel>());
    // Lets the bonus panel start before the race uses it.
    steps(1);
    MissionHandler* m = race(3, false);
    // A round is two entries into the same target, first at the pickup and then at the drop-off,
    // each after 1.1 s so that the pause has run out.
    for (int delivery = 1; delivery <= 3; ++delivery) {
        wait(1.1f);
        enter(mine(m), player);
        ASSERT_TRUE(player->isBearer()) << delivery;
        wait(1.1f);
        enter(mine(m), player);
        EXPECT_EQ(m->playerScore, delivery);
        EXPECT_EQ(hud->string1, MissionHandler::playerTeamName() + " +1!");
        const bool hint = bonus->labels[0].text == "Well done, next one!";
        EXPECT_EQ(hint, delivery < 3) << delivery;
        // Emptied each round; otherwise the hint from the second delivery would still be there
        // after the third, which must give none.
        bonus->labels[0].text.clear();
        if (delivery < 3) {
            EXPECT_EQ(MissionManager::currentMission.get(), m);
            // Both targets and the crate move on to the next pickup.
            const Transform* next = m->pickup_locations[static_cast<size_t>(delivery)]->transform();
            EXPECT_EQ(mine(m)->_cachedTransform.get(), next);
            EXPECT_EQ(theirs(m)->_cachedTransform.get(), next);
            EXPECT_TRUE(m->dummy_contra->activeSelf());
        }
    }
    EXPECT_FALSE(MissionManager::currentMission);
    EXPECT_FALSE(m->lastRunFailed);
    EXPECT_EQ(m->getStarStates()[2], (Stars{true, true, true, true}));
}

TEST_F(ContrabandTest, OnePickupEndsAtTheFirstDeliveryOfEitherTeam) {
    const struct {
        bool police;
        bool failed;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        MissionHandler* m = race(1, false);
        // The same two entries are played by either side, each in its own target; who carries
        // decides whether the run counts as failed.
        Motorcycle_Controller* carrier = c.police ? m->getFirstAICar() : player;
        wait(1.1f);
        enter(c.police ? theirs(m) : mine(m), carrier);
        wait(1.1f);
        enter(c.police ? theirs(m) : mine(m), carrier);
        EXPECT_FALSE(MissionManager::currentMission) << c.police;
        EXPECT_EQ(m->lastRunFailed, c.failed);
        // Removed at once, as the next row builds a mission of the same name. Until then the
        // finished mission object still exists and its result can be read.
        Object::destroyImmediate(m->gameObject());
    }
}

TEST_F(ContrabandTest, ALostRaceEarnsNothingAndKeepsWhatWasHeld) {
    // Stored before the race is built, so the mission finds earlier stars in place.
    PlayerPrefs::setInt("mission_mission_contra", 6);  // stars 1 and 4 from before
    MissionHandler* m = race(1, false);
    Motorcycle_Controller* police = m->getFirstAICar();
    wait(1.1f);
    enter(theirs(m), police);
    EXPECT_EQ(hud->string2, MissionHandler::otherTeamName() + " got the contraband!");
    wait(1.1f);
    // Cleared after the pickup, so the sound checked below belongs to the delivery that ends the
    // race.
    clearSound();
    enter(theirs(m), police);
    EXPECT_FALSE(MissionManager::currentMission);
    EXPECT_TRUE(m->lastRunFailed);
    EXPECT_EQ(hud->string2, MissionHandler::otherTeamName() + " won!");
    EXPECT_EQ(hud->string1, "Mission " + TT::red("failed!"));
    EXPECT_EQ(lastSound(), sound(Sounds::police_doitnow));
    EXPECT_FALSE(m->carArrivedLate || m->othersFinishedFirst);
    EXPECT_EQ(m->getStarStates()[2], Stars{});
    // Entry 0 still shows the stars held from before, while entry 2 above is empty for this run;
    // the stored number must not change either.
    EXPECT_EQ(m->getStarStates()[0], (Stars{true, false, false, true}));
    EXPECT_EQ(PlayerPrefs::getInt("mission_mission_contra"), 6);
}

TEST_F(ContrabandTest, NonTeamVehiclesAndChaseTargetsChangeNothing) {
    MissionHandler* m = race(3, false);
    Motorcycle_Controller* traffic = spawn(vehicle_catalogue::vehicleTemplates()[0], {30, 0, 0});
    traffic->isAI = true;
    // Past the opening pause, so the silence that follows is due to the vehicle belonging to no
    // team and not to the delay.
    wait(1.1f);
    clearSound();
    enter(mine(m), traffic);
    EXPECT_EQ(lastSound(), -1);
    EXPECT_EQ(m->currentState(), State::state_get_contraband);
    MissionManager::cancelMission();

    MissionHandler* chase = build({}, "mission_chase");
    startAndPlay(chase);
    wait(1.1f);
    clearSound();
    // Hands the hit to the mission directly, without the trigger, so it is the mission itself that
    // has to ignore it in a chase.
    chase->teamHitTarget(chase->playerTarget.get(), player);
    EXPECT_EQ(lastSound(), -1);
    EXPECT_FALSE(player->isBearer());
    EXPECT_EQ(chase->currentState(), State::state_get_contraband);
}

}  // namespace
}  // namespace mission_test
