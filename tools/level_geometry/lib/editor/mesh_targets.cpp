/*
 * Hands a generated mesh to an object's collider and filter, creating either component when it is
 * missing, so a rebuild reuses the existing ones.
 */
#include "tools/level_geometry/lib/editor/mesh_targets.h"

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"

namespace level_geometry {

engine::MeshCollider* setGeneratedMesh(engine::GameObject& object, const std::shared_ptr<engine::Mesh>& mesh) {
    // Drawing and collision share one mesh object here, so a later change to it reaches both.
    return setGeneratedMesh(object, mesh, mesh);
}

engine::MeshCollider* setGeneratedMesh(engine::GameObject& object, const std::shared_ptr<engine::Mesh>& drawn,
                                       const std::shared_ptr<engine::Mesh>& collision) {
    auto* collider = object.getComponent<engine::MeshCollider>();
    if (!collider) collider = object.addComponent<engine::MeshCollider>();
    // Replaces the mesh of an earlier build.
    collider->setSharedMesh(collision);
    auto* filter = object.getComponent<engine::MeshFilter>();
    if (!filter) filter = object.addComponent<engine::MeshFilter>();
    filter->setMesh(drawn);
    return collider;
}

}  // namespace level_geometry
