#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/render/mesh_filter.h"
#include "engine/render/strip_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
    auto* filter = getComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return Bounds(transform()->position(), Vector3::zero);
    return transformBounds(filter->sharedMesh()->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::collect(const RenderView& view, std::vector<DrawItem>& out) {
    auto* filter = getComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return;
    addMeshDraws(*filter->sharedMesh(), transform()->localToWorldMatrix(), view, out);
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (!sharedMesh) return Bounds(transform()->position(), Vector3::zero);
    return transformBounds(sharedMesh->bounds(), transform()->localToWorldMatrix());
}

void SkinnedMeshRenderer::collect(const RenderView& view, std::vector<DrawItem>& out) {
    if (sharedMesh) addMeshDraws(*sharedMesh, transform()->localToWorldMatrix(), view, out);
}

}  // namespace engine
