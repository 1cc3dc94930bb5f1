#pragma once
// The two texture atlases, painted in code: the road atlas (3 x 3 cells in
// RoadUVs' layout) and the building atlas (a column per skin in each half,
// rows by part in HouseUVs' layout). Each cell's picture fills the part of
// the cell quads are mapped onto, and its gutter repeats the picture's edge.
// Rows run from the bottom, as textures here do, so v = 0 is pixel row 0.
// Deterministic: the same size gives the same pixels.

#include <vector>

#include "engine/math/color.h"
#include "engine/render/texture.h"
#include "tools/level_geometry/lib/house/house_uvs.h"
#include "tools/level_geometry/lib/road/road_uvs.h"

namespace level_geometry {

std::vector<engine::Color32> roadAtlasPixels(int size);
std::vector<engine::Color32> houseAtlasPixels(int size);

// Repeating, bilinear textures named "road_atlas" and "house_atlas".
engine::Texture2DPtr makeRoadAtlas(int size = RoadUVs::kAtlasSize);
engine::Texture2DPtr makeHouseAtlas(int size = level_geometry::HouseUVs::kAtlasSize);
// A tiling grass texture for the ground plane.
engine::Texture2DPtr makeGroundTexture(int size = 128);

}  // namespace level_geometry
