#include "content/src/races/race_tracks.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "races/race_handler.h"
#include "races/race_waypoint.h"

using engine::GameObject;
using engine::Vector3;
using Bonus = RaceHandler::BONUSTYPE;

namespace {

struct Corner {
    float x, z;
};

// The first eight layouts, clockwise seen from above; races 8-15 drive them
// the other way round.
const struct {
    const char* title;
    std::vector<Corner> loop;
    Bonus bonus;
} kLayouts[] = {
    {"Round the Block", {{500, 500}, {500, 700}, {700, 700}, {700, 500}}, Bonus::NOCRASH},
    {"Harbour Dash", {{300, 300}, {300, 500}, {700, 500}, {700, 300}}, Bonus::NOSBOOSTx5},
    {"Downtown Loop", {{300, 300}, {300, 700}, {700, 700}, {700, 300}}, Bonus::NOCRASH},
    {"Ring Road", {{100, 100}, {100, 1100}, {1100, 1100}, {1100, 100}}, Bonus::DRIFTx5},
    {"Overpass Hop", {{700, 500}, {700, 900}, {900, 900}, {900, 500}}, Bonus::AIRTIMEx5},
    {"Tunnel Run", {{300, 900}, {300, 1100}, {900, 1100}, {900, 900}}, Bonus::TAKEDOWNSx2},
    {"Lakeside", {{700, 100}, {700, 300}, {1100, 300}, {1100, 100}}, Bonus::DRIFTx5},
    {"Figure of Eight", {{700, 500}, {700, 700}, {1100, 700}, {1100, 900}, {900, 900}, {900, 500}}, Bonus::NOSBOOSTx5},
};

// Metres between waypoints along a side.
constexpr float kWaypointStep = 30.0f;
// Start grid: two abreast in the right-hand lanes, rows 8 m apart, the
// first 10 m behind the line.
constexpr float kLaneOffsets[2] = {1.9f, 5.4f};
constexpr float kRowGap = 8.0f, kFirstRow = 10.0f;

std::vector<Vector3> centreLine(const std::vector<Corner>& corners) {
    std::vector<Vector3> points;
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3 a(corners[i].x, 0, corners[i].z), b(corners[(i + 1) % n].x, 0, corners[(i + 1) % n].z);
        const float length = (b - a).magnitude();
        const int steps = std::max(1, static_cast<int>(std::round(length / kWaypointStep)));
        for (int s = 0; s < steps; ++s) points.push_back(a + (b - a) * (static_cast<float>(s) / steps));
    }
    return points;
}

GameObject* marker(const std::string& name, engine::Transform* parent, Vector3 at, Vector3 heading) {
    GameObject* o = GameObject::create(name, parent);
    o->transform()->setPosition(at);
    if (heading.sqrMagnitude() > 1e-6f) o->transform()->setRotation(engine::Quaternion::lookRotation(heading));
    return o;
}

void placeTrack(int race) {
    const auto& layout = kLayouts[race % 8];
    std::vector<Corner> corners = layout.loop;
    if (race >= 8) std::reverse(corners.begin(), corners.end());
    std::vector<Vector3> line = centreLine(corners);
    // The start line is half way along the first side.
    const size_t first = line.size() > 1 ? 1 : 0;
    std::rotate(line.begin(), line.begin() + static_cast<long>(first), line.end());

    GameObject* track = GameObject::create("race_" + std::to_string(race));
    auto* handler = track->addComponent<RaceHandler>();
    handler->raceNumber = race;
    handler->myName = "track" + std::to_string(race);
    handler->raceTitle = std::string(layout.title) + (race >= 8 ? " Reversed" : "");
    handler->levelPrize = 1000 + 250 * race;
    handler->myBonusType = layout.bonus;
    handler->customLaps = race == 0;
    handler->lapsCount = race == 0 ? 2 : 0;

    GameObject* waypoints = GameObject::create("waypoints", track->transform());
    const int count = static_cast<int>(line.size());
    for (int i = 0; i <= count; ++i) {
        const Vector3 at = line[static_cast<size_t>(i % count)];
        const Vector3 next = line[static_cast<size_t>((i + 1) % count)];
        GameObject* point = marker("wp_" + std::to_string(i), waypoints->transform(), at, next - at);
        auto* w = point->addComponent<RaceWaypoint>();
        w->m_Index = i;
        w->myParent = handler;
    }

    const Vector3 start = line[0];
    const Vector3 ahead = (line[1 % line.size()] - start).normalized();
    const Vector3 right = Vector3::cross(Vector3::up, ahead).normalized();
    for (int slot = 0; slot < 6; ++slot) {
        const Vector3 at = start - ahead * (kFirstRow + kRowGap * static_cast<float>(slot / 2)) +
                           right * kLaneOffsets[slot % 2];
        handler->startPositions.emplace_back(marker("start_" + std::to_string(slot), track->transform(), at, ahead));
    }
    handler->introPostarget = marker("intro_target", track->transform(), start - ahead * 30.0f + Vector3(0, 6, 0), ahead);
    const Vector3 overFirst = line[1 % line.size()];
    handler->previewPosTarget = marker("preview_target", track->transform(), overFirst + Vector3(0, 20, 0), ahead);
}

}  // namespace

void placeRaceTracks() {
    for (int race = 0; race < 16; ++race) placeTrack(race);
}
