#pragma once
// The walkable geometry a navigation mesh is baked from: a triangle soup in
// world space with one area id per triangle. Front faces are clockwise seen
// from the front, as everywhere in the engine.

#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh_areas.h"

#include <cstdint>
#include <vector>

namespace engine {

struct NavMeshGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    std::vector<int> areas;      // one per triangle; missing entries count as walkable

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    bool empty() const { return triangles.size() < 3; }
    void clear();

    void addTriangle(Vector3 a, Vector3 b, Vector3 c, int area = NavMeshAreas::walkable);
    // A flat quad from its four corners in order (two triangles a-b-c, a-c-d).
    void addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, int area = NavMeshAreas::walkable);
    // A horizontal rectangle at height y facing up.
    void addRectangle(float minX, float minZ, float maxX, float maxZ, float y, int area = NavMeshAreas::walkable);
    // A closed axis-aligned box (all six faces) with the given area.
    void addBox(Vector3 min, Vector3 max, int area = NavMeshAreas::notWalkable);
    // Appends another soup; its indices are shifted past ours.
    void append(const NavMeshGeometry& other);
    // Appends vertices and triangles with one area for all of them.
    void appendMesh(const std::vector<Vector3>& meshVertices, const std::vector<int>& meshTriangles, int area);

    // A 64-bit digest of every vertex, index and area, in order. Two soups
    // with the same digest bake to the same mesh.
    std::uint64_t hash() const;
};

}  // namespace engine
