#pragma once
// How a navigation mesh is baked. Distances in metres, the slope in degrees.
// The walkable surface is voxelised in cells of `cellSize` x `cellHeight`;
// agent sizes are rounded up to whole cells (the climb down), so a cell size of
// about a third of the agent radius keeps the mesh within a cell of the kerbs.

namespace engine {

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;   // the mesh keeps this far from walls and edges
    float agentHeight = 2.0f;   // minimum headroom
    float agentClimb = 0.4f;    // highest step the agent walks up
    float agentSlope = 45.0f;   // steepest walkable surface, degrees
    float cellSize = 0.25f;     // horizontal voxel size
    float cellHeight = 0.2f;    // vertical voxel size
    // Tiles are baked independently (and in parallel); 64 cells keeps each
    // tile's voxel grid small enough to stay in cache.
    int tileSize = 64;
    float minRegionArea = 2.0f;   // islands smaller than this (m²) are dropped
    float mergeRegionArea = 20.0f;  // regions smaller than this (m²) merge into neighbours
    float maxEdgeLength = 12.0f;  // longest polygon edge along a border
    float maxEdgeError = 1.3f;    // border simplification error, in cells
    // The detail mesh follows the height of the ground to within this error;
    // samples are this many cells apart.
    float detailSampleCells = 6.0f;
    float detailMaxError = 1.0f;  // in cell heights
    // Accept triangles of either winding as floors. Scene geometry built in
    // code does not always face up; with this off, only triangles whose
    // clockwise front face looks up are walkable.
    bool twoSidedTriangles = true;
    int threads = 0;  // 0: one per hardware thread, at most 8
};

}  // namespace engine
