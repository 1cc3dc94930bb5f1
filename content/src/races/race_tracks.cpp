#include "content/src/races/race_tracks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "content/src/city/city_layout.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "races/border_script.h"
#include "races/race_manager.h"
#include "races/race_scenery.h"
#include "races/race_waypoint.h"

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using namespace city_layout;
using BONUS = RaceHandler::BONUSTYPE;

namespace race_tracks {

namespace {

// --- the route -------------------------------------------------------------------------------------

// Turn radii of the centre line: through a junction, and round the city's corner bends.
constexpr float kJunctionTurnRadius = 14.0f;
// Waypoint spacing: on straights, and along the corner bends.
constexpr float kStraightSpacing = 30.0f;
constexpr float kBendSpacing = 15.0f;
// The three lanes, from the centre line to the right of travel.
constexpr float kLaneOffset = 4.5f;
// Heights above the road: waypoints, and the grid's start poses.
constexpr float kWaypointLift = 0.5f;
constexpr float kStartLift = 0.1f;
// The grid: two abreast, rows 8 m apart, the first 10 m behind the line.
constexpr float kGridSide = 3.5f, kGridRow = 8.0f, kGridFirstRow = 10.0f;
constexpr int kGridSlots = 6;
// Trigger volumes: kerb to kerb, 6 m high (clear of the overpass deck), 4 m deep.
constexpr float kTriggerHeight = 6.0f, kTriggerDepth = 4.0f;
// Borders sit this far into each side street passed, past the junction's edge.
constexpr float kBorderInto = 20.0f;
// The select's preview point: metres short of waypoint 1 along the route.
constexpr float kPreviewShort = 15.0f;

float lengthOf(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vector3 flat(Vector3 v) { return Vector3(v.x, 0.0f, v.z); }
Vector3 rightOf(Vector3 direction) { return Vector3::cross(Vector3::up, direction); }

bool isCityCorner(GridPoint p) {
    return (p.x == kGrid.front() || p.x == kGrid.back()) && (p.z == kGrid.front() || p.z == kGrid.back());
}
bool isOverpassCrossing(GridPoint p) { return p.x == kOverpassX && p.z == kOverpassCrossZ; }
bool isJunction(GridPoint p) { return !isCityCorner(p) && !isOverpassCrossing(p); }

// The height of the road under a point driven along `direction`: level
// everywhere but on the street that climbs over the overpass.
float roadHeight(Vector3 p, Vector3 direction) {
    const bool alongZ = std::fabs(direction.z) > std::fabs(direction.x);
    const float z0 = kOverpassCrossZ - 160.0f, z1 = kOverpassCrossZ - 80.0f;
    if (!alongZ || std::fabs(p.x - kOverpassX) > kCarriageHalf + 1.0f) return 0.0f;
    const float d = std::fabs(p.z - kOverpassCrossZ);
    if (d >= kOverpassCrossZ - z0) return 0.0f;
    if (d <= kOverpassCrossZ - z1) return kOverpassHeight;
    // The ramp is a cubic with level ends: handles at 0.4 of the run keep
    // the end heights. Find its parameter for the distance along, then the height.
    const float along = (kOverpassCrossZ - z0) - d;  // 0 at the foot, 80 at the top
    const float run = z1 - z0;
    float lo = 0.0f, hi = 1.0f;
    for (int k = 0; k < 40; ++k) {
        const float t = 0.5f * (lo + hi);
        const float u = 1.0f - t;
        const float x = run * (3.0f * u * u * t * 0.4f + 3.0f * u * t * t * 0.6f + t * t * t);
        (x < along ? lo : hi) = t;
    }
    const float t = 0.5f * (lo + hi);
    return kOverpassHeight * t * t * (3.0f - 2.0f * t);
}

Vector3 at(GridPoint p) { return Vector3(p.x, 0.0f, p.z); }

// The centre-line points of a closed layout, index 0 on the start line.
std::vector<RoutePoint> sample(const std::vector<GridPoint>& corners, float startAlong) {
    const size_t n = corners.size();
    std::vector<Vector3> dirs(n);
    for (size_t k = 0; k < n; ++k) dirs[k] = (at(corners[(k + 1) % n]) - at(corners[k])).normalized();
    auto radius = [&](size_t k) { return isCityCorner(corners[k]) ? kBendRadius : kJunctionTurnRadius; };

    std::vector<RoutePoint> out;
    auto add = [&](Vector3 p, Vector3 d) { out.push_back({p, d}); };
    auto straight = [&](Vector3 from, Vector3 to, Vector3 d) {
        const int parts = std::max(1, static_cast<int>(std::ceil(lengthOf(to - from) / kStraightSpacing)));
        for (int j = 1; j < parts; ++j) add(Vector3::lerp(from, to, static_cast<float>(j) / parts), d);
    };
    // The quarter turn at corner k, entry to exit.
    auto turn = [&](size_t k) {
        const Vector3 c = at(corners[k]), din = dirs[(k + n - 1) % n], dout = dirs[k];
        const float r = radius(k);
        const Vector3 o = c - din * r + dout * r;
        const Vector3 a = c - din * r - o, b = c + dout * r - o;
        const float a0 = std::atan2(a.z, a.x), a1 = std::atan2(b.z, b.x);
        float sweep = a1 - a0;
        while (sweep > engine::mathf::PI) sweep -= 2.0f * engine::mathf::PI;
        while (sweep < -engine::mathf::PI) sweep += 2.0f * engine::mathf::PI;
        const int parts = isCityCorner(corners[k])
                              ? static_cast<int>(std::ceil(std::fabs(sweep) * r / kBendSpacing))
                              : 2;  // three points through a junction turn
        for (int j = 0; j <= parts; ++j) {
            const float f = static_cast<float>(j) / parts;
            const float ang = a0 + sweep * f;
            const Vector3 p = o + Vector3(std::cos(ang), 0.0f, std::sin(ang)) * r;
            // The tangent, turning the way the sweep goes.
            const float s = sweep > 0.0f ? 1.0f : -1.0f;
            add(p, Vector3(-std::sin(ang) * s, 0.0f, std::cos(ang) * s));
        }
    };
    auto exitOf = [&](size_t k) { return at(corners[k]) + dirs[k] * radius(k); };
    auto entryOf = [&](size_t k) { return at(corners[k]) - dirs[(k + n - 1) % n] * radius(k); };

    const Vector3 start = at(corners[0]) + dirs[0] * startAlong;
    add(start, dirs[0]);
    straight(start, entryOf(1 % n), dirs[0]);
    for (size_t k = 1; k <= n; ++k) {
        const size_t c = k % n;
        turn(c);
        if (c == 0)
            straight(exitOf(0), start, dirs[0]);
        else
            straight(exitOf(c), entryOf((c + 1) % n), dirs[c]);
    }
    for (RoutePoint& p : out) p.position.y = roadHeight(p.position, p.direction);
    return out;
}

std::vector<GridPoint> cornersOf(int raceNumber) {
    const Layout& l = layouts()[static_cast<size_t>(raceNumber % kLayouts)];
    if (raceNumber < kLayouts) return l.corners;
    // The other way round: from the same corner, its turns in reverse.
    std::vector<GridPoint> c{l.corners.front()};
    c.insert(c.end(), l.corners.rbegin(), l.corners.rend() - 1);
    return c;
}

float startAlongOf(int raceNumber) {
    const Layout& l = layouts()[static_cast<size_t>(raceNumber % kLayouts)];
    return raceNumber < kLayouts ? l.startAlong : l.reverseStartAlong;
}

// --- the side streets a route passes -----------------------------------------------------------------

struct Arm {
    GridPoint junction;
    Vector3 direction;
    bool operator<(const Arm& o) const {
        return std::tie(junction.x, junction.z, direction.x, direction.z) <
               std::tie(o.junction.x, o.junction.z, o.direction.x, o.direction.z);
    }
};

int gridIndex(float v) {
    for (size_t i = 0; i < kGrid.size(); ++i)
        if (kGrid[i] == v) return static_cast<int>(i);
    return -1;
}

// Whether the layout drives the street from grid point p one block in direction d.
bool drives(const std::vector<GridPoint>& corners, GridPoint p, Vector3 d) {
    const Vector3 mid = at(p) + d * 100.0f;
    const size_t n = corners.size();
    for (size_t k = 0; k < n; ++k) {
        const Vector3 a = at(corners[k]), b = at(corners[(k + 1) % n]);
        const float minX = std::min(a.x, b.x) - 1, maxX = std::max(a.x, b.x) + 1;
        const float minZ = std::min(a.z, b.z) - 1, maxZ = std::max(a.z, b.z) + 1;
        if (mid.x >= minX && mid.x <= maxX && mid.z >= minZ && mid.z <= maxZ) return true;
    }
    return false;
}

// Every side street of the junctions the layout passes or turns at.
std::vector<Arm> borderArms(const std::vector<GridPoint>& corners) {
    std::vector<Arm> arms;
    const size_t n = corners.size();
    auto consider = [&](GridPoint p) {
        if (!isJunction(p)) return;
        const int i = gridIndex(p.x), j = gridIndex(p.z), last = static_cast<int>(kGrid.size()) - 1;
        const struct {
            bool exists;
            Vector3 d;
        } sides[] = {{i > 0, {-1, 0, 0}}, {i < last, {1, 0, 0}}, {j > 0, {0, 0, -1}}, {j < last, {0, 0, 1}}};
        for (const auto& s : sides) {
            if (!s.exists || drives(corners, p, s.d)) continue;
            const Arm arm{p, s.d};
            if (std::none_of(arms.begin(), arms.end(), [&](const Arm& a) { return !(a < arm) && !(arm < a); }))
                arms.push_back(arm);
        }
    };
    for (size_t k = 0; k < n; ++k) {
        const GridPoint a = corners[k], b = corners[(k + 1) % n];
        consider(a);
        for (float g : kGrid) {
            if (a.x == b.x && g > std::min(a.z, b.z) && g < std::max(a.z, b.z)) consider({a.x, g});
            if (a.z == b.z && g > std::min(a.x, b.x) && g < std::max(a.x, b.x)) consider({g, a.z});
        }
    }
    return arms;
}

// --- scenery pieces ------------------------------------------------------------------------------------

engine::MaterialPtr paint(Color c) {
    auto m = std::make_shared<engine::Material>("Standard");
    m->setColor(c);
    return m;
}

struct Materials {
    engine::MaterialPtr cone = paint(Color(1.0f, 0.45f, 0.05f, 1));
    engine::MaterialPtr post = paint(Color(0.85f, 0.85f, 0.88f, 1));
    engine::MaterialPtr banner = paint(Color(0.9f, 0.1f, 0.1f, 1));
    engine::MaterialPtr stripe = paint(Color(0.95f, 0.95f, 0.95f, 1));
    engine::MaterialPtr barrier = paint(Color(0.95f, 0.8f, 0.1f, 1));
};

// A box drawn without a collider: scenery racers drive past or under.
GameObject* block(const std::string& name, engine::Transform* parent, const engine::MaterialPtr& material, Vector3 local,
                  Vector3 size) {
    GameObject* go = GameObject::create(name, parent);
    go->transform()->setLocalPosition(local);
    go->transform()->setLocalScale(size);
    go->addComponent<engine::MeshFilter>()->setSharedMesh(engine::Primitives::cube());
    go->addComponent<engine::MeshRenderer>()->setSharedMaterial(material);
    return go;
}

GameObject* posed(const std::string& name, engine::Transform* parent, Vector3 position, Vector3 direction) {
    GameObject* go = GameObject::create(name, parent);
    go->transform()->setPositionAndRotation(position, Quaternion::lookRotation(flat(direction).normalized()));
    return go;
}

void triggerBox(GameObject* go) {
    auto* box = go->addComponent<engine::BoxCollider>();
    box->setIsTrigger(true);
    box->setCenter({0.0f, kTriggerHeight / 2.0f - 1.0f, 0.0f});
    box->setSize({2.0f * kCarriageHalf, kTriggerHeight, kTriggerDepth});
}

void gantry(engine::Transform* parent, const Materials& m, Vector3 line, Vector3 direction) {
    GameObject* g = posed("start_gantry", parent, line, direction);
    const float side = kCarriageHalf + 1.5f;
    for (float s : {-side, side}) block("post", g->transform(), m.post, {s, 3.25f, 0}, {0.5f, 6.5f, 0.5f});
    block("banner", g->transform(), m.banner, {0, 6.0f, 0}, {2.0f * side + 0.5f, 1.2f, 0.3f});
    // A chequered band across the road at the line.
    for (int k = 0; k < 10; ++k)
        block("chequer", g->transform(), m.stripe, {-kCarriageHalf + 0.725f + 1.45f * k, 0.03f, k % 2 ? 0.4f : -0.4f},
              {1.45f, 0.02f, 0.8f});
}

void cones(engine::Transform* parent, const Materials& m, Vector3 where, Vector3 across) {
    for (int k = -2; k <= 2; ++k)
        block("cone", parent, m.cone, {0, 0, 0}, {0.45f, 0.8f, 0.45f})
            ->transform()
            ->setPosition(where + across * (2.9f * static_cast<float>(k)) + Vector3(0, 0.4f, 0));
}

// --- one track ----------------------------------------------------------------------------------------------

void buildTrack(int raceNumber, engine::Transform* parent, const Materials& materials) {
    using Loc = RaceWaypoint::WaypointLocation;
    const Layout& layout = layouts()[static_cast<size_t>(raceNumber % kLayouts)];
    const bool reversed = raceNumber >= kLayouts;
    const std::string name = std::string(layout.name) + (reversed ? "_reverse" : "");
    GameObject* root = GameObject::create("race_" + std::to_string(raceNumber), parent);
    auto* track = root->addComponent<RaceHandler>();
    track->raceNumber = raceNumber;
    track->myName = name;
    track->raceTitle = std::string(layout.title) + (reversed ? " Reverse" : "");
    track->raceDescription = track->raceTitle;
    track->levelPrize = 1000 + 250 * raceNumber;
    track->customLaps = layout.laps > 0;
    track->lapsCount = layout.laps;
    track->myBonusType = layout.bonus;
    track->doCull = true;
    track->occludeDistance = 300.0f;

    const std::vector<RoutePoint> points = route(raceNumber);
    const int L = static_cast<int>(points.size());
    GameObject* waypoints = GameObject::create("waypoints", root->transform());
    GameObject* triggers = GameObject::create("sub_triggers", root->transform());
    const struct {
        Loc lane;
        float offset;
        const char* suffix;
    } lanes[] = {{Loc::loc_left, -kLaneOffset, "L"}, {Loc::loc_center, 0.0f, "C"}, {Loc::loc_right, kLaneOffset, "R"}};
    auto waypoint = [&](int index, Loc lane, Vector3 p, const char* suffix) {
        GameObject* go = GameObject::create("wp_" + std::to_string(index) + "_" + suffix, waypoints->transform());
        go->transform()->setPosition(p + Vector3::up * kWaypointLift);
        auto* w = go->addComponent<RaceWaypoint>();
        w->m_Index = index;
        w->m_Location = lane;
        w->myParent = track;
    };
    for (int i = 0; i < L; ++i) {
        const RoutePoint& p = points[static_cast<size_t>(i)];
        for (const auto& lane : lanes) waypoint(i, lane.lane, p.position + rightOf(p.direction) * lane.offset, lane.suffix);
        GameObject* trigger = posed("x_race_" + std::to_string(raceNumber) + "_" + std::to_string(i),
                                    triggers->transform(), p.position, p.direction);
        triggerBox(trigger);
        trigger->addComponent<RaceWaypointTrigger>()->myIndex = i;
    }
    // The lap length is the highest index: a closing marker of index L on the line.
    waypoint(L, Loc::loc_center, points.front().position, "C");

    // The grid, behind the line: the opponents from the front row, the
    // player at the back (left), with open road behind for the chase camera.
    const Vector3 line = points.front().position, forward = points.front().direction, right = rightOf(forward);
    for (int slot = 0; slot < kGridSlots; ++slot) {
        const int place = slot == 0 ? kGridSlots - 2 : slot == kGridSlots - 1 ? kGridSlots - 1 : slot - 1;
        const float back = kGridFirstRow + kGridRow * static_cast<float>(place / 2);
        const float side = place % 2 == 0 ? -kGridSide : kGridSide;
        Vector3 p = line - forward * back + right * side;
        p.y = roadHeight(p, forward) + kStartLift;
        track->startPositions.emplace_back(posed("start_" + std::to_string(slot), root->transform(), p, forward));
    }
    // The intro's shot from beside and above the grid; the select's preview over waypoint 1.
    const Vector3 gridMiddle = line - forward * (kGridFirstRow + kGridRow);
    const Vector3 shot = gridMiddle - forward * 14.0f - right * 12.0f + Vector3::up * 5.0f;
    GameObject* intro = GameObject::create("intro_target", root->transform());
    intro->transform()->setPositionAndRotation(shot, Quaternion::lookRotation((gridMiddle - shot).normalized()));
    track->introPostarget = intro;
    // The preview camera starts 10 m above this point and turns to look 5 m
    // above waypoint 1: standing right over it, the first look is straight
    // down, which has no roll of its own and leaves the flight tilted. A few
    // metres short of it along the route, the first look runs down the road.
    const RoutePoint& one = points[static_cast<size_t>(std::min(1, L - 1))];
    track->previewPosTarget = posed("preview_target", root->transform(),
                                    one.position - flat(one.direction).normalized() * kPreviewShort, one.direction);

    // The track's own scenery and its borders.
    GameObject* bits = GameObject::create("level_bits", root->transform());
    gantry(bits->transform(), materials, line, forward);
    for (const Arm& arm : borderArms(cornersOf(raceNumber))) {
        const Vector3 c = at(arm.junction);
        const Vector3 into = c + arm.direction * (kStreetHalf + kBorderInto);
        GameObject* border = posed("border_" + std::to_string(static_cast<int>(arm.junction.x)) + "_" +
                                       std::to_string(static_cast<int>(arm.junction.z)),
                                   triggers->transform(), into, arm.direction);
        triggerBox(border);
        border->addComponent<BorderScript>();
        cones(bits->transform(), materials, c + arm.direction * (kStreetHalf + kBorderInto - 3.0f), rightOf(arm.direction));
    }
    track->levelBits = bits;
    triggers->setActive(false);
    bits->setActive(false);
}

// Barriers across the side streets that some layouts drive and others must not.
void buildSharedScenery(const Materials& m) {
    GameObject* scenery = GameObject::create("race_scenery");
    auto* manager = scenery->addComponent<RaceSelectorManager>();
    std::map<Arm, std::array<bool, 8>> borders;
    std::vector<std::vector<GridPoint>> routes;
    for (int k = 0; k < kLayouts; ++k) {
        routes.push_back(cornersOf(k));
        for (const Arm& arm : borderArms(routes.back())) borders[arm][static_cast<size_t>(k)] = true;
    }
    for (const auto& [arm, lev] : borders) {
        const bool drivenElsewhere = std::any_of(routes.begin(), routes.end(), [&](const std::vector<GridPoint>& r) {
            return drives(r, arm.junction, arm.direction);
        });
        if (!drivenElsewhere) continue;
        const Vector3 p = at(arm.junction) + arm.direction * (kStreetHalf + kBorderInto + 4.0f);
        GameObject* barrier = posed("race_barrier", scenery->transform(), p, arm.direction);
        block("board", barrier->transform(), m.barrier, {0, 0.9f, 0}, {2.0f * kCarriageHalf, 0.6f, 0.25f});
        for (float s : {-kCarriageHalf + 0.5f, 0.0f, kCarriageHalf - 0.5f})
            block("leg", barrier->transform(), m.stripe, {s, 0.3f, 0}, {0.2f, 0.6f, 0.2f});
        auto* selector = barrier->addComponent<RaceSelector>();
        selector->lev = lev;
        manager->selectors.emplace_back(selector);
        barrier->setActive(false);
    }
}

}  // namespace

const std::vector<Layout>& layouts() {
    // Corner 0 is the turn before the start line; the route runs clockwise seen from above.
    static const std::vector<Layout> kTable = {
        {"downtown_block", "Downtown Block", {{500, 700}, {700, 700}, {700, 500}, {500, 500}}, 100, 100, 2,
         BONUS::NOCRASH},
        {"market_loop", "Market Loop", {{300, 500}, {700, 500}, {700, 300}, {300, 300}}, 100, 100, 0,
         BONUS::NOSBOOSTx5},
        {"city_square", "City Square", {{300, 700}, {700, 700}, {700, 300}, {300, 300}}, 100, 100, 0, BONUS::NOCRASH},
        // Started clear of the tunnel.
        {"ring_road", "Ring Road", {{100, 1100}, {1100, 1100}, {1100, 100}, {100, 100}}, 300, 300, 0, BONUS::DRIFTx5},
        {"overpass_run", "Overpass Run", {{700, 900}, {900, 900}, {900, 500}, {700, 500}}, 100, 100, 0,
         BONUS::AIRTIMEx5},
        {"tunnel_vision", "Tunnel Vision", {{300, 1100}, {900, 1100}, {900, 900}, {300, 900}}, 140, 100, 0,
         BONUS::TAKEDOWNSx2},
        {"lakeside", "Lakeside", {{700, 300}, {1100, 300}, {1100, 100}, {700, 100}}, 200, 100, 0, BONUS::DRIFTx5},
        // Under the overpass along z 700, over it along x 900.
        {"figure_eight", "Figure Eight", {{700, 700}, {1100, 700}, {1100, 900}, {900, 900}, {900, 500}, {700, 500}},
         100, 100, 0, BONUS::NOSBOOSTx5},
    };
    return kTable;
}

std::vector<RoutePoint> route(int raceNumber) {
    if (raceNumber < 0 || raceNumber >= kRaces) return {};
    return sample(cornersOf(raceNumber), startAlongOf(raceNumber));
}

void placeRaces() {
    GameObject::create("race_director")->addComponent<RaceManager>();
    const Materials materials;
    buildSharedScenery(materials);
    GameObject* races = GameObject::create("Races");
    for (int n = 0; n < kRaces; ++n) buildTrack(n, races->transform(), materials);
}

}  // namespace race_tracks
