// The animator on a small procedural rig: clip playback under each wrap mode,
// cross-fades and the queue, parameter blends and the two-bone IK pass.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/scene/animation.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace {

using namespace engine;

// A figure with one arm: shoulder at (0, 1.5, 0), elbow 0.3 m and hand 0.6 m
// out along +x, bent a little forward at the elbow so the bend plane is known.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::resetForTests();
        Log::setConsoleOutput(false);
        root = GameObject::create("figure");
        shoulder = GameObject::create("shoulder", root->transform())->transform();
        shoulder->setLocalPosition({0, 1.5f, 0});
        elbow = GameObject::create("elbow", shoulder)->transform();
        elbow->setLocalPosition({0.3f, 0, 0.02f});
        hand = GameObject::create("hand", elbow)->transform();
        hand->setLocalPosition({0.3f, 0, -0.02f});
        animator = root->addComponent<Animator>();
    }
    void TearDown() override {
        Engine::resetForTests();
        Log::setConsoleOutput(true);
    }

    // A clip turning the shoulder about y from `from` to `to` degrees over one second.
    static AnimationClipPtr swing(const std::string& name, float from, float to, WrapMode mode) {
        auto clip = std::make_shared<AnimationClip>(name, 1.0f, mode);
        clip->rotation("shoulder", 0.0f, Vector3(0, from, 0)).rotation("shoulder", 1.0f, Vector3(0, to, 0));
        return clip;
    }
    float shoulderYaw() const {
        const float y = shoulder->localEulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }

    GameObject* root = nullptr;
    Transform *shoulder = nullptr, *elbow = nullptr, *hand = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimationTest, WrapModesMapPlayedTimeOntoTheClip) {
    const struct {
        WrapMode mode;
        float played;
        float expectedYaw;  // 0 at the start, 90 at the end
        bool playing;
    } cases[] = {
        {WrapMode::Loop, 1.25f, 22.5f, true},
        {WrapMode::PingPong, 1.25f, 67.5f, true},
        {WrapMode::ClampForever, 1.25f, 90.0f, true},
        {WrapMode::Once, 1.25f, 90.0f, false},  // ended, last pose held
        {WrapMode::Once, 0.5f, 45.0f, true},
    };
    for (const auto& c : cases) {
        animator->addClip(swing("Swing", 0.0f, 90.0f, c.mode));
        ASSERT_TRUE(animator->play("Swing"));
        animator->sample(c.played);
        EXPECT_NEAR(shoulderYaw(), c.expectedYaw, 0.05f) << static_cast<int>(c.mode) << " at " << c.played;
        EXPECT_EQ(animator->isPlaying("Swing"), c.playing) << static_cast<int>(c.mode);
    }
}

TEST_F(AnimationTest, CrossFadeBlendsFromTheOldPoseAndQueuedClipsWaitForTheEnd) {
    animator->addClip(swing("Idle", 0.0f, 0.0f, WrapMode::Loop));
    animator->addClip(swing("Walk", 60.0f, 60.0f, WrapMode::Loop));
    animator->addClip(swing("Attack01", -40.0f, -40.0f, WrapMode::Once));
    animator->play("Idle");
    animator->sample(0.1f);
    EXPECT_NEAR(shoulderYaw(), 0.0f, 0.05f);

    ASSERT_TRUE(animator->crossFade("Walk", 0.4f));
    animator->sample(0.2f);  // half way through the fade
    EXPECT_NEAR(shoulderYaw(), 30.0f, 0.1f);
    EXPECT_TRUE(animator->isPlaying("Walk"));
    EXPECT_FALSE(animator->isPlaying("Idle"));
    animator->sample(0.3f);
    EXPECT_NEAR(shoulderYaw(), 60.0f, 0.05f);

    // Queued behind a looping clip: starts at the end of Walk's cycle (t = 1 s), not before.
    ASSERT_TRUE(animator->crossFadeQueued("Attack01", 0.0f));
    animator->sample(0.4f);  // Walk at 0.9 s
    EXPECT_TRUE(animator->isPlaying("Walk"));
    animator->sample(0.2f);  // Walk at 1.1 s: its cycle ended
    EXPECT_TRUE(animator->isPlaying("Attack01"));
    EXPECT_NEAR(shoulderYaw(), -40.0f, 0.05f);
    animator->crossFadeQueued("Idle", 0.0f);
    animator->sample(1.2f);  // Attack01 (Once) ran out: Idle follows
    EXPECT_TRUE(animator->isPlaying("Idle"));

    // An unknown clip is refused, and reported once.
    LogCapture log;
    EXPECT_FALSE(animator->crossFade("Dance"));
    EXPECT_FALSE(animator->play("Dance"));
    EXPECT_EQ(log.count("no clip \"Dance\""), 1);
    EXPECT_TRUE(animator->isPlaying("Idle"));
}

TEST_F(AnimationTest, ParameterBlendsLayClipsOverTheBase) {
    animator->addClip(swing("Base", 0.0f, 0.0f, WrapMode::Loop));
    animator->addClip(swing("Right", 80.0f, 80.0f, WrapMode::Loop));
    auto air = std::make_shared<AnimationClip>("Air", 0.0f);
    air->position("shoulder", 0.0f, {0, 2.0f, 0});
    animator->addClip(air);
    animator->addFloatBlend("Right", "right", 0.0f, -40.0f);  // negative values lean it in
    animator->addBoolBlend("Air", "grounded", false);
    animator->boolBlendTime = 0.2f;
    animator->play("Base");

    const struct {
        float right;
        float yaw;
    } ramp[] = {{0.0f, 0.0f}, {-10.0f, 20.0f}, {-20.0f, 40.0f}, {-60.0f, 80.0f}, {15.0f, 0.0f}};
    animator->setBool("grounded", true);
    for (const auto& r : ramp) {
        animator->setFloat("right", r.right);
        animator->sample(0.02f);
        EXPECT_NEAR(shoulderYaw(), r.yaw, 0.1f) << "right " << r.right;
    }
    EXPECT_NEAR(shoulder->localPosition().y, 1.5f, 1e-4f);  // grounded: the rest height

    // Off the ground the bool blend eases in over 0.2 s.
    animator->setBool("grounded", false);
    animator->sample(0.1f);
    EXPECT_NEAR(shoulder->localPosition().y, 1.75f, 1e-3f);
    animator->sample(0.1f);
    EXPECT_NEAR(shoulder->localPosition().y, 2.0f, 1e-3f);

    LogCapture log;
    animator->setFloat("right", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.count("not finite"), 1);
    EXPECT_FLOAT_EQ(animator->getFloat("right"), 15.0f);
}

TEST_F(AnimationTest, TwoBoneIKPutsTheHandOnItsGoalAndWeightsBlendAndClamp) {
    animator->setLimb(AvatarIKGoal::RightHand, shoulder, elbow, hand);
    const Vector3 goal(0.35f, 1.7f, 0.25f);  // within the arm's 0.6 m reach
    const Vector3 posedHand(0.6f, 1.5f, 0.0f);  // where the rest pose holds it
    float weight = 1.0f;
    animator->setIKPass([&](Animator& a) {
        a.setIKPosition(AvatarIKGoal::RightHand, goal);
        a.setIKPositionWeight(AvatarIKGoal::RightHand, weight);
    });
    animator->sample(0.02f);
    EXPECT_LT((hand->position() - goal).magnitude(), 1e-3f);
    // The bones keep their lengths and the elbow keeps its side (+z, forward).
    EXPECT_NEAR((elbow->position() - shoulder->position()).magnitude(), 0.3007f, 1e-3f);
    EXPECT_NEAR((hand->position() - elbow->position()).magnitude(), 0.3007f, 1e-3f);
    EXPECT_GT(elbow->position().z, 0.0f);

    // Each pose starts again from the clips: half the weight goes half way.
    weight = 0.5f;
    animator->sample(0.02f);
    const Vector3 halfway = Vector3::lerp(posedHand, goal, 0.5f);
    EXPECT_LT((hand->position() - halfway).magnitude(), 1e-3f);

    // Weights are clamped: below 0 nothing moves, above 1 counts as 1.
    weight = -0.4f;
    animator->sample(0.02f);
    EXPECT_FLOAT_EQ(animator->getIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
    EXPECT_LT((hand->position() - posedHand).magnitude(), 1e-5f);
    weight = 3.0f;
    animator->sample(0.02f);
    EXPECT_FLOAT_EQ(animator->getIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);

    // Out of reach the arm points straight at the goal.
    const Vector3 far(2.0f, 1.5f, 0.0f);
    animator->setIKPass([&](Animator& a) {
        a.setIKPosition(AvatarIKGoal::RightHand, far);
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
    });
    animator->sample(0.02f);
    EXPECT_NEAR(hand->position().y, 1.5f, 1e-3f);
    EXPECT_NEAR(hand->position().x, 0.6f, 2e-3f);
}

TEST_F(AnimationTest, AFigureCarriedAlongKeepsItsSolvedPoseAndFollowsGoalsThatMoveOnIt) {
    // A grip fixed to the figure's own frame, the way a bike carries its rider.
    animator->setLimb(AvatarIKGoal::RightHand, shoulder, elbow, hand);
    Vector3 grip(0.35f, 1.7f, 0.25f);
    animator->setIKPass([&](Animator& a) {
        a.setIKPosition(AvatarIKGoal::RightHand, root->transform()->transformPoint(grip));
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
    });
    for (int i = 0; i < 20; ++i) {
        root->transform()->setPositionAndRotation({i * 0.7f, 0.0f, i * 0.3f}, Quaternion::euler(0, i * 9.0f, i * 1.5f));
        animator->sample(0.02f);
        EXPECT_LT((hand->position() - root->transform()->transformPoint(grip)).magnitude(), 1e-3f) << i;
    }
    // The grip moves on the figure (a handlebar turning): the hand goes with it.
    for (int i = 0; i < 10; ++i) {
        grip = grip + Vector3(-0.01f, 0.0f, 0.005f);
        animator->sample(0.02f);
        EXPECT_LT((hand->position() - root->transform()->transformPoint(grip)).magnitude(), 1e-3f) << i;
    }
}

TEST_F(AnimationTest, TheFramePosesOnlyAnEnabledAnimatorAndCopiesPlayOnTheirOwnRig) {
    animator->addClip(swing("Swing", 0.0f, 90.0f, WrapMode::ClampForever));
    animator->play("Swing");
    int passes = 0;
    animator->setIKPass([&](Animator&) { ++passes; });
    Engine::runFrame(0.25f);
    Engine::runFrame(0.25f);
    EXPECT_NEAR(shoulderYaw(), 45.0f, 0.5f);
    EXPECT_EQ(passes, 2);

    animator->setEnabled(false);
    Engine::runFrame(0.25f);
    EXPECT_NEAR(shoulderYaw(), 45.0f, 0.5f);
    EXPECT_EQ(passes, 2);

    // A copy plays on its own bones, and without the original's IK pass.
    GameObject* copy = Object::instantiate(root);
    auto* copied = copy->getComponent<Animator>();
    copied->setEnabled(true);
    copied->play("Swing");
    copied->sample(1.0f);
    EXPECT_NEAR(copy->transform()->find("shoulder")->localEulerAngles().y, 90.0f, 0.05f);
    EXPECT_NEAR(shoulderYaw(), 45.0f, 0.5f);
    EXPECT_EQ(passes, 2);
}

}  // namespace
