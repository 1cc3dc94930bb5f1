/*
 * Turns marked scene objects into one world-space soup and bakes it. Each source holds an area and
 * optionally its own local-space mesh. Collecting asks the enabled sources in turn to append
 * themselves to a shared geometry, which then goes to the cached builder, and the result becomes
 * the current mesh.
 */
#include "engine/navigation/nav_mesh_source.h"

#include "engine/core/log.h"
#include "engine/math/matrix4x4.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

void NavMeshSource::setArea(int area) {
    if (!NavMeshAreas::isValid(area)) {
        Log::warning("NavMeshSource area id out of range on \"" + name() + "\": " + std::to_string(area));
        return;
    }
    area_ = area;
}

bool NavMeshSource::setMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    bool ok = triangles.size() % 3 == 0;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    for (int i : triangles) ok = ok && i >= 0 && static_cast<size_t>(i) < vertices.size();
    if (!ok) {
        // The name is asked for only when there is an object, so a mesh can be refused on a source
        // not yet attached.
        Log::warning("NavMeshSource mesh refused on \"" + (gameObject() ? name() : std::string()) +
                     "\": bad triangle indices");
        return false;
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    return true;
}

void NavMeshSource::clearMesh() {
    vertices_.clear();
    triangles_.clear();
}

bool NavMeshSource::appendTo(NavMeshGeometry& geometry) const {
    const std::vector<Vector3>* verts = &vertices_;
    const std::vector<int>* tris = &triangles_;
    // The source's own triangles win; the collider is looked up only when there are none.
    if (triangles_.empty()) {
        const MeshCollider* collider = gameObject() ? gameObject()->getComponent<MeshCollider>() : nullptr;
        if (!collider || collider->triangles().empty()) return false;
        verts = &collider->vertices();
        tris = &collider->triangles();
    }
    const Matrix4x4 toWorld = transform()->localToWorldMatrix();
    std::vector<Vector3> world;
    world.reserve(verts->size());
    // Vertices are moved to world space here because the soup keeps no transform per source.
    for (const Vector3& v : *verts) world.push_back(toWorld.multiplyPoint3x4(v));
    geometry.appendMesh(world, *tris, area_);
    return true;
}

NavMeshGeometry NavMeshSceneGeometry::collect() {
    NavMeshGeometry geometry;
    for (NavMeshSource* source : Object::findObjectsOfType<NavMeshSource>())
        if (source->enabled()) source->appendTo(geometry);
    return geometry;
}

std::shared_ptr<NavMesh> NavMeshSceneGeometry::bakeScene(const NavMeshBuildSettings& settings,
                                                         NavMeshBuildReport* report) {
    auto mesh = NavMeshBuilder::buildCached(collect(), settings, report);
    NavMesh::setCurrent(mesh);
    return mesh;
}

}  // namespace engine
