#pragma once
// Where a generator puts the mesh it has just built: the object's mesh filter
// (drawn) and mesh collider (driven on), each added when missing.

#include <memory>

namespace engine {
class GameObject;
class Mesh;
class MeshCollider;
}  // namespace engine

namespace level_geometry {

// Returns the collider, so the caller can set its trigger flag.
engine::MeshCollider* setGeneratedMesh(engine::GameObject& object, const std::shared_ptr<engine::Mesh>& mesh);
// The same with a collision mesh of its own (the drawn one's shape, fewer triangles).
engine::MeshCollider* setGeneratedMesh(engine::GameObject& object, const std::shared_ptr<engine::Mesh>& drawn,
                                       const std::shared_ptr<engine::Mesh>& collision);

}  // namespace level_geometry
