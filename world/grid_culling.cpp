/*
 * Maps a ground position to a cell of a uniform grid by scanning precomputed edge lists, one axis
 * at a time. The first lookup builds the lists. Each lookup overwrites the class-wide result
 * fields, so a caller must read them before the next one. The bounds it leaves are measured from
 * the grid's corner, not from the world origin.
 */
#include "world/grid_culling.h"

float GridCulling::xOffset = 0.0f;
float GridCulling::yOffset = 0.0f;
float GridCulling::xWidth = 1200.0f;
float GridCulling::yWidth = 1200.0f;
int GridCulling::xGridSegs = 22;
int GridCulling::yGridSegs = 22;
bool GridCulling::initialised = false;
std::vector<float> GridCulling::xFractions;
std::vector<float> GridCulling::yFractions;
std::vector<float> GridCulling::xAbsolute;
std::vector<float> GridCulling::yAbsolute;
int GridCulling::lastGridX = 0;
int GridCulling::lastGridY = 0;
int GridCulling::lastGridIndex = 0;
float GridCulling::lowBoundX = -1.0f;
float GridCulling::highBoundX = 1.0f;
float GridCulling::lowBoundY = -1.0f;
float GridCulling::highBoundY = 1.0f;

namespace {

void buildEdges(int segs, float width, std::vector<float>& fractions, std::vector<float>& absolute) {
    fractions.clear();
    absolute.clear();
    // Runs to segs inclusive, so the last cell has an upper edge too: 22 cells over 1200 give 23
    // edges, 0, 54.5, 109.1 and so on up to 1200.
    for (int i = 0; i <= segs; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(segs);
        fractions.push_back(f);
        absolute.push_back(f * width);
    }
}

// The last cell whose lower edge lies strictly below the coordinate. Every
// lookup starts from cell 0 with its own edges, so a coordinate at or below
// the grid's start (or NaN, which compares false) does not keep the edges of
// whatever was looked up before it.
int cellAlong(float along, int segs, const std::vector<float>& edges, float& low, float& high) {
    int cell = 0;
    low = edges[0];
    high = edges[1];
    // The scan runs to the end and the last edge passed wins: with those edges, 120 passes 0, 54.5
    // and 109.1 and ends in cell 2.
    for (int i = 0; i < segs; ++i) {
        if (along > edges[static_cast<size_t>(i)]) {
            cell = i;
            low = edges[static_cast<size_t>(i)];
            high = edges[static_cast<size_t>(i) + 1];
        }
    }
    return cell;
}

}  // namespace

void GridCulling::initialise() {
    if (initialised) return;
    buildEdges(xGridSegs, xWidth, xFractions, xAbsolute);
    buildEdges(yGridSegs, yWidth, yFractions, yAbsolute);
    initialised = true;
}

int GridCulling::getGridForPosition(float inX, float inY) {
    if (!initialised) initialise();
    lastGridX = cellAlong(inX - xOffset, xGridSegs, xAbsolute, lowBoundX, highBoundX);
    lastGridY = cellAlong(inY - yOffset, yGridSegs, yAbsolute, lowBoundY, highBoundY);
    // Column 2 of row 3 gives 2 + 22 x 3 = 68.
    lastGridIndex = lastGridX + xGridSegs * lastGridY;
    return lastGridIndex;
}

void GridCulling::resetStatics() {
    xOffset = yOffset = 0.0f;
    xWidth = yWidth = 1200.0f;
    xGridSegs = yGridSegs = 22;
    // Goes together with emptying the lists: with the flag left set, the next lookup would index
    // empty vectors.
    initialised = false;
    xFractions.clear();
    yFractions.clear();
    xAbsolute.clear();
    yAbsolute.clear();
    lastGridX = lastGridY = lastGridIndex = 0;
    lowBoundX = lowBoundY = -1.0f;
    highBoundX = highBoundY = 1.0f;
}
