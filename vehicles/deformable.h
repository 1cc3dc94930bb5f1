#pragma once
// Level geometry that dents when a vehicle hits it. FenceDamage pushes the
// vertices of its meshes away from the impact and shoves and twists listed
// child objects (posts); MudDamage presses a rippled crater into its meshes
// around each contact, also every other step while the contact lasts. Both
// can rebuild their physics meshes from dented copies and spring back to the
// shape they had at start. They act on the collision reports of the object
// they sit on (a wheel rolling over mud reports too); nothing calls them.
//
// Cost: a dent touches every vertex of every listed mesh for each contact
// point, so the meshes are meant to be small. Each collider keeps one dented
// copy of its mesh, reused for every impact.

#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "vehicles/deform_math.h"

class Deformable : public engine::Component {
public:
    struct VertexData {
        std::vector<engine::Vector3> permaVerts;
    };

    // --- scene data ----------------------------------------------------------------
    std::vector<engine::Handle<engine::MeshFilter>> DeformMeshes;
    std::vector<engine::Handle<engine::Transform>> DeformNodes;
    std::vector<engine::Handle<engine::MeshCollider>> DeformColliders;

    // --- the shapes taken at start -----------------------------------------------------
    std::vector<VertexData> m_meshData, m_colliderData;
    std::vector<engine::Vector3> m_permaNodes, m_permaNodeAngles;
    std::vector<bool> m_nodeModified;
    bool m_sleep = true;  // no spring-back running
    bool m_doBounce = false;

    // --- tuning (derived classes set their own defaults) ----------------------------------
    float minForce = 1.0f;      // m/s of relative speed that deforms
    float multiplier = 0.1f;    // scale of the contact vector
    float deformRadius = 1.0f;  // local units
    float deformNoise = 0.1f;
    float deformNodeRadius = 0.5f;
    float maxDeform = 0.5f;
    float maxNodeRotationStep = 10.0f;  // degrees
    float maxNodeRotation = 14.0f;      // degrees
    float bounceBackSpeed = 2.0f;       // 1/s
    float bounceBackSleepCap = 0.002f;
    bool autoBounce = false;
    bool doRecalculateNormals = true, doRecalculateBounds = true;

    // Requests one spring-back.
    void DoBounce();
    static engine::Vector3 AnglesToVector(engine::Vector3 angles) { return deform::foldAngles(angles); }

    void start() override { lateStart(false); }
    void update() override;

    Deformable() = default;
    Deformable(const Deformable& o);

protected:
    void lateStart(bool doubleDecker);
    // Moves every node not yet moved in this impact.
    void nodePass(const engine::Collision& collision, engine::Vector3 c);
    engine::Vector3 contactVector(const engine::Collision& collision) const;
    // Each collider's reused dented copy.
    engine::Mesh& colliderCopy(size_t i);
    // Spring-back also runs for this (the fence's one-frame snap).
    virtual bool forcedBounce() const { return false; }
    virtual void afterBounceStep() {}
    static bool fromWheel(const engine::ContactPoint& contact) { return contact.otherWheel != nullptr; }

    std::vector<engine::MeshPtr> colliderCopies_;

private:
    void bounceStep(float k);
    void goToSleep();
};

class FenceDamage : public engine::ComponentOf<FenceDamage, Deformable> {
public:
    bool allDamageInwards = false;
    bool tempBounce = false, old_m_sleep = false, old_m_doBounce = false;

    FenceDamage() = default;

    // Snaps back in the next frame.
    void DoTempBounce();

    void onCollisionEnter(const engine::Collision& collision) override;

protected:
    bool forcedBounce() const override { return tempBounce; }
    void afterBounceStep() override;
};

class MudDamage : public engine::ComponentOf<MudDamage, Deformable> {
public:
    float outerMultiplier = 0.5f;
    float outerRipples = 2.0f;
    float outerRadius = 1.0f;
    // A mesh reacts only to an impact this close to its origin (m).
    float deformCenterCheck = 4.0f;
    bool flipFlop = false;
    bool setInitialTensor = false;
    bool changesWereMade = false;

    MudDamage();

    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionStay(const engine::Collision& collision) override;

private:
    void impact(const engine::Collision& collision);
};
