#pragma once
// A baked navigation mesh and the queries the game makes on it. Built by
// NavMeshBuilder (or read back from its cache); the scene's mesh is made
// current with setCurrent, and agents query the current mesh.
//
// Queries lock the mesh for their duration, so they may come from any thread,
// but they serialise: the traffic asks for a few paths per step, and one path
// across the city costs well under a millisecond.

#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh_areas.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/nav_mesh_hit.h"
#include "engine/navigation/nav_mesh_path.h"
#include "engine/navigation/nav_mesh_query_filter.h"

#include <array>
#include <memory>

namespace engine {

namespace navdetail { struct NavMeshData; }

class NavMesh {
public:
    explicit NavMesh(std::unique_ptr<navdetail::NavMeshData> data);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The nearest point of the mesh within maxDistance of point, measured as a
    // straight line in 3D: a point 0.8 m up and 0.8 m out from an edge is
    // 1.13 m away and refused with a 1 m limit, though it lies in a 1 m box.
    bool samplePosition(Vector3 point, NavMeshHit& hit, float maxDistance,
                        int areaMask = NavMeshAreas::allAreas) const;

    // Path from `from` to `to`. The start must lie within endpointSnapDistance()
    // of the mesh, or the path is Invalid with no corners. A goal off the mesh
    // or out of reach gives a Partial path to the nearest reachable point.
    // Returns false only for an Invalid path.
    bool calculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) const;
    bool calculatePath(Vector3 from, Vector3 to, const NavMeshQueryFilter& filter, NavMeshPath& path) const;

    // Walks the mesh surface in a straight line (seen from above) from source
    // towards target. True when an edge of the mesh stops it first: hit holds
    // where and the edge's normal. False when target is reached: hit holds the
    // target on the mesh. A source off the mesh counts as stopped at once.
    bool raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask = NavMeshAreas::allAreas) const;

    // Default costs for queries given only an area mask.
    float areaCost(int area) const;
    void setAreaCost(int area, float cost);
    NavMeshQueryFilter defaultFilter(int areaMask = NavMeshAreas::allAreas) const;

    // How far a path's start or goal may be from the mesh and still count as
    // on it; defaults to the agent height the mesh was baked for.
    float endpointSnapDistance() const { return endpointSnapDistance_; }
    void setEndpointSnapDistance(float distance);

    const NavMeshBuildSettings& settings() const;
    int tileCount() const;
    int polygonCount() const;
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;

    // The mesh agents and scene code query; empty until a scene bakes one.
    static std::shared_ptr<NavMesh> current();
    static void setCurrent(std::shared_ptr<NavMesh> mesh);
    static void resetStatics();

private:
    std::unique_ptr<navdetail::NavMeshData> data_;
    NavMeshQueryFilter defaultCosts_;
    float endpointSnapDistance_ = 2.0f;
};

}  // namespace engine
