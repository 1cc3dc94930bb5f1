#pragma once
// CZombie: a zombie guard, a ticked kind of world object. Most carry a
// package (CollectyCoin): the package's pooled "_new" object is the zombie,
// and a car that hits it faster than 4.4 m/s knocks it over and collects
// the package for the player. Shown within 10 m of the grid viewpoint, and
// up to 80 m while it lies in the camera's view (dot >= 0.8, about 37
// degrees). Each physics step while shown in range it
//   - turns towards the viewpoint (turnSpeed 42);
//   - feels the ground below every 0.2 s (wheel_down), easing onto it, and
//     drops 0.4 m per probe with nothing below (back at its placed position
//     once below -4 m);
//   - walks at 2 m/s towards a viewpoint between 1.4 m and 40 m while the
//     ground ahead (wheel_proj) is within 0.2 m of its own and nothing
//     stands in its way (wheel_forwards);
//   - attacks when the viewpoint is within 1.4 m, when something stands in
//     its way, or when it reaches its cell's edge (within 1 m) walking:
//     a blow every 1.16 s knocks down a fence (pushed x50) or shoves a
//     vehicle (x10000);
//   - changes its animation at most every 0.8 s ("Idle", "Walk" or
//     "Shamble", "Attack01" or "Attack02").
// A softer hit (above 2 m/s) plays "Hit_Light" and goes back. A knocked-out
// zombie lies without body, collider or probes; shown again more than 4 s
// after its knock-out it has its package rebuild it (a fresh one, lying).
//
// The probes are RayProbes on child objects; the body is dynamic, about
// 70 kg, rotation frozen, its height kept by the ground probe. Distances
// are squared, on the ground plane, from the zombie's body to the viewpoint.
//
// Bad input: a zombie without its three probes stands idle (logged once);
// a skin index is kept inside materialList, and an empty list leaves the
// material alone.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/render/material.h"
#include "engine/scene/animation.h"
#include "engine/scene/handle.h"
#include "world/c_object.h"

namespace engine {
class Collider;
class Collision;
class GameObject;
}  // namespace engine
class CollectyCoin;
class RayProbe;

class CZombie : public engine::ComponentOf<CZombie, CObject> {
public:
    float turnSpeed = 42.0f;
    float scanDistance = 0.2f;     // m ahead the cell-edge test looks
    float _maxDistance = 1600.0f;  // squared: walks up to 40 m
    float _minDistance = 1.96f;    // squared: attacks within 1.4 m
    float _maxStep = 0.2f;         // m of height it walks onto
    float _walkSpeed = 2.0f;       // m/s
    // The clip last cross-faded to.
    std::string anim = "idle";
    bool isWalking = false, lastWalking = false;
    bool isAttacking = false, lastAttacking = false;
    float groundTimer = 0.0f;
    float lastGroundY = -1.0f;
    bool onGround = false;
    bool inSweetSpot = false;
    bool inAttackSpot = false;
    // Something stands right ahead (the forward probe touches it).
    bool bangingShit = false;
    engine::Vector3 scanHeight{0.0f, 1.0f, 0.0f};
    engine::Handle<CollectyCoin> triggerObject;
    float applyForceTimer = 0.5f;
    float applyForceMax = 1.16f;  // s between blows
    engine::Handle<engine::GameObject> bangObject;
    engine::Vector3 bangPoint;
    float stateChangeTimer = 0.0f;
    bool knockingOut = false;
    bool isKnockedOut = false;
    bool firstFrame = true;
    bool gotIdealGroundPosition = false;
    engine::Vector3 idealGroundPosition;
    int myGroup = 0;
    // Skins: 0 .. count - 3 drawn at random, 3 for group 1, 4 for group 3.
    std::vector<engine::MaterialPtr> materialList;
    float KOTime = -1.0f;  // game time of the knock-out
    engine::Handle<RayProbe> wheel_down, wheel_proj, wheel_forwards;

    // The seconds after a knock-out past which a showing replaces the zombie.
    static constexpr float kReplaceAfter = 4.0f;
    static constexpr float kHandOverSpeed = 4.4f;  // m/s
    static constexpr float kHitSpeed = 2.0f;       // m/s

    // --- CObject -----------------------------------------------------------------
    bool tickedKind() const override { return true; }
    void start() override;
    bool secondaryCheck() override;
    void stateChanged(bool currVal) override;
    void Tick() override;

    // --- own operations ------------------------------------------------------------
    void setKnockout(bool doAnimation);
    void placeOnGround(bool doNormals);
    // Hands the package over to whatever hit the zombie.
    void xOnTriggerEnter(engine::Collider* coll);
    void onCollisionEnter(const engine::Collision& collision) override;
    // Into (-180, 180].
    static float fixAngle(float inAngle);

    engine::Animator* animator() const { return animator_.get(); }
    // Why the zombie stands idle whatever happens, if it does.
    bool missingProbes() const { return missingProbes_; }

private:
    void applySkin();
    void findProbes();
    void strike();
    void animate(float step);
    engine::Vector3 bodyPosition() const;

    engine::Handle<engine::Animator> animator_;
    bool started_ = false;
    // setKnockout before start: the component stays on until start has filed
    // it with the grid and dressed it, then switches off.
    bool switchOffAfterStart_ = false;
    bool missingProbes_ = false;
    std::vector<engine::RaycastHit> hits_;
};
