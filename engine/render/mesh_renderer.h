#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials.
//
// Its world bounds are cached and recomputed only when its transform's stamp,
// its mesh or that mesh's version changes, so a renderer that does not move
// can stay in the render index's tiles (unless its mesh is marked dynamic).

#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/handle.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
public:
    Bounds bounds() const override;
    bool canStayStatic() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;
    int drawCount(const RenderView& view) override;
    const Mesh* staticBatchMesh() const override;
    uint64_t contentStamp() const override;

private:
    const Mesh* currentMesh() const;

    mutable Handle<MeshFilter> filter_;
    mutable const Mesh* boundsMesh_ = nullptr;
    mutable uint64_t boundsMeshId_ = 0;
    mutable uint64_t boundsMeshVersion_ = 0;
    mutable uint64_t boundsStamp_ = 0;
    mutable Bounds worldBounds_;
};

// Draws a mesh deformed elsewhere (the game poses it); here it draws like a
// MeshRenderer with its own mesh field, enough for vehicles that carry one.
// The field can change at any time, so it is culled as a moving renderer.
class SkinnedMeshRenderer : public ComponentOf<SkinnedMeshRenderer, Renderer> {
public:
    MeshPtr sharedMesh;
    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;
    int drawCount(const RenderView&) override { return sharedMesh ? meshDrawCount(*sharedMesh) : 0; }
};

}  // namespace engine
