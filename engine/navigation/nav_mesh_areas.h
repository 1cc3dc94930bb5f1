#pragma once
// Area ids of the navigation mesh. Every walkable surface carries one; path
// costs and area masks are per area. Ids run from 0 to `count` - 1: the mesh
// stores an area's mask bit in a 16-bit polygon flag, so sixteen is the limit.

namespace engine {

struct NavMeshAreas {
    static constexpr int count = 16;
    static constexpr int walkable = 0;
    // Surfaces with this id block the agent like a wall: they are rasterised
    // as solid but never walkable (a kerb, a roof, a water surface).
    static constexpr int notWalkable = 1;
    static constexpr int jump = 2;
    static constexpr int allAreas = -1;

    static constexpr bool isValid(int area) { return area >= 0 && area < count; }
    static constexpr int maskOf(int area) { return isValid(area) ? 1 << area : 0; }
};

}  // namespace engine
