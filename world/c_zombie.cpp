/*
 * Drives a guard that turns towards the viewpoint, walks up to it and strikes at what blocks the
 * way, until it is knocked out. Each Tick probes the ground, sets isWalking and isAttacking from
 * the distance and the probes, then lets animate pick the clip and strike deliver the blows.
 * onCollisionEnter sorts impacts by speed and passes the hard ones to the package in
 * triggerObject. Once setKnockout has set knockingOut or isKnockedOut, movement, hit reactions and
 * the hand-over stop, and stateChanged decides at the next showing whether the zombie lies there
 * again or is replaced.
 */
#include "world/c_zombie.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/animation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layer_mask.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "world/collecty_coin.h"
#include "world/fence_collider.h"
#include "world/ray_probe.h"

using engine::Vector3;

namespace {

constexpr float kProbeInterval = 0.2f;  // s between ground probes
constexpr float kLostBelow = -4.0f;      // m: a zombie that fell this far goes back
constexpr float kStateChangeGap = 0.8f;  // s between animation changes
constexpr float kNearShown = 100.0f;     // squared: always shown within 10 m
constexpr float kFarHidden = 6400.0f;    // squared: never shown beyond 80 m
constexpr float kViewCone = 0.8f;        // dot with the camera's forward
constexpr float kEdgeMargin = 1.0f;      // m from the cell's edge
constexpr float kGroundRay = 24.0f;      // m

float sqrGround(Vector3 a, float x, float z) {
    const float dx = a.x - x, dz = a.z - z;
    return dx * dx + dz * dz;
}

}  // namespace

// fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough: 270
// becomes -90, and -540 becomes -180 and then 180.
float CZombie::fixAngle(float inAngle) {
    float a = std::fmod(inAngle, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// The body's place as the object holds it: the physics step writes it back
// there, and a move of the object (walking, a teleport) reaches the body only
// at the next step, so the body's own reading would lag a step behind.
Vector3 CZombie::bodyPosition() const { return transform()->position(); }

// --- start ----------------------------------------------------------------------------------

void CZombie::start() {
    CObject::start();
    applySkin();
    animator_ = getComponent<engine::Animator>();
    findProbes();
    if (engine::Animator* a = animator_.get(); a && !knockingOut && !isKnockedOut && !a->isPlaying() && a->hasClip("Idle"))
        a->play("Idle");
    started_ = true;
    if (switchOffAfterStart_) {
        switchOffAfterStart_ = false;
        setEnabled(false);
    }
}

void CZombie::applySkin() {
    engine::SkinnedMeshRenderer* skin = getComponentInChildren<engine::SkinnedMeshRenderer>();
    if (!skin) return;
    const int count = static_cast<int>(materialList.size());
    // Drawn from the first count - 2 entries, as the template lays them out
    // (the last two are the carriers' colours); a short list keeps 0.
    int index = count >= 3 ? engine::Random::range(0, count - 2) : 0;
    // These two groups take a fixed entry and a larger body. The scale is set before the
    // empty-list return, so it applies even without materials, while the clamp further down turns
    // entry 4 of a four-entry list into 3.
    if (myGroup == 1 || myGroup == 3) {
        index = myGroup == 1 ? 3 : 4;
        transform()->setLocalScale({1.8f, 1.8f, 1.8f});
    }
    if (count == 0) return;
    index = std::min(index, count - 1);
    // The limbs wear the torso's skin: whatever wore its old one takes the new one.
    const engine::MaterialPtr old = skin->sharedMaterial();
    const engine::MaterialPtr& wear = materialList[static_cast<size_t>(index)];
    // The old material is read before the torso changes, since the limbs are matched against it.
    // Without one nothing is matched, or each renderer lacking a material would take the skin too.
    if (old)
        for (engine::Renderer* r : gameObject()->getComponentsInChildren<engine::Renderer>(true))
            if (r != skin && r->sharedMaterial() == old) r->setSharedMaterial(wear);
    skin->setSharedMaterial(wear);
}

// One missing probe is enough to keep the zombie idle, because Tick uses all three without testing
// them once it is past its missingProbes_ return.
void CZombie::findProbes() {
    missingProbes_ = !wheel_down || !wheel_proj || !wheel_forwards;
    if (missingProbes_)
        engine::Log::log("Zombie " + gameObject()->name() + " has no wheel_down, wheel_proj or wheel_forwards probe; it stands idle");
}

// --- visibility ---------------------------------------------------------------------------------

bool CZombie::secondaryCheck() {
    if (!_thisTransform) return true;
    const Vector3 p = bodyPosition();
    const float d = sqrGround(p, lastPlayerX, lastPlayerZ);
    if (d < kNearShown) return true;
    if (d > kFarHidden) return false;
    engine::Camera* camera = CamEffects::currentCamera.get();
    if (!camera) return true;
    const Vector3 eye = camera->transform()->position();
    const Vector3 toZombie = p - eye;
    const float length = toZombie.magnitude();
    // The cone is measured from the camera, not from the viewpoint. A zombie 30 m ahead and 20 m
    // to the side gives about 0.83 and shows; at 25 m to the side it gives about 0.77 and is
    // hidden.
    const float dot = length < 0.00001f ? 0.0f : Vector3::dot(camera->transform()->forward(), toZombie / length);
    return dot >= kViewCone;
}

void CZombie::stateChanged(bool currVal) {
    CObject::stateChanged(currVal);
    setEnabled(currVal);
    gameObject()->setActive(currVal);
    if (!currVal || !(knockingOut || isKnockedOut)) return;
    // KOTime of -1 means there is no replacement to make. After a knock-out at 100 s, a showing at
    // 103 s only plays the lying clip again, while one at 105 s replaces the zombie.
    if (KOTime >= 0.0f && engine::Time::time() - KOTime > kReplaceAfter) {
        if (CollectyCoin* package = triggerObject.get()) {
            // Once: this zombie goes back to its pool at the next frame.
            KOTime = -1.0f;
            package->despawnRespawn();
        } else {
            if (auto* renderer = getComponent<engine::Renderer>()) renderer->setEnabled(false);
            engine::Object::destroy(this);
        }
        return;
    }
    if (engine::Animator* a = animator_.get()) a->play("Last_Frame");
}

// --- the tick -----------------------------------------------------------------------------------

void CZombie::Tick() {
    CObject::Tick();
    // Comes before the knock-out and player tests, so the first placing happens whatever they say.
    // scanHeight still has its initial 1 m here, which starts this ray higher than the 0.4 m set
    // further down would.
    if (firstFrame) {
        firstFrame = false;
        placeOnGround(false);
    }
    if (knockingOut || isKnockedOut || !Motorcycle_Controller::playerCar()) return;
    const float step = engine::Time::fixedDeltaTime();
    engine::Transform* t = transform();

    scanHeight = {0.0f, 0.4f, 0.0f};
    engine::Rigidbody* body = _body.get();
    if (body && !body->isKinematic()) {
        body->setVelocity(body->velocity() * 0.94f);
        body->setAngularVelocity(body->angularVelocity() * 0.1f);
    }

    // Turning towards the viewpoint, a share of the difference each step.
    Vector3 p = bodyPosition();
    const float wanted = std::atan2(lastPlayerX - p.x, lastPlayerZ - p.z) * engine::mathf::Rad2Deg;
    const float yaw = t->localEulerAngles().y;
    // Wrapping the difference picks the shorter way round: from yaw 350 to a wanted 10 it is 20,
    // not -340. At turnSpeed 42 a difference of 90 degrees turns at 84 degrees a second and slows
    // as it closes. Writing 0 for the other two angles keeps the zombie upright.
    const float difference = fixAngle(fixAngle(wanted) - fixAngle(yaw));
    t->setLocalEulerAngles({0.0f, yaw + difference / 180.0f * 4.0f * step * turnSpeed, 0.0f});

    if (missingProbes_) {
        isWalking = isAttacking = false;
        animate(step);
        return;
    }

    // The ground below.
    groundTimer += step;
    if (groundTimer > kProbeInterval) {
        groundTimer = 0.0f;
        lastGroundY = -1.0f;
        engine::RaycastHit hit;
        if (wheel_down->getGroundHit(hit)) {
            onGround = true;
            lastGroundY = hit.point.y;
        } else {
            onGround = false;
            // With nothing below, the object is lowered by scanHeight at each probe. From a height
            // of 0 it takes about ten misses in a row to pass kLostBelow and return to _startPos.
            t->setPosition(t->position() - scanHeight);
            if (t->position().y < kLostBelow) t->setPosition(_startPos);
        }
        p = t->position();
    }
    // Remembers the last spot on the ground, with the probed height and not the eased one, for
    // setKnockout to lay the zombie on. Until ground is first found it merely follows the object
    // and the flag stays false.
    if (onGround) {
        idealGroundPosition = {p.x, lastGroundY, p.z};
        gotIdealGroundPosition = true;
    } else if (!gotIdealGroundPosition) {
        idealGroundPosition = p;
    }

    if (onGround) {
        Vector3 at = t->position();
        at.y += step * (lastGroundY - at.y) * 2.0f;
        t->setPosition(at);

        const float d = sqrGround(p, lastPlayerX, lastPlayerZ);
        inSweetSpot = _minDistance < d && d < _maxDistance;
        inAttackSpot = d <= _minDistance;
        bool walkable = false;
        if (inSweetSpot || inAttackSpot) {
            wheel_proj->setEnabled(true);
            engine::RaycastHit ahead;
            // The difference counts both ways: with ground at 5.0 m, 5.15 m ahead is walkable but
            // 4.7 m is not. A probe that finds nothing leaves walkable false, so the zombie also
            // stops at a drop.
            if (wheel_proj->getGroundHit(ahead)) walkable = std::fabs(ahead.point.y - lastGroundY) < _maxStep;
            engine::RaycastHit block;
            if (wheel_forwards->getGroundHit(block)) {
                bangingShit = true;
                bangObject = block.collider->gameObject();
                bangPoint = block.point;
            } else {
                bangingShit = false;
                bangObject.reset();
                bangPoint = Vector3::zero;
            }
        } else {
            bangingShit = false;
            bangObject.reset();
            bangPoint = Vector3::zero;
            wheel_proj->setEnabled(false);
        }

        // It never leaves its cell: the grid files it there once.
        const Vector3 look = p + t->forward() * scanDistance;
        const bool atEdge = std::fabs(look.x - lowBoundX) < kEdgeMargin || std::fabs(look.x - highBoundX) < kEdgeMargin ||
                            std::fabs(look.z - lowBoundY) < kEdgeMargin || std::fabs(look.z - highBoundY) < kEdgeMargin;
        // The two flags can't both be true: walking needs the sweet spot, which excludes the
        // attack spot, and neither an edge nor an obstacle. At an edge, or close to the viewpoint
        // with nothing in the way, the zombie plays its attack but has no bangObject to hit.
        isAttacking = inAttackSpot || bangingShit || (inSweetSpot && walkable && atEdge);
        isWalking = inSweetSpot && walkable && !atEdge && !bangingShit;
        if (isWalking) t->setPosition(t->position() + t->forward() * _walkSpeed * step);
    } else {
        isWalking = isAttacking = false;
    }

    animate(step);

    if (isAttacking) {
        // The timer starts at 0.5, so the first blow falls after about 0.66 s of attacking and
        // later ones 1.16 s apart. It keeps its value when an attack breaks off. strike uses the
        // target untested, so bangObject has to be checked here.
        applyForceTimer += step;
        if (applyForceTimer > applyForceMax) {
            applyForceTimer = 0.0f;
            if (bangObject) strike();
        }
    }
}

void CZombie::animate(float step) {
    stateChangeTimer += step;
    // Returning before lastWalking and lastAttacking are updated keeps a change made during the
    // gap pending: walking that begins 0.3 s after the last change gets its clip once 0.8 s have
    // passed. A flag that flips and flips back within the gap changes no clip.
    if (stateChangeTimer <= kStateChangeGap) return;
    if (isWalking != lastWalking || isAttacking != lastAttacking) {
        stateChangeTimer = 0.0f;
        engine::Animator* a = animator_.get();
        if (isWalking) {
            if (anim != "Walk" && anim != "Shamble") {
                anim = engine::Random::value() > 0.5f ? "Walk" : "Shamble";
                if (a) a->crossFade(anim);
            }
        } else if (isAttacking) {
            if (anim != "Attack01" && anim != "Attack02") {
                anim = engine::Random::value() > 0.5f ? "Attack01" : "Attack02";
                if (a) a->crossFade(anim);
            }
        } else if (anim != "Idle") {
            anim = "Idle";
            if (a) a->crossFade(anim, 1.0f);
        }
    }
    lastWalking = isWalking;
    lastAttacking = isAttacking;
}

void CZombie::strike() {
    engine::GameObject* target = bangObject.get();
    if (auto* sound = getComponent<engine::AudioSource>()) sound->play();
    const Vector3 forward = transform()->forward();
    if (FenceCollider* fence = target->getComponent<FenceCollider>()) {
        fence->strike();
        if (engine::Rigidbody* fenceBody = fence->body(); fenceBody && !fenceBody->isKinematic())
            fenceBody->addForceAtPosition(forward * 50.0f, bangPoint);
    }
    if (Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(target)) {
        engine::Log::error("TODO: manually apply damage!");
        if (engine::Rigidbody* carBody = vehicle->body.get()) {
            // Drawn into locals one by one because C++ fixes no order for evaluating function
            // arguments. The first three bend the push by at most about 4 degrees; the others move
            // the point where it lands, up to 0.48 m higher.
            const float a = engine::Random::range(-0.04f, 0.04f);
            const float b = engine::Random::range(-0.04f, 0.04f);
            const float c = engine::Random::range(-0.04f, 0.04f);
            const float e = engine::Random::range(-0.1f, 0.1f);
            const float f = engine::Random::range(-0.1f, 0.48f);
            const float g = engine::Random::range(-0.1f, 0.1f);
            carBody->addForceAtPosition((forward + Vector3(a, b, c)) * 10000.0f, bangPoint + Vector3(e, f, g));
        }
    }
}

// --- ground, hits and the knock-out -----------------------------------------------------------

void CZombie::placeOnGround(bool doNormals) {
    engine::Transform* t = transform();
    static const uint32_t mask = engine::LayerMask::getMask({"bases", "ground_terrain", "Default"});
    engine::Physics::raycastAll(t->position() + scanHeight, Vector3::down, hits_, kGroundRay, mask,
                                engine::QueryTriggerInteraction::Ignore);
    for (const engine::RaycastHit& hit : hits_) {
        // Its own body (and anything it holds) is no ground.
        if (!hit.collider || hit.collider->transform()->isChildOf(t) || hit.collider->transform() == t) continue;
        t->setPosition(hit.point);
        if (doNormals) {
            const float turn = static_cast<float>(engine::Random::range(-40, 40));
            t->setRotation(engine::Quaternion::fromToRotation(Vector3::up, hit.normal) *
                           engine::Quaternion::euler(0.0f, t->eulerAngles().y + turn, 0.0f));
        }
        return;
    }
}

void CZombie::xOnTriggerEnter(engine::Collider* coll) {
    if (!currentlyEnabled() || knockingOut || isKnockedOut) return;
    CollectyCoin* package = triggerObject.get();
    if (!package) return;
    if (!package->alreadyCollected) package->collect(coll);
}

void CZombie::onCollisionEnter(const engine::Collision& collision) {
    if (knockingOut || isKnockedOut || !currentlyEnabled()) return;
    // An impact at 5 m/s goes to the package, one at 3 m/s plays the light hit, and one at 1 m/s
    // does nothing. anim is not changed by the light hit, so it still names the clip to queue
    // afterwards.
    const float speed = collision.relativeVelocity.magnitude();
    if (speed > kHandOverSpeed) {
        xOnTriggerEnter(collision.collider);
    } else if (speed > kHitSpeed && anim != "Hit_Light") {
        if (engine::Animator* a = animator_.get()) {
            a->crossFade("Hit_Light", 0.5f);
            // Back to what it was doing; before its first change that is its idle.
            a->crossFadeQueued(a->hasClip(anim) ? anim : std::string("Idle"), 0.5f);
        }
    }
}

void CZombie::setKnockout(bool doAnimation) {
    engine::GameObject* go = gameObject();
    // Before start has run animator_ is still empty, so the component is looked up directly.
    engine::Animator* a = animator_ ? animator_.get() : getComponent<engine::Animator>();
    // With the animation the zombie falls at its remembered spot and counts as knockingOut;
    // without it, it is laid along the slope and counts as isKnockedOut. Tick, stateChanged and
    // the collision handlers treat both flags alike.
    if (doAnimation) {
        // Where it stands: its last place on the ground when it has one.
        if (gotIdealGroundPosition) transform()->setPosition(idealGroundPosition);
        if (a) a->play("Hit_Win");
        go->setName(go->name() + "_knockingout");
        knockingOut = true;
    } else {
        placeOnGround(true);
        if (a) a->crossFade("Hit_Win", 0.5f);
        go->setName(go->name() + "_knockedout");
        isKnockedOut = true;
    }
    KOTime = engine::Time::time();

    engine::Collider* collider = getComponent<engine::Collider>();
    // As a trigger the collider stops blocking cars at once, even if its destruction only takes
    // effect later.
    if (collider) collider->setIsTrigger(true);
    for (auto* probe : {&wheel_down, &wheel_proj, &wheel_forwards})
        if (*probe) engine::Object::destroy((*probe)->gameObject());
    if (collider) engine::Object::destroy(collider);
    if (auto* body = getComponent<engine::Rigidbody>()) {
        // Still for the steps left in this frame; the body goes at its end.
        body->setIsKinematic(true);
        engine::Object::destroy(body);
    }
    if (started_) setEnabled(false);
    else switchOffAfterStart_ = true;
}
