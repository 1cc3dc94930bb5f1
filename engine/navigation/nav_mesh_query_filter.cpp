#include "engine/navigation/nav_mesh_query_filter.h"

#include <cmath>

namespace engine {

void NavMeshQueryFilter::setAreaCost(int area, float cost) {
    if (!NavMeshAreas::isValid(area)) return;
    // Also catches NaN, which would poison every comparison in the search.
    if (!(cost >= 1.0f)) cost = 1.0f;
    if (cost > 1e6f) cost = 1e6f;
    costs_[static_cast<std::size_t>(area)] = cost;
}

}  // namespace engine
