/*
 * Keeps each collider's settings in step with its record in the physics world and builds the
 * Bullet shapes. Setters store a value and mark the record changed; the world later calls
 * buildShape during its flush, after it has settled which body the collider belongs to. Queries
 * that need the body or the shape flush first, so they see pending changes. The record owns the
 * shape and the arrays it reads, while the collider owns the record.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/internal/bullet_convert.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

using physics_detail::ColliderRec;
using physics_detail::finite;
using physics_detail::ShapeKind;
using physics_detail::WorldImpl;

namespace {
float absMax(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vector3 absV(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Collider::Collider() : rec_(new ColliderRec()) { rec_->owner = this; }

// Only the settings are copied. The copy gets a fresh record that is in no world, so two colliders
// never share a shape or a body link.
Collider::Collider(const Collider& other)
    : Component(other), center_(other.center_), isTrigger_(other.isTrigger_),
      reportsWheelContacts_(other.reportsWheelContacts_), material_(other.material_), rec_(new ColliderRec()) {
    rec_->owner = this;
}

Collider::~Collider() {
    // The world must let go of the record before it is deleted, as it holds plain pointers to it.
    if (rec_->world) rec_->world->removeCollider(rec_);
    delete rec_;
}

void Collider::onEnable() { WorldImpl::instance().addCollider(rec_); }

void Collider::onDisable() {
    if (rec_->world) rec_->world->removeCollider(rec_);
}

void Collider::markShapeChanged() {
    // Outside a world there is nothing to rebuild: the settings are read when the shape is next
    // built.
    if (rec_->world) rec_->world->colliderChanged(rec_);
}

void Collider::setCenter(Vector3 center) {
    if (!finite(center)) {
        Log::error("Collider: center is not finite; ignored");
        return;
    }
    center_ = center;
    markShapeChanged();
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    markShapeChanged();
}

void Collider::setSharedMaterial(PhysicMaterialPtr material) {
    material_ = std::move(material);
    // Written straight into the record, with no rebuild, because no shape depends on the material.
    rec_->material = material_;
}

Rigidbody* Collider::attachedRigidbody() const {
    if (rec_->world) {
        // The body link is worked out in the flush, so without it a collider just added or moved
        // would give a stale answer.
        rec_->world->flush();
        return rec_->body ? rec_->body->owner : nullptr;
    }
    return getComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    if (!rec_->world) return Bounds(transform() ? transform()->position() : Vector3(), Vector3());
    rec_->world->flush();
    btVector3 mn, mx;
    // Scenery and triggers have a collision object of their own.
    if (rec_->inWorld && rec_->object) {
        rec_->object->getCollisionShape()->getAabb(rec_->object->getWorldTransform(), mn, mx);
    } else if (rec_->body && rec_->body->inWorld && rec_->shape) {
        // A solid on a body lives inside the body's compound and has no placed object, so its
        // frame is the body's transform times its local one.
        rec_->shape->getAabb(rec_->body->body->getWorldTransform() * rec_->localInBody, mn, mx);
    } else {
        // In the world but not placed, for example because its pose is not finite.
        return Bounds(transform()->position(), Vector3());
    }
    Bounds b;
    b.setMinMax(physics_detail::fromBt(mn), physics_detail::fromBt(mx));
    return b;
}

// --- box ------------------------------------------------------------------------

void BoxCollider::setSize(Vector3 size) {
    if (!finite(size)) {
        Log::error("BoxCollider: size is not finite; ignored");
        return;
    }
    size_ = absV(size);
    markShapeChanged();
}

void BoxCollider::buildShape(ColliderRec& rec, Vector3 scale) const {
    // Bullet takes half extents. Size (1, 2, 4) under scale (2, 1, -1) gives (1, 1, 2), and the
    // volume below is 8 * 1 * 1 * 2 = 16.
    Vector3 e = Vector3::scale(size_, absV(scale)) * 0.5f;
    // Keeps a box with a zero edge or zero scale from losing all its thickness.
    e = Vector3(std::max(e.x, 1e-4f), std::max(e.y, 1e-4f), std::max(e.z, 1e-4f));
    rec.kind = ShapeKind::Box;
    rec.shape = std::make_unique<btBoxShape>(physics_detail::toBt(e));
    rec.volume = 8.0f * e.x * e.y * e.z;
}

// --- sphere ---------------------------------------------------------------------

void SphereCollider::setRadius(float radius) {
    if (!std::isfinite(radius)) {
        Log::error("SphereCollider: radius is not finite; ignored");
        return;
    }
    radius_ = std::fabs(radius);
    markShapeChanged();
}

void SphereCollider::buildShape(ColliderRec& rec, Vector3 scale) const {
    // A sphere cannot stretch, so the largest axis scale counts: radius 0.5 under scale (1, 3, 2)
    // becomes 1.5.
    float r = std::max(radius_ * absMax(scale), 1e-4f);
    rec.kind = ShapeKind::Sphere;
    rec.shape = std::make_unique<btSphereShape>(r);
    rec.volume = 4.0f / 3.0f * mathf::PI * r * r * r;
}

// --- capsule --------------------------------------------------------------------

void CapsuleCollider::setRadius(float radius) {
    if (!std::isfinite(radius)) {
        Log::error("CapsuleCollider: radius is not finite; ignored");
        return;
    }
    radius_ = std::fabs(radius);
    markShapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (!std::isfinite(height)) {
        Log::error("CapsuleCollider: height is not finite; ignored");
        return;
    }
    height_ = std::fabs(height);
    markShapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::error("CapsuleCollider: direction must be 0 (x), 1 (y) or 2 (z); ignored");
        return;
    }
    direction_ = axis;
    markShapeChanged();
}

void CapsuleCollider::buildShape(ColliderRec& rec, Vector3 scale) const {
    Vector3 s = absV(scale);
    float axisScale = direction_ == 0 ? s.x : (direction_ == 1 ? s.y : s.z);
    // The cross-section must stay round, so the larger of the two scales across the axis is used.
    float radialScale = direction_ == 0 ? std::max(s.y, s.z) : (direction_ == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    float r = std::max(radius_ * radialScale, 1e-4f);
    // The height never drops below the two caps. Radius 0.5 and height 2 along y under scale (2,
    // 1, 1) give r = 1, h = 2 and no cylinder, which is a ball.
    float h = std::max(height_ * axisScale, 2.0f * r);
    // Bullet's capsule height leaves out the caps.
    float cyl = h - 2.0f * r;
    rec.kind = ShapeKind::Capsule;
    if (direction_ == 0) rec.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (direction_ == 1) rec.shape = std::make_unique<btCapsuleShape>(r, cyl);
    else rec.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    // The cylinder plus the two caps, which together make one full sphere.
    rec.volume = mathf::PI * r * r * (cyl + 4.0f / 3.0f * r);
}

// --- mesh -----------------------------------------------------------------------

void MeshCollider::setConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    markShapeChanged();
}

void MeshCollider::setSmoothEdges(bool smooth) {
    if (smooth == smoothEdges_) return;
    smoothEdges_ = smooth;
    markShapeChanged();
}

void MeshCollider::setSharedMesh(MeshPtr mesh) {
    if (mesh) setMesh(mesh->vertices(), mesh->triangles());
    else setMesh({}, {});
    // Assigned last, because setMesh resets mesh_.
    mesh_ = std::move(mesh);
}

// Checks everything before it stores anything, so a refused mesh leaves the previous one in place.
bool MeshCollider::setMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::error("MeshCollider: the triangle list is not a multiple of three; mesh not set");
        return false;
    }
    for (int i : triangles) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            Log::error("MeshCollider: a triangle index is out of range; mesh not set");
            return false;
        }
    }
    for (const Vector3& v : vertices) {
        if (!finite(v)) {
            Log::error("MeshCollider: a vertex is not finite; mesh not set");
            return false;
        }
    }
    // A new block replaces the old one instead of being edited, so anything still sharing the old
    // block keeps its contents.
    auto d = std::make_shared<Data>();
    d->vertices = std::move(vertices);
    d->triangles = std::move(triangles);
    data_ = std::move(d);
    mesh_.reset();
    markShapeChanged();
    return true;
}

// Reads rec.body and rec.trigger, so the caller must set both before calling this.
void MeshCollider::buildShape(ColliderRec& rec, Vector3 scale) const {
    // Cleared first, since the hull and empty-shape exits below do not set them and would leave
    // data from an earlier triangle build.
    rec.meshArray.reset();
    rec.triangleInfo.reset();
    const Data& d = *data_;
    bool useHull = convex_;
    // Kinematic bodies and scenery may keep the triangle mesh; only a body moved by the solver is
    // switched to the hull.
    if (!convex_ && rec.body && !rec.body->owner->isKinematic()) {
        Log::warning("MeshCollider: a moving body cannot carry a non-convex mesh; its convex hull is used");
        useHull = true;
    }
    Vector3 mn = Vector3::positiveInfinity, mx = Vector3::negativeInfinity;
    rec.meshVertices.resize(d.vertices.size() * 3);
    for (size_t i = 0; i < d.vertices.size(); ++i) {
        // The scale is baked into the vertices, so a change of scale needs a rebuild.
        Vector3 v = Vector3::scale(d.vertices[i], scale);
        rec.meshVertices[i * 3] = v.x;
        rec.meshVertices[i * 3 + 1] = v.y;
        rec.meshVertices[i * 3 + 2] = v.z;
        mn = Vector3::min(mn, v);
        mx = Vector3::max(mx, v);
    }
    // With no vertices the bounds are still infinite, so the extent is taken as zero.
    Vector3 extent = d.vertices.empty() ? Vector3() : mx - mn;
    // The bounding box stands in for the volume, which weights the body's centre of mass and
    // inertia. The floor keeps flat meshes above zero: 10 by 0 by 10 gives 0.1.
    rec.volume = std::max(extent.x, 1e-3f) * std::max(extent.y, 1e-3f) * std::max(extent.z, 1e-3f);
    if (useHull) {
        rec.kind = ShapeKind::ConvexMesh;
        if (d.vertices.empty()) {
            rec.shape = std::make_unique<btEmptyShape>();
            return;
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (size_t i = 0; i < d.vertices.size(); ++i)
            hull->addPoint(btVector3(rec.meshVertices[i * 3], rec.meshVertices[i * 3 + 1], rec.meshVertices[i * 3 + 2]),
                           false);
        // The points were added without refreshing the bounds, so they are computed once here.
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        rec.shape = std::move(hull);
        return;
    }
    rec.kind = ShapeKind::TriangleMesh;
    if (d.triangles.empty()) {
        rec.shape = std::make_unique<btEmptyShape>();
        return;
    }
    // A copy, so that the swap below leaves the collider's own triangles untouched.
    rec.meshIndices = d.triangles;
    // A mirroring scale turns the triangles inside out; swap two corners back.
    if (scale.x * scale.y * scale.z < 0.0f) {
        for (size_t i = 0; i + 2 < rec.meshIndices.size(); i += 3) std::swap(rec.meshIndices[i + 1], rec.meshIndices[i + 2]);
    }
    // Bullet keeps pointers into these arrays and copies nothing, so meshIndices and meshVertices
    // must not be resized while the shape is in use.
    rec.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(rec.meshIndices.size() / 3), rec.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(d.vertices.size()), rec.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(rec.meshArray.get(), true);
    // Without the map the contact callback leaves the mesh's contacts as they are.
    if (smoothEdges_ && !rec.trigger) {
        // The shape only points at the map, so the record has to own it. Triggers go without, as
        // they push nothing.
        rec.triangleInfo = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(shape.get(), rec.triangleInfo.get());
    }
    rec.shape = std::move(shape);
}

}  // namespace engine
