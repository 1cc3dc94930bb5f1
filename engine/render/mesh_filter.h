#pragma once
// Holds the mesh a MeshRenderer on the same object draws (and a MeshCollider
// may use). `mesh()` gives this object its own copy on first use.

#include "engine/scene/mesh.h"
#include "engine/scene/component.h"

namespace engine {

class MeshFilter : public ComponentOf<MeshFilter> {
public:
    const MeshPtr& sharedMesh() const { return sharedMesh_; }
    void setSharedMesh(MeshPtr mesh) {
        sharedMesh_ = std::move(mesh);
        instanced_ = false;
        Mesh::noteStaticEdit();
    }
    MeshPtr mesh();
    void setMesh(MeshPtr m) { setSharedMesh(std::move(m)); }

    MeshFilter() = default;
    MeshFilter(const MeshFilter& o) : ComponentOf<MeshFilter>(o), sharedMesh_(o.sharedMesh_) {}

private:
    MeshPtr sharedMesh_;
    bool instanced_ = false;
};

}  // namespace engine
