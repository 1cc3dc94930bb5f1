/*
 * Records the undamaged shape of the listed meshes, nodes and colliders, moves them away from it
 * on impact and eases them back in update(). lateStart() must run first: it fills lists that share
 * their index with the scene lists, and until then the loops find nothing to do. An impact strong
 * enough clears m_sleep, after which update() may run bounceStep() until goToSleep() ends it.
 */
#include "vehicles/deformable.h"

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

using engine::Vector3;

namespace {

const deform::RandomUnit kRandomUnit = [] { return engine::Random::onUnitSphere(); };

void refresh(engine::Mesh& mesh, bool normals, bool bounds) {
    if (normals) mesh.recalculateNormals();
    if (bounds) mesh.recalculateBounds();
}

// Each mesh has its own transform, so callers convert the contacts afresh for each one. With
// skipWheels set, wheel contacts are left out and the result may be empty.
std::vector<Vector3> localPoints(const engine::Collision& collision, const engine::Transform* frame, bool skipWheels) {
    std::vector<Vector3> out;
    out.reserve(collision.contacts.size());
    for (const auto& contact : collision.contacts)
        if (!skipWheels || contact.otherWheel == nullptr) out.push_back(frame->inverseTransformPoint(contact.point));
    return out;
}

}  // namespace

// Copies start without the shapes of the original: they take their own at start.
Deformable::Deformable(const Deformable& o)
    : Component(o),
      DeformMeshes(o.DeformMeshes),
      DeformNodes(o.DeformNodes),
      DeformColliders(o.DeformColliders),
      minForce(o.minForce),
      multiplier(o.multiplier),
      deformRadius(o.deformRadius),
      deformNoise(o.deformNoise),
      deformNodeRadius(o.deformNodeRadius),
      maxDeform(o.maxDeform),
      maxNodeRotationStep(o.maxNodeRotationStep),
      maxNodeRotation(o.maxNodeRotation),
      bounceBackSpeed(o.bounceBackSpeed),
      bounceBackSleepCap(o.bounceBackSleepCap),
      autoBounce(o.autoBounce),
      doRecalculateNormals(o.doRecalculateNormals),
      doRecalculateBounds(o.doRecalculateBounds) {}

// Can be run again: the lists are emptied or reassigned, so the present shape becomes the new rest
// shape and earlier collider copies are let go.
void Deformable::lateStart(bool /*doubleDecker*/) {
    m_meshData.clear();
    for (const auto& filter : DeformMeshes) {
        VertexData data;
        if (engine::MeshFilter* f = filter.get())
            if (engine::MeshPtr mesh = f->mesh()) data.permaVerts = mesh->vertices();
        // An entry is added even for a null filter or missing mesh, because m_meshData[i] has to
        // belong to DeformMeshes[i].
        m_meshData.push_back(std::move(data));
    }
    m_colliderData.clear();
    colliderCopies_.assign(DeformColliders.size(), nullptr);
    for (const auto& collider : DeformColliders) {
        VertexData data;
        if (engine::MeshCollider* c = collider.get()) data.permaVerts = c->vertices();
        m_colliderData.push_back(std::move(data));
    }
    m_permaNodes.clear();
    m_permaNodeAngles.clear();
    for (const auto& node : DeformNodes) {
        engine::Transform* t = node.get();
        m_permaNodes.push_back(t ? t->localPosition() : Vector3::zero);
        m_permaNodeAngles.push_back(t ? AnglesToVector(t->localEulerAngles()) : Vector3::zero);
    }
    m_nodeModified.assign(DeformNodes.size(), false);
}

// The request stays set until goToSleep() clears it, so with bounceBackSpeed at 0 it waits.
void Deformable::DoBounce() {
    m_sleep = false;
    m_doBounce = true;
}

// Turns the impact velocity into this object's local axes and scales it. At 5 m/s with a
// multiplier of 2 the length is 5 * 2 * 0.1 = 1.
Vector3 Deformable::contactVector(const engine::Collision& collision) const {
    return transform()->inverseTransformDirection(collision.relativeVelocity) * multiplier * 0.1f;
}

// Built on first use from the collider's current shape, then kept, so dents add up over impacts.
// The index must be within colliderCopies_ and name a non-null collider; callers check this first.
engine::Mesh& Deformable::colliderCopy(size_t i) {
    engine::MeshPtr& copy = colliderCopies_[i];
    if (!copy) {
        copy = std::make_shared<engine::Mesh>("dented collider");
        engine::MeshCollider* collider = DeformColliders[i].get();
        copy->setVertices(collider->vertices());
        copy->setTriangles(collider->triangles());
        copy->markDynamic();
    }
    return *copy;
}

void Deformable::nodePass(const engine::Collision& collision, Vector3 c) {
    // The flags last for one impact: a node moved by one contact point is skipped for the
    // remaining points, so a report with many contacts does not push it repeatedly.
    std::fill(m_nodeModified.begin(), m_nodeModified.end(), false);
    const deform::NodePush push{deformRadius, deformNoise, maxDeform, deformNodeRadius, maxNodeRotationStep,
                                maxNodeRotation};
    for (const Vector3& p : localPoints(collision, transform(), true))
        for (size_t i = 0; i < DeformNodes.size() && i < m_permaNodes.size(); ++i) {
            engine::Transform* node = DeformNodes[i].get();
            if (!node || m_nodeModified[i]) continue;
            // Contact and node are both in this object's local space here, although the position
            // changed below is relative to the node's parent.
            const float d = (p - transform()->inverseTransformPoint(node->position())).magnitude();
            Vector3 position = node->localPosition();
            Vector3 angles = AnglesToVector(node->localEulerAngles());
            const bool moved = deform::pushNode(position, angles, m_permaNodes[i], d, c, push, kRandomUnit);
            if (moved) {
                node->setLocalPosition(position);
                node->setLocalEulerAngles(angles);
            }
            m_nodeModified[i] = moved;
        }
}

void Deformable::update() {
    const bool wanted = !m_sleep && (autoBounce || m_doBounce) && bounceBackSpeed > 0.0f;
    if (!wanted && !forcedBounce()) return;
    // A forced bounce takes a full step of 1 whatever the frame time; otherwise 0.02 s at a speed
    // of 2 gives 0.04.
    bounceStep(forcedBounce() ? 1.0f : engine::Time::deltaTime() * bounceBackSpeed);
    // Has to follow the step, which may go to sleep and change the flags that an override puts
    // back.
    afterBounceStep();
}

// Moves meshes and nodes only. Colliders keep their dented shape until goToSleep() resets them in
// one go, so physics meshes are not rebuilt on every step.
void Deformable::bounceStep(float k) {
    bool allSettled = true;
    for (size_t i = 0; i < DeformMeshes.size() && i < m_meshData.size(); ++i) {
        engine::MeshFilter* filter = DeformMeshes[i].get();
        engine::MeshPtr mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        std::vector<Vector3> verts = mesh->vertices();
        // springBack() stands on the left of && so that it still runs for this mesh when an
        // earlier one has not settled.
        allSettled = deform::springBack(verts, m_meshData[i].permaVerts, k, bounceBackSleepCap) && allSettled;
        mesh->setVertices(std::move(verts));
        refresh(*mesh, true, true);
    }
    for (size_t i = 0; i < DeformNodes.size() && i < m_permaNodes.size(); ++i) {
        engine::Transform* node = DeformNodes[i].get();
        if (!node) continue;
        const Vector3 position = node->localPosition();
        const Vector3 angles = AnglesToVector(node->localEulerAngles());
        const Vector3 offPosition = m_permaNodes[i] - position;
        const Vector3 offAngles = m_permaNodeAngles[i] - angles;
        // Measured before this step's move, so a node must begin the step within the cap. A cap of
        // 0.002 allows 0.004 degrees of angle.
        const bool settled =
            offPosition.magnitude() <= bounceBackSleepCap && offAngles.magnitude() <= 2.0f * bounceBackSleepCap;
        allSettled = allSettled && settled;
        // With k = 0.04 a gap of 0.5 shrinks to 0.48, so the motion slows near rest; with k = 1
        // the node lands on its rest pose.
        node->setLocalPosition(position + offPosition * k);
        node->setLocalEulerAngles(angles + offAngles * k);
    }
    // Asleep once every element has settled; an untouched one counts as settled.
    if (allSettled) goToSleep();
}

// Ends the spring-back and puts nodes exactly on their rest pose, removing the small gap the cap
// allows. Colliders get their rest vertices through their copies, which are made here if no impact
// has done so.
void Deformable::goToSleep() {
    m_sleep = true;
    m_doBounce = false;
    for (size_t i = 0; i < DeformNodes.size() && i < m_permaNodes.size(); ++i)
        if (engine::Transform* node = DeformNodes[i].get()) {
            node->setLocalPosition(m_permaNodes[i]);
            node->setLocalEulerAngles(m_permaNodeAngles[i]);
        }
    for (size_t i = 0; i < DeformColliders.size() && i < m_colliderData.size(); ++i) {
        if (!DeformColliders[i]) continue;
        engine::Mesh& copy = colliderCopy(i);
        copy.setVertices(m_colliderData[i].permaVerts);
        refresh(copy, true, true);
        DeformColliders[i]->setSharedMesh(colliderCopies_[i]);
    }
}

// --- fences -----------------------------------------------------------------------------------

void FenceDamage::DoTempBounce() {
    engine::Log::log("DoTempBounce...");
    // goToSleep() may change both flags during the snap, so they are saved for afterBounceStep()
    // to put back.
    old_m_sleep = m_sleep;
    old_m_doBounce = m_doBounce;
    tempBounce = true;
}

// Also called after ordinary steps, where tempBounce is false and the saved flags must not be
// applied. Clearing it limits the snap to one step.
void FenceDamage::afterBounceStep() {
    if (!tempBounce) return;
    m_sleep = old_m_sleep;
    m_doBounce = old_m_doBounce;
    tempBounce = false;
}

// Dents meshes, then colliders, then nodes with the same contact vector. A hit below minForce
// returns before m_sleep is cleared, so it does not wake the spring-back.
void FenceDamage::onCollisionEnter(const engine::Collision& collision) {
    if (collision.relativeVelocity.magnitude() < minForce) return;
    m_sleep = false;
    const Vector3 c = contactVector(collision);
    const deform::Dent dent{deformRadius, deformNoise, maxDeform, allDamageInwards};

    for (size_t i = 0; i < DeformMeshes.size() && i < m_meshData.size(); ++i) {
        engine::MeshFilter* filter = DeformMeshes[i].get();
        engine::MeshPtr mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        std::vector<Vector3> verts = mesh->vertices();
        deform::dent(verts, m_meshData[i].permaVerts, localPoints(collision, filter->transform(), true), c, dent,
                     kRandomUnit);
        mesh->setVertices(std::move(verts));
        refresh(*mesh, doRecalculateNormals, doRecalculateBounds);
    }

    if (!DeformColliders.empty()) {
        // Rebuilding the shapes moves the automatic centre of mass; keep it
        // where it was. Without a body there is nothing to keep.
        engine::Rigidbody* rb = getComponent<engine::Rigidbody>();
        const Vector3 centre = rb ? rb->centerOfMass() : Vector3::zero;
        for (size_t i = 0; i < DeformColliders.size() && i < m_colliderData.size(); ++i) {
            engine::MeshCollider* collider = DeformColliders[i].get();
            if (!collider) continue;
            engine::Mesh& copy = colliderCopy(i);
            std::vector<Vector3> verts = copy.vertices();
            deform::dent(verts, m_colliderData[i].permaVerts, localPoints(collision, collider->transform(), true), c, dent,
                         kRandomUnit);
            copy.setVertices(std::move(verts));
            refresh(copy, doRecalculateNormals, doRecalculateBounds);
            collider->setSharedMesh(colliderCopies_[i]);
        }
        if (rb) rb->setCenterOfMass(centre);
    }
    nodePass(collision, c);
}

// --- mud --------------------------------------------------------------------------------------

MudDamage::MudDamage() {
    // These replace the base defaults: the speed threshold doubles from 1 to 2, and the multiplier
    // goes from 0.1 to 2, which makes the contact vector twenty times as long.
    minForce = 2.0f;
    multiplier = 2.0f;
    deformRadius = 0.5f;
    deformNoise = 0.0f;
    deformNodeRadius = 0.0f;
    maxDeform = 0.4f;
    maxNodeRotationStep = 0.0f;
    maxNodeRotation = 0.0f;
}

void MudDamage::start() {
    lateStart(false);
    // Mud reacts to the wheels rolling on it, which the physics reports only
    // to ground that asks for it.
    for (engine::Collider* c : gameObject()->getComponentsInChildren<engine::Collider>(true)) c->setReportsWheelContacts(true);
    // DeformColliders may name colliders outside this object's children, so they are asked
    // separately.
    for (const auto& c : DeformColliders)
        if (c) c->setReportsWheelContacts(true);
    // impact() returns until this is set, so contacts reported earlier cannot run without the rest
    // shapes.
    setInitialTensor = true;
}

void MudDamage::onCollisionEnter(const engine::Collision& collision) { impact(collision); }

void MudDamage::onCollisionStay(const engine::Collision& collision) {
    // Every other report of a lasting contact: half the work, the same crater.
    flipFlop = !flipFlop;
    // flipFlop starts false, so the first report is used, the second skipped and the third used.
    if (flipFlop) impact(collision);
}

void MudDamage::impact(const engine::Collision& collision) {
    // The check for contacts also protects back() below, which is undefined on an empty vector.
    if (!setInitialTensor || collision.contacts.empty()) return;
    if (collision.relativeVelocity.magnitude() < minForce) return;
    m_sleep = false;
    changesWereMade = false;
    const Vector3 last = collision.contacts.back().point;
    const deform::Crater crater{outerRadius, maxDeform, outerMultiplier, outerRipples, deformNoise};
    // The last contact point alone decides whether a mesh or collider is near enough, measured in
    // world space from its origin. At the default of 4, an origin 5 m away is skipped however far
    // its surface reaches.
    auto near = [&](const engine::Transform* t) { return (last - t->position()).magnitude() <= deformCenterCheck; };

    for (size_t i = 0; i < DeformMeshes.size() && i < m_meshData.size(); ++i) {
        engine::MeshFilter* filter = DeformMeshes[i].get();
        if (!filter || !near(filter->transform())) continue;
        engine::MeshPtr mesh = filter->mesh();
        if (!mesh) continue;
        std::vector<Vector3> verts = mesh->vertices();
        const bool moved =
            deform::crater(verts, m_meshData[i].permaVerts, localPoints(collision, filter->transform(), false), crater,
                           kRandomUnit);
        mesh->setVertices(std::move(verts));
        if (moved) {
            changesWereMade = true;
            refresh(*mesh, doRecalculateNormals, doRecalculateBounds);
        }
    }

    if (!DeformColliders.empty()) {
        engine::Rigidbody* rb = getComponent<engine::Rigidbody>();
        const Vector3 centre = rb ? rb->centerOfMass() : Vector3::zero;
        for (size_t i = 0; i < DeformColliders.size() && i < m_colliderData.size(); ++i) {
            engine::MeshCollider* collider = DeformColliders[i].get();
            if (!collider || !near(collider->transform())) continue;
            engine::Mesh& copy = colliderCopy(i);
            std::vector<Vector3> verts = copy.vertices();
            if (deform::crater(verts, m_colliderData[i].permaVerts, localPoints(collision, collider->transform(), false),
                               crater, kRandomUnit))
                changesWereMade = true;
            copy.setVertices(std::move(verts));
            // The shape can be refused. The copy keeps its new vertices all the same, so the next
            // impact builds on them.
            if (!collider->setMesh(copy.vertices(), copy.triangles()))
                engine::Log::error("MudDamage Error: the dented mesh of " + collider->gameObject()->name() +
                                   " was refused");
        }
        if (rb) rb->setCenterOfMass(centre);
    }
    // nodePass() leaves wheel contacts out, so a rolling wheel craters the mud but does not push
    // nodes.
    nodePass(collision, contactVector(collision));
}
