#pragma once
// The people of the missions, built in code: a simple jointed figure (hips,
// spine, head, two-part arms and legs, each a plain object the animator
// poses) in the giver's or the passenger's colours. The giver's figure is
// "visualbit" and carries the Animator with its clips; the passenger sits,
// so it has no legs below the knee and no clips.

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace giver_figure {

enum class Look { giver, passenger };

// The figure under `parent`, feet at its origin, facing +z.
engine::GameObject* build(engine::Transform* parent, Look look);

}  // namespace giver_figure
