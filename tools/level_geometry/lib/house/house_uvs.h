#pragma once
// The building atlas: eight columns of width 0.125 and rows by type (side,
// front and window floors 0.125 high; border and roof bands 0.0625). Skins
// ONE to eight use the lower half, nine to sixteen the upper half, a cell
// each. Like the road atlas, every cell keeps a gutter of its own edge
// pixels, and quads are mapped inside it so filtering at a quad's edge never
// reads a neighbouring cell. Pure functions on caller-owned arrays.
//
// The game keeps its own copy of the two operations (runtime/house_uvs.h);
// this module's copy lives in its own namespace so both link into one program.

#include <vector>

#include "engine/math/vector2.h"

namespace level_geometry {

struct HouseUVs {
    enum class type { side = 0, front, window, border, roof };
    enum class skin { ONE = 0, two, three, four, five, six, seven, eight, nine, ten, eleven, twelve, thirteen,
                      fourteen, fifteen, sixteen };
    enum class roofStyle { flat = 0, horz, vert, block, point };
    enum class subType { border_bottom = 0, border_middle, border_top, generic_bottom, generic_middle, generic_roof };
    enum class direction { back, right, front, left };

    static constexpr int kAtlasSize = 1024;
    static constexpr float kGutterTexels = 8.0f;
    static constexpr float kCellInset = kGutterTexels / static_cast<float>(kAtlasSize);

    // Metres of wall one cell of the type shows across (three windows a side
    // cell, four a window cell, a door between shop windows a front cell);
    // 0 for the bands and roofs, which are not tiled.
    static float realWidth(type t);

    // Four entries from UVIndex, corner A's low and high edge first: (uHigh,
    // vLow), (uHigh, vHigh), (uLow, vHigh), (uLow, vLow) of the cell inside
    // its gutter, each edge shifted by its offset. Returns UVIndex + 4; an index without four free entries is
    // returned unchanged and nothing is written.
    static int setUV(int UVIndex, std::vector<engine::Vector2>& UVs, int inSkin, type inType, float bottomOffset,
                     float topOffset, float leftOffset, float rightOffset);
    // invertOrder false: v, v+2, v+1, v, v+3, v+2; true: v, v+1, v+2, v, v+2, v+3.
    // Returns inTri + 6 (unchanged, nothing written, without six free entries).
    static int setTri(int inVert, int inTri, std::vector<int>& triPoints, bool invertOrder, direction inDirection);
};

}  // namespace level_geometry
