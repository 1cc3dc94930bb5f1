#pragma once
// The road texture atlas: a 3 x 3 grid of cells, each 0.3332 wide and high
// (three span 0.9996, not 1). setUV maps one quad onto a cell; setTri writes a
// quad's two triangles.
//
// Filtering reads around the sampled point (half a texel bilinear, a texel
// and a half at the first mip level), so a quad mapped up to its cell's edge
// would pick up the neighbouring cell, or the far side of the atlas through
// the repeat wrap, as a line at every quad edge. Each cell therefore carries
// a gutter of kGutterTexels along its border, painted with the cell's own
// edge pixels, and setUV maps quads onto the part inside the gutter.

#include <vector>

#include "engine/math/vector2.h"

class RoadUVs {
public:
    enum class roadTypes { LANE_LINED = 0, LANE_NOLINES, CENTER, PLAIN, JUNCTION, unknown, GROUND, WOOD, WARNING };

    static constexpr float kCellSize = 0.3332f;
    // The atlas is painted this many texels wide; the gutter scales with it.
    static constexpr int kAtlasSize = 512;
    static constexpr float kGutterTexels = 4.0f;
    // How far inside its cell a quad's texture coordinates stay, on each side.
    static constexpr float kCellInset = kGutterTexels / static_cast<float>(kAtlasSize);

    // Writes the four corners of the quad at UVIndex and returns UVIndex + 4.
    // UVIndex -1 returns -1; an index without four free entries from it on is
    // returned unchanged and nothing is written. The cell spans its start +
    // kCellInset to its end - kCellInset.
    //   splitRoad: 1 upper half of the cell, -1 lower half, other whole.
    //   inWidth: the part of the cell's v range kept, centred; negative mirrors.
    static int setUV(int UVIndex, std::vector<engine::Vector2>& UVs, roadTypes inType, bool reverse, bool rotate90,
                     int splitRoad, float inWidth);

    // Writes the quad's two triangles at inTri and returns inTri + 6 (-1, or an
    // index without six free entries, is returned unchanged). invertOrder gives
    // (0,1,2)(0,2,3), else (0,2,1)(0,3,2): the two settings face opposite ways.
    static int setTri(int inVert, int inTri, std::vector<int>& triPoints, bool invertOrder);
};
