#pragma once
// The world objects' meshes, built in code in each object's own frame (y up,
// z forward). Meshes with two looks carry two submeshes, drawn with the two
// materials worldMaterials() hands out for them.

#include <vector>

#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/scene/mesh.h"

namespace world_meshes {

// A fence picket 5.2 m along x and 1.1 m high: posts at the ends and the
// middle, two rails. Its base is at y = 0, centred on x = 0.
engine::MeshPtr picket();
// A small tree: the trunk (submesh 0) and a crown of two stacked cones (1).
engine::MeshPtr tree();
// A flat plate width x length (x by z) with three chevrons pointing +z:
// plate (0) and chevrons (1), 3 cm thick.
engine::MeshPtr chevronPlate(float width, float length);
// A launch wedge in the frame of a pad pitched `pitchDegrees` nose up: its
// top face is the pad's own xz plane from z = 0 to `length`, its bottom
// lies on the level ground under it. Top (0) and sides (1).
engine::MeshPtr launchWedge(float width, float length, float pitchDegrees);
// A flat ring in the xy plane (facing z), `outerRadius` across half, with a
// square tube of `tube` metres.
engine::MeshPtr ring(float outerRadius, float tube, int segments = 32);
// A disc in the xy plane in alternating sectors (0 and 1), both faces.
engine::MeshPtr disc(float radius, int sectors = 12);
// A road cone `height` tall: the body (0) and a white band (1), on a square foot.
engine::MeshPtr roadCone(float height, float radius);
// A coin: a flat cylinder in the xy plane, faces (0) and rim (1).
engine::MeshPtr coin(float radius, float thickness, int segments = 20);
// An axis-aligned box centred on the origin.
engine::MeshPtr box(engine::Vector3 size);
// An axis-aligned box between two corners (a limb hung from its joint).
engine::MeshPtr box(engine::Vector3 min, engine::Vector3 max);
// Several axis-aligned boxes as one mesh (a fuselage with its tail).
engine::MeshPtr boxes(const std::vector<engine::Bounds>& parts, const char* name);
// A crate `size` on a side, centred on the origin: boards (0) and two
// straps `band` wide crossing over it (1).
engine::MeshPtr crate(float size, float band);
// A five-point star in the xy plane, its first point up, `thickness` deep.
engine::MeshPtr star(float outerRadius, float innerRadius, float thickness);
// A low disc on y = 0 up to `height`: the body (0) and studs on its top (1).
engine::MeshPtr studdedDisc(float radius, float height, int studs = 8);

}  // namespace world_meshes
