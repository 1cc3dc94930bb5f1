#pragma once
// Transform: every object's pose. Local position, rotation and scale relative
// to the parent; the world pose is derived (world = parent * T * R * S).
// Children are ordered (sibling index). Left-handed, y up, z forward, degrees.
//
// World pose cache and change stamp
// ---------------------------------
// Each transform caches its world matrix, position, rotation and lossy scale.
// A change to the local pose (a value that differs from the one held), a
// re-parenting, or any such change of an ancestor marks the transform and its
// whole subtree stale; the next world read recomputes from the parent's cached
// pose (one matrix product), so a pose that did not change is never
// recomputed and reading it costs a flag test.
//
// `worldVersion()` is the change stamp: a value that is new every time this
// transform's world pose (or its parent) may have changed, and stays the same
// while nothing above or at this transform moves. Readers (culling, physics)
// keep the stamp they last saw and compare: equal means "nothing to do".
// Stamps come from one counter shared by every transform and never repeat, so
// a stamp of 0 means "never seen" to a reader.
//
// Reading the stamp brings the world pose up to date, like any world read.
//
// Costs: a local setter that changes something walks the part of this
// transform's subtree that can notice: transforms whose world pose is cached
// (their cache is dropped and they get a new stamp) and those with change
// listeners at or below them. A subtree already stale, that nobody has read
// since and where nobody listens, is not entered again: a car moved every
// physics step and read once per rendered frame is walked once per frame,
// not once per step. A setter given the value already held does nothing.
// World getters are O(1) once cached.
//
// That works because a transform's cache is only ever valid below a valid
// parent (a read brings the ancestors up to date first), so a stale
// transform has a stale subtree, and its stamp is still unseen: nobody read
// it since it was renewed.
//
// Change listeners are for engine systems that must hear of a move without
// polling every object (the static-scenery index, the physics scenery): they
// are called during that walk, so they must only take note (a flag, a queue)
// and never change transforms or the hierarchy; a listener may remove itself.
// A listener removes itself before it goes away; a transform that goes away
// forgets its listeners.
//
// Listener groups: a system that writes poses its own listeners need not hear
// (physics putting its bodies where the step left them) registers them in a
// group of its own and mutes that group around those writes. Muted listeners
// are not called, and a stale subtree where only muted listeners listen is
// not entered, so the write costs what a write without listeners costs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine {

enum class Space { World, Self };

class Transform;

class TransformChangeListener {
public:
    // `changed` is the listened transform; its world pose is stale (reading it
    // is allowed but wasteful here: the walk is still marking the subtree).
    virtual void transformChanged(Transform& changed) = 0;

protected:
    ~TransformChangeListener() = default;
};

class Transform : public ComponentOf<Transform> {
public:
    Transform() = default;
    // Copies the local pose only; instantiate rebuilds the hierarchy.
    Transform(const Transform& other);
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);
    // Both in one walk of the subtree (a wheel mesh placed every step).
    void setLocalPositionAndRotation(Vector3 p, Quaternion q) { setLocalPose(p, q, localScale_); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }

    Vector3 position() const { return world().position; }
    void setPosition(Vector3 p);
    Quaternion rotation() const { return world().rotation; }
    void setRotation(Quaternion q);
    void setPositionAndRotation(Vector3 p, Quaternion q) {
        // At the root the world pose is the local one; physics writes every
        // moving body this way each step.
        if (!parent_) setLocalPose(p, q, localScale_);
        else setPositionAndRotationUnderParent(p, q);
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    // Product of the scales up the chain (exact without rotated non-uniform scale).
    Vector3 lossyScale() const { return world().lossyScale; }

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    // Turns the object so its z axis points along v.
    void setForward(Vector3 v) { setRotation(Quaternion::lookRotation(v)); }
    void setUp(Vector3 v) { setRotation(Quaternion::fromToRotation(Vector3::up, v)); }
    void setRight(Vector3 v) { setRotation(Quaternion::fromToRotation(Vector3::right, v)); }

    Matrix4x4 localToWorldMatrix() const { return world().matrix; }
    Matrix4x4 worldToLocalMatrix() const;

    // The change stamp (see the top of this file).
    uint64_t worldVersion() const {
        (void)world();
        return worldVersion_;
    }
    // `group` is 0 (never muted) or one from newListenerGroup().
    void addChangeListener(TransformChangeListener* listener, int group = 0);
    void removeChangeListener(TransformChangeListener* listener);

    static constexpr int kListenerGroups = 4;
    // A group of listeners of its own for a system; 0 (logged) once all are taken.
    static int newListenerGroup();
    // While one lives, the group's listeners hear nothing (one at a time).
    class MuteListeners {
    public:
        explicit MuteListeners(int group);
        ~MuteListeners();
        MuteListeners(const MuteListeners&) = delete;
        MuteListeners& operator=(const MuteListeners&) = delete;

    private:
        int previous_;
    };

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

    struct WorldPose {
        Matrix4x4 matrix;
        Vector3 position;
        Quaternion rotation;
        Vector3 lossyScale;
    };

    const WorldPose& world() const {
        if (!worldValid_) refreshWorld();
        return world_;
    }
    void refreshWorld() const;
    // Marks this subtree stale with fresh stamps and tells its listeners
    // (the parts that can notice; see the top of this file).
    void invalidateWorld();
    // True when a change here has someone to tell: a cached pose to drop or
    // a listener at or below that is not muted.
    bool noticesChange() const { return worldValid_ || heardHere() || childrenNotice(); }
    bool heardHere() const;
    bool childrenNotice() const;
    // Moves this subtree's share of the counts below out of (-1) or into (+1)
    // every ancestor's, around a change of parent.
    void countAbove(int sign);
    // Hierarchy links made by the scene store (creation, copies, destroys).
    void linkUnder(Transform* parent);
    void unlinkFromParent();
    void removeChild(Transform* child);
    // Exact comparison: any difference, however small, is a change readers must see.
    static bool same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    static bool same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    void setLocalPose(Vector3 position, Quaternion rotation, Vector3 scale) {
        const bool changed = !same(position, localPosition_) || !same(rotation, localRotation_) || !same(scale, localScale_);
        localPosition_ = position;
        localRotation_ = rotation;
        localScale_ = scale;
        if (changed) invalidateWorld();
    }
    void setPositionAndRotationUnderParent(Vector3 p, Quaternion q);

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    struct Listening {
        TransformChangeListener* listener;
        int group;
    };
    std::vector<Listening> listeners_;
    // Per group: this transform's own listeners and those of its descendants,
    // so the walk knows without looking whether anyone listens down there.
    uint32_t listenersHere_[kListenerGroups] = {};
    uint32_t listenersBelow_[kListenerGroups] = {};
    uint32_t listenersBelowAll_ = 0;  // the sum over the groups
    // Children with a valid cache: while none, and nobody listens below, a
    // change need not look at the children at all.
    uint32_t validChildren_ = 0;
    // Next to the counts above: a change writes both, and the caches below
    // are only read when something asks for a world pose.
    mutable bool worldValid_ = false;
    mutable bool inverseValid_ = false;
    uint64_t worldVersion_ = newStamp();

    mutable WorldPose world_;
    mutable Matrix4x4 worldToLocal_;

    static uint64_t newStamp();
    static int mutedGroup_;
};

}  // namespace engine
