#pragma once
// GridCulling: the fixed 22 x 22 grid over the city's ground plane that the
// world objects are filed under (CObjectManager). Class-wide only. A Y in a
// name means world z. A cell index is column + 22 x row, 0 .. 483.

#include "engine/math/vector3.h"

class GridCulling {
public:
    GridCulling() = delete;

    // World x and z of the grid's corner; extent in metres; cells per axis.
    static float xOffset, yOffset;
    static float xWidth, yWidth;
    static int xGridSegs, yGridSegs;

    // The cell of world x and world z; coordinates outside the grid (or NaN)
    // give the nearest edge column or row.
    static int getGridForPosition(float inX, float inY);
    static int getGridForPosition(engine::Vector3 inThing) { return getGridForPosition(inThing.x, inThing.z); }
    static int xyToIndex(int inX, int inY) { return inX + inY * xGridSegs; }
    static int size() { return xGridSegs * yGridSegs; }

    static void resetStatics();
};
