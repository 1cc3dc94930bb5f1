// Breakable parts, the racers' trails and the police sirens.

#include "engine/render/lens_flare.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_sprite.h"
#include "tests/vehicles/component_fixture.h"
#include "vehicles/monitor_joint.h"
#include "vehicles/police_sirens.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_trails.h"

namespace vehicle_test {
namespace {

// Shared set-up for the tests on parts, trails and sirens. Each test spawns cars, drives them
// through the controller's own calls and reads the results from the components hanging under the
// car. Most rely on `steps`, where one step is 0.02 s; the trail and flame tests call
// `fixedUpdate` by hand instead.
class PartsTest : public ComponentTest {
protected:
    // The base fixture is set up first, then the ground and the filled catalogue, so all three are
    // in place before a test calls `spawn`.
    void SetUp() override {
        ComponentTest::SetUp();
        car_template::buildFlatTestGround(400.0f);
        catalogue_ = GameObject::create("VehicleManager")->addComponent<VehicleManager>();
        vehicle_catalogue::fillCatalogue(*catalogue_);
    }

    // Returns a copy of the car's list as plain pointers, leaving out empty entries. A caller can
    // keep the copy across a hit and a restore, or destroy parts while walking it, without
    // touching `breakableParts` itself. The pointers own nothing.
    static std::vector<MonitorJoint*> parts(Motorcycle_Controller* car) {
        std::vector<MonitorJoint*> out;
        for (const auto& p : car->breakableParts)
            if (p) out.push_back(p.get());
        return out;
    }

    VehicleManager* catalogue_ = nullptr;
};

TEST_F(PartsTest, AHardRaceHitBreaksEveryPartWhichVanishesFourSecondsLater) {
    Motorcycle_Controller* car = spawn("car_1");
    race(car, RaceHandler::RaceState::PLAYING);
    // The parts need these steps to reach STATE_NORMAL, the state the test wants them in before
    // the hit.
    steps(2);
    const std::vector<MonitorJoint*> all = parts(car);
    ASSERT_EQ(all.size(), 6u);
    for (MonitorJoint* p : all) ASSERT_EQ(p->myState, MonitorJoint::JointState::STATE_NORMAL);

    car->notifyBreakage(nullptr);
    // Breaking takes effect within the call, with no step in between: the part leaves the car's
    // hierarchy and has a Rigidbody of its own.
    for (MonitorJoint* p : all) {
        EXPECT_EQ(p->myState, MonitorJoint::JointState::STATE_BROKEN);
        EXPECT_EQ(p->transform()->parent(), nullptr);
        EXPECT_NE(p->getComponent<Rigidbody>(), nullptr);
    }
    steps(195);  // 3.9 s
    for (MonitorJoint* p : all) EXPECT_TRUE(p->gameObject()->activeSelf());
    // 195 steps plus these 10 make 4.1 s, so the two checks bracket the four-second mark with 0.1
    // s on either side.
    steps(10);
    for (MonitorJoint* p : all) EXPECT_FALSE(p->gameObject()->activeSelf());

    // Restored after vanishing, a part breaks again at the next hit.
    car->nativeRestore();
    // A restore leaves a part in STATE_INIT, as the next test shows. This one step takes it on to
    // STATE_NORMAL, from which it can break again.
    steps(1);
    for (MonitorJoint* p : all) {
        EXPECT_EQ(p->myState, MonitorJoint::JointState::STATE_NORMAL);
        EXPECT_EQ(p->transform()->parent(), car->transform());
    }
    car->notifyBreakage(nullptr);
    for (MonitorJoint* p : all) EXPECT_EQ(p->myState, MonitorJoint::JointState::STATE_BROKEN);
}

TEST_F(PartsTest, ARestoreTwoSecondsAfterTheHitPutsThemAllBackWhereTheyWere) {
    Motorcycle_Controller* car = spawn("car_1");
    race(car, RaceHandler::RaceState::PLAYING);
    steps(2);
    MonitorJoint* mirror = nullptr;
    for (MonitorJoint* p : parts(car))
        if (p->name() == "Mirror_Left") mirror = p;
    ASSERT_NE(mirror, nullptr);
    // The position is local to the car, so it can be compared after the part has been put back
    // under the car, wherever the car stands by then.
    const Vector3 place = mirror->transform()->localPosition();
    car->notifyBreakage(nullptr);
    // 100 steps are 2 s, half of the four seconds, so the parts are restored while still broken
    // and visible.
    steps(100);
    car->nativeRestore();
    for (MonitorJoint* p : parts(car)) {
        // No step runs after the restore, so this sees the state the call itself leaves behind:
        // the parent is back and the Rigidbody is already gone.
        EXPECT_EQ(p->myState, MonitorJoint::JointState::STATE_INIT);
        EXPECT_EQ(p->transform()->parent(), car->transform());
        EXPECT_EQ(p->getComponent<Rigidbody>(), nullptr);
    }
    EXPECT_EQ(mirror->transform()->localPosition(), place);
}

TEST_F(PartsTest, PartsDestroyedAtARaceEndAreDroppedAndOutsideARaceNothingBreaks) {
    Motorcycle_Controller* car = spawn("car_1");
    steps(2);
    car->notifyBreakage(nullptr);  // no race: nothing
    for (MonitorJoint* p : parts(car)) EXPECT_EQ(p->myState, MonitorJoint::JointState::STATE_NORMAL);

    race(car, RaceHandler::RaceState::PLAYING);
    car->notifyBreakage(nullptr);
    // The list now refers to destroyed parts. The restore has to cope with that and remove the
    // entries, which is why the check below asks for an empty list and does not go through
    // `parts`, which would hide empty entries.
    for (MonitorJoint* p : parts(car)) Object::destroyImmediate(p->gameObject());
    car->nativeRestore();
    EXPECT_TRUE(car->breakableParts.empty());
}

TEST_F(PartsTest, AComputerCarLosesItsPartsWhenSpawned) {
    Motorcycle_Controller* rival = spawn("opponent_car_1");
    steps(1);
    EXPECT_TRUE(rival->gameObject()->getComponentsInChildren<MonitorJoint>(true).empty());
    EXPECT_TRUE(rival->breakableParts.empty());
}

TEST_F(PartsTest, ThePickupsBedCoverIsThePlayersOnlyAndItsAxleFollowsTheRearWheels) {
    Motorcycle_Controller* mine = spawn("car_3");
    Motorcycle_Controller* theirs = spawn("opponent_car_3", {10, 0, 0});
    // Both cars carry the same `carId`, so the id cannot be what decides whether the cover's
    // collider is on.
    ASSERT_EQ(theirs->carId, "car_3");
    steps(1);
    auto cover = [](Motorcycle_Controller* car) {
        return car->transform()->find("BedCover")->gameObject()->getComponent<Collider>();
    };
    EXPECT_TRUE(cover(mine)->enabled());
    EXPECT_FALSE(cover(theirs)->enabled());

    steps(30);
    Transform* axle = mine->transform()->find("RearAxle");
    Transform* left = mine->transform()->find("WheelMeshRL");
    Transform* right = mine->transform()->find("WheelMeshRR");
    // The axle sits on the left rear wheel and points at the right one. A dot product of 1 between
    // two unit vectors means they have the same direction.
    EXPECT_NEAR((axle->position() - left->position()).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(Vector3::dot(axle->forward(), (right->position() - left->position()).normalized()), 1.0f, 1e-4f);
}

TEST_F(PartsTest, TailLightsShineWhileBraking) {
    Motorcycle_Controller* car = spawn("car_1");
    // The test supplies the input itself through `setValues`, so CarMain is switched off first.
    car->getComponent<CarMain>()->setEnabled(false);
    steps(2);
    MonitorJoint* light = nullptr;
    for (MonitorJoint* p : parts(car))
        if (p->hasLight) light = p;
    ASSERT_NE(light, nullptr);
    // The third value at 1 lights the lamp to its full `initialIntensity`; with that value at 0
    // and the first at 1, it goes dark one step later.
    car->setValues(0, 0, 1, 0);
    steps(1);
    EXPECT_FLOAT_EQ(light->myFlare->brightness, light->initialIntensity);
    car->setValues(1, 0, 0, 0);
    steps(1);
    EXPECT_FLOAT_EQ(light->myFlare->brightness, 0.0f);
}

TEST_F(PartsTest, WheelTrailsShowSmokeOrTrailByDriftAndBoostLevel) {
    Motorcycle_Controller* car = spawn("car_1");
    car->makeCompetitor(0, 0);
    std::vector<WheelTrail*> trails = car->gameObject()->getComponentsInChildren<WheelTrail>();
    ASSERT_EQ(trails.size(), 4u);
    WheelTrail* trail = trails[0];
    // Boost level decides before drift does. Level 0 gives smoke when drifting and nothing
    // otherwise; from level 1 up the streak replaces the smoke, drifting or not, as the row with
    // level 3 and no drift shows. Particle emission goes with the streak, not with the smoke.
    const struct {
        bool drifting;
        int level;
        bool smoke, streak;
    } cases[] = {{true, 0, true, false}, {true, 1, false, true}, {true, 2, false, true}, {false, 3, false, true},
                 {false, 0, false, false}};
    for (const auto& c : cases) {
        car->wheelFLdown = car->wheelFRdown = car->wheelRLdown = car->wheelRRdown = true;
        car->drifting = c.drifting;
        car->boostLevel = c.level;
        // Calling the update directly runs this one trail once per row, so no other component can
        // change the flags set just above.
        trail->fixedUpdate();
        EXPECT_EQ(trail->cachedParticleRenderer->enabled(), c.smoke) << c.drifting << " " << c.level;
        EXPECT_EQ(trail->cachedTrailRenderer->enabled(), c.streak) << c.drifting << " " << c.level;
        EXPECT_EQ(trail->cachedParticleSystem->enableEmission, c.streak) << c.drifting << " " << c.level;
    }
    // Off the ground the wheel effects end at once.
    car->wheelRRdown = false;
    trail->fixedUpdate();
    EXPECT_FALSE(trail->cachedTrailRenderer->enabled());
    EXPECT_EQ(car->gameObject()->getComponentsInChildren<BoostTrail>().size(), 2u);
    EXPECT_EQ(car->gameObject()->getComponentsInChildren<WindTrail>().size(), 1u);
    EXPECT_NE(car->competitor.get(), nullptr);
    EXPECT_NE(car->transform()->find("hud_spawn"), nullptr);
}

TEST_F(PartsTest, BoostFlamesTurnYellowOverASecondInTheirOwnColourAndAComputerCarNeverFlares) {
    Motorcycle_Controller* car = spawn("car_1");
    Motorcycle_Controller* rival = spawn("opponent_car_1", {10, 0, 0});
    car->makeCompetitor(0, 0);
    rival->makeCompetitor(1, 1);
    BoostTrail* mine = car->gameObject()->getComponentsInChildren<BoostTrail>().front();
    BoostTrail* theirs = rival->gameObject()->getComponentsInChildren<BoostTrail>().front();
    car->boostLevel = 2;
    car->setBoostTime(3.0f);
    for (int i = 0; i < 10; ++i) mine->fixedUpdate();  // 0.2 s
    rival->setBoostTime(3.0f);
    // The rival's flame runs to full yellow before the player's colour is read. If the two shared
    // a material, the player's blue would read 4/255 here instead of about 0.803.
    for (int i = 0; i < 50; ++i) theirs->fixedUpdate();  // 1 s
    EXPECT_TRUE(mine->innerRender->enabled());
    EXPECT_TRUE(mine->innerFlare->enabled());
    // A fifth of the way from blue (b = 1) to yellow (b = 4/255).
    EXPECT_NEAR(mine->innerRender->material()->color().b, 1.0f - 0.2f * (1.0f - 4.0f / 255.0f), 1e-4f);
    EXPECT_TRUE(theirs->innerRender->enabled());
    // The rival still shows its flame; the flare is the part that stays off.
    EXPECT_FALSE(theirs->innerFlare->enabled());
    EXPECT_NEAR(theirs->innerRender->material()->color().b, 4.0f / 255.0f, 1e-3f);
}

TEST_F(PartsTest, TheSirensBlinkToTheirPatternAndTogglingTwiceChangesNothing) {
    Motorcycle_Controller* police = spawn("car_4");
    auto* sirens = police->getComponentInChildren<policeSirens>();
    ASSERT_NE(sirens, nullptr);
    EXPECT_EQ(policeSirens::Instance.get(), sirens);
    EXPECT_FALSE(sirens->quibp_enabled);
    sirens->ToggleSirens();
    ASSERT_TRUE(sirens->quibp_enabled);
    EXPECT_TRUE(sirens->Sirens[0]->enabled());
    EXPECT_TRUE(sirens->sirenAudio->enabled());
    // Pattern 1: every light toggles every 0.2 s, not every frame.
    const float before = sirens->Sirens[5]->brightness;
    steps(5);
    EXPECT_FLOAT_EQ(sirens->Sirens[5]->brightness, before);
    // Together with the 5 steps before, this makes 11 steps or 0.22 s: past the first toggle at
    // 0.2 s and well before the second at 0.4 s, which would bring the old brightness back.
    steps(6);
    EXPECT_NE(sirens->Sirens[5]->brightness, before);
    // The first call turns the sirens off and the second turns them on again, so the lights must
    // come back as well as the flag.
    sirens->ToggleSirens();
    sirens->ToggleSirens();
    EXPECT_TRUE(sirens->quibp_enabled);
    EXPECT_TRUE(sirens->Sirens[0]->enabled());

    // A number with no pattern takes pattern 1 with one log line.
    EXPECT_FLOAT_EQ(policeSirens::patternValue(0, 3), policeSirens::patternValue(1, 3));
    EXPECT_FLOAT_EQ(policeSirens::patternValue(6, 5), 0.5f);
    EXPECT_FLOAT_EQ(policeSirens::patternValue(5, 0), 0.0f);
}

TEST_F(PartsTest, TheSirenButtonShowsOnlyWhileThePlayerHasSirens) {
    GameObject* button = GameObject::create("siren_button");
    auto* sprite = button->addComponent<UISprite>();
    button->addComponent<sirenButton>();
    // The button exists before any car with sirens, so this step shows its hidden state. It is
    // stepped again after the spawn because its alpha follows during an update.
    steps(1);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.0f);
    spawn("car_4");
    steps(1);
    EXPECT_FLOAT_EQ(sprite->alpha(), 1.0f);
    // The press is delivered by method name, so renaming `onPress` would break this without a
    // compile error.
    button->sendMessage("onPress", true);
    EXPECT_TRUE(policeSirens::Instance->quibp_enabled);
}

}  // namespace
}  // namespace vehicle_test
