#include "vehicles/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefetch.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "vehicles/motorcycle_controller.h"

using namespace engine;

VehicleController* VehicleController::current = nullptr;
engine::Handle<GroundMaterialManager> VehicleController::sceneGroundTable_;

namespace {

// The vehicle component's drift flag, where it has one: a drifting player car
// shows its front wheels counter-steered.
template <class M>
bool isDrifting(const M* vehicle) {
    if constexpr (requires(const M& m) { m.drifting; }) return vehicle && vehicle->drifting;
    else return false;
}

// Asks the memory system for a component's own fields (those after its
// Component part) ahead of use; a hint only, never a read.
void prefetchFields(const Component* c, size_t size, bool write = false) {
    if (c) prefetchBytes(reinterpret_cast<const char*>(c) + sizeof(Component), size - sizeof(Component), write);
}

bool isDescendantOf(const Transform* t, const Transform* ancestor) {
    for (const Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

void VehicleController::validate() {
    maxSpeedForward = mathf::max(maxSpeedForward, 0.0f);
    maxSpeedReverse = mathf::max(maxSpeedReverse, 0.0f);
    aeroDrag = mathf::max(aeroDrag, 0.0f);
    maxDriveForce = mathf::max(maxDriveForce, 0.0f);
    maxDriveSlip = mathf::max(maxDriveSlip, 0.0f);
    maxBrakeForce = mathf::max(maxBrakeForce, 0.0f);
    maxBrakeSlip = mathf::max(maxBrakeSlip, 0.0f);
    maxHandbrakeSlip = mathf::max(maxHandbrakeSlip, 0.0f);
    driveForceToMaxSlip = mathf::max(driveForceToMaxSlip, 1.0f);
    brakeForceToMaxSlip = mathf::max(brakeForceToMaxSlip, 1.0f);
}

// --- enabling ------------------------------------------------------------------------

void VehicleController::onEnable() {
    m_transform = transform();
    m_rigidbody = getComponent<Rigidbody>();
    // The scene's table is looked for only when the one held is gone: the
    // search walks the whole scene, and traffic cars are switched on each
    // time they come into view.
    if (!m_groundMaterialManager) m_groundMaterialManager = Object::findKeptObjectOfType(sceneGroundTable_);
    // A copied car starts on its own ground, not on whatever its original stood on.
    m_referenceBody.reset();
    m_referenceCandidate.reset();
    m_referenceCandidateCount = 0;

    Rigidbody* rb = m_rigidbody.get();
    if (!rb) {
        // Without a body there is nothing to push; the checks below would all fail later.
        Log::warning("The vehicle needs a Rigidbody on the same object. Component is disabled.");
        setEnabled(false);
        return;
    }
    rb->setMaxAngularVelocity(14.0f);
    rb->setMaxDepenetrationVelocity(8.0f);

    if (wheels.empty()) {
        Log::warning("The wheels property is empty. You must configure wheels and WheelColliders first. "
                     "Component is disabled.");
        setEnabled(false);
        return;
    }

    computeVehicleFrame();
    applyCenterOfMass();
    m_usesHandbrake = false;
    m_wheelData.assign(wheels.size(), WheelData());

    for (size_t i = 0; i < wheels.size(); ++i) {
        const Wheel& wheel = wheels[i];
        WheelData& wd = m_wheelData[i];
        WheelCollider* wc = wheel.wheelCollider.get();
        if (!wc) {
            Log::error("A WheelCollider is missing in the list of wheels for this vehicle: " + gameObject()->name());
            setEnabled(false);
            return;
        }
        Transform* caliper = wheel.caliperTransform.get();
        Transform* mesh = wheel.wheelTransform.get();
        if (caliper && mesh && isDescendantOf(caliper, mesh)) {
            Log::warning(gameObject()->name() + " (VehicleController): caliper (" + caliper->name() +
                         ") should not be child of wheel (" + mesh->name() +
                         ").\nVisual issues will surely appear. Either make wheel child of caliper, or put both "
                         "at the same level (siblings).");
        }
        wd.wheel = wheel;
        wd.isWheelChildOfCaliper = caliper && mesh && isDescendantOf(mesh, caliper);
        wd.collider = wc;
        wd.transform = wc->transform();
        if (wheel.handbrake) m_usesHandbrake = true;
        wd.forceDistance = wheelForceDistance(wd);
        Vector3 centre = m_transform->inverseTransformPoint(wd.transform->transformPoint(wc->center()));
        wd.positionRatio = centre.z < m_vehicleFrame.middlePoint ? 0.0f : 1.0f;
    }

    for (WheelData& wd : m_wheelData) {
        wd.collider->configureVehicleSubsteps(1000.0f, 1, 1);
        wd.collider->setForwardFriction(m_colliderFriction);
        wd.collider->setSidewaysFriction(m_colliderFriction);
        wd.collider->setMotorTorque(1e-5f);
    }
    m_lastImpactedMaterial = PhysicMaterial::create();
}

void VehicleController::computeVehicleFrame() {
    VehicleFrame f;
    Transform* self = m_transform.get();
    thread_local std::vector<Vector3> centres;
    centres.clear();
    for (const Wheel& w : wheels) {
        WheelCollider* wc = w.wheelCollider.get();
        if (!wc) continue;
        centres.push_back(self->inverseTransformPoint(wc->transform()->transformPoint(wc->center())));
    }
    if (!centres.empty()) {
        float sumZ = 0.0f;
        for (const Vector3& c : centres) sumZ += c.z;
        f.middlePoint = sumZ / static_cast<float>(centres.size());
        float frontZ = 0, frontX = 0, rearZ = 0, rearX = 0, height = 0;
        int front = 0, rear = 0;
        for (const Vector3& c : centres) {
            if (c.z >= f.middlePoint) {
                frontZ += c.z;
                frontX += std::fabs(c.x);
                ++front;
            } else {
                rearZ += c.z;
                rearX += std::fabs(c.x);
                ++rear;
            }
            height += c.y;
        }
        if (front > 0) {
            f.frontPosition = frontZ / static_cast<float>(front);
            f.frontWidth = frontX / static_cast<float>(front);
        }
        if (rear > 0) {
            f.rearPosition = rearZ / static_cast<float>(rear);
            f.rearWidth = rearX / static_cast<float>(rear);
        } else {
            f.rearPosition = f.frontPosition;
            f.rearWidth = f.frontWidth;
        }
        f.baseHeight = height / static_cast<float>(centres.size());
    }
    m_vehicleFrame = f;
}

void VehicleController::applyCenterOfMass() {
    Rigidbody* rb = m_rigidbody.get();
    if (!rb) return;
    Vector3 com;
    if (centerOfMassMode == CenterOfMassMode::Parametric) {
        const VehicleFrame& f = m_vehicleFrame;
        com = Vector3(0.0f, f.baseHeight + centerOfMassHeightOffset,
                      f.rearPosition + (f.frontPosition - f.rearPosition) * mathf::clamp01(centerOfMassPosition));
    } else {
        Transform* t = centerOfMassTransform.get();
        if (!t) return;
        com = t->localPosition();
    }
    // Writing the centre of mass makes the physics layer redistribute the
    // sprung masses; only a real change is worth that.
    if ((rb->centerOfMass() - com).sqrMagnitude() >= 1e-10f) rb->setCenterOfMass(com);
}

float VehicleController::wheelForceDistance(const WheelData& wd) const {
    return wheelForceDistance(m_rigidbody.get(), wd.collider.get(), wd.transform.get());
}

float VehicleController::wheelForceDistance(const Rigidbody* rb, const WheelCollider* wc, const Transform* t) {
    if (!rb || !wc || !t) return 0.0f;
    return rb->centerOfMass().y - t->localPosition().y + wc->radius() +
           wc->suspensionDistance() * (1.0f - wc->suspensionSpring().targetPosition);
}

// --- the physics step -----------------------------------------------------------------

void VehicleController::fixedUpdate() {
    Rigidbody* rb = m_rigidbody.get();
    Transform* self = m_transform.get();
    if (!rb || !self || m_wheelData.empty()) return;
    car_.body = rb;
    car_.self = self;
    prefetchWheels();

    ++part;
    if (!disallowRuntimeChanges) applyCenterOfMass();

    // A NaN passes every clamp below and would reach the engine as forces
    // it refuses, one log line each; it counts as no input instead.
    const bool finiteInput = std::isfinite(steerInput) && std::isfinite(throttleInput) &&
                             std::isfinite(brakeInput) && std::isfinite(handbrakeInput);
    if (!finiteInput) {
        if (!m_nonFiniteInputLogged)
            Log::error(gameObject()->name() + " (VehicleController): an input is not finite; read as 0");
        for (float* in : {&steerInput, &throttleInput, &brakeInput, &handbrakeInput})
            if (!std::isfinite(*in)) *in = 0.0f;
    }
    m_nonFiniteInputLogged = !finiteInput;

    throttleInput = mathf::clamp(throttleInput, -1.0f, 1.0f);
    brakeInput = mathf::clamp01(brakeInput);
    handbrakeInput = mathf::clamp01(handbrakeInput);

    // A parked car sleeps until something moves it; a change of input (the
    // brake let off on a slope, the throttle) does.
    const float inputs[4] = {steerInput, throttleInput, brakeInput, handbrakeInput};
    if (rb->isSleeping()) {
        if (!std::equal(std::begin(inputs), std::end(inputs), std::begin(m_parkedInputs))) rb->wakeUp();
    }
    std::copy(std::begin(inputs), std::end(inputs), std::begin(m_parkedInputs));

    if (m_referenceCandidateCount > static_cast<int>(m_wheelData.size()) / 2) m_referenceBody = m_referenceCandidate;

    Vector3 v = rb->velocity();
    if (Rigidbody* ref = m_referenceBody.get()) v -= ref->velocity();
    Vector3 forward = self->forward();
    m_speed = Vector3::dot(v, forward);
    m_speedAngle = Vector3::angle(v, forward);
    if (Vector3::dot(v, self->right()) < 0.0f) m_speedAngle = -m_speedAngle;

    float referenceDownforce = 0.0f;
    if (computeExtendedTireData)
        referenceDownforce = rb->mass() * Physics::gravity().magnitude() / static_cast<float>(m_wheelData.size());

    groundedWheels = 0;
    m_referenceCandidateCount = 0;
    car_.position = self->position();
    car_.rotation = self->rotation();
    car_.inverseRotation = Quaternion::inverse(car_.rotation);
    car_.scale = self->lossyScale();
    steeringStep_ = spinUpdateRate == UpdateRate::PhysicsStep && wheelPositionMode == PositionMode::Fast;
    if (steeringStep_) computeSteerAngle();

    for (WheelData& wd : m_wheelData) {
        // A wheel removed from the car since enabling is skipped, not followed.
        if (!readPose(wd)) continue;
        if (steeringStep_) steerWheel(wd);
        updateSuspension(wd);
        updateLocalFrame(wd);
        updateGroundMaterial(wd);
        ComputeTireForces(wd);
        ApplyTireForces(wd);
        updateWheelRest(wd);
        if (steeringStep_) placeWheel(wd);
        if (wd.grounded) ++groundedWheels;
        if (computeExtendedTireData) ComputeExtendedTireData(wd, referenceDownforce);
    }

    pose_ = WheelPose();

    // Every fourth step skips the aerodynamics and the impact events, to
    // spread the cost; impacts gathered meanwhile wait for the next step.
    if (part % 4 != 0) {
        applyAerodynamics();
        if (processContacts) HandleImpacts();
    }
}

void VehicleController::prefetchWheels() {
    // With hundreds of cars, a car's objects have left the cache by the time
    // its step comes round, and every wheel reads four of them spread over
    // the heap (its collider, its transform, the hub and the mesh). Asked for
    // all at once here, before the first wheel needs any, their misses overlap
    // instead of following one another. A Transform's local pose and parent
    // lead its own fields; the mesh is written.
    constexpr size_t localPose = sizeof(Component) + 48;
    for (WheelData& wd : m_wheelData) {
        prefetchFields(wd.collider.get(), sizeof(WheelCollider));
        prefetchFields(wd.transform.get(), localPose);
        prefetchFields(wd.wheel.caliperTransform.get(), localPose);
        prefetchFields(wd.wheel.wheelTransform.get(), localPose, true);
    }
}

bool VehicleController::readPose(WheelData& wd) {
    Transform* t = wd.transform.get();
    pose_.wheel = &wd;
    pose_.collider = wd.collider.get();
    pose_.transform = t;
    if (!t || !pose_.collider) return false;
    pose_.mesh = wd.wheel.wheelTransform.get();
    pose_.caliper = wd.wheel.caliperTransform.get();
    Vector3 s;
    if (t->parent() == car_.self) {
        // The world pose the transform would derive, from the car's.
        pose_.rotation = car_.rotation * t->localRotation();
        pose_.position = car_.position + car_.rotation * Vector3::scale(car_.scale, t->localPosition());
        s = Vector3::scale(t->localScale(), car_.scale);
    } else {
        pose_.rotation = t->rotation();
        pose_.position = t->position();
        s = t->lossyScale();
    }
    pose_.up = pose_.rotation * Vector3::up;
    pose_.forward = pose_.rotation * Vector3::forward;
    pose_.unitScale = s.x == 1.0f && s.y == 1.0f && s.z == 1.0f;
    return true;
}

void VehicleController::computeSteerAngle() {
    float d = maxSteerAngle * steerInput;
    float fade = mathf::clamp01((m_speed - 0.1f) / 2.9f);
    if (steeringLimit) {
        // Single precision on purpose: standing still gives 3 / +0 = +inf (a
        // 90 degree limit, so full lock), rolling backwards 3 / -0 = -inf (0).
        float product = m_speed * steeringLimitRatio * fade;
        float limit = std::asin(mathf::clamp01(3.0f / product)) * mathf::Rad2Deg;
        limit = mathf::min(maxSteerAngle, mathf::max(limit, std::fabs(m_speedAngle)));
        d = mathf::clamp(d, -limit, limit);
    }
    if (steeringAssist)
        d += m_speedAngle * steeringAssistRatio * fade * mathf::clamp01(std::fabs(m_speedAngle) - 2.0f);
    m_steerAngle = mathf::clamp(d, -maxSteerAngle, maxSteerAngle);
}

void VehicleController::steerWheel(WheelData& wd) {
    wd.steerAngle = wd.wheel.steer ? m_steerAngle : 0.0f;
    float angle = wd.steerAngle;
    Transform* self = car_.self;
    Quaternion mount = pose_.transform->localRotation();
    // A wheel mounted straight under the car needs no correction: the common
    // case, and it saves the trigonometry on every wheel of every car.
    bool straight = pose_.transform->parent() == self && mount.x == 0.0f && mount.y == 0.0f && mount.z == 0.0f;
    if (!disableSteerAngleCorrection && !straight) {
        // The collider may sit turned on the car; give it the angle that
        // points its wheel where the car's steering means.
        Vector3 up = pose_.up;
        Vector3 dir = Quaternion::angleAxis(wd.steerAngle, up) * pose_.forward;
        Vector3 carUp = self->up();
        if (carUp.sqrMagnitude() > 1e-10f) dir = Vector3::projectOnPlane(dir, carUp);
        Vector3 carForward = self->forward();
        angle = Vector3::angle(carForward, dir);
        if (Vector3::dot(dir, self->right()) < 0.0f) angle = -angle;
    }
    pose_.collider->setSteerAngle(angle);
}

void VehicleController::updateSuspension(WheelData& wd) {
    WheelCollider* wc = pose_.collider;
    wd.grounded = wc->getGroundHit(wd.hit);
    wd.origin = pose_.unitScale ? pose_.position + pose_.rotation * wc->center()
                                : pose_.transform->transformPoint(wc->center());
    if (wd.grounded) {
        float h = pose_.unitScale ? Vector3::dot(wd.hit.point - pose_.position, pose_.up)
                                  : pose_.transform->inverseTransformPoint(wd.hit.point).y;
        float travel = wc->suspensionDistance();
        // A wheel without travel is always fully compressed (and never divides by zero).
        wd.suspensionCompression = travel > 0.0f ? 1.0f - (-h - wc->radius()) / travel : 1.0f;
        if (wd.hit.force < 0.0f) wd.hit.force = 0.0f;
        wd.downforce = wd.hit.force;
    } else {
        wd.suspensionCompression = 0.0f;
        wd.downforce = 0.0f;
    }
}

void VehicleController::updateLocalFrame(WheelData& wd) {
    WheelCollider* wc = pose_.collider;
    Rigidbody* rb = car_.body;
    if (!wd.grounded) {
        Vector3 up = pose_.up;
        wd.hit = WheelHit();
        wd.hit.point = wd.origin - up * (wc->suspensionDistance() + wc->radius());
        wd.hit.normal = up;
        // Directions so a wheel in the air still knows how fast it travels.
        wd.hit.forwardDir = Quaternion::angleAxis(wc->steerAngle(), up) * pose_.forward;
        wd.hit.sidewaysDir = Vector3::cross(up, wd.hit.forwardDir);
        wd.hit.collider = nullptr;
    }

    Vector3 p = rb->getPointVelocity(wd.hit.point);
    if (Collider* ground = wd.hit.collider.get()) {
        Rigidbody* groundBody = ground->attachedRigidbody();
        if (groundBody) p -= groundBody->getPointVelocity(wd.hit.point);
        if (groundBody != m_referenceBody.get()) {
            m_referenceCandidate = groundBody;
            ++m_referenceCandidateCount;
        }
    }
    wd.velocity = Vector3::projectOnPlane(p, wd.hit.normal);
    wd.localVelocity = Vector2(Vector3::dot(wd.velocity, wd.hit.sidewaysDir), Vector3::dot(wd.velocity, wd.hit.forwardDir));

    if (!wd.grounded) {
        wd.localRigForce = Vector2(0.0f, 0.0f);
        return;
    }

    // Standing still on a slope, the tyres hold the car against the part of
    // its weight that pulls it downhill; the hold fades out from 0.5 to 1 m/s.
    Vector2 slope(0.0f, 0.0f);
    float k = mathf::clamp01((1.0f - wd.velocity.sqrMagnitude()) / 0.75f);
    if (k > 0.0f) {
        Vector3 n = wd.hit.normal;
        Vector3 u = Vector3::up;
        float un = Vector3::dot(u, n);
        Vector3 f = un > 1e-6f ? Vector3::projectOnPlane(u * (wd.hit.force / un), n) : u * 100000.0f;
        slope = Vector2(Vector3::dot(f, wd.hit.sidewaysDir), Vector3::dot(f, wd.hit.forwardDir)) * k;
    }
    // The load in kg the tyre may hold still: without gravity the quotient is
    // unbounded (the sprung mass); with gravity pulling up it is negative and
    // the tyre holds nothing.
    float g = -Physics::gravity().y;
    float m = g > 0.0f ? mathf::min(wd.hit.force / g, wc->sprungMass()) : (g == 0.0f ? wc->sprungMass() : 0.0f);
    const float dt = Time::fixedDeltaTime();
    Vector2 drift(0.0f, 0.0f);
    if (wd.holding) {
        // Held still: the way the contact has drifted from its spot is taken
        // back as well, half of it per step, so no imbalance (the slope term
        // is an estimate) turns into a creep.
        Transform* frame = wd.holdGround.get();
        Vector3 anchor = frame ? frame->transformPoint(wd.holdAnchor) : wd.holdAnchor;
        Vector3 d = wd.hit.point - anchor;
        drift = Vector2(Vector3::dot(d, wd.hit.sidewaysDir), Vector3::dot(d, wd.hit.forwardDir)) * (0.5f / dt);
    }
    wd.localRigForce = slope - (wd.localVelocity + drift) * (0.5f * m / dt);
}

void VehicleController::updateGroundMaterial(WheelData& wd) {
    if (!wd.grounded) return;
    const PhysicMaterialPtr none;
    const Collider* ground = wd.hit.collider.get();
    const PhysicMaterialPtr& material = ground ? ground->sharedMaterial() : none;
    if (material.get() == wd.lastPhysicMaterial.get()) return;
    wd.lastPhysicMaterial = material;
    GroundMaterialManager* table = m_groundMaterialManager.get();
    wd.groundMaterial = table ? table->GetGroundMaterial(material) : nullptr;
}

void VehicleController::updateWheelRest(WheelData& wd) {
    bool rest = wd.localVelocity.magnitude() < sleepVelocity && Time::time() - m_lastStrongImpactTime > 0.2f &&
                ((wd.isBraking && wd.finalInput > 0.01f) || (m_usesHandbrake && handbrakeInput > 0.1f));
    pose_.collider->setMotorTorque(rest ? 0.0f : 1e-5f);

    // A resting wheel on the ground holds its spot from now on; one that slid
    // (the hold needed more grip than it has) takes the spot where it is.
    Collider* ground = wd.grounded ? wd.hit.collider.get() : nullptr;
    if (!rest || !ground) {
        wd.holding = false;
        return;
    }
    Rigidbody* groundBody = ground->attachedRigidbody();
    Transform* frame = groundBody ? groundBody->transform() : nullptr;
    if (!wd.holding || wd.holdSliding || wd.holdGround.get() != frame) {
        wd.holdGround = frame;
        wd.holdAnchor = frame ? frame->inverseTransformPoint(wd.hit.point) : wd.hit.point;
    }
    wd.holding = true;
    wd.holdSliding = false;
}

void VehicleController::placeWheel(WheelData& wd) {
    Transform* mesh = pose_.mesh;
    Transform* caliper = pose_.caliper;
    wd.rayHit.point = wd.hit.point;
    wd.rayHit.normal = wd.hit.normal;
    // A wheel mesh without a hub (or a hub without a mesh) has nothing to be
    // placed relative to; it is left where the template put it.
    if (!mesh || !caliper) return;
    WheelCollider* wc = pose_.collider;
    const float turn = 2.0f * mathf::PI;
    wd.angularPosition = std::fmod(wd.angularPosition + wd.angularVelocity * Time::fixedDeltaTime(), turn);
    if (wd.angularPosition < 0.0f) wd.angularPosition += turn;
    // Past full compression the wheel stands on its bump stop: never above the hub.
    float travel = wc->suspensionDistance() * (1.0f - mathf::min(wd.suspensionCompression, 1.0f)) +
                   0.05f * wc->radius();
    float visibleSteer = wd.steerAngle;
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (player && player->gameObject() == gameObject() && isDrifting(player)) visibleSteer = -0.5f * wd.steerAngle;
    const Quaternion turned = Quaternion::euler(wd.angularPosition * mathf::Rad2Deg, visibleSteer, 0.0f);
    Transform* self = car_.self;
    const Vector3 s = car_.scale;
    if (caliper->parent() == self && mesh->parent() == self && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f) {
        // Both straight under the car: placed in the car's frame.
        Vector3 down = car_.inverseRotation * (pose_.up * travel);
        mesh->setLocalPositionAndRotation(caliper->localPosition() - Vector3(down.x / s.x, down.y / s.y, down.z / s.z),
                                          caliper->localRotation() * turned);
        return;
    }
    mesh->setPositionAndRotation(caliper->position() - pose_.up * travel, caliper->rotation() * turned);
}

void VehicleController::applyAerodynamics() {
    Rigidbody* rb = car_.body;
    Transform* self = car_.self;
    Vector3 v = rb->velocity();
    float speed = v.magnitude();
    Vector3 dir = speed > 1e-5f ? v / speed : Vector3::zero;
    const VehicleFrame& f = m_vehicleFrame;
    Vector3 at = self->transformPoint(Vector3(
        0.0f, rb->centerOfMass().y, f.rearPosition + (f.frontPosition - f.rearPosition) * mathf::clamp01(aeroBalance)));
    float sq = speed * speed;
    if (aeroDrag != 0.0f && sq > 0.0f) rb->addForceAtPosition(-dir * (sq * aeroDrag), at);
    // Forward motion presses the car down; reversing lifts it.
    if (groundedWheels >= 1 && aeroDownforce != 0.0f && sq > 0.0f)
        rb->addForceAtPosition(-self->up() * (aeroDownforce * sq * Vector3::dot(dir, self->forward())), at);
}

// --- operations -----------------------------------------------------------------------

void VehicleController::ResetVehicle() {
    Rigidbody* rb = getComponent<Rigidbody>();
    Transform* self = transform();
    if (!rb || !self) return;
    float yaw = self->localEulerAngles().y;
    Quaternion upright = Quaternion::euler(0.0f, yaw, 0.0f);
    if (Transform* parent = self->parent()) upright = parent->rotation() * upright;
    rb->setRotation(upright);
    rb->setPosition(rb->position() + Vector3::up * 1.6f);
    rb->setVelocity(Vector3::zero);
    rb->setAngularVelocity(Vector3::zero);
}

void VehicleController::FromTransformToParametricCoM() {
    Transform* t = centerOfMassTransform.get();
    if (!t) return;
    m_transform = transform();
    computeVehicleFrame();
    const VehicleFrame& f = m_vehicleFrame;
    Vector3 local = t->localPosition();
    centerOfMassPosition = f.frontPosition == f.rearPosition
                               ? 0.0f
                               : mathf::clamp01((local.z - f.rearPosition) / (f.frontPosition - f.rearPosition));
    centerOfMassHeightOffset = local.y - f.baseHeight;
    centerOfMassMode = CenterOfMassMode::Parametric;
}

void VehicleController::AdjustWheelColliders() {
    for (const Wheel& w : wheels) {
        WheelCollider* wc = w.wheelCollider.get();
        if (!wc) continue;
        Transform* mesh = w.wheelTransform.get();
        if (!mesh) {
            Log::error(wc->gameObject()->name() + ": A Wheel transform is required");
            continue;
        }
        Transform* ct = wc->transform();
        ct->setPosition(mesh->position() + mesh->up() * (wc->suspensionDistance() * 0.5f));
        ct->setRotation(mesh->rotation());

        bool any = false;
        Bounds combined;
        for (MeshFilter* mf : mesh->gameObject()->getComponentsInChildren<MeshFilter>(true)) {
            if (!mf->sharedMesh()) continue;
            Bounds b = mf->sharedMesh()->bounds();
            Vector3 scale = mf->transform()->lossyScale();
            Bounds scaled(Vector3::scale(b.center, scale), Vector3::scale(b.size(), scale));
            if (!any) combined = scaled;
            else combined.encapsulate(scaled);
            any = true;
        }
        if (!any) {
            Log::warning(mesh->gameObject()->name() +
                         ": Couldn't calculate radius. There are no meshes in the Wheel transform or its children");
            continue;
        }
        Vector3 half = combined.extents;
        if (std::fabs(half.y - half.z) > 0.01f)
            Log::warning(mesh->gameObject()->name() +
                         ": The Wheel mesh might not be a correct wheel. The calculated radius is different along "
                         "forward and vertical axis.");
        wc->setRadius(half.y);
    }
}
