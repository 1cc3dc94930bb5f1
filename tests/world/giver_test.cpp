// The mission giver: which clip plays at which distance, when the grid may
// show it, what frightens it, and the GO label the start shows.

#include <gtest/gtest.h>

#include "content/src/missions/giver_figure.h"
#include "core/state_manager.h"
#include "menus/quib_eval.h"
#include "engine/render/camera.h"
#include "engine/scene/animation.h"
#include "engine/ui/ui_label.h"
#include "tests/world/mission_fixture.h"
#include "vehicles/cam_effects.h"

namespace mission_test {
namespace {

// Drives the mission giver directly, without waiting for the grid: SetUp builds a mission, takes
// its giver, gives it a figure and enables it by hand. A test then places the player by writing
// the static viewpoint in CObject, lets frames pass with ticks() and reads the clip name from both
// the giver and its Animator. The viewpoint, the current mission and the camera are static state,
// so a test sets what it depends on before it looks at a result. PullOverTest builds on the same
// setup and adds a HUD and the player's car.
class GiverTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        mission = build({});
        giver = mission->person.get();
        ASSERT_NE(giver, nullptr);
        giver_figure::build(giver->transform(), giver_figure::Look::giver);
        giver->_currentlyEnabled = true;
    }
    // The player (the grid's viewpoint) `d` metres from the giver along x.
    void playerAt(float d) {
        const Vector3 at = giver->transform()->position();
        // Only x and z are written, so the distance is a horizontal one and the giver's height
        // plays no part.
        CObject::lastPlayerX = at.x + d;
        CObject::lastPlayerZ = at.z;
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // The giver ticks before the frame advances, so a distance set just before ticks() is
            // seen by the very first tick.
            giver->Tick();
            steps(1);
        }
    }
    // The figure must already be built, because the Animator sits on its visualbit child and not
    // on the giver.
    Animator* animator() { return giver->transform()->find("visualbit")->gameObject()->getComponent<Animator>(); }

    MissionHandler* mission = nullptr;
    CStartPlayer* giver = nullptr;
};

TEST_F(GiverTest, EachDistanceBandPlaysItsClipOnceTheFirstGateHasPassed) {
    playerAt(45.0f);
    ticks(5);
    playerAt(1.0f);
    ticks(5);
    EXPECT_EQ(giver->anim, "idle") << "no change in the first 0.8 s";
    // At 0.02 s a frame the 10 ticks so far are 0.2 s; these 45 bring it to 1.1 s, past the gate,
    // with the player still at 1 m.
    ticks(45);
    EXPECT_EQ(giver->anim, "idle") << "a band change, not the time, switches the clip";
    const struct {
        float distance;
        const char* clip;
    } bands[] = {{15, "female_ahoy!!"}, {30, "female_dance happy"}, {45, "female_Idle"},
                 {1, "female_talk1"}};
    // Each distance lies in another band than the one before it, starting from the 1 m where the
    // player stands now. Two neighbours in the same band would prove nothing, since only a change
    // of band switches the clip.
    for (const auto& band : bands) {
        playerAt(band.distance);
        ticks(45);
        EXPECT_EQ(giver->anim, band.clip) << band.distance << " m";
        EXPECT_EQ(animator()->currentClip(), band.clip) << band.distance << " m";
    }
    // The giver offers its mission while no mission runs.
    EXPECT_EQ(MissionStarter::_currentMission.get(), mission);
    EXPECT_EQ(MissionStarter::targetPerson.get(), giver);
}

TEST_F(GiverTest, ShownNearbyOrInViewAndNeverWhileAMissionRuns) {
    GameObject* eye = GameObject::create("eye");
    auto* camera = eye->addComponent<Camera>();
    CamEffects::currentCamera = camera;
    const Vector3 at = giver->transform()->position();
    // The eye stands on the +x side of the giver, so a yaw of 270 degrees looks along -x at it and
    // 90 degrees looks away. The viewpoint moves along with the camera, which keeps distance and
    // view in agreement.
    auto look = [&](float d, bool towards) {
        eye->transform()->setPosition({at.x + d, 1.5f, at.z});
        eye->transform()->setEulerAngles({0, towards ? 270.0f : 90.0f, 0});
        playerAt(d);
    };
    // Below 10 m the view does not matter, and at exactly 10 m it already does. In view, 80 m is
    // still shown and 80.1 m is not.
    const struct {
        float distance;
        bool towards, shown;
    } cases[] = {{9.9f, false, true}, {10.0f, false, false}, {10.0f, true, true}, {80.0f, true, true},
                 {80.1f, true, false}};
    for (const auto& c : cases) {
        look(c.distance, c.towards);
        EXPECT_EQ(giver->secondaryCheck(), c.shown) << c.distance << " m, facing it " << c.towards;
    }
    // Near and in view at once, so the running mission is the only thing left that can hide it.
    look(2.0f, true);
    MissionManager::currentMission = mission;
    EXPECT_FALSE(giver->secondaryCheck());
}

TEST_F(GiverTest, OnlyABumpAtWalkingPaceFrightensItAndItComplainsOnceInFiveSeconds) {
    playerAt(30.0f);
    // These 45 ticks take the giver past its first gate, so the move to 45 m has to show within
    // the two ticks that follow.
    ticks(45);
    playerAt(45.0f);
    ticks(2);
    ASSERT_EQ(giver->anim, "female_Idle");
    // Both ends are exclusive: 2.0 and 4.5 m/s do nothing, while 2.1 and 4.4 m/s frighten.
    const struct {
        float speed;
        bool fright;
    } bumps[] = {{2.0f, false}, {4.5f, false}, {2.1f, true}, {4.4f, true}};
    clearSound();
    // Without this a recent sound could fall within the five seconds and silence the first
    // complaint.
    giver->lastSoundTime = -10.0f;  // no greeting lately
    for (const auto& b : bumps) {
        Collision c;
        c.relativeVelocity = {0, 0, b.speed};
        giver->onCollisionEnter(c);
        EXPECT_EQ(giver->anim == CStartPlayer::kFrightClip, b.fright) << b.speed << " m/s";
        if (b.fright) {
            EXPECT_EQ(animator()->currentClip(), CStartPlayer::kFrightClip);
            // It complains at the first fright only: the second comes within 5 s.
            EXPECT_EQ(lastSound(), b.speed == 2.1f ? sound(SoundHandler::Sounds::ouch) : -1) << b.speed << " m/s";
            clearSound();
            // 60 ticks are 1.2 s: long enough for the fright to end, yet well inside the five
            // seconds, so the next fright must stay silent.
            ticks(60);  // the fright passes and the band's clip is back
            EXPECT_EQ(giver->anim, "female_Idle");
        } else {
            EXPECT_EQ(lastSound(), -1) << b.speed << " m/s";
        }
    }
}

TEST_F(GiverTest, TheGoLabelHidesItselfAboutTwoAndAHalfSecondsAfterTheStart) {
    StateManager::levelLoaded = true;
    auto* hud = GameObject::create("mission_hud")->addComponent<MissionStarter>();
    hud->goSprite = GameObject::create("go", hud->transform())->addComponent<UILabel>();
    MissionStarter::SetCurrent(giver, mission);
    // One frame lets the new HUD start before showGO() is called on it.
    steps(1);
    hud->showGO();
    EXPECT_TRUE(hud->goSprite->gameObject()->activeSelf());
    // 2.4 s and then 2.6 s bracket the moment of hiding without depending on the exact frame.
    wait(2.4f);
    EXPECT_TRUE(hud->goSprite->gameObject()->activeSelf());
    wait(0.2f);
    EXPECT_FALSE(hud->goSprite->gameObject()->activeSelf());
    EXPECT_EQ(hud->goTimer, -1.0f);
}

}  // namespace
}  // namespace mission_test

namespace mission_test {
namespace {

// Pulling over at a giver: the player's car in the giver's zone, below
// 1 m/s for a second, starts the offered mission; nothing else does.
class PullOverTest : public GiverTest {
protected:
    // The base setup must come first, as playerAt() needs the giver it creates.
    void SetUp() override {
        GiverTest::SetUp();
        StateManager::levelLoaded = true;
        hud = GameObject::create("mission_hud")->addComponent<MissionStarter>();
        MissionStarter::disableIngameInteraction = false;
        playerAt(5.0f);
    }
    // Seconds of frames with the car held at `speed` in the zone (or the
    // given vehicle standing in it).
    void hold(float seconds, float speed, Motorcycle_Controller* inZone) {
        // Adding 0.5 rounds to the nearest frame, since the division may land just under a whole
        // number: 0.9 s gives 45 frames and 0.2 s gives 10.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
            // Zone and speed are set again in every frame, so nothing the simulation does to them
            // in between can disturb the hold. The speed is set after the tick, so a new speed is
            // first seen by the tick of the next frame.
            giver->carInsideVehicle = inZone;
            giver->Tick();
            player->body->setVelocity({0, 0, speed});
            steps(1);
        }
    }
    MissionStarter* hud = nullptr;
};

TEST_F(PullOverTest, StoppingInTheZoneForASecondStartsTheMission) {
    hold(0.9f, 0.5f, player);
    EXPECT_FALSE(MissionManager::currentMission) << "not a full second yet";
    hold(0.2f, 0.5f, player);
    EXPECT_EQ(MissionManager::currentMission.get(), mission);
}

TEST_F(PullOverTest, RollingLeavingEarlyAnotherCarOrAResultScreenStartNothing) {
    hold(2.0f, 3.0f, player);
    EXPECT_FALSE(MissionManager::currentMission) << "3 m/s is no stop";
    // Together the two holds last 1.2 s, but only 0.6 s of that is in the zone.
    hold(0.6f, 0.5f, player);
    hold(0.6f, 0.5f, nullptr);
    EXPECT_FALSE(MissionManager::currentMission) << "left the zone before the second was up";
    Motorcycle_Controller* other = mission->spawnVehicle(false);
    ASSERT_NE(other, nullptr);
    hold(2.0f, 0.5f, other);
    // If the spawned car had become the player's, the hold above would have tested the wrong
    // thing.
    ASSERT_EQ(Motorcycle_Controller::playerCar(), player);
    EXPECT_FALSE(MissionManager::currentMission) << "only the player's car counts in the zone";
    Quib_Eval::doingEval = true;
    hold(2.0f, 0.5f, player);
    EXPECT_FALSE(MissionManager::currentMission) << "behind the result screen";
    Quib_Eval::doingEval = false;
    // The same car, zone and speed now start the mission, which shows that the earlier refusals
    // came from their own conditions and not from a setup that could never start one.
    hold(1.1f, 0.5f, player);
    EXPECT_EQ(MissionManager::currentMission.get(), mission);
}

}  // namespace
}  // namespace mission_test
