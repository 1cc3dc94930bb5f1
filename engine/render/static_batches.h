#pragma once
// Static batching: the renderers that settled in one render tile and draw
// opaque submeshes with the same material on the same layer are merged into
// one world-space mesh, drawn with one call instead of one per renderer.
//
// A tile's batches are built once its content (render_index.h's tile
// version) has kept still for kSettleFrames render phases, at most a few
// tiles per frame so a city coming into view spreads the work; they are
// dropped the moment the tile changes, and its renderers draw one by one
// until the tile settles again. A renderer whose draws are all in its tile's
// batches is "covered" and adds no draws of its own; one with a transparent
// or missing material, a dynamic mesh or no mesh stays on its own.
//
// The merged mesh holds each member's vertices moved by its world matrix and
// its normals by the matrix's normal transform (unnormalised, as the shaders
// normalise after interpolating), so a batch draws what its members drew.
// Only for backends that take draw lists; headless frames never build any.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/scene/mesh.h"

namespace engine {

class Renderer;
struct RenderTile;

class StaticBatches {
public:
    struct Batch {
        MeshPtr mesh;
        MaterialPtr material;
        int layer = 0;
        Bounds bounds;
    };

    // Its renderers have already kept still to get into the tile; this only
    // keeps a tile whose members come and go from being rebuilt every frame.
    static constexpr int kSettleFrames = 10;
    static constexpr int kTilesBuiltPerFrame = 4;
    // Below this many members sharing a material a tile gains nothing.
    static constexpr int kMinimumMembers = 2;

    // Call once per render phase (resets the build budget).
    void beginFrame(uint64_t frame);
    // The tile's batches when they are built and current; null otherwise
    // (and may build them now, when the tile has settled).
    const std::vector<Batch>* forTile(RenderTile* tile);
    // Whether the renderer's draws are all in its tile's current batches.
    static bool covers(const Renderer* renderer);
    // Drops every batch (the render system going away).
    void clear();

private:
    struct TileBatches {
        uint64_t version = 0;      // tile version the record refers to
        uint64_t sinceFrame = 0;   // frame that version was first seen
        uint64_t layerStamp = 0;   // layers checked against at this stamp
        bool built = false;
        std::vector<Batch> batches;
        std::vector<std::pair<const Renderer*, int>> memberLayers;
    };
    void build(RenderTile* tile, TileBatches& record);
    bool layersHold(RenderTile* tile, TileBatches& record);

    std::unordered_map<const RenderTile*, TileBatches> tiles_;
    uint64_t frame_ = 0;
    int budget_ = 0;
};

}  // namespace engine
