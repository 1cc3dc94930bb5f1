#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials.

#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {
public:
    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;
};

// Draws a mesh deformed elsewhere (the game poses it); here it draws like a
// MeshRenderer with its own mesh field, enough for vehicles that carry one.
class SkinnedMeshRenderer : public ComponentOf<SkinnedMeshRenderer, Renderer> {
public:
    MeshPtr sharedMesh;
    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;
};

}  // namespace engine
