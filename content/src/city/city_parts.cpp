/*
 * Turns loose quads into meshes, hangs them under the city's root and keeps the running totals of
 * triangles and vertices. The quad builder grows three lists in step (corners, texture
 * coordinates, indices) until build() hands them to a new mesh, which addMeshObject() then puts on
 * an object and counts. The context carries the shared state, so its root must exist before
 * objects are added, and buildMaterials() has to run before anything reads the material pointers.
 */
#include "content/src/city/city_parts.h"

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/atlas/atlas_images.h"

using namespace engine;

namespace city_detail {

void CityContext::countMesh(const Mesh& mesh) {
    stats.triangles += static_cast<long long>(mesh.triangles().size() / 3);
    stats.vertices += mesh.vertexCount();
}

bool CityContext::isFree(const Rect& r) const {
    // Overlap is tested with strict comparisons, so a rectangle that only touches a kept-out edge
    // is still free.
    for (const Rect& k : keepOut)
        if (k.overlaps(r)) return false;
    return true;
}

void QuadMeshBuilder::quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, RoadUVs::roadTypes cell, bool rotate) {
    // Taken before the insert, so it is the index of this quad's first corner. The other two lists
    // are grown before the helpers fill the new slots: for a second quad v is 4 and its six
    // indices start at 12 - 6 = 6.
    const int v = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c, d});
    uvs_.resize(uvs_.size() + 4);
    triangles_.resize(triangles_.size() + 6);
    RoadUVs::setUV(v, uvs_, cell, false, rotate, 0, 1.0f);
    RoadUVs::setTri(v, static_cast<int>(triangles_.size()) - 6, triangles_, true);
}

void QuadMeshBuilder::quadUV(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvA, Vector2 uvB, Vector2 uvC,
                             Vector2 uvD) {
    const int v = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c, d});
    uvs_.insert(uvs_.end(), {uvA, uvB, uvC, uvD});
    triangles_.resize(triangles_.size() + 6);
    RoadUVs::setTri(v, static_cast<int>(triangles_.size()) - 6, triangles_, true);
}

void QuadMeshBuilder::box(Vector3 mn, Vector3 mx, RoadUVs::roadTypes top, RoadUVs::roadTypes sides) {
    const float x0 = mn.x, y0 = mn.y, z0 = mn.z, x1 = mx.x, y1 = mx.y, z1 = mx.z;
    // Needs mn below mx on all axes: one swapped axis would reverse the winding and turn the faces
    // inward.
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, top);
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, sides);  // facing -z
    quad({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, sides);  // facing +z
    quad({x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, sides);  // facing -x
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, sides);  // facing +x
}

MeshPtr QuadMeshBuilder::build(const std::string& name) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(vertices_);
    mesh->setTriangles(triangles_);
    mesh->setUv(uvs_);
    // Comes after the vertices and triangles are set, since normals are worked out from both.
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

GameObject* addMeshObject(CityContext& ctx, const std::string& name, const MeshPtr& mesh, const MaterialPtr& material,
                          bool collider) {
    GameObject* go = GameObject::create(name, ctx.root->transform());
    go->addComponent<MeshFilter>()->setSharedMesh(mesh);
    go->addComponent<MeshRenderer>()->setSharedMaterial(material);
    if (collider) go->addComponent<MeshCollider>()->setSharedMesh(mesh);
    // Counts per object, so a mesh given to two objects is counted twice.
    ctx.countMesh(*mesh);
    return go;
}

void buildMaterials(CityContext& ctx) {
    ctx.roadMaterial = std::make_shared<Material>("Standard");
    ctx.roadMaterial->name = "road";
    ctx.roadMaterial->setMainTexture(level_geometry::makeRoadAtlas());
    ctx.houseMaterial = std::make_shared<Material>("Standard");
    ctx.houseMaterial->name = "house";
    ctx.houseMaterial->setMainTexture(level_geometry::makeHouseAtlas());
    ctx.groundMaterial = std::make_shared<Material>("Standard");
    ctx.groundMaterial->name = "ground";
    ctx.groundMaterial->setMainTexture(level_geometry::makeGroundTexture());
    ctx.waterMaterial = std::make_shared<Material>("Transparent");
    ctx.waterMaterial->name = "water";
    // The alpha of 0.8 lets the lake bed show through faintly.
    ctx.waterMaterial->setColor(Color(0.15f, 0.35f, 0.55f, 0.8f));
    ctx.lampMaterial = std::make_shared<Material>("Standard");
    ctx.lampMaterial->name = "lamp_post";
    ctx.lampMaterial->setColor(Color(0.25f, 0.27f, 0.3f));
    ctx.lampGlowMaterial = std::make_shared<Material>("Unlit/Color");
    ctx.lampGlowMaterial->name = "lamp_glow";
    ctx.lampGlowMaterial->setColor(Color(1.0f, 0.95f, 0.75f));
}

}  // namespace city_detail
