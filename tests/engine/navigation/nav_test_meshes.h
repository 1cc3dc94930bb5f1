#pragma once
// Small walkable layouts shared by the navigation tests.

#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/nav_mesh_geometry.h"

namespace navtest {

// Two 20 m squares, x 0..20 and 40..60 (z 0..20), joined by a 4 m wide
// corridor along z 8..12. Small tiles so paths cross tile seams.
inline engine::NavMeshGeometry twoSquares() {
    engine::NavMeshGeometry g;
    g.addRectangle(0, 0, 20, 20, 0);
    g.addRectangle(40, 0, 60, 20, 0);
    g.addRectangle(20, 8, 40, 12, 0);
    return g;
}

inline engine::NavMeshBuildSettings testSettings() {
    engine::NavMeshBuildSettings s;
    s.agentRadius = 0.5f;
    s.cellSize = 0.25f;
    s.cellHeight = 0.1f;
    s.tileSize = 32;  // 8 m tiles: the squares span several
    s.threads = 2;
    return s;
}

}  // namespace navtest
