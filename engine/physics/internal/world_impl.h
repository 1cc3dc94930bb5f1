#pragma once
// Private to the physics layer: the Bullet world and the records that tie
// components to Bullet objects. Components own their records; the world holds
// plain pointers to them and forgets a record when its component leaves.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/wheel_friction_curve.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class btTriangleInfoMap;

namespace engine {
class Component;
class Collider;
class GameObject;
class Transform;
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace engine::physics_detail {

struct BodyRec;
class WorldImpl;

// How a record hears that its transform (or one above it) changed: it takes
// note in the world's lists, so the step looks only at what moved. The
// handle tells whether the transform is still there to be left.
struct TransformWatch : TransformChangeListener {
    Handle<Transform> watched;
    size_t movedSlot = SIZE_MAX;  // index in the world's list of moved records
};

// What a Bullet object's user pointer leads to.
struct ObjectTag {
    enum Kind { Body, Standalone } kind = Standalone;
    BodyRec* body = nullptr;          // Body: the body; Standalone: the body a trigger follows, if any
    struct ColliderRec* collider = nullptr;  // Standalone only
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;  // a non-kinematic body, or a trigger following one
    // A body asleep (a kinematic one not moved), or a trigger riding one: it
    // keeps no pairs with static scenery or other resting objects, since
    // neither side can move the other.
    bool resting = false;
};

enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

struct ColliderRec final : TransformWatch {
    void transformChanged(Transform& changed) override;

    Collider* owner = nullptr;
    GameObject* ownerObject = nullptr;  // the owner's object, read every step for its layer
    uint32_t id = 0;
    WorldImpl* world = nullptr;  // set while registered
    size_t slot = 0;             // index in the world's list while registered
    bool queued = false;         // in the world's list of records to bring up to date

    // Settings copied from the component when the shape is (re)built.
    ShapeKind kind = ShapeKind::Box;
    bool trigger = false;
    PhysicMaterialPtr material;
    int layer = 0;

    std::unique_ptr<btCollisionShape> shape;
    // Triangle data the mesh shapes point into.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btTriangleInfoMap> triangleInfo;

    // Standalone Bullet object: static scenery and every trigger.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    bool inWorld = false;

    BodyRec* body = nullptr;  // attached body, if any
    int childIndex = -1;      // index in the body's compound, -1 when not a child
    btTransform localInBody;  // collider frame in the body frame

    // Scale of the owner's object the shape was built for.
    Vector3 lastScale{1, 1, 1};
    // The local poses from the owner's transform up to the root (or its
    // body) when last synced. A change notice is checked against them, so a
    // transform set back to where it was, or one that moved only with its
    // body, costs no rebuild. Past kChainLinks levels the world pose of the
    // next ancestor stands for the rest.
    struct ChainLink {
        const Transform* transform = nullptr;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    static constexpr int kChainLinks = 4;
    ChainLink chain[kChainLinks];
    int chainLength = -1;  // -1: nothing recorded yet
    ChainLink deepAncestor;  // world pose of the ancestor above the links, when there is one

    uint32_t version = 0;     // bumped whenever the shape or a static pose changes
    bool nonFiniteLogged = false;
    bool needsShape = true;   // settings or scale changed
    bool needsAttach = true;  // body may have changed
    float volume = 0.0f;
    Vector3 centerInBodyObject;  // collider centre in the body object's frame, for the automatic centre of mass
};

// The component's settings the wheel pass reads, copied by its setters: the
// pass walks hundreds of wheels a step and touches only their records, never
// the components (a separate allocation each, read from cold memory).
struct WheelSettings {
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    float mass = 20.0f;
    float dampingRate = 0.25f;
    float forceAppPointDistance = 0.0f;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;  // degrees
    JointSpring spring;
    WheelFrictionCurve forwardFriction, sidewaysFriction;
};

struct WheelRec final : TransformWatch {
    void transformChanged(Transform& changed) override;

    // What the wheel pass reads and writes each step comes first, together.
    BodyRec* body = nullptr;
    WheelSettings settings;
    float angularVelocity = 0.0f;
    float sprungMass = 0.0f;
    float spinAngle = 0.0f;  // radians, for the wheel's pose
    uint32_t rayMask = ~0u;
    bool grounded = false;
    // Where the wheel sits on its body (centre in the body's unscaled frame,
    // turn relative to the body) and the layers its ray meets: worked out
    // when they may have changed (a change notice, a new centre, a layer or
    // matrix change), not every step, so the wheel pass reads only records.
    bool poseKnown = false;
    Vector3 localCentre;
    Quaternion localRotation;

    // Last ground hit as the ray found it; read through wheelContactNow,
    // which carries the point and the directions on with the body.
    Vector3 hitPoint, hitNormal, forwardDir, sidewaysDir;
    float hitForce = 0.0f, forwardSlip = 0.0f, sidewaysSlip = 0.0f, hitDistance = 0.0f;
    // The same point and directions in the body frame (centre of mass) of the ray.
    btVector3 localPoint{0, 0, 0}, localForward{0, 0, 1};
    // By id (a record can be freed and its memory reused), with a handle to
    // read it back without a lookup: the ground may be destroyed before the
    // hit is read again.
    uint32_t hitColliderId = 0;
    Handle<Collider> ground;
    // The contact point's velocity over the ground, for wheel-contact reports.
    Vector3 hitVelocity;
    float compression = 0.0f;

    WheelCollider* owner = nullptr;
    WorldImpl* world = nullptr;
    bool needsAttach = true;
};

// The owner's settings the per-step loops read, copied by its setters: the
// step walks every awake body and, with these here, never the component.
struct BodySettings {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.0f;
    int constraints = 0;
    bool kinematic = false;
};

struct BodyRec final : TransformWatch {
    void transformChanged(Transform& changed) override;

    // What every step reads and writes for every moving body comes first,
    // together, so a body costs the step as few cache lines as it can.
    BodySettings settings;
    // The owner's transform, fixed for the component's life: the per-step
    // write-back reaches it without going through the object.
    Transform* transform = nullptr;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    Vector3 centerOfMass;       // in the object's frame
    Vector3 lastPosition;       // object pose when last synced
    Quaternion lastRotation;
    Vector3 preStepVelocity;    // for collision reports
    std::vector<ColliderRec*> triggers;   // standalone objects riding the body

    Rigidbody* owner = nullptr;
    WorldImpl* world = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    ObjectTag tag;
    // In the library's dynamics world. A body at rest with no solid part (a
    // hidden fence: a kinematic body carrying only a trigger) leaves it:
    // nothing can touch it, and the library walks its bodies every step.
    bool inDynamics = false;
    bool needsShape = true;
    bool nonFiniteLogged = false;
    // At rest: out of the per-step lists, no pairs with static scenery. Set
    // when the library puts the body to sleep (or it is told to sleep), and
    // for a kinematic body that has not been moved; cleared by any move,
    // force, input or contact.
    bool resting = false;
    bool sleepRequested = false;  // asked to sleep before it joined the world
    size_t awakeSlot = SIZE_MAX;  // index in the world's list of awake bodies

    std::vector<ColliderRec*> colliders;  // every attached collider
    std::vector<ColliderRec*> solids;     // compound children, by child index
    std::vector<WheelRec*> wheels;

    bool centerOfMassSet = false;
    Vector3 inertia{1, 1, 1};   // per kilogram, body frame

    bool hasKinematicTarget = false;
    Vector3 kinematicPosition;
    Quaternion kinematicRotation;

    // Triangles of static meshes around the wheels, so the wheel rays need not
    // walk a large mesh's tree every step.
    struct GroundTriangle {
        btVector3 v0, e1, e2, normal, min, max;
        int index;
    };
    struct GroundCache {
        const ColliderRec* collider = nullptr;
        uint32_t colliderId = 0, version = 0;
        btVector3 regionMin, regionMax;
        std::vector<GroundTriangle> triangles;
    };
    std::vector<GroundCache> groundCaches;

    // Sprung-mass cache: recomputed when mass, centre of mass or wheel layout change.
    float sprungForMass = -1.0f;
    Vector3 sprungForCenter;
    std::vector<Vector3> sprungForWheels;
};

}  // namespace engine::physics_detail

namespace engine::physics_detail {

// The layer collision matrix, read on the hot path.
uint32_t layerCollisionBits(int layer);
uint64_t layerMatrixVersion();

struct QueryFilter {
    uint32_t layerMask = ~0u;
    bool hitTriggers = true;
    const BodyRec* ignoreBody = nullptr;
};

struct QueryHit {
    ColliderRec* collider = nullptr;
    btVector3 point, normal;
    float distance = 0.0f;
    int triangleIndex = -1;
};

class WorldImpl {
public:
    // The one world; created on first use and kept for the run.
    static WorldImpl& instance();

    btDiscreteDynamicsWorld& dynamics() { return *world_; }
    // With nothing registered (a run ended, a test's scene cleared), the
    // library world is made anew, as at the start of the process.
    void restartIfEmpty();

    void addCollider(ColliderRec* c);
    void removeCollider(ColliderRec* c);
    void addBody(BodyRec* b);
    // `quiet`: the owner is being destroyed, its scene may be half gone.
    void removeBody(BodyRec* b, bool quiet = false);
    void addWheel(WheelRec* w);
    void removeWheel(WheelRec* w);
    void colliderChanged(ColliderRec* c);
    void bodyChanged(BodyRec* b);
    // A body appeared or left: colliders and wheels under it look for their body again.
    void reattachUnder(Component* root);

    // Attachments, shapes and bodies brought up to date.
    void flush();
    // The same, then the broadphase's trees rebalanced: for the end of a
    // scene's load, after thousands of colliders came in one by one.
    void buildPendingShapes();

    // Phase 3b: transforms in, wheels, one library step, transforms out.
    void physicsStep(float dt);
    // Phase 3c.
    void contactCallbacks();

    bool raycast(const btVector3& from, const btVector3& dir, float maxDistance, const QueryFilter& f, QueryHit* hit);
    void raycastAll(const btVector3& from, const btVector3& dir, float maxDistance, const QueryFilter& f,
                    std::vector<QueryHit>& out);
    bool sphereCast(const btVector3& from, float radius, const btVector3& dir, float maxDistance, const QueryFilter& f,
                    QueryHit* hit);
    void overlapSphere(const btVector3& center, float radius, const QueryFilter& f, std::vector<ColliderRec*>& out);

    // A registered collider by id, or null once it has left the world.
    ColliderRec* colliderById(uint32_t id) const;
    // Body frame (centre of mass) of a body from its object's pose.
    btTransform bodyFrame(const BodyRec& b, Vector3 pos, Quaternion rot) const;
    // Teleports a body to its object's current pose.
    void teleportBody(BodyRec& b);
    // Every way a body wakes (a force, a velocity, a move, a wheel's motor,
    // a contact) comes through here: it rejoins the per-step lists and its
    // pairs with the scenery around it. An awake body is left as it is.
    void wakeBody(BodyRec& b);
    // Puts a body to rest at once (Rigidbody::sleep).
    void sleepBody(BodyRec& b);
    // A wheel's last contact where its body stands now: the step that
    // followed the ray moved the body on, and the tyre with it.
    void wheelContactNow(const WheelRec& w, Vector3& point, Vector3& forward, Vector3& sideways) const;
    // A kinematic target set, or a transform changed: looked at next step.
    void noteMoved(BodyRec& b);
    void noteMoved(ColliderRec& c);
    // A wheel's transform changed: it looks for its body again at the flush.
    void noteMoved(WheelRec& w);
    void applyBodySettings(BodyRec& b);
    uint64_t stepCount() const { return steps_; }
    std::vector<float> captureBodies() const;
    void restoreBodies(const std::vector<float>& state);

private:
    WorldImpl();
    void createLibrary();
    struct PairState {
        uint64_t key;
        uint32_t a, b;  // collider ids, a < b
        bool trigger;
    };
    // By collider id (lower id first in the key, then the higher): records
    // are looked up again when the reports go out.
    struct PointEntry {
        uint64_t key;
        bool trigger;
        btVector3 onA, onB, normalOnB;  // normal points from b to a
        float distance;
        float impulse;
    };

    void attach(ColliderRec* c);
    void detachFromBody(ColliderRec* c);
    void buildCollider(ColliderRec* c);
    void rebuildBody(BodyRec* b);
    void addStandalone(ColliderRec* c);
    void removeStandalone(ColliderRec* c);
    void insertIntoBroadphase(btCollisionObject& o);
    void eraseFromBroadphase(btCollisionObject& o);
    // Marks the world dirty and lists the record for the next flush.
    void queue(ColliderRec* c);
    void wakeAround(const btCollisionObject& o);
    void syncIn();
    void syncOut();
    void placeBodyTriggers(BodyRec& b);
    void stepWheels(float dt);
    void setResting(BodyRec& b, bool resting);
    // Adds or drops the pairs between an object and the static scenery and
    // resting objects its bounds overlap, for a change of rest without
    // rebuilding its proxy.
    void pairWithStill(btCollisionObject& o, bool add);
    void markAwake(BodyRec& b);
    void markResting(BodyRec& b);
    void joinDynamics(BodyRec& b, bool join);
    // Taken out and put back, for pairs made afresh (a layer or matrix change).
    void rejoinDynamics(BodyRec& b);
    void watch(TransformWatch& w, Transform* t);
    void unwatch(TransformWatch& w);
    void dropMoved(BodyRec& b);
    void dropMoved(ColliderRec& c);
    // Layers are looked at only when some object's layer changed.
    void syncLayers();
    void refreshRayMasks();
    void updateSprungMasses(BodyRec& b, const std::vector<Vector3>& localCentres);
    struct WheelRay {
        btVector3 from, to;
        uint32_t mask = ~0u;
        float fraction = 2.0f;  // > 1: no hit
        QueryHit hit;
    };
    void castWheelRays(BodyRec& b, std::vector<WheelRay>& rays);
    BodyRec::GroundCache& groundCache(BodyRec& b, ColliderRec* mesh, const btVector3& mn, const btVector3& mx);
    void gatherContacts();
    // After the pair reports: wheels on ground that listens (contacts.cpp).
    void wheelContactCallbacks();
    void refilterAll();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btCollisionShape> emptyShape_;

    std::vector<ColliderRec*> colliders_;
    std::vector<BodyRec*> bodies_;
    std::vector<BodyRec*> awake_;  // bodies in the world not at rest: the per-step work
    std::vector<WheelRec*> wheels_;
    std::unordered_map<uint32_t, ColliderRec*> byId_;
    std::vector<ColliderRec*> pending_;  // records whose attachment or shape is out of date
    // What game code moved since the last step (change notices); our own
    // writes of body poses are not heard (physicsListenerGroup() is muted
    // around them), bodies being ours.
    std::vector<BodyRec*> movedBodies_;
    std::vector<ColliderRec*> movedColliders_;
    uint64_t layerChanges_ = 0;
    uint32_t nextId_ = 1;
    bool dirty_ = false;
    uint64_t matrixVersion_ = 0;
    Vector3 gravity_{0, -9.81f, 0};
    uint64_t steps_ = 0;

    std::vector<PointEntry> points_;
    std::vector<PairState> pairs_, previousPairs_;
    std::vector<PairState> exits_;
    std::vector<PairState> held_;  // pairs whose reports wait while a side is at rest
    bool contactsPending_ = false;
    // Wheel on listening ground: key = the wheel's instance id, then the
    // collider's id. Sorted by key, this step's and the last.
    struct WheelContact {
        uint64_t key;
        uint32_t colliderId;
        Handle<WheelCollider> wheel;
        Handle<Rigidbody> body;
        Vector3 point, normal, velocity;
        bool held = false;  // its car at rest: no stay reports
    };
    std::vector<WheelContact> wheelContacts_, previousWheelContacts_;
};

}  // namespace engine::physics_detail
