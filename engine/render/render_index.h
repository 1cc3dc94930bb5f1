#pragma once
// Where culling finds the enabled renderers, so a frame costs what moves, not
// what exists.
//
// Renderers that can stay static (their bounds follow only their transform
// and their mesh) sit in tiles: square cells of the ground plane (x, z),
// each with bounds covering its members. A tile's renderer listens to its
// transform; when the transform (or an ancestor) moves, the renderer stops
// listening, is queued and leaves for the moving list at the next update. Renderers on the
// moving list are checked every frame; one that can stay static and has kept
// the same bounds for kSettleFrames render phases settles into a tile again
// (a parked car, a city block built and positioned over several frames).
// An edit of a non-dynamic mesh (Mesh::staticEditStamp) makes the next update
// re-check the bounds and mesh of every tiled renderer, once.
//
// Renderers register themselves (Renderer::onEnable / onDisable); the render
// system calls update() once per render phase and reads the tiles and the
// moving list. Engine internal.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/bounds.h"

namespace engine {

class Renderer;

struct RenderTile {
    int x = 0, z = 0;
    std::vector<Renderer*> members;
    // Moves whenever a member joins, leaves, or changes what it draws (its
    // mesh, its materials): what was built from the members (static batches)
    // is good while it holds.
    uint64_t version = 1;
    // Covers every member's bounds; after removals it may be larger than
    // needed until it is recomputed (lazily, by bounds()).
    const Bounds& bounds();

private:
    friend class RenderIndex;
    Bounds bounds_;
    bool stale_ = false;
};

class RenderIndex {
public:
    static constexpr float kTileSize = 128.0f;
    static constexpr int kSettleFrames = 30;

    static void add(Renderer* renderer);
    // `transformAlive` is false from a renderer's destructor, when its object
    // may already be gone.
    static void remove(Renderer* renderer, bool transformAlive = true);
    // From a tiled renderer's transform listener: leaves its tile at the next update.
    static void moved(Renderer* renderer);
    // A renderer's materials changed: its tile's content version moves.
    static void contentChanged(Renderer* renderer);

    // Applies queued moves and mesh edits. Cheap when nothing changed; may be
    // called any number of times in a frame.
    static void refresh();
    // refresh(), then counts quiet frames on the moving list and settles the
    // renderers that have stopped. Once per render phase.
    static void update();

    // Moves on every change of what the tiles hold or where.
    static uint64_t version();
    static const std::vector<RenderTile*>& tiles();
    static const std::vector<Renderer*>& moving();
    static size_t tiledCount();

private:
    static void place(Renderer* r);
    static void toMoving(Renderer* r);
    static void unplace(Renderer* r, bool transformAlive);
};

}  // namespace engine
