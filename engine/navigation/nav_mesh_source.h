#pragma once
// NavMeshSource marks an object's surface as part of the navigation mesh, with
// the area id it bakes to. The triangles are the source's own when it has
// been given a mesh, else those of the object's MeshCollider. A source with
// the not-walkable area makes its surface an obstacle (a building, a wall).
//
// NavMeshSceneGeometry gathers every enabled source on an active object into
// world space; bakeScene bakes that (through the cache) and makes it the
// current mesh.

#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_areas.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "engine/navigation/nav_mesh_geometry.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {

class NavMeshSource : public ComponentOf<NavMeshSource> {
public:
    int area() const { return area_; }
    // Out-of-range ids are logged and ignored.
    void setArea(int area);

    // Triangles in the object's local frame, three indices per triangle.
    // Out-of-range indices or a count that is not a multiple of three are
    // refused with a log line.
    bool setMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    void clearMesh();
    bool hasOwnMesh() const { return !triangles_.empty(); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

    // Appends this source's triangles in world space; false when it has none
    // (no mesh of its own and no MeshCollider).
    bool appendTo(NavMeshGeometry& geometry) const;

private:
    int area_ = NavMeshAreas::walkable;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};

class NavMeshSceneGeometry {
public:
    // Every enabled source on an active object, in scene order.
    static NavMeshGeometry collect();
    // Collects, bakes through the cache and makes the result current.
    static std::shared_ptr<NavMesh> bakeScene(const NavMeshBuildSettings& settings,
                                              NavMeshBuildReport* report = nullptr);
};

}  // namespace engine
