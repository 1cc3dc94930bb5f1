#pragma once
// Internal to engine/navigation: the Recast side of a bake. Turns a triangle
// soup into Detour tile blobs, one per tile of a regular grid, in parallel.
// Nothing here is visible outside the module; the blobs are owned by the
// caller until handed to a Detour mesh.

#include "engine/navigation/nav_mesh_build_settings.h"

#include <string>
#include <vector>

namespace engine::navdetail {

// Recast's area 0 is "not walkable", so surface area a is stored as a + 1
// while voxelising and turned back into a on the Detour polygons.
constexpr unsigned char kRecastNullArea = 0;
inline unsigned char recastAreaOf(int area) { return static_cast<unsigned char>(area + 1); }

struct BakeInput {
    std::vector<float> verts;          // x, y, z per vertex
    std::vector<int> tris;             // three vertex indices per triangle
    std::vector<unsigned char> areas;  // Recast area per triangle (see above)
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
};

struct BakeLayout {
    float orig[3] = {0, 0, 0};
    float tileWorldSize = 0;  // metres per tile side
    int tileSize = 0;         // cells per tile side (may be raised from the settings)
    int tilesX = 0, tilesZ = 0;
    int maxTiles = 0;
    int maxPolysPerTile = 0;
};

struct BakedTile {
    int x = 0, z = 0;
    unsigned char* data = nullptr;  // allocated with dtAlloc
    int size = 0;
    std::string error;  // set when the tile failed; data is then null
};

// Grid of tiles over the input's bounds. False with a reason when the
// settings cannot describe a mesh of this size.
bool planLayout(const BakeInput& input, const NavMeshBuildSettings& settings, BakeLayout& layout,
                std::string& error);

// Every tile that has walkable geometry, in row order. Empty tiles are left out.
std::vector<BakedTile> bakeTiles(const BakeInput& input, const NavMeshBuildSettings& settings,
                                 const BakeLayout& layout);

void freeTileData(BakedTile& tile);

int bakeThreadCount(const NavMeshBuildSettings& settings, int jobs);

}  // namespace engine::navdetail
