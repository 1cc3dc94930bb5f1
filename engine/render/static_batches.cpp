/*
 * Merges the opaque draws of a tile's renderers into one mesh per material and layer, and tells
 * those renderers when to skip their own draws. A frame starts with the budget reset, then each
 * tile is asked for its batches, which builds them once the tile has been still long enough.
 * Validity rests on version numbers: a renderer remembers the tile version it was batched at, so
 * raising the tile's version uncovers its members at once without visiting them.
 */
#include "engine/render/static_batches.h"

#include <algorithm>
#include <map>

#include "engine/render/render_index.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {
// Queues above this draw back to front, one by one.
constexpr int kLastOpaqueQueue = 2500;
}  // namespace

void StaticBatches::beginFrame(uint64_t frame) {
    frame_ = frame;
    budget_ = kTilesBuiltPerFrame;
}

// Both halves matter: a renderer outside any tile has no version to compare, and one whose tile
// has changed since the build must draw itself again.
bool StaticBatches::covers(const Renderer* r) { return r->tile_ && r->batchedVersion_ == r->tile_->version; }

void StaticBatches::clear() {
    for (auto& [tile, record] : tiles_)
        if (record.built) ++const_cast<RenderTile*>(tile)->version;  // nobody is covered any more
    tiles_.clear();
}

// A version first seen in frame 100 can be built from frame 110 on. A tile refused for lack of
// budget keeps its start frame, so it is ready as soon as a later frame has budget left. Built is
// set even when nothing could be merged, which saves repeating the search until the tile changes.
const std::vector<StaticBatches::Batch>* StaticBatches::forTile(RenderTile* tile) {
    TileBatches& record = tiles_[tile];
    if (record.version != tile->version) {
        record = TileBatches{};
        record.version = tile->version;
        record.sinceFrame = frame_;
    }
    if (!record.built) {
        if (frame_ - record.sinceFrame < static_cast<uint64_t>(kSettleFrames) || budget_ <= 0)
            return nullptr;
        --budget_;
        build(tile, record);
        record.built = true;
    }
    if (!layersHold(tile, record)) return nullptr;
    return record.batches.empty() ? nullptr : &record.batches;
}

// A member moved to another layer: its batch would draw it where cameras no
// longer look for it. The tile drops its batches and settles again.
bool StaticBatches::layersHold(RenderTile* tile, TileBatches& record) {
    // The stamp spares the walk over the members while it has not moved.
    const uint64_t stamp = GameObject::layerChangeStamp();
    if (record.layerStamp == stamp) return true;
    for (const auto& [renderer, layer] : record.memberLayers) {
        if (renderer->gameObject()->layer() != layer) {
            // Raising the version makes covers() false for the members, so they draw themselves
            // again. The fresh record takes the new version at once, and its settling time runs
            // from this frame.
            ++tile->version;
            record = TileBatches{};
            record.version = tile->version;
            record.sinceFrame = frame_;
            return false;
        }
    }
    record.layerStamp = stamp;
    return true;
}

// Works in passes: count the renderers behind each material and layer, pick those worth batching,
// then merge their submeshes. Counting has to finish first, since a later member can make an
// earlier one worthwhile.
void StaticBatches::build(RenderTile* tile, TileBatches& record) {
    struct Piece {
        Renderer* renderer;
        const Mesh* mesh;
        int subMesh;
    };
    using Key = std::pair<const Material*, int>;  // material, layer
    struct Group {
        MaterialPtr material;
        int layer = 0;
        std::vector<Piece> pieces;
        int renderers = 0;
        const Renderer* last = nullptr;
    };
    std::map<Key, Group> groups;
    std::vector<std::pair<Renderer*, std::vector<Key>>> candidates;
    for (Renderer* r : tile->members) {
        const Mesh* mesh = r->staticBatchMesh();
        const auto& materials = r->sharedMaterials();
        if (!mesh || mesh->vertexCount() == 0 || mesh->subMeshCount() == 0 || materials.empty()) continue;
        std::vector<Key> keys;
        bool ok = true;
        for (int s = 0; s < mesh->subMeshCount() && ok; ++s) {
            // With fewer materials than submeshes the last one repeats: three submeshes and two
            // materials use 0, 1, 1.
            const MaterialPtr& m = materials[std::min<size_t>(static_cast<size_t>(s), materials.size() - 1)];
            ok = m && m->renderQueue() <= kLastOpaqueQueue;
            if (ok) keys.push_back({m.get(), r->gameObject()->layer()});
        }
        // One unsuitable submesh keeps the whole renderer out, because covers() can only answer
        // for all of its draws together.
        if (!ok) continue;
        for (size_t s = 0; s < keys.size(); ++s) {
            Group& g = groups[keys[s]];
            if (!g.material)
                g.material = materials[std::min<size_t>(s, materials.size() - 1)], g.layer = keys[s].second;
            // Members are visited one after another, so comparing with the last one counts a
            // renderer once even if several of its submeshes share this material.
            if (g.last != r) ++g.renderers, g.last = r;
        }
        candidates.push_back({r, std::move(keys)});
    }
    // A renderer joins only when every one of its draws shares a batch with others.
    std::vector<Renderer*> batched;
    for (auto& [r, keys] : candidates) {
        // If A uses materials m1 and m2 while B uses only m1, m2 has a count of 1 and A stays out
        // altogether.
        bool worth = std::all_of(keys.begin(), keys.end(),
                                 [&](const Key& k) { return groups[k].renderers >= kMinimumMembers; });
        if (!worth) continue;
        const Mesh* mesh = r->staticBatchMesh();
        for (size_t s = 0; s < keys.size(); ++s) groups[keys[s]].pieces.push_back({r, mesh, static_cast<int>(s)});
        batched.push_back(r);
    }

    for (auto& [key, g] : groups) {
        // Groups are made while counting, so one whose renderers all stayed out is left with no
        // pieces.
        if (g.pieces.empty()) continue;
        std::vector<Vector3> vertices, normals;
        std::vector<Vector2> uv;
        std::vector<Color> colors;
        std::vector<int> triangles;
        for (const Piece& p : g.pieces) {
            const Mesh& m = *p.mesh;
            const Matrix4x4 model = p.renderer->transform()->localToWorldMatrix();
            // The inverse transpose keeps normals perpendicular under uneven scale: stretching x
            // by 2 halves a normal's x.
            const Matrix4x4 normal = model.inverse().transpose();
            const auto& vs = m.vertices();
            const auto& ns = m.normals();
            const auto& us = m.uv();
            const auto& cs = m.colors();
            // Each piece copies its mesh's whole vertex list, so its indices shift by what is
            // already there: after a piece of 24 vertices, index 0 becomes 24.
            const int base = static_cast<int>(vertices.size());
            // What a draw of the mesh alone would have used for a missing stream.
            for (size_t i = 0; i < vs.size(); ++i) {
                vertices.push_back(model.multiplyPoint3x4(vs[i]));
                normals.push_back(normal.multiplyVector(ns.size() == vs.size() ? ns[i] : Vector3(0, 1, 0)));
                uv.push_back(us.size() == vs.size() ? us[i] : Vector2());
                colors.push_back(cs.size() == vs.size() ? cs[i] : Color(1, 1, 1, 1));
            }
            for (int index : m.triangles(p.subMesh)) triangles.push_back(base + index);
        }
        auto mesh = std::make_shared<Mesh>("static batch");
        mesh->setVertices(std::move(vertices));
        mesh->setNormals(std::move(normals));
        mesh->setUv(std::move(uv));
        mesh->setColors(std::move(colors));
        mesh->setTriangles(std::move(triangles));
        Bounds bounds = mesh->bounds();
        record.batches.push_back({std::move(mesh), g.material, g.layer, bounds});
    }
    for (Renderer* r : batched) {
        // From here covers() is true for these renderers, until the tile's version moves on.
        r->batchedVersion_ = tile->version;
        record.memberLayers.push_back({r, r->gameObject()->layer()});
    }
    record.layerStamp = GameObject::layerChangeStamp();
}

}  // namespace engine
