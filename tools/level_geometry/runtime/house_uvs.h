#pragma once
// The building atlas operations as the game keeps them: the same cells and
// triangle order as the editor's building generator, for meshes the game
// builds or edits itself.

#include <vector>

#include "engine/math/vector2.h"

struct HouseUVs {
    enum class type { side = 0, front, window, border, roof };
    enum class direction { back, right, front, left };

    // Quads stay this far inside their cell, clear of the gutter filtering reads.
    static constexpr float kCellInset = 8.0f / 1024.0f;

    // Four atlas entries from UVIndex for the cell of skin and type, each edge
    // shifted by its offset; returns UVIndex + 4 (unchanged, nothing written,
    // without four free entries).
    static int setUV(int UVIndex, std::vector<engine::Vector2>& UVs, int inSkin, type inType, float bottomOffset,
                     float topOffset, float leftOffset, float rightOffset);
    // Two triangles from inVert at inTri; returns inTri + 6 (unchanged without six free entries).
    static int setTri(int inVert, int inTri, std::vector<int>& triPoints, bool invertOrder, direction inDirection);
};
