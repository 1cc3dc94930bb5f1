#pragma once
// Procedural meshes for the car templates: a body of chassis and cabin, and a
// wheel (a cylinder about the x axis, so it rolls about x like the real thing).

#include "engine/scene/mesh.h"

namespace car_meshes {

// Body of `length` x `width`, chassis from `bottom` to `beltLine`, cabin up to
// `roof`, the cabin set back from the bonnet.
engine::MeshPtr body(float width, float length, float bottom, float beltLine, float roof);
engine::MeshPtr wheel(float radius, float width, int segments = 16);

}  // namespace car_meshes
