#include "vehicles/bike_animation.h"

#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/time.h"
#include "vehicles/bike_control.h"
#include "vehicles/camera_switch.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// km/h: faster than this the rider can be thrown, and his lean follows the bars.
constexpr float kFallSpeed = 50.0f;
constexpr float kProbeLength = 1.0f;  // m
// After take-off the grounded pose holds for 2 s of hold time counted down at
// 10 per second: about 0.2 s.
constexpr float kGroundedHold = 2.0f;
constexpr float kGroundedHoldRate = 10.0f;
constexpr float kSteerReturnRate = 10.0f;  // degrees per second back to upright
constexpr float kLeftFootFullSpeed = 30.0f;  // km/h at which the left foot is on its peg
constexpr float kLeftFootFromSpeed = 3.0f;   // km/h

bool under(const engine::Transform* t, const engine::Transform* root) {
    return t && root && (t == root || t->isChildOf(root));
}

}  // namespace

bool BikeAnimation::seated() const {
    const engine::Transform* rider = player.get();
    return rider && rider->parent();
}

void BikeAnimation::DisableRagdoll(bool active) {
    engine::Transform* root = playerRoot.get();
    if (!root) return;
    auto bodies = root->gameObject()->getComponentsInChildren<engine::Rigidbody>(true);
    auto colliders = root->gameObject()->getComponentsInChildren<engine::Collider>(true);
    // Off: colliders first, so none joins the bike's body on the way out;
    // on: bodies first, so the colliders join the rider's own.
    if (!active)
        for (engine::Collider* c : colliders) c->setEnabled(false);
    for (engine::Rigidbody* rb : bodies) {
        rb->setIsKinematic(!active);
        // A seated rider's body would only be dragged after the bike every step.
        rb->setEnabled(active);
    }
    if (active)
        for (engine::Collider* c : colliders) c->setEnabled(true);
}

void BikeAnimation::awake() {
    if (engine::Transform* bike = myBike.get()) BikeScript = bike->gameObject()->getComponent<BikeControl>();
    engine::Transform* rider = player.get();
    if (rider) {
        animator = rider->gameObject()->getComponent<engine::Animator>();
        myPosition = rider->localPosition();
        myRotation = rider->localRotation();
        smr.clear();
        for (engine::Renderer* r : rider->gameObject()->getComponentsInChildren<engine::Renderer>(true)) smr.emplace_back(r);
    }
    // Seated from the start: a simulated ragdoll inside the bike would be
    // thrown against it by the first steps.
    DisableRagdoll(false);
    if (engine::Animator* a = animator.get()) {
        a->setFloat("speed", 0.0f);
        a->setFloat("right", 0.0f);
        a->setBool("grounded", true);
        // The grips and pegs are followed by the animator itself, relative to
        // the rider: a rider carried along unchanged costs no new solve.
        const struct {
            engine::AvatarIKGoal goal;
            const engine::Handle<engine::Transform>& target;
        } targets[] = {{engine::AvatarIKGoal::LeftHand, leftHandObj},
                       {engine::AvatarIKGoal::RightHand, rightHandObj},
                       {engine::AvatarIKGoal::LeftFoot, leftFootObj},
                       {engine::AvatarIKGoal::RightFoot, rightFootObj}};
        for (const auto& t : targets) a->setIKTarget(t.goal, t.target.get());
        engine::Handle<BikeAnimation> self(this);
        a->setIKPass([self](engine::Animator& anim) {
            if (BikeAnimation* rider = self.get()) rider->ikPass(anim);
        });
    }
}

void BikeAnimation::onDestroy() {
    // Thrown off and lying in the city, the rider would outlive his bike.
    engine::Transform* rider = player.get();
    if (rider && !rider->parent()) engine::Object::destroy(rider->gameObject());
}

bool BikeAnimation::probeHits() {
    const engine::Transform* probe = eventPoint.get();
    const BikeControl* bike = BikeScript.get();
    if (!probe || !bike) return false;
    const Vector3 direction = bike->grounded ? probe->forward() : probe->transformDirection(Vector3(0.0f, -0.25f, 1.0f));
    engine::Physics::raycastAll(probe->position(), direction, hits_, kProbeLength, engine::Physics::kDefaultRaycastLayers,
                                engine::QueryTriggerInteraction::Ignore);
    for (const engine::RaycastHit& hit : hits_) {
        const engine::Transform* t = hit.collider ? hit.collider->transform() : nullptr;
        if (!t || under(t, myBike.get()) || under(t, player.get())) continue;
        return true;
    }
    return false;
}

void BikeAnimation::fall() {
    engine::Transform* rider = player.get();
    BikeControl* bike = BikeScript.get();
    if (!rider || !bike) return;
    if (engine::AudioSource* sound = crashSound.get()) sound->play();
    rider->setParent(nullptr, true);
    DisableRagdoll(true);
    // Thrown at the speed the bike had.
    const engine::Rigidbody* bikeBody = myBike ? myBike->gameObject()->getComponent<engine::Rigidbody>() : nullptr;
    if (engine::Transform* root = playerRoot.get(); root && bikeBody)
        for (engine::Rigidbody* rb : root->gameObject()->getComponentsInChildren<engine::Rigidbody>(true)) {
            rb->setVelocity(bikeBody->velocity());
            rb->setAngularVelocity(bikeBody->angularVelocity());
        }
    if (engine::Animator* a = animator.get()) a->setEnabled(false);
    bike->crash = true;
    timer = RestTime;
}

void BikeAnimation::seat() {
    engine::Transform* rider = player.get();
    engine::Transform* bike = myBike.get();
    if (engine::Animator* a = animator.get(); a && !a->enabled()) a->setEnabled(true);
    if (rider && bike && rider->parent() != bike) {
        DisableRagdoll(false);
        rider->setParent(bike, false);
    }
    if (rider && (rider->localPosition() != myPosition || rider->localRotation() != myRotation)) {
        rider->setLocalPosition(myPosition);
        rider->setLocalRotation(myRotation);
    }
    if (BikeControl* b = BikeScript.get()) b->crash = false;
}

void BikeAnimation::update() {
    const float dt = engine::Time::deltaTime();
    if (CameraSwitch* views = CameraSwitch::Instance.get(); views && !smr.empty()) {
        const bool show = views->onSecondCamera();
        if (show != meshShown_) {
            meshShown_ = show;
            for (const auto& r : smr)
                if (engine::Renderer* renderer = r.get()) renderer->setEnabled(show);
        }
    }
    if (!StateManager::shouldThingsTick()) return;
    BikeControl* bike = BikeScript.get();
    if (!bike) return;

    const BikeControl* playerBike = BikeControl::Instance.get();
    const bool mayFall = playerBike && playerBike->FallOnCrash;
    if (mayFall) {
        timer = mathf::moveTowards(timer, 0.0f, dt);
        if (seated() && bike->speed > kFallSpeed && probeHits()) fall();
    }
    if (!mayFall || timer == 0.0f) seat();

    engine::Animator* a = animator.get();
    if (!a || !a->enabled()) return;
    if (bike->speed > kFallSpeed && bike->grounded)
        steer = bike->steer2;
    else
        steer = mathf::moveTowards(steer, 0.0f, kSteerReturnRate * dt);
    if (bike->grounded) {
        grounded = true;
        groundedTime = kGroundedHold;
    } else {
        groundedTime = mathf::moveTowards(groundedTime, 0.0f, kGroundedHoldRate * dt);
        if (groundedTime == 0.0f) grounded = false;
    }
    speed = bike->currentGear < 1 ? -bike->speed : bike->speed;
    if (GameManager::playerInGarage()) {
        steer = 0.0f;
        speed = 0.0f;
        grounded = true;
    }
    a->setFloat("speed", speed);
    a->setFloat("right", steer);
    a->setBool("grounded", grounded);
}

void BikeAnimation::ikPass(engine::Animator& a) {
    const float dt = engine::Time::deltaTime();
    const BikeControl* bike = BikeScript.get();
    const float bikeSpeed = bike ? bike->speed : 0.0f;
    if (engine::Transform* crank = peddles.get(); crank && bikeSpeed > -1.0f)
        crank->rotate(Vector3(bikeSpeed * dt * pedalSpeed, 0.0f, 0.0f));

    using Goal = engine::AvatarIKGoal;
    // The goals follow their targets (set when the rider was made); a goal
    // with nothing to reach for is left to the clips.
    auto place = [&a](Goal goal, const engine::Transform* target, float weight) {
        a.setIKPositionWeight(goal, target ? weight : 0.0f);
        a.setIKRotationWeight(goal, target ? weight : 0.0f);
    };
    if (!ikActive) {
        a.setIKPositionWeight(Goal::RightHand, 0.0f);
        a.setIKRotationWeight(Goal::RightHand, 0.0f);
        return;
    }
    place(Goal::LeftHand, leftHandObj.get(), 1.0f);
    // The grip and the right peg are held in reverse too: goals left where
    // they were a frame ago would trail the bike.
    place(Goal::RightHand, rightHandObj.get(), 1.0f);
    place(Goal::RightFoot, rightFootObj.get(), 1.0f);
    // The left foot comes up onto its peg as the bike pulls away; at a walk
    // it is down, not reaching for a goal it was given long ago. The weight
    // stays within 0..1, in reverse too, where speed is negative.
    const bool moving = bikeSpeed > kLeftFootFromSpeed;
    place(Goal::LeftFoot, moving ? leftFootObj.get() : nullptr, mathf::clamp01(speed / kLeftFootFullSpeed));
}
