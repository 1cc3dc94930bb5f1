#include "world/grid_culling.h"

#include <cmath>

float GridCulling::xOffset = 0.0f;
float GridCulling::yOffset = 0.0f;
float GridCulling::xWidth = 1200.0f;
float GridCulling::yWidth = 1200.0f;
int GridCulling::xGridSegs = 22;
int GridCulling::yGridSegs = 22;

namespace {

int cellAlong(float value, float offset, float width, int segs) {
    const float f = (value - offset) / width * static_cast<float>(segs);
    if (!(f > 0.0f)) return 0;
    const int cell = static_cast<int>(std::floor(f));
    return cell >= segs ? segs - 1 : cell;
}

}  // namespace

int GridCulling::getGridForPosition(float inX, float inY) {
    return xyToIndex(cellAlong(inX, xOffset, xWidth, xGridSegs), cellAlong(inY, yOffset, yWidth, yGridSegs));
}

void GridCulling::resetStatics() {
    xOffset = yOffset = 0.0f;
    xWidth = yWidth = 1200.0f;
    xGridSegs = yGridSegs = 22;
}
