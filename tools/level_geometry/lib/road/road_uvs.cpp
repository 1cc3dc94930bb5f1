/*
 * Turns a road type into texture coordinates for one quad and writes the index pattern of its two
 * triangles. The caller owns both arrays, sizes them beforehand and feeds each returned index into
 * the next call; a result equal to the argument means nothing was written.
 */
#include "tools/level_geometry/lib/road/road_uvs.h"

using engine::Vector2;

int RoadUVs::setUV(int UVIndex, std::vector<Vector2>& UVs, roadTypes inType, bool reverse, bool rotate90, int splitRoad,
                   float inWidth) {
    if (UVIndex == -1) return -1;
    // Short of four entries the write would run past the array.
    if (UVIndex < 0 || static_cast<size_t>(UVIndex) + 4 > UVs.size()) return UVIndex;

    const int value = static_cast<int>(inType);
    // Column is value % 3, row value / 3: JUNCTION (4) gets column 1, row 1, so u and v both run
    // from about 0.3410 to 0.6586.
    const float ulo = static_cast<float>(value % 3) * kCellSize + kCellInset;
    const float uhi = ulo + kCellSize - 2.0f * kCellInset;
    float vlo = static_cast<float>(value / 3) * kCellSize + kCellInset;
    float vhi = vlo + kCellSize - 2.0f * kCellInset;

    if (splitRoad == 1) {
        vlo += (vhi - vlo) * 0.5f;
    } else if (splitRoad == -1) {
        vhi += (vhi - vlo) * -0.5f;
    }
    // Trims what the split left: inWidth 0.5 takes a quarter of that range off each side.
    const float m = (1.0f - inWidth) * (vhi - vlo) * 0.5f;
    vlo += m;
    vhi -= m;

    Vector2* c = &UVs[static_cast<size_t>(UVIndex)];
    // All four cases keep one corner cycle and differ in where it starts: 0 plain, 1 rotate90, 2
    // reverse, 3 both.
    if (!rotate90 && !reverse) {
        c[0] = {ulo, vlo}; c[1] = {uhi, vlo}; c[2] = {uhi, vhi}; c[3] = {ulo, vhi};
    } else if (!rotate90 && reverse) {
        c[0] = {uhi, vhi}; c[1] = {ulo, vhi}; c[2] = {ulo, vlo}; c[3] = {uhi, vlo};
    } else if (rotate90 && !reverse) {
        c[0] = {uhi, vlo}; c[1] = {uhi, vhi}; c[2] = {ulo, vhi}; c[3] = {ulo, vlo};
    } else {
        c[0] = {ulo, vhi}; c[1] = {ulo, vlo}; c[2] = {uhi, vlo}; c[3] = {uhi, vhi};
    }
    return UVIndex + 4;
}

int RoadUVs::setTri(int inVert, int inTri, std::vector<int>& triPoints, bool invertOrder) {
    if (inTri == -1) return -1;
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
