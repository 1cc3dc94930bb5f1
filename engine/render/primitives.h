#pragma once
// Ready-made meshes and objects: a unit cube, a ground plane, a quad and a
// sphere, wound clockwise from the front like every mesh here.

#include <string>

#include "engine/scene/mesh.h"

namespace engine {

class GameObject;

enum class PrimitiveType { Cube, Plane, Quad, Sphere };

class Primitives {
public:
    // Side `size`, centred on the origin, 24 vertices (hard edges) with uvs.
    static MeshPtr cube(float size = 1.0f);
    // `size` x `size` in x and z at y = 0, facing up, `cells` x `cells` quads.
    static MeshPtr plane(float size = 10.0f, int cells = 10);
    // 1 x 1 in x and y, facing -z (towards a camera looking +z).
    static MeshPtr quad();
    static MeshPtr sphere(float radius = 0.5f, int segments = 16);

    // An object with a MeshFilter and a MeshRenderer drawing the primitive with a "Standard" material.
    static GameObject* create(PrimitiveType type, const std::string& name = "");
};

}  // namespace engine
