// The car body's contacts: impacts (hitting something) are averaged and
// raised as the controller's impact event at a limited rate; drags (scraping
// along something) become the drag state.

#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "vehicles/vehicle_controller.h"

using namespace engine;

// Gives 1 for a hard surface, -1 for another known one and 0 for none, so that summing over
// contacts works as a vote: hard, hard, soft gives 1.
int VehicleController::hardnessOf(const Collider* other) {
    const PhysicMaterialPtr none;
    const PhysicMaterialPtr& material = other ? other->sharedMaterial() : none;
    // The table is asked only when the material differs from the last one; its answer, null
    // included, is kept for the contacts that follow.
    if (material.get() != m_lastImpactedMaterial.get()) {
        m_lastImpactedMaterial = material;
        GroundMaterialManager* table = m_groundMaterialManager.get();
        m_impactedGroundMaterial = table ? table->GetGroundMaterial(material) : nullptr;
    }
    if (!m_impactedGroundMaterial) return 0;
    return m_impactedGroundMaterial->surfaceType == GroundMaterial::SurfaceType::Hard ? 1 : -1;
}

void VehicleController::onCollisionEnter(const Collision& collision) {
    // Strong knocks keep the wheels awake for a moment (see the wheel rest rule).
    if (collision.relativeVelocity.magnitude() > 4.0f) m_lastStrongImpactTime = Time::time();
    // The strong knock above is recorded before this exit, so it counts even with contact
    // processing off.
    if (!processContacts) return;
    Rigidbody* rb = m_rigidbody.get();
    Transform* self = m_transform.get();
    if (!rb || !self) return;

    int impactCount = 0, dragCount = 0;
    Vector3 impactPosition, impactVelocity, dragPosition, dragVelocity;
    int impactHardness = 0, dragHardness = 0;
    const float minSpeedSq = impactMinSpeed * impactMinSpeed;
    const float relativeSq = collision.relativeVelocity.sqrMagnitude();
    for (const ContactPoint& contact : collision.contacts) {
        int hardness = hardnessOf(contact.otherCollider ? contact.otherCollider : collision.collider);
        // Velocity at the contact point includes the body's spin; subtracting the other body's
        // leaves the motion between the two surfaces.
        Vector3 c = rb->getPointVelocity(contact.point);
        if (collision.rigidbody) c -= collision.rigidbody->getPointVelocity(contact.point);
        float into = Vector3::dot(c, contact.normal);
        // A negative value means moving against the contact normal. With a threshold of 0.6 and a
        // slow collision, -1 is an impact, 0.1 a drag and 0.8, moving apart, neither. A fast
        // collision makes all its contacts impacts, since relativeSq is the same for each.
        if (into < -impactThreeshold || relativeSq > minSpeedSq) {
            ++impactCount;
            impactPosition += contact.point;
            impactVelocity += collision.relativeVelocity;
            impactHardness += hardness;
        } else if (into < impactThreeshold) {
            ++dragCount;
            dragPosition += contact.point;
            dragVelocity += c;
            dragHardness += hardness;
        }
    }
    if (impactCount > 0) {
        float inv = 1.0f / static_cast<float>(impactCount);
        // Counts one per collision, however many contacts it had, so HandleImpacts averages over
        // collisions.
        ++m_sumImpactCount;
        // The position is converted as a point and the velocity as a direction, which the car's
        // own position must not shift.
        m_sumImpactPosition += self->inverseTransformPoint(impactPosition * inv);
        m_sumImpactVelocity += self->inverseTransformDirection(impactVelocity * inv);
        m_sumImpactHardness += impactHardness;
    }
    if (dragCount > 0) {
        float inv = 1.0f / static_cast<float>(dragCount);
        updateDragState(self->inverseTransformPoint(dragPosition * inv),
                        self->inverseTransformDirection(dragVelocity * inv), dragHardness);
    }
}

void VehicleController::updateDragState(Vector3 localPosition, Vector3 localVelocity, int hardness) {
    float dt = Time::fixedDeltaTime();
    if (localVelocity.sqrMagnitude() > 0.001f) {
        // Each call closes part of the gap: at a 0.02 s step, 0.2 of it for the position and 0.4
        // for the velocity. The clamp prevents overshoot on long steps.
        m_localDragPosition = Vector3::lerp(m_localDragPosition, localPosition, mathf::clamp01(10.0f * dt));
        m_localDragVelocity = Vector3::lerp(m_localDragVelocity, localVelocity, mathf::clamp01(20.0f * dt));
        m_localDragHardness = hardness;
    } else {
        // With almost no sliding only the velocity fades; position and hardness keep their last
        // values.
        m_localDragVelocity = Vector3::lerp(m_localDragVelocity, Vector3::zero, mathf::clamp01(10.0f * dt));
    }
}

void VehicleController::HandleImpacts() {
    float now = Time::time();
    // Impacts that come too early stay in the sums and join the next event.
    if (now - m_lastImpactTime < impactInterval || m_sumImpactCount < 1) return;
    float inv = 1.0f / static_cast<float>(m_sumImpactCount);
    m_sumImpactPosition *= inv;
    m_sumImpactVelocity *= inv;
    if (onImpact.hasSubscribers()) {
        // Subscribers get no arguments and find the controller through current, as VehicleDamage
        // does; it is set only while the event runs.
        current = this;
        onImpact.invoke();
        current = nullptr;
    }
    // Cleared even when nobody listens, so old impacts do not blend into a later average.
    m_sumImpactCount = 0;
    m_sumImpactPosition = Vector3::zero;
    m_sumImpactVelocity = Vector3::zero;
    m_sumImpactHardness = 0;
    // The wait counts from a shifted time, so events come 0.6 to 1.4 intervals apart.
    m_lastImpactTime = now + impactInterval * Random::range(-impactIntervalRandom, impactIntervalRandom);
}
