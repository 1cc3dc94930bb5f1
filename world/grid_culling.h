#pragma once
// GridCulling: the fixed 22 x 22 grid over the city's ground plane that the
// world objects are filed under (CObjectManager). Class-wide only. A Y in a
// name means world z. A cell index is column + 22 x row, 0 .. 483.
//
// A lookup also leaves the cell's column, row, index and edges in the
// class-wide fields, which registration copies into the object.

#include <vector>

#include "engine/math/vector3.h"

class GridCulling {
public:
    GridCulling() = delete;

    // World x and z of the grid's corner; extent in metres; cells per axis.
    static float xOffset, yOffset;
    static float xWidth, yWidth;
    static int xGridSegs, yGridSegs;

    static bool initialised;
    // After initialise: i / segs for i = 0 .. segs, and the edges (i / segs) x width.
    static std::vector<float> xFractions, yFractions;
    static std::vector<float> xAbsolute, yAbsolute;

    // What the last lookup found.
    static int lastGridX, lastGridY, lastGridIndex;
    static float lowBoundX, highBoundX;
    static float lowBoundY, highBoundY;

    // The cell of world x and world z. A coordinate at or below the grid's
    // start (or NaN) gives column / row 0 with that cell's own edges; one past
    // its end gives the last column / row.
    static int getGridForPosition(float inX, float inY);
    static int getGridForPosition(engine::Vector3 inThing) { return getGridForPosition(inThing.x, inThing.z); }
    static int xyToIndex(int inX, int inY) { return inX + inY * xGridSegs; }
    // Builds the edge lists once; every lookup runs it when needed.
    static void initialise();
    static int size() { return xGridSegs * yGridSegs; }

    static void resetStatics();
};
