#pragma once
// BikeAnimation: the motorbike's rider. It sits on the bike's root and feeds
// the rider's animator ("speed" km/h, "right" the handlebar's visual angle,
// "grounded") and, in the animator's IK pass, puts the hands on the grips
// and the feet on the pegs. The rider is hidden while the interior camera
// view is selected.
//
// Falls: when the player's bike allows it (FallOnCrash), a probe ray one
// metre ahead of the bike's front (`eventPoint`) that meets something while
// the bike does more than 50 km/h throws the seated rider off: detached from
// the bike, animator off, his ragdoll simulated with the bike's velocity, the
// bike's `crash` set. After RestTime he is seated again at his start pose.
// The probe ignores the bike's and the rider's own colliders and every
// trigger (the city's road strips).
//
// The ragdoll is one rigid body on `playerRoot` carrying the colliders of the
// rider's parts. While the rider is seated it is kinematic, out of the
// physics world, with its colliders off; it is simulated only while he is
// down. A rider on the ground goes with his bike when the bike is destroyed.

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/render/renderer.h"
#include "engine/scene/animation.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class BikeControl;

class BikeAnimation : public engine::ComponentOf<BikeAnimation> {
public:
    engine::Handle<engine::Animator> animator;  // taken from `player` when created
    bool ikActive = false;
    float RestTime = 5.0f;  // s on the ground after a fall
    engine::Handle<engine::Transform> myBike;
    engine::Handle<engine::AudioSource> crashSound;
    engine::Handle<engine::Transform> player;      // the rider; seated pose = its local pose under the bike
    engine::Handle<engine::Transform> playerRoot;  // the ragdoll's bodies and colliders are under it
    engine::Handle<engine::Transform> eventPoint;  // the probe, at the bike's front
    engine::Handle<engine::Transform> rightHandObj, leftHandObj, rightFootObj, leftFootObj;
    engine::Handle<engine::Transform> peddles;  // a bicycle's crank
    float pedalSpeed = 10.0f;                   // crank degrees per (km/h x s)
    engine::Vector3 myPosition;
    engine::Quaternion myRotation;
    float timer = 0.0f;  // rest left after a fall
    float steer = 0.0f, speed = 0.0f;
    float groundedTime = 0.0f;
    bool grounded = true;
    // The rider's mesh: every renderer under `player`.
    std::vector<engine::Handle<engine::Renderer>> smr;

    // Simulated ragdoll with its colliders on (true), or kinematic with them off.
    void DisableRagdoll(bool active);
    // The rider is on his bike.
    bool seated() const;
    BikeControl* bikeScript() const { return BikeScript.get(); }

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void fall();
    void seat();
    bool probeHits();
    void ikPass(engine::Animator& a);

    engine::Handle<BikeControl> BikeScript;
    bool meshShown_ = true;
    std::vector<engine::RaycastHit> hits_;
};
