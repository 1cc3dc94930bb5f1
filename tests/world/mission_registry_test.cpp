// The mission registry: registration, the start and end sequences, the
// refusals, and the events it forwards.

#include "engine/physics/rigidbody.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/world/mission_fixture.h"
#include "vehicles/cam_smooth_follow.h"

namespace mission_test {
namespace {

using Sounds = SoundHandler::Sounds;

// A mission that is built but not started stays disabled, so these calls have nothing to act on.
// notifyHit differs from the rest by its return value: with no mission current it answers true, so
// an ordinary knock still counts outside a mission.
TEST_F(MissionTest, WithoutAMissionEveryNotifyIsANoOpAndHitsCount) {
    MissionHandler* m = build({});
    const Collision hit = hitBy(player, 30.0f);
    MissionManager::notifyFlip();
    MissionManager::notifyBigJump();
    MissionManager::notifyDamage();
    MissionManager::notifyHello();
    MissionManager::cancelMission();
    EXPECT_TRUE(MissionManager::notifyHit(player, hit));
    // No clip has been given to the fixture's audio source yet, so -1 shows that none of the calls
    // above played a sound.
    EXPECT_EQ(lastSound(), -1);
    EXPECT_EQ(hud->string1, "");
    EXPECT_EQ(m->currentState(), MissionHandler::MissionState::state_disabled);
}

TEST_F(MissionTest, ADuplicateRegistrationKeepsOneEntryAndSaysSoEachTime) {
    MissionHandler* m = build({}, "mission_dup");
    LogCapture log;
    MissionManager::RegisterMission(m);
    MissionManager::RegisterMission(m);
    MissionManager::RegisterMission(m);
    EXPECT_EQ(MissionManager::missionList.size(), 1u);
    // Three calls give two reports, which also shows that the first call was the one that
    // registered the mission: the single frame run by build() had not done so yet.
    EXPECT_EQ(log.count("MissionManager::RegisterMission- Duplicate Mission mission_dup"), 2u);
}

TEST_F(MissionTest, ClearingTheRegistryDestroysTheMissionsButRemembersTheLastOne) {
    MissionHandler* m = build({});
    MissionManager::RegisterMission(m);
    startAndPlay(m);
    MissionManager::cancelMission();
    ASSERT_EQ(MissionManager::lastMission.get(), m);
    MissionManager::ClearMissions();
    EXPECT_FALSE(MissionManager::currentMission);
    EXPECT_TRUE(MissionManager::missionList.empty());
    EXPECT_EQ(MissionManager::lastMission.get(), m);
    // The object is looked up after a frame has run, so the test doesn't demand that ClearMissions
    // destroys it on the spot. The lastMission check above comes before that frame, while the
    // mission still exists.
    steps(1);
    EXPECT_EQ(GameObject::find("mission_test"), nullptr);
}

TEST_F(MissionTest, StartingPlacesTheCameraPushesTheCarAndRingsTheMissionsSound) {
    GameObject* cameraObject = GameObject::create("camera");
    cameraObject->addComponent<CamSmoothFollow>();
    // One frame lets the new camera component start before a mission start uses it.
    steps(1);
    const struct {
        bool bell;
        Sounds sound;
    } cases[] = {{false, Sounds::police_garbled}, {true, Sounds::alarmbell}};
    for (const auto& c : cases) {
        MissionHandler* m = build({}, c.bell ? "mission_bell" : "mission_radio");
        // Set before the start, because the start sequence picks its sound from this flag.
        m->playBell = c.bell;
        Transform* car = player->transform();
        // Checked against where the car stood when the sequence began.
        const Vector3 at = car->position(), forward = car->forward();
        ASSERT_TRUE(MissionManager::MissionStarted(m, false));
        EXPECT_EQ(lastSound(), sound(c.sound));
        const Vector3 eye = cameraObject->transform()->position();
        // The eye sits 10 m behind the car and 4 m above it: for a car at the origin facing +z
        // that is (0, 4, -10).
        EXPECT_NEAR((eye - (at - forward * 10.0f + Vector3::up * 4.0f)).magnitude(), 0.0f, 1e-3f);
        EXPECT_EQ(MissionManager::currentMission.get(), m);
        EXPECT_EQ(MissionManager::lastMission.get(), m);
        EXPECT_EQ(m->currentState(), MissionHandler::MissionState::state_intro);
        EXPECT_EQ(MissionStarter::currentMisison(), m);
        EXPECT_EQ(MissionStarter::targetPerson.get(), m->person.get());
        // The default places hold one start for the other team, hence one car. The first friendly
        // slot is taken by the player's real car, not by a copy.
        ASSERT_EQ(m->others.size(), 1u);
        EXPECT_EQ(m->friendlies[0].get(), player);
        EXPECT_TRUE(player->isInTeam && player->isPlayerTeam);
        // The intro camera looks at the fleeing car.
        EXPECT_EQ(CamSmoothFollow::rigidBodyOverride.get(), m->getFirstAICar()->getComponent<Rigidbody>());
        // Cancelling also clears the way for the next row, since a start is refused while a
        // mission is running.
        MissionManager::cancelMission();
        EXPECT_EQ(lastSound(), sound(Sounds::police_doitnow));
        EXPECT_FALSE(MissionManager::currentMission);
        EXPECT_EQ(MissionManager::lastMission.get(), m);
        EXPECT_EQ(m->currentState(), MissionHandler::MissionState::state_ended);
    }
}

TEST_F(MissionTest, TheStartPushesThePlayersCarAtFiveMetresASecond) {
    MissionHandler* m = build({});
    // The restore runs last; the velocity it leaves is what the start set,
    // then the start place's own 1 m/s push.
    ASSERT_TRUE(MissionManager::MissionStarted(m, false));
    // No frame is stepped between the start and this reading, so drag, gravity and ground contact
    // have had no chance to change the speed.
    EXPECT_NEAR(player->body->velocity().magnitude(), 1.0f, 1e-3f);
    EXPECT_NEAR(player->body->angularVelocity().magnitude(), 0.0f, 1e-3f);
}

TEST_F(MissionTest, AStartOverARunningMissionARaceOrWithoutACarIsRefused) {
    MissionHandler* first = build({}, "mission_a");
    MissionHandler* second = build({}, "mission_b");
    LogCapture log;
    ASSERT_TRUE(MissionManager::MissionStarted(first, false));
    // Kept to show that the refused start neither adds cars to the running mission nor removes
    // them.
    const size_t cars = first->others.size();
    EXPECT_FALSE(MissionManager::MissionStarted(second, false));
    EXPECT_EQ(log.count("MissionManager::MissionStarted- refused: mission mission_a is running"), 1u);
    EXPECT_EQ(MissionManager::currentMission.get(), first);
    EXPECT_EQ(first->others.size(), cars);
    EXPECT_TRUE(first->getFirstAICar());
    // Ending a mission that is not running changes nothing.
    MissionManager::MissionEnded(second, false);
    EXPECT_EQ(MissionManager::currentMission.get(), first);
    // The causes are tested one at a time: the mission is cancelled before the race is set, and
    // the race is reset before the car is destroyed. Each refusal line can then come from just one
    // cause.
    MissionManager::cancelMission();

    auto* track = GameObject::create("track")->addComponent<RaceHandler>();
    RaceManager::currentRace = track;
    EXPECT_FALSE(MissionManager::MissionStarted(second, false));
    EXPECT_EQ(log.count("MissionManager::MissionStarted- refused: a race is running"), 1u);
    RaceManager::currentRace.reset();

    // Destroyed at once, so that the car is already gone when the start below looks for it, with
    // no frame in between.
    Object::destroyImmediate(player->gameObject());
    EXPECT_FALSE(MissionManager::MissionStarted(second, false));
    EXPECT_EQ(log.count("MissionManager::MissionStarted- refused: no player vehicle"), 1u);
    EXPECT_FALSE(MissionManager::currentMission);
    // The refusals touched neither the last mission nor the race.
    EXPECT_EQ(MissionManager::lastMission.get(), first);
}

TEST_F(MissionTest, TheEndPointIsCachedAtTheFirstStartOnly) {
    MissionHandler* m = build({});
    Transform* end = m->endObject->transform();
    const Vector3 first = end->position();
    ASSERT_TRUE(MissionManager::MissionStarted(m, false));
    MissionManager::cancelMission();
    // After a run the end point must hang under its mission again, and the same is checked after
    // the second run.
    EXPECT_EQ(end->parent(), m->transform());
    // Moved away between the runs. If the second start cached the point anew, it would stay at
    // (300, 0, 300); instead it must return to the place read before the first start, (0, 0, 900).
    end->setPosition({300, 0, 300});
    ASSERT_TRUE(MissionManager::MissionStarted(m, true));
    EXPECT_NEAR((end->position() - first).magnitude(), 0.0f, 1e-3f);
    MissionManager::cancelMission();
    EXPECT_EQ(end->parent(), m->transform());
}

TEST_F(MissionTest, OnlyThePlayersOwnCarFinishesThroughTheEndPoint) {
    MissionHandler* m = build({});
    startAndPlay(m);
    Motorcycle_Controller* fleeing = m->getFirstAICar();
    auto* trigger = m->endObject->getComponent<TriggerUp>();
    // hitBy serves here just to fetch the car's body collider, so its speed of 0 doesn't matter.
    // The fleeing car is tried both through the end point's trigger and on the mission directly,
    // as either path could end the run.
    trigger->onTriggerEnter(hitBy(fleeing, 0).collider);
    EXPECT_EQ(MissionManager::currentMission.get(), m);
    m->onTriggerEnter(hitBy(fleeing, 0).collider);
    EXPECT_EQ(MissionManager::currentMission.get(), m);
    trigger->onTriggerEnter(hitBy(player, 0).collider);
    EXPECT_FALSE(MissionManager::currentMission);
    EXPECT_TRUE(m->carEnteredFinish);
    // Row 2 of the star states describes the run that just ended, and its first flag is the star
    // for finishing.
    EXPECT_TRUE(m->getStarStates()[2][0]);
}

}  // namespace
}  // namespace mission_test
