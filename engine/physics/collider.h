#pragma once
// Collider: the base of every colliding shape. A collider belongs to the
// nearest rigid body on its object or above it (its attached body) and moves
// with it; without one it is static scenery, which may still be moved by
// setting its transform (the world picks the move up at the next fixed step).
//
// `center` is in the object's local frame and scales with it. A trigger
// collider does not push anything: it reports enter, stay and exit instead.
// Changing a setting rebuilds the shape at the next fixed step or query.

#include "engine/math/bounds.h"
#include "engine/math/vector3.h"
#include "engine/physics/physic_material.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct ColliderRec;
class WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);

    bool isTrigger() const { return isTrigger_; }
    // Wheels rolling on this collider report to its components (and its
    // body's) as collision enter, stay and exit: one contact at the wheel's
    // hit, the wheel as ContactPoint::otherWheel (Collision::collider is then
    // null), the wheel's point velocity over the ground as the relative
    // velocity. Off by default: the city's roads carry every wheel of every
    // car, and almost no ground listens. Copied by instantiate.
    bool reportsWheelContacts() const { return reportsWheelContacts_; }
    void setReportsWheelContacts(bool on) { reportsWheelContacts_ = on; }
    void setIsTrigger(bool trigger);

    // Null means the default surface (friction 0.6, bounciness 0).
    const PhysicMaterialPtr& sharedMaterial() const { return material_; }
    void setSharedMaterial(PhysicMaterialPtr material);
    // The same shared material, under the name game code also uses.
    const PhysicMaterialPtr& material() const { return material_; }
    void setMaterial(PhysicMaterialPtr material) { setSharedMaterial(std::move(material)); }

    // The body this collider moves with, or null for static scenery.
    Rigidbody* attachedRigidbody() const;

    // World-space bounds of the shape as the world holds it (empty bounds at
    // the object's position when the collider is not in the world).
    Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;

    // Internal: the world's record of this collider.
    physics_detail::ColliderRec* record() const { return rec_; }

protected:
    // Rebuilds the shape at the next fixed step or query.
    void markShapeChanged();

private:
    friend class physics_detail::WorldImpl;
    // Builds the Bullet shape for the object's current scale into the record.
    virtual void buildShape(physics_detail::ColliderRec& rec, Vector3 scale) const = 0;

    Vector3 center_;
    bool isTrigger_ = false;
    bool reportsWheelContacts_ = false;
    PhysicMaterialPtr material_;
    physics_detail::ColliderRec* rec_ = nullptr;
};

}  // namespace engine
