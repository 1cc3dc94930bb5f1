// Where the traffic drives: the loops as rows of the street grid, laid out
// along the outer right lane, and the parked cars. One loop of the rows
// below per group, points in driving order, the last closing the loop.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/traffic/traffic.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "races/simple_traffic_point.h"
#include "races/simple_traffic_spawner.h"
#include "engine/scene/resources.h"

using namespace engine;
using namespace city_layout;

namespace traffic {

namespace {

// --- the loops ------------------------------------------------------------------------

enum class LoopKind { Block, RingClockwise, RingAnticlockwise };

// A loop round the rectangle of grid lines x0..x1, z0..z1: a block or a pair
// of blocks clockwise (right turns only), or the ring road.
struct LoopRow {
    LoopKind kind;
    float x0, x1, z0, z1;
    // The IDs of the two points that carry a car.
    int spawnIds[2];
};

// No car starts within 60 m of a race's start grid: a race start puts every
// traffic car back where it began. Each grid stands 10 to 26 m behind its
// track's start line; the cars below start clear of all sixteen.
//
// Blocks in a checkerboard drive every inner street once; the two blocks of
// the checkerboard that would have to turn where the overpass crosses z 700
// (no junction there) give way to three loops of two blocks each, which
// drive the streets round the crossing over and under the deck.
const LoopRow kLoops[] = {
    {LoopKind::RingClockwise, 100, 1100, 100, 1100, {40, 86}},
    {LoopKind::RingAnticlockwise, 100, 1100, 100, 1100, {9, 57}},
    // Four cars within 200 m of the free-play start: two on this block's
    // far side and two on the block to the south-west.
    {LoopKind::Block, 100, 300, 100, 300, {1, 4}},
    {LoopKind::Block, 100, 300, 500, 700, {2, 10}},
    {LoopKind::Block, 100, 300, 900, 1100, {2, 9}},
    {LoopKind::Block, 300, 500, 300, 500, {8, 10}},
    {LoopKind::Block, 300, 500, 700, 900, {1, 8}},
    {LoopKind::Block, 500, 700, 100, 300, {4, 10}},
    {LoopKind::Block, 500, 700, 500, 700, {0, 10}},
    {LoopKind::Block, 500, 700, 900, 1100, {2, 8}},
    {LoopKind::Block, 700, 900, 300, 500, {4, 7}},
    {LoopKind::Block, 900, 1100, 100, 300, {4, 7}},
    {LoopKind::Block, 900, 1100, 900, 1100, {2, 7}},
    {LoopKind::Block, 700, 1100, 700, 900, {8, 12}},
    {LoopKind::Block, 700, 900, 500, 900, {3, 12}},
    {LoopKind::Block, 900, 1100, 500, 900, {3, 12}},
};

// Parked cars at the kerb of lanes no loop drives: the northbound lane of
// x 500 and the southbound lane of x 300, both between z 700 and 900.
struct ParkedRow {
    Vector3 at;
    float yaw;
};
constexpr float kKerbOffset = kCarriageHalf - 1.15f;  // the car's side a little off the kerb
const ParkedRow kParked[] = {
    {{500 + kKerbOffset, 0, 735}, 0},   {{500 + kKerbOffset, 0, 762}, 0},   {{500 + kKerbOffset, 0, 838}, 0},
    {{500 + kKerbOffset, 0, 866}, 0},   {{300 - kKerbOffset, 0, 838}, 180}, {{300 - kKerbOffset, 0, 811}, 180},
    {{300 - kKerbOffset, 0, 762}, 180}, {{300 - kKerbOffset, 0, 735}, 180},
};

constexpr float kPastJunction = 20.0f;  // m along the lane after a junction's centre
constexpr float kAggressiveGap = 90.0f;  // at most, along the lane (so under 100 m apart)
constexpr float kCalmGap = 48.0f;
constexpr float kCalmBendGap = 15.0f;

bool isCityCorner(float x, float z) {
    return (x == kGrid.front() || x == kGrid.back()) && (z == kGrid.front() || z == kGrid.back());
}
bool isJunction(float x, float z) { return !isCityCorner(x, z) && !(x == kOverpassX && z == kOverpassCrossZ); }

Vector3 rightOf(Vector3 d) { return {d.z, 0.0f, -d.x}; }

// A sampled lane: points about a metre apart with their arc lengths, the
// straights and bends it is made of, and the arc lengths of the junctions
// it passes.
struct Lane {
    struct Piece {
        float from, to;
        bool bend;
    };
    std::vector<Vector3> points;
    std::vector<float> along;
    std::vector<float> junctions;
    std::vector<Piece> pieces;
    float length = 0.0f;

    void add(Vector3 p) {
        if (!points.empty()) length += (p - points.back()).magnitude();
        points.push_back(p);
        along.push_back(length);
    }
    // Position and heading at arc length s (wrapping round the loop).
    void at(float s, Vector3& position, float& yaw) const {
        s = std::fmod(s, length);
        if (s < 0) s += length;
        const auto it = std::upper_bound(along.begin(), along.end(), s);
        const size_t i = std::min(points.size() - 1, static_cast<size_t>(std::max<long>(1, it - along.begin())));
        const Vector3 a = points[i - 1], b = points[i];
        const float span = along[i] - along[i - 1];
        const float t = span > 0 ? (s - along[i - 1]) / span : 0.0f;
        position = Vector3::lerp(a, b, t);
        const Vector3 d = b - a;
        yaw = std::atan2(d.x, d.z) * mathf::Rad2Deg;
    }
};

// The corners of a loop in driving order.
std::vector<Vector3> cornersOf(const LoopRow& row) {
    const Vector3 sw(row.x0, 0, row.z0), nw(row.x0, 0, row.z1), ne(row.x1, 0, row.z1), se(row.x1, 0, row.z0);
    if (row.kind == LoopKind::RingAnticlockwise) return {nw, sw, se, ne};
    return {sw, nw, ne, se};
}

Lane laneOf(const LoopRow& row) {
    const std::vector<Vector3> corners = cornersOf(row);
    const size_t n = corners.size();
    Lane lane;
    for (size_t k = 0; k < n; ++k) {
        const Vector3 a = corners[k], b = corners[(k + 1) % n], c = corners[(k + 2) % n];
        const Vector3 d1 = (b - a).normalized(), d2 = (c - b).normalized();
        const Vector3 r1 = rightOf(d1), r2 = rightOf(d2);
        const bool fromBend = isCityCorner(a.x, a.z), toBend = isCityCorner(b.x, b.z);
        // A right turn at a junction joins the two lanes kLaneOffset from the corner.
        const float legStart = fromBend ? kBendRadius : kLaneOffset;
        const float legEnd = (b - a).magnitude() - (toBend ? kBendRadius : kLaneOffset);
        // The straight, with the junctions it crosses (the corner it starts at included).
        const float legLength = legEnd - legStart;
        const int steps = std::max(1, static_cast<int>(legLength));
        const float base = lane.length;
        for (int i = lane.points.empty() ? 0 : 1; i <= steps; ++i)
            lane.add(a + r1 * kLaneOffset + d1 * (legStart + legLength * static_cast<float>(i) / steps));
        lane.pieces.push_back({base, lane.length, false});
        for (float g : kGrid) {
            // Grid lines across this leg, from its start corner up to (not including) its end corner.
            const float s = std::fabs(d1.x) > 0.5f ? (g - a.x) * d1.x : (g - a.z) * d1.z;
            if (s < -0.5f || s > (b - a).magnitude() - 0.5f) continue;
            const Vector3 j = a + d1 * s;
            if (isJunction(j.x, j.z)) lane.junctions.push_back(base + (s - legStart));
        }
        if (toBend) {
            // The bend round the city's corner: a quarter circle about its centre.
            const Vector3 centre = b - d1 * kBendRadius + d2 * kBendRadius;
            const Vector3 from = b - d1 * kBendRadius + r1 * kLaneOffset - centre;
            const Vector3 to = b + d2 * kBendRadius + r2 * kLaneOffset - centre;
            const float a0 = std::atan2(from.z, from.x);
            float sweep = std::atan2(to.z, to.x) - a0;
            if (sweep > mathf::PI) sweep -= 2 * mathf::PI;
            if (sweep < -mathf::PI) sweep += 2 * mathf::PI;
            const float radius = from.magnitude();
            const int arcSteps = std::max(4, static_cast<int>(std::fabs(sweep) * radius));
            const float arcBase = lane.length;
            for (int i = 1; i <= arcSteps; ++i) {
                const float t = a0 + sweep * static_cast<float>(i) / arcSteps;
                lane.add(centre + Vector3(std::cos(t), 0, std::sin(t)) * radius);
            }
            lane.pieces.push_back({arcBase, lane.length, true});
        }
    }
    // Closed: the last sample is the first one again (the turn at the first corner).
    const float closeBase = lane.length;
    lane.add(lane.points.front());
    lane.pieces.push_back({closeBase, lane.length, false});
    return lane;
}

// Arc lengths of a loop's points along its lane, in driving order.
std::vector<float> stationsOf(const LoopRow& row, const Lane& lane) {
    std::vector<float> stations;
    if (row.kind == LoopKind::Block) {
        // A point past each junction, and more between so none is far from the next.
        std::vector<float> marks;
        for (float j : lane.junctions) marks.push_back(std::fmod(j + kPastJunction + lane.length, lane.length));
        std::sort(marks.begin(), marks.end());
        for (size_t k = 0; k < marks.size(); ++k) {
            const float from = marks[k];
            float to = k + 1 < marks.size() ? marks[k + 1] : marks.front() + lane.length;
            const int parts = std::max(1, static_cast<int>(std::ceil((to - from) / kAggressiveGap)));
            for (int p = 0; p < parts; ++p) stations.push_back(from + (to - from) * static_cast<float>(p) / parts);
        }
        return stations;
    }
    // The ring: evenly along each straight and each bend.
    for (const Lane::Piece& piece : lane.pieces) {
        const float span = piece.to - piece.from;
        if (span < 0.5f) continue;
        const int parts = std::max(1, static_cast<int>(std::ceil(span / (piece.bend ? kCalmBendGap : kCalmGap))));
        for (int p = 0; p < parts; ++p) stations.push_back(piece.from + span * static_cast<float>(p) / parts);
    }
    return stations;
}

float roadHeight(Vector3 at) {
    // The overpass: x 900 climbs to its deck between z 540 and 620 and comes
    // down between 780 and 860 (level ends on the ramps).
    float estimate = 0.0f;
    if (std::fabs(at.x - kOverpassX) < kCarriageHalf + 0.5f) {
        const float z = at.z - kOverpassCrossZ;
        const float t = mathf::clamp01((160.0f - std::fabs(z)) / 80.0f);
        estimate = kOverpassHeight * t * t * (3.0f - 2.0f * t);
    }
    // The baked mesh knows the surface to within a few centimetres.
    if (auto mesh = NavMesh::current()) {
        NavMeshHit hit;
        if (mesh->samplePosition({at.x, estimate, at.z}, hit, 2.5f)) return hit.position.y;
    }
    return estimate;
}

}  // namespace

std::vector<PointPlace> layoutPoints() {
    std::vector<PointPlace> points;
    for (size_t p = 0; p < std::size(kParked); ++p) {
        PointPlace place;
        place.group = 0;
        place.id = static_cast<int>(p);
        place.position = kParked[p].at;
        place.yaw = kParked[p].yaw;
        place.spawns = true;
        points.push_back(place);
    }
    int group = 1;
    for (const LoopRow& row : kLoops) {
        const Lane lane = laneOf(row);
        const std::vector<float> stations = stationsOf(row, lane);
        const int n = static_cast<int>(stations.size());
        const std::vector<int> spawning(std::begin(row.spawnIds), std::end(row.spawnIds));
        for (int id = 0; id <= n; ++id) {
            PointPlace place;
            place.group = group;
            place.id = id;
            // The last point closes the loop where it began.
            lane.at(stations[static_cast<size_t>(id % n)], place.position, place.yaw);
            place.spawns = id < n && std::find(spawning.begin(), spawning.end(), id) != spawning.end();
            place.aggressive = row.kind == LoopKind::Block;
            points.push_back(place);
        }
        ++group;
    }
    return points;
}

void placeTraffic() {
    GameObject* root = GameObject::create(kSpawnerName);
    auto* spawner = root->addComponent<SimpleTrafficSpawner>();
    for (const char* name : kTemplates) spawner->templateList.emplace_back(Resources::load(name));
    for (const PointPlace& place : layoutPoints()) {
        GameObject* object = GameObject::create(
            "traffic_point_" + std::to_string(place.group) + "_" + std::to_string(place.id), root->transform());
        Vector3 at = place.position;
        at.y = roadHeight(at);
        object->transform()->setPositionAndRotation(at, Quaternion::euler(0, place.yaw, 0));
        auto* point = object->addComponent<SimpleTrafficPoint>();
        point->loopGroup = place.group;
        point->ID = place.id;
        point->spawnType = place.spawns ? SimpleTrafficPoint::SpawnType::ALWAYS_SPAWN
                                       : SimpleTrafficPoint::SpawnType::NEVER_SPAWN;
        point->drivingStyle = place.group == 0 ? SimpleTrafficPoint::DrivingStyle::TEMPLATE
                              : place.aggressive ? SimpleTrafficPoint::DrivingStyle::AGGRESSIVE
                                                : SimpleTrafficPoint::DrivingStyle::CALM;
    }
}

}  // namespace traffic
