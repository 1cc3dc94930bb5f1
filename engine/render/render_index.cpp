/*
 * Keeps enabled renderers either in ground-plane tiles or on a moving list, and carries them
 * between the two. Each renderer remembers its tile and its slot, so it can be swapped out of its
 * list without a search; every swap must therefore update the slot of the entry that fills the
 * gap. A move is just queued when it happens; refresh() takes queued renderers out of their tiles
 * and handles mesh edits, and update() then settles those that have been quiet long enough. The
 * lists hold raw pointers, so a renderer must be removed before it dies.
 */
#include "engine/render/render_index.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

struct IndexState {
    // Owns the tiles. Tiles are kept even when they become empty, so the raw pointers in the list
    // below and in the renderers stay valid.
    std::unordered_map<uint64_t, std::unique_ptr<RenderTile>> tileByKey;
    std::vector<RenderTile*> tiles;
    std::vector<Renderer*> moving;
    std::vector<Renderer*> queued;
    size_t tiled = 0;
    uint64_t version = 1;
    uint64_t seenMeshEdits = 0;
};

// Never destroyed: renderers outliving main still unregister.
IndexState& state() {
    static auto* s = new IndexState;
    return *s;
}

// Exact: a difference of one unit in the last place is still a move.
bool same(const Bounds& a, const Bounds& b) {
    return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
           a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
}

// Infinite or NaN bounds would spoil the union of a whole tile, so a renderer that has them stays
// on the moving list.
bool finite(const Bounds& b) {
    return std::isfinite(b.center.x) && std::isfinite(b.center.y) && std::isfinite(b.center.z) &&
           std::isfinite(b.extents.x) && std::isfinite(b.extents.y) && std::isfinite(b.extents.z);
}

int tileCoordinate(float v) {
    // Floor rather than truncation, so cells on both sides of zero have the same size: 100 gives
    // 0, 130 gives 1 and -1 gives -1. The clamp comes before the cast because converting a float
    // outside int's range is undefined.
    float t = std::floor(v / RenderIndex::kTileSize);
    return static_cast<int>(std::clamp(t, -1.0e6f, 1.0e6f));
}

// Tiles grow by this much around their members, so a member right on a
// frustum plane is never lost to the rounding of the union.
constexpr float kTilePadding = 0.01f;

}  // namespace

const Bounds& RenderTile::bounds() {
    if (stale_) {
        stale_ = false;
        bool first = true;
        for (Renderer* r : members) {
            if (first)
                bounds_ = r->placedBounds_;
            else
                bounds_.encapsulate(r->placedBounds_);
            first = false;
        }
        // Padded once, after the union. A tile without members keeps its old bounds until place()
        // sets new ones.
        if (!first) bounds_.expand(kTilePadding);
    }
    return bounds_;
}

void RenderIndex::add(Renderer* r) {
    if (r->indexed_) return;
    r->indexed_ = true;
    r->quietFrames_ = 0;
    Bounds b = r->bounds();
    r->placedBounds_ = b;
    if (r->canStayStatic() && finite(b))
        place(r);
    else
        toMoving(r);
}

void RenderIndex::remove(Renderer* r, bool transformAlive) {
    if (!r->indexed_) return;
    auto& s = state();
    // The queue holds raw pointers too, so a waiting entry has to go with the renderer.
    if (r->queuedMove_) {
        std::erase(s.queued, r);
        r->queuedMove_ = false;
    }
    if (r->tile_) {
        unplace(r, transformAlive);
    } else if (r->slot_ >= 0) {
        auto& list = s.moving;
        size_t i = static_cast<size_t>(r->slot_);
        // The last entry fills the gap: removing A from A, B, C leaves C, B. If r is itself the
        // last, it is copied onto itself, which is why its slot is reset to -1 after the swap.
        list[i] = list.back();
        list[i]->slot_ = r->slot_;
        list.pop_back();
        r->slot_ = -1;
    }
    if (!transformAlive) r->listened_ = nullptr;
    r->indexed_ = false;
}

void RenderIndex::moved(Renderer* r) {
    // Once is enough: it leaves its tile at the next update whatever else
    // moves meanwhile, and a transform nobody listens to is cheap to move.
    if (r->listened_) {
        r->listened_->removeChangeListener(r);
        r->listened_ = nullptr;
    }
    // A renderer outside the tiles has its bounds compared at every update anyway, and one already
    // queued must not be queued twice.
    if (!r->tile_ || r->queuedMove_) return;
    r->queuedMove_ = true;
    state().queued.push_back(r);
}

void RenderIndex::contentChanged(Renderer* r) {
    if (!r->tile_) return;
    ++r->tile_->version;
    ++state().version;
}

void RenderIndex::place(Renderer* r) {
    auto& s = state();
    const Bounds& b = r->placedBounds_;
    int x = tileCoordinate(b.center.x), z = tileCoordinate(b.center.z);
    // x fills the upper 32 bits and z the lower. Going through uint32_t stops a negative z from
    // spreading its sign into x's half: x = 1, z = -1 gives 0x00000001FFFFFFFF.
    uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    auto& slot = s.tileByKey[key];
    if (!slot) {
        slot = std::make_unique<RenderTile>();
        slot->x = x;
        slot->z = z;
        s.tiles.push_back(slot.get());
    }
    RenderTile* tile = slot.get();
    // A first member replaces whatever bounds earlier members left. Otherwise the box just grows,
    // unless it is stale: then bounds() will rebuild it from all members, this one included.
    if (tile->members.empty()) {
        tile->bounds_ = b;
        tile->bounds_.expand(kTilePadding);
        tile->stale_ = false;
    } else if (!tile->stale_) {
        Bounds padded = b;
        padded.expand(kTilePadding);
        tile->bounds_.encapsulate(padded);
    }
    r->tile_ = tile;
    r->slot_ = static_cast<int>(tile->members.size());
    r->placedContent_ = r->contentStamp();
    tile->members.push_back(r);
    ++tile->version;
    ++s.tiled;
    ++s.version;
    // Told of every move of the transform or of anything above it.
    if (Transform* t = r->transform()) {
        t->addChangeListener(r);
        r->listened_ = t;
    }
}

void RenderIndex::unplace(Renderer* r, bool transformAlive) {
    auto& s = state();
    RenderTile* tile = r->tile_;
    auto& list = tile->members;
    size_t i = static_cast<size_t>(r->slot_);
    list[i] = list.back();
    list[i]->slot_ = r->slot_;
    list.pop_back();
    // A union cannot be shrunk by taking one box out, so the next bounds() call recomputes it.
    tile->stale_ = true;
    ++tile->version;
    r->tile_ = nullptr;
    r->slot_ = -1;
    --s.tiled;
    ++s.version;
    if (r->listened_ && transformAlive) r->listened_->removeChangeListener(r);
    r->listened_ = nullptr;
}

void RenderIndex::toMoving(Renderer* r) {
    auto& list = state().moving;
    r->slot_ = static_cast<int>(list.size());
    r->quietFrames_ = 0;
    list.push_back(r);
}

void RenderIndex::refresh() {
    auto& s = state();
    if (!s.queued.empty()) {
        // The queue is moved out first, so the loop does not walk a list that moved() could append
        // to.
        auto queued = std::move(s.queued);
        s.queued.clear();
        for (Renderer* r : queued) {
            if (!r->queuedMove_) continue;
            r->queuedMove_ = false;
            if (!r->tile_) continue;
            unplace(r, true);
            toMoving(r);
            // The bounds after the move become the baseline from which update() counts quiet
            // frames.
            r->placedBounds_ = r->bounds();
        }
    }
    if (Mesh::staticEditStamp() != s.seenMeshEdits) {
        s.seenMeshEdits = Mesh::staticEditStamp();
        // By index over a copy: re-placing moves members between tiles.
        std::vector<Renderer*> tiled;
        tiled.reserve(s.tiled);
        for (RenderTile* tile : s.tiles) tiled.insert(tiled.end(), tile->members.begin(), tile->members.end());
        for (Renderer* r : tiled) {
            Bounds b = r->bounds();
            // With unchanged bounds the renderer keeps its tile, and at most the versions move
            // because its content stamp differs. Otherwise it is taken out and sorted anew.
            if (r->canStayStatic() && finite(b) && same(b, r->placedBounds_)) {
                uint64_t content = r->contentStamp();
                if (content != r->placedContent_) {
                    r->placedContent_ = content;
                    ++r->tile_->version;
                    ++s.version;  // what it draws (its draw count) may differ
                }
                continue;
            }
            unplace(r, true);
            // Stored before place(), which picks the tile from these bounds.
            r->placedBounds_ = b;
            if (r->canStayStatic() && finite(b))
                place(r);
            else
                toMoving(r);
        }
    }
}

void RenderIndex::update() {
    refresh();
    auto& list = state().moving;
    for (size_t i = 0; i < list.size();) {
        Renderer* r = list[i];
        if (!r->canStayStatic()) {
            ++i;
            continue;
        }
        Bounds b = r->bounds();
        // Any change restarts the count. Bounds that are not finite restart it each time, so such
        // a renderer does not settle.
        if (!same(b, r->placedBounds_) || !finite(b)) {
            r->placedBounds_ = b;
            r->quietFrames_ = 0;
            ++i;
            continue;
        }
        // The count goes up before the test, so the 30th unchanged check in a row settles the
        // renderer.
        if (++r->quietFrames_ < kSettleFrames) {
            ++i;
            continue;
        }
        // Settled: swap-remove from the moving list (the swapped-in one is looked at next).
        list[i] = list.back();
        list[i]->slot_ = static_cast<int>(i);
        list.pop_back();
        r->slot_ = -1;
        place(r);
    }
}

uint64_t RenderIndex::version() { return state().version; }
const std::vector<RenderTile*>& RenderIndex::tiles() { return state().tiles; }
const std::vector<Renderer*>& RenderIndex::moving() { return state().moving; }
size_t RenderIndex::tiledCount() { return state().tiled; }

}  // namespace engine
