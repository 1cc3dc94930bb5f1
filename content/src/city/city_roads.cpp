// The street network: chains of road sections between junctions, bends at
// the grid corners, the overpass and the tunnel, junction pieces, and the
// restore points along the lanes.

#include <cmath>
#include <string>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/city/city_parts.h"
#include "engine/math/mathf.h"
#include "engine/navigation/nav_mesh_source.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "races/race_scenery.h"
#include "tools/level_geometry/lib/road/mc_road.h"

using namespace engine;
using namespace city_layout;
using VaroZuva::MCRoad;
using RT = RoadUVs::roadTypes;

namespace city_detail {

namespace {

enum class Kind { Street, Bend, RampUp, Elevated, Span, RampDown, Tunnel };

struct SectionPlan {
    Vector3 start, handle1, handle2, end;
    float turnStart = 0, turnEnd = 0;
    int segs = 8;
    Kind kind = Kind::Street;
};

float yawOf(Vector3 d) { return std::atan2(d.x, d.z) * mathf::Rad2Deg; }

SectionPlan straight(Vector3 a, Vector3 b, Kind kind, int segs = 0) {
    SectionPlan s;
    s.start = a;
    s.end = b;
    s.handle1 = a + (b - a) / 3.0f;
    s.handle2 = a + (b - a) * (2.0f / 3.0f);
    s.turnStart = s.turnEnd = yawOf(b - a);
    const float length = (b - a).magnitude();
    s.segs = segs > 0 ? segs : std::max(3, static_cast<int>(std::lround(length / 11.0f)));
    s.kind = kind;
    return s;
}

// A climb or descent with level ends: the handles keep the heights of their ends.
SectionPlan ramp(Vector3 a, Vector3 b, Kind kind) {
    SectionPlan s = straight(a, b, kind, 8);
    Vector3 flat = b - a;
    flat.y = 0;
    s.handle1 = a + flat * 0.4f;
    s.handle2 = b - flat * 0.4f;
    return s;
}

// What sets one kind of stretch apart. The sizes two chained sections share
// at their joint (barrier, post and tunnel geometry) are the same for every
// kind, and a kind switches the feature on or off, so sections of different
// kinds meet without either bending its profile; only the verge height
// changes, and the ramps carry that change over their length.
struct KindProfile {
    Kind kind;
    float vergeStart, vergeEnd;  // height of the verge's outer edge
    bool barriers;               // barriers on posts along both edges
    bool underside;              // a closed underside, for decks seen from below
    bool supports;               // piers under the centre line
    bool tunnel;
    bool lights;
    float lightsWidth;           // from the barrier line (see the common profile)
};

// The verge sits lower on the raised stretches so the pier tops stay under
// the surface instead of sharing its plane.
constexpr float kRaisedVerge = -0.3f;

const KindProfile kKinds[] = {
    {Kind::Street, 0, 0, false, false, false, false, true, -1.6f},
    {Kind::Bend, 0, 0, false, false, false, false, true, -1.6f},
    {Kind::RampUp, 0, kRaisedVerge, true, false, false, false, true, -1.4f},
    {Kind::Elevated, kRaisedVerge, kRaisedVerge, true, true, true, false, true, -1.4f},
    {Kind::Span, kRaisedVerge, kRaisedVerge, true, true, false, false, false, -1.4f},
    {Kind::RampDown, kRaisedVerge, 0, true, false, false, false, true, -1.4f},
    {Kind::Tunnel, 0, 0, false, false, false, true, false, -1.6f},
};

const KindProfile& profileOf(Kind kind) {
    for (const KindProfile& p : kKinds)
        if (p.kind == kind) return p;
    return kKinds[0];
}

void applyProfile(MCRoad& r, const SectionPlan& s, const CityOptions& options) {
    r.numSegs_CenterLeft = r.numSegs_CenterRight = 1;
    r.numSegs_LaneLeft = r.numSegs_LaneRight = kLanes;
    r.numSegs_SidewalkLeft = r.numSegs_SidewalkRight = 3;
    r.numSegs_GroundLeft = r.numSegs_GroundRight = 1;
    r.carriageWidthStart = r.carriageWidthEnd = kCentreWidth;
    r.segmentWidthStart = r.segmentWidthEnd = kLaneWidth;
    // With kerbed sidewalks of three lines only the middle width counts.
    r.borderWidthStart = r.borderWidthEnd = kSidewalkWidth;
    r.borderHeightStart = r.borderHeightEnd = kKerbHeight;
    r.groundWidthStart = r.groundWidthEnd = kVergeWidth;
    r.skin_Lane = RT::LANE_LINED;
    r.skin_Sidewalk = RT::PLAIN;
    r.skin_Step = RT::PLAIN;
    r.skin_Center = RT::CENTER;
    r.skin_Ground = RT::GROUND;
    r.skinWidth_Center = 1.0f;
    r.skin_cubes = RT::PLAIN;
    r.skin_barrier = RT::WARNING;
    r.skin_bottomCaps = RT::PLAIN;
    r.skin_tunnel = RT::PLAIN;
    r.lengthSegs = s.segs;
    r.turnStart = s.turnStart;
    r.turnEnd = s.turnEnd;
    // Nothing in the game reads lightmap coordinates.
    r.doLightmap = false;

    // The common profile. The barrier stands on the verge's outer part, so
    // lights, placed from the barrier line, come back onto the sidewalk.
    r.barrierOffsetStart = r.barrieroffsetEnd = 4.2f;
    r.barrierWidthBottomStart = r.barrierWidthBottomEnd = 0.3f;
    r.barrierWidthTopStart = r.barrierWidthTopEnd = 0.3f;
    r.barrierHeightBottomStart = r.barrierHeightBottomEnd = 0.6f;
    r.barrierHeightTopStart = r.barrierheightTopEnd = 0.9f;
    r.postOffsetStart = r.postOffsetEnd = 0.15f;
    r.postWidth = 0.2f;
    r.postHeightBottomStart = r.postHeightBottomEnd = -0.3f;
    r.postHeightTopStart = r.postHeightTopEnd = -0.05f;
    r.tunnelWidthStart = r.tunnelWidthEnd = 1.85f;
    r.tunnelHeightStart = r.tunnelHeightEnd = 1.05f;
    r.tunnelOffsetStartY = r.tunnelOffsetEndY = 0.0f;
    r.tunnelThicknessStart = r.tunnelThicknessEnd = 0.12f;
    r.numTunnelSegments = 8;

    const KindProfile& k = profileOf(s.kind);
    r.groundHeightStart = k.vergeStart;
    r.groundHeightEnd = k.vergeEnd;
    r.barrierLeft = r.barrierRight = k.barriers;
    r.leftBarrierPosts = r.rightBarrierPosts = k.barriers;
    r.addBottom = k.underside;
    r.hasTunnel = k.tunnel;
    if (k.supports) {
        r.hasMiddleSupports = true;
        r.middleSupportsVertical = true;
        r.middleSupportHeight = kOverpassHeight + 0.8f;
        r.middleSupportWidth = 1.2f;
        r.middleSupportSpacing = 2;
        r.middleSupportOffset = 1;
    }
    r.hasLightsLeft = r.hasLightsRight = options.streetLights && k.lights;
    r.lightsWidthStart = r.lightsWidhtEnd = k.lightsWidth;
    r.lightsVertical = false;
    r.lightsSpacing = 4;
    r.lightsOffset = 2;
}

class RoadBuilder {
public:
    explicit RoadBuilder(CityContext& ctx) : ctx_(ctx) {}

    // Builds the sections in order, each joined to the one before.
    void chain(const std::string& prefix, const std::vector<SectionPlan>& plans) {
        std::vector<MCRoad*> built;
        MCRoad* previous = nullptr;
        for (const SectionPlan& s : plans) {
            previous = section(prefix, s, previous);
            built.push_back(previous);
        }
        if (previous && previous->lastRoad) previous->updateIDs();
        // Counted, made walkable and so on once the whole chain stands: a
        // later joint may have rebuilt an earlier section.
        for (size_t k = 0; k < built.size(); ++k) finish(*built[k], plans[k]);
    }

    MCRoad* section(const std::string& prefix, const SectionPlan& s, MCRoad* previous) {
        GameObject* go = GameObject::create(prefix + "RoadSection_0", ctx_.root->transform());
        go->setTag("Road");
        go->addComponent<MeshRenderer>()->setSharedMaterial(ctx_.roadMaterial);
        go->addComponent<RoadMarker>();
        auto* road = go->addComponent<MCRoad>();
        road->prefix = prefix;
        road->standalone_mode = false;
        road->prototypeLight = ctx_.lampPrototype;
        applyProfile(*road, s, ctx_.options);
        road->setStartPos(s.start);
        road->handle1Pos = s.handle1;
        road->handle2Pos = s.handle2;
        road->endPos = s.end;
        if (previous) {
            road->lastRoad = previous;
            previous->nextRoad = road;
            road->joinToPrevious();
        } else {
            road->updateAll(false);
        }
        return road;
    }

    void finish(MCRoad& road, const SectionPlan& s) {
        GameObject* go = road.gameObject();
        if (road.lastMesh) {
            ctx_.countMesh(*road.lastMesh);
            // Only the surface quads are walkable; barriers, boxes and the tunnel are not.
            const std::vector<int> all = road.lastMesh->triangles();
            const size_t surface = std::min(all.size(), static_cast<size_t>(road.lastNumFaces) * 6);
            go->addComponent<NavMeshSource>()->setMesh(road.lastMesh->vertices(),
                                                       std::vector<int>(all.begin(), all.begin() + surface));
        }
        ++ctx_.stats.roadSections;
        ctx_.stats.streetLights += static_cast<int>(road.myLights.size());
        if (s.kind == Kind::Street || s.kind == Kind::Bend) addRespawn(road);
        if (s.kind == Kind::RampUp || s.kind == Kind::RampDown) embankment(road, s.kind == Kind::RampUp);
        if (s.kind == Kind::Tunnel && !road.tunnelStripsOuter.empty()) {
            for (size_t end : {size_t{0}, road.spineSegs.size() - 1}) {
                std::vector<Vector3> ring;
                for (const MCRoad::Line& line : road.tunnelStripsOuter) ring.push_back(line[end]);
                ctx_.tunnelMouths.push_back(std::move(ring));
            }
        }
        // The ground is left out under stretches that lie on it (the bends
        // are the ground builder's own); it stays under the raised deck.
        const bool onGround = s.kind == Kind::Street || s.kind == Kind::Tunnel || s.kind == Kind::RampUp ||
                              s.kind == Kind::RampDown;
        if (onGround && !road.spineSegs.empty()) {
            const Vector3 a = road.spineSegs.front(), b = road.spineSegs.back();
            const float half = kStreetHalf - kVergeOverlap;
            const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
            ctx_.groundHoles.push_back(alongX ? Rect{std::min(a.x, b.x), a.z - half, std::max(a.x, b.x), a.z + half}
                                              : Rect{a.x - half, std::min(a.z, b.z), a.x + half, std::max(a.z, b.z)});
        }
    }

    // A ramp stands on an embankment: retaining walls from the verges' outer
    // edges down into the ground and an abutment across its high end, so it
    // reads as ground rising to the deck, not a shell in the air.
    void embankment(const MCRoad& road, bool highAtEnd) {
        const auto& rows = road.strips;
        if (rows.size() < 2 || rows.front().size() < 2) return;
        const size_t L = rows.front().size() - 1;
        auto foot = [](Vector3 p) { return Vector3(p.x, kGroundY - 0.3f, p.z); };
        QuadMeshBuilder b;
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const Vector3 l0 = rows[r][0], l1 = rows[r + 1][0], r0 = rows[r][L], r1 = rows[r + 1][L];
            b.quad(foot(l1), l1, l0, foot(l0), RT::PLAIN);  // the left wall faces out to the left
            b.quad(foot(r0), r0, r1, foot(r1), RT::PLAIN);
        }
        if (highAtEnd) {
            const Vector3 left = rows.back()[0], right = rows.back()[L];
            b.quad(foot(right), right, left, foot(left), RT::PLAIN);
        } else {
            const Vector3 left = rows.front()[0], right = rows.front()[L];
            b.quad(foot(left), left, right, foot(right), RT::PLAIN);
        }
        const std::string name = "Embankment_" + road.gameObject()->name();
        addMeshObject(ctx_, name, b.build(name), ctx_.roadMaterial, true);
    }

    void junction(float cx, float cz, bool west, bool east, bool south, bool north) {
        const float H = kStreetHalf, C = kCarriageHalf, top = kKerbHeight, low = -0.05f;
        QuadMeshBuilder b;
        // The carriageway alone is walkable, as on the streets: with the
        // pavement corners in, paths round a corner cut across them.
        QuadMeshBuilder carriageway;
        auto surface = [&](Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, RT cell, bool rotate = false) {
            b.quad(p0, p1, p2, p3, cell, rotate);
            carriageway.quad(p0, p1, p2, p3, cell, rotate);
        };
        // The asphalt in tiles about a lane wide, so its grain matches the
        // streets' instead of one cell stretched over the whole crossing.
        constexpr int kTiles = 3;
        const float step = 2.0f * C / kTiles;
        auto at = [&](int k) { return -C + step * static_cast<float>(k); };
        for (int i = 0; i < kTiles; ++i)
            for (int j = 0; j < kTiles; ++j) {
                const float x0 = cx + at(i), x1 = cx + at(i + 1), z0 = cz + at(j), z1 = cz + at(j + 1);
                surface({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, RT::LANE_NOLINES);
            }
        // A zebra crossing over the mouth of each arm, its bars along the
        // arm; a missing arm is closed by a kerbed strip instead.
        struct Mouth {
            bool open;
            float sx, sz;  // the arm's direction
        };
        const Mouth mouths[] = {{west, -1, 0}, {east, 1, 0}, {south, 0, -1}, {north, 0, 1}};
        for (const Mouth& m : mouths) {
            const bool alongX = m.sx != 0;
            const float s = alongX ? m.sx : m.sz;
            const float d0 = std::min(s * C, s * H), d1 = std::max(s * C, s * H);
            if (!m.open) {
                if (alongX) b.box({cx + d0, low, cz - C}, {cx + d1, top, cz + C}, RT::PLAIN, RT::PLAIN);
                else b.box({cx - C, low, cz + d0}, {cx + C, top, cz + d1}, RT::PLAIN, RT::PLAIN);
                continue;
            }
            for (int k = 0; k < kTiles; ++k) {
                if (alongX) {
                    const float x0 = cx + d0, x1 = cx + d1, z0 = cz + at(k), z1 = cz + at(k + 1);
                    surface({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, RT::JUNCTION, true);
                } else {
                    const float x0 = cx + at(k), x1 = cx + at(k + 1), z0 = cz + d0, z1 = cz + d1;
                    surface({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, RT::JUNCTION);
                }
            }
        }
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vector3 a(cx + sx * C, low, cz + sz * C), d(cx + sx * H, top, cz + sz * H);
                b.box(Vector3::min(a, d), Vector3::max(a, d), RT::PLAIN, RT::PLAIN);
            }
        const std::string name = "Junction_" + std::to_string(static_cast<int>(cx)) + "_" +
                                 std::to_string(static_cast<int>(cz));
        GameObject* go = addMeshObject(ctx_, name, b.build(name), ctx_.roadMaterial, true);
        go->setTag("Road");
        go->addComponent<RoadMarker>();
        ctx_.groundHoles.push_back({cx - H, cz - H, cx + H, cz + H});
        go->addComponent<NavMeshSource>()->setMesh(carriageway.vertices(), carriageway.triangles());
        ++ctx_.stats.junctions;
    }

private:
    void addRespawn(const MCRoad& road) {
        const size_t mid = road.spineSegs.size() / 2;
        if (mid + 1 >= road.spineSegs.size()) return;
        const Vector3 p = road.spineSegs[mid];
        Vector3 forward = road.spineSegs[mid + 1] - p;
        forward.y = 0;
        if (forward.sqrMagnitude() < 1e-6f) return;
        forward = forward.normalized();
        const Vector3 right = Vector3::cross(Vector3::up, forward);
        const float lane = kCentreWidth + kLaneWidth * (kLanes - 0.5f);
        GameObject* go = GameObject::create("Respawn_" + std::to_string(ctx_.stats.respawnPoints), ctx_.root->transform());
        go->setTag("Respawn");
        go->transform()->setPositionAndRotation(p + right * lane + Vector3(0, 0.5f, 0),
                                                Quaternion::lookRotation(forward));
        ++ctx_.stats.respawnPoints;
    }

    CityContext& ctx_;
};

// Splits a straight run into sections of at most about 100 m.
std::vector<SectionPlan> straightRun(Vector3 a, Vector3 b) {
    const float length = (b - a).magnitude();
    const int parts = std::max(1, static_cast<int>(std::ceil(length / 100.0f)));
    std::vector<SectionPlan> out;
    for (int k = 0; k < parts; ++k)
        out.push_back(straight(Vector3::lerp(a, b, static_cast<float>(k) / parts),
                               Vector3::lerp(a, b, static_cast<float>(k + 1) / parts), Kind::Street));
    return out;
}

bool isCorner(int i, int j) {
    const int last = static_cast<int>(kGrid.size()) - 1;
    return (i == 0 || i == last) && (j == 0 || j == last);
}

bool isOverpassCrossing(int i, int j) { return kGrid[static_cast<size_t>(i)] == kOverpassX && kGrid[static_cast<size_t>(j)] == kOverpassCrossZ; }

}  // namespace

void buildRoads(CityContext& ctx) {
    RoadBuilder roads(ctx);
    const int n = static_cast<int>(kGrid.size());
    const float H = kStreetHalf, R = kBendRadius;
    auto g = [](int k) { return kGrid[static_cast<size_t>(k)]; };

    // Junctions on every grid point but the corners (bends) and the overpass crossing.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (isCorner(i, j) || isOverpassCrossing(i, j)) continue;
            roads.junction(g(i), g(j), i > 0, i < n - 1, j > 0, j < n - 1);
        }

    // East-west streets (heading +x) and north-south streets (heading +z),
    // one chain per stretch between junctions.
    for (int axis = 0; axis < 2; ++axis) {
        for (int j = 0; j < n; ++j) {
            const float c = g(j);
            auto at = [&](float along, float y = 0) {
                return axis == 0 ? Vector3(along, y, c) : Vector3(c, y, along);
            };
            int from = 0;
            for (int i = 1; i < n; ++i) {
                const bool through = axis == 0 ? isOverpassCrossing(i, j) : isOverpassCrossing(j, i);
                if (through && i < n - 1) continue;
                const bool fromCorner = isCorner(axis == 0 ? from : j, axis == 0 ? j : from);
                const bool toCorner = isCorner(axis == 0 ? i : j, axis == 0 ? j : i);
                const float a = g(from) + (fromCorner ? R : H);
                const float b = g(i) - (toCorner ? R : H);
                const std::string prefix = std::string(axis == 0 ? "EW" : "NS") + std::to_string(static_cast<int>(c)) +
                                           "_" + std::to_string(static_cast<int>(g(from))) + "_";
                std::vector<SectionPlan> plans;
                if (axis == 1 && c == kOverpassX && g(from) < kOverpassCrossZ && g(i) > kOverpassCrossZ) {
                    const float z = kOverpassCrossZ, h = kOverpassHeight;
                    plans.push_back(straight(at(a), at(z - 160), Kind::Street));
                    plans.push_back(ramp(at(z - 160), at(z - 80, h), Kind::RampUp));
                    plans.push_back(straight(at(z - 80, h), at(z - 20, h), Kind::Elevated, 6));
                    plans.push_back(straight(at(z - 20, h), at(z + 20, h), Kind::Span, 4));
                    plans.push_back(straight(at(z + 20, h), at(z + 80, h), Kind::Elevated, 6));
                    plans.push_back(ramp(at(z + 80, h), at(z + 160), Kind::RampDown));
                    plans.push_back(straight(at(z + 160), at(b), Kind::Street));
                } else if (axis == 0 && c == kTunnelZ && g(from) < kTunnelFromX && g(i) > kTunnelToX) {
                    plans.push_back(straight(at(a), at(kTunnelFromX), Kind::Street));
                    plans.push_back(straight(at(kTunnelFromX), at(kTunnelToX), Kind::Tunnel, 12));
                    plans.push_back(straight(at(kTunnelToX), at(b), Kind::Street));
                } else {
                    plans = straightRun(at(a), at(b));
                }
                roads.chain(prefix, plans);
                from = i;
            }
        }
    }

    // Bends at the four corners, turning counter-clockwise around the city.
    const float lo = g(0), hi = g(n - 1), k = 0.5523f * R;
    struct Bend {
        Vector3 a, da, b, db;
        const char* name;
    };
    const Bend bends[] = {
        {{lo, 0, lo + R}, {0, 0, -1}, {lo + R, 0, lo}, {1, 0, 0}, "BendSW_"},
        {{hi - R, 0, lo}, {1, 0, 0}, {hi, 0, lo + R}, {0, 0, 1}, "BendSE_"},
        {{hi, 0, hi - R}, {0, 0, 1}, {hi - R, 0, hi}, {-1, 0, 0}, "BendNE_"},
        {{lo + R, 0, hi}, {-1, 0, 0}, {lo, 0, hi - R}, {0, 0, -1}, "BendNW_"},
    };
    for (const Bend& bend : bends) {
        SectionPlan s;
        s.start = bend.a;
        s.end = bend.b;
        s.handle1 = bend.a + bend.da * k;
        s.handle2 = bend.b - bend.db * k;
        s.turnStart = yawOf(bend.da);
        s.turnEnd = yawOf(bend.db);
        s.segs = 12;
        s.kind = Kind::Bend;
        roads.chain(bend.name, {s});
    }
}

}  // namespace city_detail
