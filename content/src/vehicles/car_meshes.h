#pragma once
// Procedural meshes for the car templates: bodies (chassis and cabin, coupe,
// pickup, van) and a wheel (a cylinder about the x axis, so it rolls about x
// like the real thing).

#include "engine/scene/mesh.h"

namespace car_meshes {

// Body of `length` x `width`, chassis from `bottom` to `beltLine`, cabin up to
// `roof`, the cabin set back from the bonnet.
engine::MeshPtr body(float width, float length, float bottom, float beltLine, float roof);
// Low body with a long bonnet and a raked cabin set back.
engine::MeshPtr coupe(float width, float length, float bottom, float beltLine, float roof);
// A pickup: the cab over the front, an open bed with three walls behind.
engine::MeshPtr cabAndBed(float width, float length, float bottom, float beltLine, float roof);
// A tall box with a short sloping nose.
engine::MeshPtr van(float width, float length, float bottom, float beltLine, float roof);
engine::MeshPtr wheel(float radius, float width, int segments = 16);

}  // namespace car_meshes
