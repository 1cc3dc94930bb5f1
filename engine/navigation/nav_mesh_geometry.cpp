/*
 * Builds up an indexed triangle soup and digests it. The add methods work by appending vertices at
 * the end and writing indices counted from the old vertex count, so triangles already stored keep
 * pointing at their own corners. The area list may be shorter than the triangle list, so whatever
 * appends must first bring it level with the old triangles, or the new areas would land on the
 * wrong ones.
 */
#include "engine/navigation/nav_mesh_geometry.h"

#include "engine/navigation/detail/hash.h"

namespace engine {

void NavMeshGeometry::clear() {
    vertices.clear();
    triangles.clear();
    areas.clear();
}

void NavMeshGeometry::addTriangle(Vector3 a, Vector3 b, Vector3 c, int area) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
    // Runs after the indices went in, hence the minus one. With 4 old triangles and 2 areas, the
    // count is now 5: the list is padded to 4 and the push below makes 5.
    areas.resize(static_cast<size_t>(triangleCount() - 1), NavMeshAreas::walkable);
    areas.push_back(area);
}

void NavMeshGeometry::addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, int area) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Both triangles share the a-c diagonal and keep the corner order, so they face the same way.
    // With base 4 the indices are 4,5,6 and 4,6,7.
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    areas.resize(static_cast<size_t>(triangleCount() - 2), NavMeshAreas::walkable);
    areas.insert(areas.end(), {area, area});
}

void NavMeshGeometry::addRectangle(float minX, float minZ, float maxX, float maxZ, float y, int area) {
    // Clockwise seen from above: near-left, far-left, far-right, near-right.
    addQuad({minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ}, area);
}

void NavMeshGeometry::addBox(Vector3 mn, Vector3 mx, int area) {
    // Corners 0 to 3 go round the bottom and corner i + 4 lies straight above corner i. Each face
    // gets its own four vertices, 24 in all.
    const Vector3 c[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z},
                          {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
    addQuad(c[4], c[7], c[6], c[5], area);  // top
    addQuad(c[0], c[1], c[2], c[3], area);  // bottom
    addQuad(c[0], c[4], c[5], c[1], area);  // near (-z)
    addQuad(c[2], c[6], c[7], c[3], area);  // far (+z)
    addQuad(c[3], c[7], c[4], c[0], area);  // left (-x)
    addQuad(c[1], c[5], c[6], c[2], area);  // right (+x)
}

void NavMeshGeometry::append(const NavMeshGeometry& other) {
    const int base = static_cast<int>(vertices.size());
    // Must come before the indices are pushed, while the count still covers only our own
    // triangles.
    areas.resize(static_cast<size_t>(triangleCount()), NavMeshAreas::walkable);
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int i : other.triangles) triangles.push_back(i + base);
    areas.insert(areas.end(), other.areas.begin(), other.areas.end());
    areas.resize(static_cast<size_t>(triangleCount()), NavMeshAreas::walkable);
}

void NavMeshGeometry::appendMesh(const std::vector<Vector3>& meshVertices, const std::vector<int>& meshTriangles,
                                 int area) {
    const int base = static_cast<int>(vertices.size());
    areas.resize(static_cast<size_t>(triangleCount()), NavMeshAreas::walkable);
    vertices.insert(vertices.end(), meshVertices.begin(), meshVertices.end());
    // Drops a trailing incomplete triangle, which would shift the grouping of everything appended
    // later: 8 indices become 6.
    const size_t whole = meshTriangles.size() / 3 * 3;
    for (size_t i = 0; i < whole; ++i) triangles.push_back(meshTriangles[i] + base);
    areas.resize(static_cast<size_t>(triangleCount()), area);
}

std::uint64_t NavMeshGeometry::hash() const {
    navdetail::Fnv1a h;
    // The counts are hashed ahead of the data, so the digest also depends on where one list ends
    // and the next begins.
    h.u64(vertices.size());
    for (const Vector3& v : vertices) {
        h.f32(v.x);
        h.f32(v.y);
        h.f32(v.z);
    }
    h.u64(triangles.size());
    for (int i : triangles) h.i32(i);
    const int n = triangleCount();
    for (int t = 0; t < n; ++t) h.i32(static_cast<size_t>(t) < areas.size() ? areas[static_cast<size_t>(t)] : 0);
    return h.value();
}

}  // namespace engine
