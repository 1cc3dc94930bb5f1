#pragma once
// Transform: every object's pose. Local position, rotation and scale relative
// to the parent; the world pose is derived (world = parent * T * R * S).
// Children are ordered (sibling index). Left-handed, y up, z forward, degrees.
//
// World values are computed on demand by walking up the parents: cheap for
// the shallow trees of this game, and never stale.

#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine {

enum class Space { World, Self };

class Transform : public ComponentOf<Transform> {
public:
    Transform() = default;
    // Copies the local pose only; instantiate rebuilds the hierarchy.
    Transform(const Transform& other);
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::euler(e); }

    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    void setPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    // Product of the scales up the chain (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    // Turns the object so its z axis points along v.
    void setForward(Vector3 v) { setRotation(Quaternion::lookRotation(v)); }
    void setUp(Vector3 v) { setRotation(Quaternion::fromToRotation(Vector3::up, v)); }
    void setRight(Vector3 v) { setRotation(Quaternion::fromToRotation(Vector3::right, v)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // Points get position, rotation and scale; directions rotation only;
    // vectors rotation and scale.
    Vector3 transformPoint(Vector3 p) const;
    Vector3 inverseTransformPoint(Vector3 p) const;
    Vector3 transformDirection(Vector3 d) const;
    Vector3 inverseTransformDirection(Vector3 d) const;
    Vector3 transformVector(Vector3 v) const;
    Vector3 inverseTransformVector(Vector3 v) const;

    void translate(Vector3 translation, Space relativeTo = Space::Self);
    void translate(Vector3 translation, const Transform* relativeTo);
    // Euler angles applied z, x, y, like Quaternion::euler.
    void rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void rotateAround(Vector3 point, Vector3 axis, float angle);
    void lookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
    void lookAt(const Transform* target, Vector3 worldUp = Vector3::up);

    // --- hierarchy -----------------------------------------------------------
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose (the local one is recomputed);
    // otherwise the local pose is kept. Null means the scene root. A parent
    // inside this object's own subtree is refused (logged). Re-parenting under
    // an inactive object deactivates this one in the hierarchy, and back.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int index) const;
    // A direct child by name, or a path "a/b/c" of descendants.
    Transform* find(const std::string& nameOrPath) const;
    bool isChildOf(const Transform* ancestor) const;
    int getSiblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    void detachChildren();

private:
    friend class GameObject;
    friend class SceneRegistry;
    void removeChild(Transform* child);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
