#pragma once
// Which areas a query may cross and what each costs per metre. Costs below 1
// are raised to 1: the search's distance estimate assumes no area is cheaper
// than plain ground, and a cheaper one would make it return longer routes.

#include "engine/navigation/nav_mesh_areas.h"

#include <array>
#include <cstddef>

namespace engine {

class NavMeshQueryFilter {
public:
    NavMeshQueryFilter() { costs_.fill(1.0f); }
    explicit NavMeshQueryFilter(int areaMask) : NavMeshQueryFilter() { areaMask_ = areaMask; }

    int areaMask() const { return areaMask_; }
    void setAreaMask(int mask) { areaMask_ = mask; }

    // Out-of-range areas read as 1 and are ignored when set.
    float areaCost(int area) const { return NavMeshAreas::isValid(area) ? costs_[static_cast<std::size_t>(area)] : 1.0f; }
    void setAreaCost(int area, float cost);

private:
    int areaMask_ = NavMeshAreas::allAreas;
    std::array<float, NavMeshAreas::count> costs_{};
};

}  // namespace engine
