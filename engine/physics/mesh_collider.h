#pragma once
// A collider made from triangles. Non-convex, it is a triangle mesh: static
// scenery or part of a kinematic body (a moving body cannot carry one; such a
// collider is used as its convex hull, with a warning). Convex, it is the
// hull of the vertices and can be on any body. The mesh may be replaced at
// any time (damage that dents a fence, for example); the shape is rebuilt at
// the next fixed step or query.

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/mesh.h"

namespace engine {

class MeshCollider : public ComponentOf<MeshCollider, Collider> {
public:
    bool convex() const { return convex_; }
    void setConvex(bool convex);
    // Bodies sliding over the mesh meet no bumps at the inner edges between
    // its triangles (a car's body scraping along a road, a box on a ramp).
    // Working that out is about half of a large mesh's build time, so
    // surfaces nothing drives or slides on (a building's walls) turn it off.
    // A trigger never needs it. On by default.
    bool smoothEdges() const { return smoothEdges_; }
    void setSmoothEdges(bool smooth);

    // The collider keeps its own copy of the triangles; editing the Mesh
    // afterwards changes nothing until it is set again.
    const MeshPtr& sharedMesh() const { return mesh_; }
    void setSharedMesh(MeshPtr mesh);
    // Plain arrays: three indices per triangle. Out-of-range indices or a
    // count that is not a multiple of three are refused with a log line.
    bool setMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

    const std::vector<Vector3>& vertices() const { return data_->vertices; }
    const std::vector<int>& triangles() const { return data_->triangles; }

private:
    struct Data {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
    };
    void buildShape(physics_detail::ColliderRec& rec, Vector3 scale) const override;
    bool convex_ = false;
    bool smoothEdges_ = true;
    MeshPtr mesh_;
    // Shared between copies until one is given another mesh.
    std::shared_ptr<const Data> data_ = std::make_shared<Data>();
};

}  // namespace engine
