/*
 * Picks a building atlas cell from a skin and a surface type, and writes a quad's corners and
 * triangle indices into arrays the caller has already sized. Each call returns the next free
 * index, so calls chain; an unchanged index means the array had no room.
 */
#include "tools/level_geometry/runtime/house_uvs.h"

int HouseUVs::setUV(int UVIndex, std::vector<engine::Vector2>& UVs, int inSkin, type inType, float bottomOffset,
                    float topOffset, float leftOffset, float rightOffset) {
    if (UVIndex < 0 || static_cast<size_t>(UVIndex) + 4 > UVs.size()) return UVIndex;
    float vLow, vHigh;
    // Border and roof split one 0.125 row between them. The general formula would put roof (4) at
    // 0.5, inside the half used by skins from 8 up.
    if (inType == type::border) {
        vLow = 0.375f;
        vHigh = 0.4375f;
    } else if (inType == type::roof) {
        vLow = 0.4375f;
        vHigh = 0.5f;
    } else {
        vLow = static_cast<float>(static_cast<int>(inType)) * 0.125f;
        vHigh = vLow + 0.125f;
    }
    // Eight columns a half: skins nine to sixteen take the upper half, so each
    // of the sixteen has a cell of its own without reading past u = 1.
    const int column = inSkin % 8;
    if (inSkin >= 8) {
        vLow += 0.5f;
        vHigh += 0.5f;
    }
    vLow += kCellInset;
    vHigh -= kCellInset;
    // Skin 10 with window: column 2 gives u 0.2578 to 0.3672, and row 2 in the upper half gives v
    // 0.7578 to 0.8672.
    const float uLow = static_cast<float>(column) * 0.125f + kCellInset;
    const float uHigh = static_cast<float>(column + 1) * 0.125f - kCellInset;
    engine::Vector2* c = &UVs[static_cast<size_t>(UVIndex)];
    // Offsets are added after the inset, so a large one can push a corner out of its cell.
    c[0] = {uHigh + rightOffset, vLow + bottomOffset};
    c[1] = {uHigh + rightOffset, vHigh + topOffset};
    c[2] = {uLow + leftOffset, vHigh + topOffset};
    c[3] = {uLow + leftOffset, vLow + bottomOffset};
    return UVIndex + 4;
}

int HouseUVs::setTri(int inVert, int inTri, std::vector<int>& triPoints, bool invertOrder, direction) {
    if (inTri < 0 || static_cast<size_t>(inTri) + 6 > triPoints.size()) return inTri;
    int* t = &triPoints[static_cast<size_t>(inTri)];
    const int v = inVert;
    if (invertOrder) {
        t[0] = v; t[1] = v + 1; t[2] = v + 2; t[3] = v; t[4] = v + 2; t[5] = v + 3;
    } else {
        t[0] = v; t[1] = v + 2; t[2] = v + 1; t[3] = v; t[4] = v + 3; t[5] = v + 2;
    }
    return inTri + 6;
}
