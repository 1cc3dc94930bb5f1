// The ground: the grass plane with the roads left out of it, the lake basin
// with its water, the hill the tunnel runs through, and the street-lamp
// template the road sections copy.
//
// The plane is cut into a grid on every edge of what it leaves out, and the
// four corner bends get fans of their own around the bend's centre. Pieces
// meet only at shared corners (no corner of one lies along another's edge),
// so no pixel of sky shows through a seam.

#include <algorithm>
#include <cmath>

#include "content/src/city/city_layout.h"
#include "content/src/city/city_parts.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "races/race_scenery.h"

using namespace engine;
using namespace city_layout;

namespace city_detail {

namespace {

// Ground texture repeats every 8 m.
constexpr float kGroundTile = 8.0f;

Vector2 groundUV(Vector3 p) { return {p.x / kGroundTile, p.z / kGroundTile}; }

// Triangles turned to face a given way, with their texture coordinates.
class TriangleMesh {
public:
    void tri(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc, Vector3 facing) {
        if (Vector3::cross(b - a, c - a).sqrMagnitude() < 1e-10f) return;
        if (Vector3::dot(Vector3::cross(b - a, c - a), facing) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
        }
        const int v = static_cast<int>(vertices_.size());
        vertices_.insert(vertices_.end(), {a, b, c});
        uvs_.insert(uvs_.end(), {ua, ub, uc});
        triangles_.insert(triangles_.end(), {v, v + 1, v + 2});
    }
    // Grass facing up, textured by position.
    void up(Vector3 a, Vector3 b, Vector3 c) { tri(a, b, c, groundUV(a), groundUV(b), groundUV(c), Vector3::up); }
    // A convex polygon of grass, fanned from its first corner.
    void upFan(const std::vector<Vector3>& poly) {
        for (size_t k = 1; k + 1 < poly.size(); ++k) up(poly[0], poly[k], poly[k + 1]);
    }
    // A wall quad a b c d (a, d at the foot) facing `facing`, one atlas cell
    // stacked every `cellHeight` metres so the texture keeps its scale.
    void wall(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, RoadUVs::roadTypes cell, float cellHeight) {
        const float height = std::max((b - a).magnitude(), (c - d).magnitude());
        const int pieces = std::max(1, static_cast<int>(std::ceil(height / cellHeight)));
        std::vector<Vector2> uv(4);
        RoadUVs::setUV(0, uv, cell, false, false, 0, 1.0f);
        for (int k = 0; k < pieces; ++k) {
            const float t0 = static_cast<float>(k) / pieces, t1 = static_cast<float>(k + 1) / pieces;
            const Vector3 p0 = Vector3::lerp(a, b, t0), p1 = Vector3::lerp(a, b, t1);
            const Vector3 q0 = Vector3::lerp(d, c, t0), q1 = Vector3::lerp(d, c, t1);
            tri(p0, p1, q1, uv[0], uv[3], uv[2], facing);
            tri(p0, q1, q0, uv[0], uv[2], uv[1], facing);
        }
    }
    // Adds a triangle as it is, already facing its way.
    void raw(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
        const int v = static_cast<int>(vertices_.size());
        vertices_.insert(vertices_.end(), {a, b, c});
        uvs_.insert(uvs_.end(), {ua, ub, uc});
        triangles_.insert(triangles_.end(), {v, v + 1, v + 2});
    }
    // Hands every triangle to f(a, b, c, ua, ub, uc).
    template <class F>
    void forEachTriangle(F&& f) const {
        for (size_t k = 0; k + 2 < triangles_.size(); k += 3) {
            const int i = triangles_[k], j = triangles_[k + 1], l = triangles_[k + 2];
            f(vertices_[i], vertices_[j], vertices_[l], uvs_[i], uvs_[j], uvs_[l]);
        }
    }
    MeshPtr build(const std::string& name) const {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->setVertices(vertices_);
        mesh->setTriangles(triangles_);
        mesh->setUv(uvs_);
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        return mesh;
    }
    bool empty() const { return vertices_.empty(); }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<int> triangles_;
};

void solid(CityContext& ctx, const std::string& name, Vector3 min, Vector3 max) {
    GameObject* go = GameObject::create(name, ctx.root->transform());
    go->transform()->setPosition((min + max) * 0.5f);
    go->addComponent<BoxCollider>()->setSize(max - min);
}

// Sorted coordinates with near-equal ones merged, so cells never come out a
// hair wide.
std::vector<float> uniqueSorted(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    std::vector<float> out;
    for (float x : v)
        if (out.empty() || x - out.back() > 1e-3f) out.push_back(x);
    return out;
}

// The grid coordinates strictly between a and b, from a towards b.
std::vector<float> between(const std::vector<float>& grid, float a, float b) {
    std::vector<float> out;
    for (float g : grid)
        if (g > std::min(a, b) + 1e-3f && g < std::max(a, b) - 1e-3f) out.push_back(g);
    if (a > b) std::reverse(out.begin(), out.end());
    return out;
}

// A grid corner turned by a bend: the quarter square from the bend's centre
// O out to the city's edges, without the ring the bend's hard surface covers.
struct CornerZone {
    float ox, oz;  // the bend's centre
    float sx, sz;  // towards the city's edge from O
    float ex, ez;  // reach from O to the edges
    Rect rect() const {
        return {std::min(ox, ox + sx * ex), std::min(oz, oz + sz * ez), std::max(ox, ox + sx * ex),
                std::max(oz, oz + sz * ez)};
    }
};

void cornerGround(TriangleMesh& m, const CornerZone& z, const std::vector<float>& xs, const std::vector<float>& zs) {
    const float y = kGroundY;
    const float rIn = kBendRadius - (kStreetHalf - kVergeOverlap), rOut = kBendRadius + (kStreetHalf - kVergeOverlap);
    const Vector3 O(z.ox, y, z.oz);
    // Rays from O at angle a (0 along x towards the edge, 90 along z), one of
    // them through the zone's far corner so the outer pieces stay convex.
    const float cornerAngle = std::atan2(z.ez, z.ex);
    std::vector<float> angles;
    constexpr int kRays = 24;
    for (int k = 0; k <= kRays; ++k) angles.push_back(0.5f * mathf::PI * static_cast<float>(k) / kRays);
    angles.push_back(cornerAngle);
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
                 angles.end());
    auto dir = [&](float a) { return Vector3(z.sx * std::cos(a), 0, z.sz * std::sin(a)); };
    auto at = [&](float a, float r) { return O + dir(a) * r; };
    auto edge = [&](float a) {
        const float c = std::cos(a), s = std::sin(a);
        const float t = std::min(c > 1e-6f ? z.ex / c : 1e9f, s > 1e-6f ? z.ez / s : 1e9f);
        return at(a, t);
    };
    // Points of the grid along the two rays the zone shares with the grid:
    // a = 0 runs along z = O.z, a = 90 along x = O.x.
    auto onRay = [&](float a, float r0, float r1) {
        std::vector<Vector3> pts;
        if (a < 1e-4f) {
            for (float x : between(xs, z.ox + z.sx * r0, z.ox + z.sx * r1)) pts.push_back({x, y, z.oz});
        } else {
            for (float zz : between(zs, z.oz + z.sz * r0, z.oz + z.sz * r1)) pts.push_back({z.ox, y, zz});
        }
        return pts;
    };
    const float first = angles.front(), last = angles.back();
    for (size_t k = 0; k + 1 < angles.size(); ++k) {
        const float a0 = angles[k], a1 = angles[k + 1];
        // Inside the bend: from O to the inner edge of the ring.
        std::vector<Vector3> inner{at(a1, rIn)};
        if (a0 == first) {
            inner.push_back(O);
            for (const Vector3& p : onRay(a0, 0, rIn)) inner.push_back(p);
            inner.push_back(at(a0, rIn));
        } else if (a1 == last) {
            inner = {at(a0, rIn), O};
            for (const Vector3& p : onRay(a1, 0, rIn)) inner.push_back(p);
            inner.push_back(at(a1, rIn));
        } else {
            inner.push_back(O);
            inner.push_back(at(a0, rIn));
        }
        m.upFan(inner);
        // Outside the bend: from the ring's outer edge to the city's edge.
        std::vector<Vector3> outer;
        if (a1 == last) {
            outer = {at(a0, rOut), edge(a0), edge(a1)};
            for (const Vector3& p : onRay(a1, 1e9f, rOut)) outer.push_back(p);
            outer.push_back(at(a1, rOut));
        } else {
            outer = {at(a1, rOut), at(a0, rOut)};
            if (a0 == first)
                for (const Vector3& p : onRay(a0, rOut, 1e9f)) outer.push_back(p);
            outer.push_back(edge(a0));
            outer.push_back(edge(a1));
        }
        m.upFan(outer);
    }
}

// The hill over the tunnel: grass over the tube, falling to the ground on
// both sides, cut off by a concrete portal wall at each mouth around the
// tube's outer ring.
void tunnelHill(CityContext& ctx) {
    if (ctx.tunnelMouths.size() != 2) return;
    const std::vector<Vector3>& west = ctx.tunnelMouths[0];
    const std::vector<Vector3>& east = ctx.tunnelMouths[1];
    if (west.size() < 3 || east.size() != west.size()) return;
    const float x0 = std::min(west[0].x, east[0].x), x1 = std::max(west[0].x, east[0].x);
    // The ring's size across and up, measured on the mouth itself.
    float ringHalf = 0, ringTop = 0;
    for (const Vector3& p : west) {
        ringHalf = std::max(ringHalf, std::fabs(p.z - kTunnelZ));
        ringTop = std::max(ringTop, p.y);
    }
    const float crown = ringTop + 1.2f, plateau = ringHalf + 1.0f;
    const float reach = 28.0f;  // the foot, inside the area kept free of buildings
    const float foot = kGroundY - 0.05f;
    auto profile = [&](float d) {
        const float a = std::fabs(d);
        if (a <= plateau) return crown;
        const float t = std::min((a - plateau) / (reach - plateau), 1.0f);
        return foot + (crown - foot) * 0.5f * (1.0f + std::cos(mathf::PI * t));
    };
    auto swell = [&](float x) { return 1.0f + 0.25f * std::sin(mathf::PI * (x - x0) / (x1 - x0)); };
    // Across: the ring's corners, the plateau's edges and the slope every 2 m.
    std::vector<float> across;
    for (const Vector3& p : west) across.push_back(p.z - kTunnelZ);
    across.push_back(ringHalf);
    across.push_back(-ringHalf);
    for (float d = plateau; d < reach; d += 2.0f) {
        across.push_back(d);
        across.push_back(-d);
    }
    across.push_back(reach);
    across.push_back(-reach);
    across = uniqueSorted(across);
    constexpr int kAlong = 12;

    TriangleMesh hill;
    auto top = [&](float x, float d) {
        const float h = profile(d);
        return Vector3(x, h <= foot ? h : foot + (h - foot) * swell(x), kTunnelZ + d);
    };
    for (int i = 0; i < kAlong; ++i) {
        const float xa = x0 + (x1 - x0) * static_cast<float>(i) / kAlong;
        const float xb = x0 + (x1 - x0) * static_cast<float>(i + 1) / kAlong;
        for (size_t k = 0; k + 1 < across.size(); ++k) {
            const Vector3 a = top(xa, across[k]), b = top(xa, across[k + 1]), c = top(xb, across[k + 1]),
                          d = top(xb, across[k]);
            hill.up(a, b, c);
            hill.up(a, c, d);
        }
    }

    // The highest point of the ring at lateral offset d (world z - kTunnelZ).
    auto ringHeight = [](const std::vector<Vector3>& ring, float d) {
        float best = -1e9f;
        for (size_t k = 0; k < ring.size(); ++k) {
            const Vector3 p = ring[k], q = ring[(k + 1) % ring.size()];
            const float dp = p.z - kTunnelZ, dq = q.z - kTunnelZ;
            if ((d < std::min(dp, dq) - 1e-4f) || (d > std::max(dp, dq) + 1e-4f)) continue;
            const float t = std::fabs(dq - dp) < 1e-5f ? 1.0f : (d - dp) / (dq - dp);
            best = std::max(best, p.y + (q.y - p.y) * std::clamp(t, 0.0f, 1.0f));
        }
        return best;
    };
    TriangleMesh portals;
    const float wallFoot = kGroundY - 0.3f;
    for (const std::vector<Vector3>* ring : {&west, &east}) {
        const float x = (*ring)[0].x;
        const Vector3 facing = x == x0 ? Vector3(-1, 0, 0) : Vector3(1, 0, 0);
        for (size_t k = 0; k + 1 < across.size(); ++k) {
            const float da = across[k], db = across[k + 1];
            // Over the tube the wall stands on its ring, beside it on the ground.
            const bool overTube = std::fabs((da + db) * 0.5f) < ringHalf;
            const float ba = overTube ? ringHeight(*ring, da + (db > da ? 1e-4f : -1e-4f)) : wallFoot;
            const float bb = overTube ? ringHeight(*ring, db - (db > da ? 1e-4f : -1e-4f)) : wallFoot;
            const Vector3 ta = top(x, da), tb = top(x, db);
            if (ta.y <= ba + 1e-3f && tb.y <= bb + 1e-3f) continue;
            portals.wall({x, ba, kTunnelZ + da}, ta, tb, {x, bb, kTunnelZ + db}, facing, RoadUVs::roadTypes::PLAIN,
                         3.0f);
        }
    }
    addMeshObject(ctx, "TunnelHill", hill.build("tunnel_hill"), ctx.groundMaterial, true);
    addMeshObject(ctx, "TunnelPortals", portals.build("tunnel_portals"), ctx.roadMaterial, true);
}

}  // namespace

// The drawn ground in square tiles by triangle centre, each marked for the
// race tracks' distance culling: far tiles can be left undrawn.
void addGroundTiles(CityContext& ctx, const TriangleMesh& ground) {
    constexpr int kTiles = static_cast<int>((kCityMax - kCityMin) / kGroundCullTile);
    std::vector<TriangleMesh> tiles(static_cast<size_t>(kTiles * kTiles));
    ground.forEachTriangle([&](Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
        const Vector3 centre = (a + b + c) / 3.0f;
        const int i = std::clamp(static_cast<int>((centre.x - kCityMin) / kGroundCullTile), 0, kTiles - 1);
        const int j = std::clamp(static_cast<int>((centre.z - kCityMin) / kGroundCullTile), 0, kTiles - 1);
        tiles[static_cast<size_t>(j * kTiles + i)].raw(a, b, c, ua, ub, uc);
    });
    for (int j = 0; j < kTiles; ++j)
        for (int i = 0; i < kTiles; ++i) {
            const TriangleMesh& tile = tiles[static_cast<size_t>(j * kTiles + i)];
            if (tile.empty()) continue;
            const std::string name = "Ground_" + std::to_string(i) + "_" + std::to_string(j);
            addMeshObject(ctx, name, tile.build(name), ctx.groundMaterial, false)->addComponent<GroundCulling>();
        }
}

void buildGround(CityContext& ctx) {
    const float y = kGroundY;
    const float lo = kGrid.front(), hi = kGrid.back(), R = kBendRadius;
    const Rect lake{kLakeMinX, kLakeMinZ, kLakeMaxX, kLakeMaxZ};
    const CornerZone corners[] = {
        {lo + R, lo + R, -1, -1, lo + R - kCityMin, lo + R - kCityMin},
        {hi - R, lo + R, 1, -1, kCityMax - (hi - R), lo + R - kCityMin},
        {hi - R, hi - R, 1, 1, kCityMax - (hi - R), kCityMax - (hi - R)},
        {lo + R, hi - R, -1, 1, lo + R - kCityMin, kCityMax - (hi - R)},
    };
    std::vector<Rect> cut = ctx.groundHoles;
    cut.push_back(lake);
    for (const CornerZone& z : corners) cut.push_back(z.rect());

    // The grid: every edge of what is cut, clipped to the city.
    std::vector<float> xs{kCityMin, kCityMax}, zs{kCityMin, kCityMax};
    for (const Rect& r : cut) {
        for (float x : {r.minX, r.maxX}) xs.push_back(std::clamp(x, kCityMin, kCityMax));
        for (float z : {r.minZ, r.maxZ}) zs.push_back(std::clamp(z, kCityMin, kCityMax));
    }
    // Where the bends' rings meet the zones' edges, so the fans and the grid share those corners.
    const float rIn = R - (kStreetHalf - kVergeOverlap), rOut = R + (kStreetHalf - kVergeOverlap);
    for (const CornerZone& z : corners)
        for (float r : {rIn, rOut}) {
            xs.push_back(z.ox + z.sx * r);
            zs.push_back(z.oz + z.sz * r);
        }
    xs = uniqueSorted(xs);
    zs = uniqueSorted(zs);

    TriangleMesh ground;
    for (size_t j = 0; j + 1 < zs.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const float cx = (xs[i] + xs[i + 1]) * 0.5f, cz = (zs[j] + zs[j + 1]) * 0.5f;
            const bool covered = std::any_of(cut.begin(), cut.end(), [&](const Rect& r) {
                return cx > r.minX && cx < r.maxX && cz > r.minZ && cz < r.maxZ;
            });
            if (covered) continue;
            const Vector3 a(xs[i], y, zs[j]), b(xs[i], y, zs[j + 1]), c(xs[i + 1], y, zs[j + 1]), d(xs[i + 1], y, zs[j]);
            ground.up(a, b, c);
            ground.up(a, c, d);
        }
    for (const CornerZone& z : corners) cornerGround(ground, z, xs, zs);

    // The physical ground stays whole: roads lie on it, cars that leave them land on it.
    const Rect rects[] = {
        {kCityMin, kCityMin, kCityMax, kLakeMinZ},
        {kCityMin, kLakeMaxZ, kCityMax, kCityMax},
        {kCityMin, kLakeMinZ, kLakeMinX, kLakeMaxZ},
        {kLakeMaxX, kLakeMinZ, kCityMax, kLakeMaxZ},
    };
    int k = 0;
    for (const Rect& r : rects)
        // Deeper than the lake bed, so nothing slips under it from the basin.
        solid(ctx, "GroundCollider_" + std::to_string(k++), {r.minX, y - 5.0f, r.minZ}, {r.maxX, y, r.maxZ});

    // The lake's walls face inwards, split where the grid meets their top
    // edges; its bed faces up.
    const float x0 = kLakeMinX, x1 = kLakeMaxX, z0 = kLakeMinZ, z1 = kLakeMaxZ, bed = kLakeBedY;
    auto lakeWall = [&](Vector3 from, Vector3 to, Vector3 facing) {
        std::vector<Vector3> pts{from};
        const bool alongX = std::fabs(to.x - from.x) > std::fabs(to.z - from.z);
        for (float g : between(alongX ? xs : zs, alongX ? from.x : from.z, alongX ? to.x : to.z))
            pts.push_back(alongX ? Vector3(g, y, from.z) : Vector3(from.x, y, g));
        pts.push_back(to);
        for (size_t n = 0; n + 1 < pts.size(); ++n) {
            const Vector3 a = pts[n], b = pts[n + 1];
            const float ua = (a.x + a.z) / kGroundTile, ub = (b.x + b.z) / kGroundTile;
            const Vector3 ab(a.x, bed, a.z), bb(b.x, bed, b.z);
            ground.tri(ab, a, b, {ua, bed / kGroundTile}, {ua, y / kGroundTile}, {ub, y / kGroundTile}, facing);
            ground.tri(ab, b, bb, {ua, bed / kGroundTile}, {ub, y / kGroundTile}, {ub, bed / kGroundTile}, facing);
        }
    };
    lakeWall({x0, y, z0}, {x0, y, z1}, {1, 0, 0});
    lakeWall({x1, y, z0}, {x1, y, z1}, {-1, 0, 0});
    lakeWall({x0, y, z0}, {x1, y, z0}, {0, 0, 1});
    lakeWall({x0, y, z1}, {x1, y, z1}, {0, 0, -1});
    ground.up({x0, bed, z0}, {x0, bed, z1}, {x1, bed, z1});
    ground.up({x0, bed, z0}, {x1, bed, z1}, {x1, bed, z0});
    addGroundTiles(ctx, ground);
    solid(ctx, "LakeBed", {x0, bed - 2.0f, z0}, {x1, bed, z1});

    QuadMeshBuilder water;
    water.quadUV({x0, kWaterY, z0}, {x0, kWaterY, z1}, {x1, kWaterY, z1}, {x1, kWaterY, z0}, {0, 0}, {0, 1}, {1, 1},
                 {1, 0});
    GameObject* lakeObject = addMeshObject(ctx, "Lake", water.build("lake"), ctx.waterMaterial, false);
    lakeObject->setTag("Water");
    lakeObject->setLayer(4);
    auto* volume = lakeObject->addComponent<BoxCollider>();
    volume->setIsTrigger(true);
    volume->setCenter({(x0 + x1) * 0.5f, (bed + kWaterY + 0.2f) * 0.5f, (z0 + z1) * 0.5f});
    volume->setSize({x1 - x0, kWaterY + 0.2f - bed, z1 - z0});

    tunnelHill(ctx);
}

GameObject* buildLampPrototype(CityContext& ctx) {
    // Pole and arm in one mesh; the arm reaches along +z, over the road.
    QuadMeshBuilder post;
    post.box({-0.12f, -0.2f, -0.12f}, {0.12f, 7.5f, 0.12f}, RoadUVs::roadTypes::PLAIN, RoadUVs::roadTypes::PLAIN);
    post.box({-0.08f, 7.3f, 0.0f}, {0.08f, 7.45f, 2.2f}, RoadUVs::roadTypes::PLAIN, RoadUVs::roadTypes::PLAIN);
    QuadMeshBuilder head;
    head.box({-0.25f, 7.1f, 1.8f}, {0.25f, 7.3f, 2.5f}, RoadUVs::roadTypes::PLAIN, RoadUVs::roadTypes::PLAIN);
    GameObject* lamp = GameObject::create("StreetLamp", ctx.root->transform());
    lamp->addComponent<MeshFilter>()->setSharedMesh(post.build("lamp_post"));
    lamp->addComponent<MeshRenderer>()->setSharedMaterial(ctx.lampMaterial);
    GameObject* glow = GameObject::create("Lamp", lamp->transform());
    glow->addComponent<MeshFilter>()->setSharedMesh(head.build("lamp_head"));
    glow->addComponent<MeshRenderer>()->setSharedMaterial(ctx.lampGlowMaterial);
    lamp->setActive(false);
    return lamp;
}

}  // namespace city_detail
