/*
 * Makes the filter's private mesh on first request by copying the shared one, or an empty mesh
 * when there is none.
 */
#include "engine/render/mesh_filter.h"

namespace engine {

MeshPtr MeshFilter::mesh() {
    if (!instanced_) {
        sharedMesh_ = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
        instanced_ = true;
        Mesh::noteStaticEdit();
    }
    return sharedMesh_;
}

}  // namespace engine
