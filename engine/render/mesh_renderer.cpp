/*
 * Supplies an object's mesh for drawing, with world bounds and a stamp for noticing changes.
 * MeshRenderer goes through currentMesh in each query, so a swapped mesh is seen at the next call,
 * while SkinnedMeshRenderer reads its own field and caches nothing.
 */
#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/render/mesh_filter.h"
#include "engine/render/strip_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

const Mesh* MeshRenderer::currentMesh() const {
    MeshFilter* filter = filter_.get();
    // The owner check matters for a copied renderer, whose handle still names the source object's
    // filter. Without a filter the lookup repeats on each call.
    if (!filter || filter->gameObject() != gameObject()) {
        filter = getComponent<MeshFilter>();
        filter_ = filter;
    }
    return filter ? filter->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* mesh = currentMesh();
    Transform* t = transform();
    if (!mesh) return Bounds(t->position(), Vector3::zero);
    const uint64_t stamp = t->worldVersion();
    // The id is compared besides the address because a new mesh can be allocated where a freed one
    // was.
    if (mesh != boundsMesh_ || mesh->id() != boundsMeshId_ || mesh->version() != boundsMeshVersion_ ||
        stamp != boundsStamp_) {
        worldBounds_ = transformBounds(mesh->bounds(), t->localToWorldMatrix());
        boundsMesh_ = mesh;
        boundsMeshId_ = mesh->id();
        boundsMeshVersion_ = mesh->version();
        boundsStamp_ = stamp;
    }
    return worldBounds_;
}

bool MeshRenderer::canStayStatic() const {
    const Mesh* mesh = currentMesh();
    return !mesh || !mesh->isDynamic();
}

void MeshRenderer::collect(const RenderView& view, std::vector<DrawItem>& out) {
    if (const Mesh* mesh = currentMesh()) addMeshDraws(*mesh, transform()->localToWorldMatrix(), view, out);
}

int MeshRenderer::drawCount(const RenderView&) {
    const Mesh* mesh = currentMesh();
    return mesh ? meshDrawCount(*mesh) : 0;
}

const Mesh* MeshRenderer::staticBatchMesh() const {
    const Mesh* mesh = currentMesh();
    return mesh && !mesh->isDynamic() ? mesh : nullptr;
}

uint64_t MeshRenderer::contentStamp() const {
    const Mesh* mesh = currentMesh();
    // Id 3 and version 5 give 50331653; the version stays clear of the id bits while it is below
    // 2^24. No mesh gives 0.
    return mesh ? (mesh->id() << 24) ^ mesh->version() : 0;
}

Bounds SkinnedMeshRenderer::bounds() const {
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!sharedMesh) return Bounds(transform()->position(), Vector3::zero);
    return transformBounds(sharedMesh->bounds(), transform()->localToWorldMatrix());
}

void SkinnedMeshRenderer::collect(const RenderView& view, std::vector<DrawItem>& out) {
    if (sharedMesh) addMeshDraws(*sharedMesh, transform()->localToWorldMatrix(), view, out);
}

}  // namespace engine
