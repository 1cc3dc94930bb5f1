// The city's traffic as laid out: loops on the outer right lane that drive
// every street, the spacing each driving style needs, the cars that spawn,
// and the templates the other systems find traffic by.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "content/src/city/city_layout.h"
#include "content/src/races/race_tracks.h"
#include "content/src/traffic/traffic.h"
#include "content/src/vehicles/vehicle_props.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "races/ai_gps_handler.h"
#include "races/ai_handler.h"
#include "races/race_handler.h"
#include "tests/support/statics.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/vehicle_damage.h"
#include "world/c_vehicle.h"
#include "world/car_scaler.h"

namespace {

using namespace engine;
using namespace city_layout;
using traffic::PointPlace;

std::map<int, std::vector<PointPlace>> byGroup() {
    std::map<int, std::vector<PointPlace>> groups;
    for (const PointPlace& p : traffic::layoutPoints()) groups[p.group].push_back(p);
    return groups;
}

// Lateral offset of a point from the street it drives along, to its right;
// NaN where it is not heading along a street (in a bend).
float laneOffset(const PointPlace& p) {
    const float yaw = std::fmod(p.yaw + 720.0f, 360.0f);
    for (int k = 0; k < 4; ++k) {
        if (std::fabs(yaw - 90.0f * static_cast<float>(k)) > 0.5f && !(k == 0 && std::fabs(yaw - 360.0f) < 0.5f)) continue;
        const Vector3 forward(std::sin(yaw * mathf::Deg2Rad), 0, std::cos(yaw * mathf::Deg2Rad));
        const Vector3 right(forward.z, 0, -forward.x);
        // The street's centre line: the grid line nearest along the right axis.
        const float across = std::fabs(right.x) > 0.5f ? p.position.x : p.position.z;
        float best = 1e9f, line = 0;
        for (float g : kGrid)
            if (std::fabs(across - g) < best) best = std::fabs(across - g), line = g;
        return (across - line) * (std::fabs(right.x) > 0.5f ? right.x : right.z);
    }
    return NAN;
}

TEST(TrafficLayout, LoopsOnTheOuterRightLaneDriveEveryStreet) {
    const auto groups = byGroup();
    ASSERT_EQ(groups.count(0), 1u);
    EXPECT_EQ(groups.at(0).size(), 8u);
    int driving = 0, calm = 0;
    for (const auto& [group, points] : groups) {
        if (group == 0) continue;
        SCOPED_TRACE(group);
        ++driving;
        EXPECT_GE(group, 1);
        EXPECT_LE(group, 19);
        for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].id, static_cast<int>(i));
        // The last point closes the loop where it began, and carries no car.
        EXPECT_LT((points.back().position - points.front().position).magnitude(), 0.01f);
        EXPECT_FALSE(points.back().spawns);
        const bool aggressive = points.front().aggressive;
        calm += aggressive ? 0 : 1;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const float gap = (points[i + 1].position - points[i].position).magnitude();
            const bool bend = std::isnan(laneOffset(points[i])) && std::isnan(laneOffset(points[i + 1]));
            EXPECT_LE(gap, aggressive ? 100.0f : bend ? 15.5f : 50.0f) << "after point " << i;
            EXPECT_GT(gap, 5.0f) << "after point " << i;
        }
        for (const PointPlace& p : points) {
            const float offset = laneOffset(p);
            if (!std::isnan(offset)) {
                EXPECT_NEAR(offset, traffic::kLaneOffset, 0.05f) << "point " << p.id;
            }
        }
    }
    EXPECT_GE(driving, 12);
    EXPECT_EQ(calm, 2);  // the ring road, both ways

    // Every stretch of street between two grid lines, on both axes, has a
    // point on its lane of some loop.
    for (int axis = 0; axis < 2; ++axis)
        for (float line : kGrid)
            for (size_t k = 0; k + 1 < kGrid.size(); ++k) {
                const float from = kGrid[k], to = kGrid[k + 1];
                bool driven = false;
                for (const auto& [group, points] : groups)
                    for (const PointPlace& p : points) {
                        if (group == 0) continue;
                        const float along = axis == 0 ? p.position.x : p.position.z;
                        const float across = axis == 0 ? p.position.z : p.position.x;
                        if (along > from + 12 && along < to - 12 && std::fabs(std::fabs(across - line) - traffic::kLaneOffset) < 0.1f)
                            driven = true;
                    }
                EXPECT_TRUE(driven) << (axis == 0 ? "z " : "x ") << line << " from " << from << " to " << to;
            }
}

TEST(TrafficLayout, FortyCarsSpawnSomeNearTheFreePlayStart) {
    int drivingCars = 0, parkedCars = 0, nearStart = 0;
    for (const PointPlace& p : traffic::layoutPoints()) {
        if (!p.spawns) continue;
        (p.group == 0 ? parkedCars : drivingCars)++;
        if (p.group > 0 && (p.position - vehicle_props::kDriftStart).magnitude() < 200.0f) ++nearStart;
        // None spawns on the player's car.
        EXPECT_GT((p.position - vehicle_props::kDriftStart).magnitude(), 12.0f);
        EXPECT_GT((p.position - vehicle_props::kStuntStart).magnitude(), 12.0f);
    }
    EXPECT_EQ(drivingCars, 32);
    EXPECT_EQ(parkedCars, 8);
    EXPECT_GE(nearStart, 4);
    // Parked cars stand off the lanes the loops drive, beside the kerb.
    const auto groups = byGroup();
    const std::vector<PointPlace> all = traffic::layoutPoints();
    for (const PointPlace& parked : groups.at(0))
        for (const PointPlace& p : all)
            if (p.group > 0) {
                EXPECT_GT((p.position - parked.position).magnitude(), 2.5f);
            }
}

// A race start puts every traffic car back where it began, so no car may
// begin on or just in front of a start grid.
TEST(TrafficLayout, NoCarStartsNearARaceStartGrid) {
    citydrive_test::resetAllStatics();
    race_tracks::placeRaces();
    const std::vector<RaceHandler*> races = Object::findObjectsOfType<RaceHandler>();
    ASSERT_EQ(races.size(), 16u);
    for (const PointPlace& p : traffic::layoutPoints()) {
        if (!p.spawns) continue;
        for (RaceHandler* race : races)
            for (const Handle<GameObject>& slot : race->startPositions) {
                ASSERT_NE(slot.get(), nullptr);
                const Vector3 at = slot->transform()->position();
                EXPECT_GE(Vector3(at.x - p.position.x, 0, at.z - p.position.z).magnitude(), traffic::kRaceGridClearance)
                    << "group " << p.group << " point " << p.id << " and " << race->raceTitle;
            }
    }
    citydrive_test::resetAllStatics();
}

TEST(TrafficLayout, TemplatesAreComputerDrivenAndFoundByTheirBodyCollider) {
    citydrive_test::resetAllStatics();
    traffic::registerTrafficTemplates();
    for (const char* name : traffic::kTemplates) {
        SCOPED_TRACE(name);
        GameObject* car = Resources::load(name);
        ASSERT_NE(car, nullptr);
        auto* mc = car->getComponent<Motorcycle_Controller>();
        ASSERT_NE(mc, nullptr);
        EXPECT_TRUE(mc->isAI);
        EXPECT_EQ(car->getComponent<CarMain>(), nullptr);
        EXPECT_EQ(car->getComponent<VehicleController>()->maxSpeedForward, traffic::kTopSpeed);
        EXPECT_EQ(car->getComponent<NavMeshAgent>()->speed(), traffic::kThrottle);
        ASSERT_NE(car->getComponent<AIHandler>(), nullptr);
        EXPECT_FALSE(car->getComponent<AIGPSHandler>()->GPSTrail->enabled());
        auto* vehicle = car->getComponent<CVehicle>();
        ASSERT_NE(vehicle, nullptr);
        EXPECT_EQ(vehicle->hiSharedMeshes.size(), static_cast<size_t>(traffic::kBodyVariants));
        EXPECT_EQ(vehicle->loSharedMeshes.size(), static_cast<size_t>(traffic::kBodyVariants));
        EXPECT_NE(car->getComponent<CarScaler>(), nullptr);
        // The body collider: a child "Collider" tagged "AIVehicle"; nothing named "CollidersBox".
        Transform* body = car->transform()->find("Collider");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->gameObject()->tag(), "AIVehicle");
        EXPECT_FALSE(body->gameObject()->getComponent<BoxCollider>()->isTrigger());
        EXPECT_EQ(car->transform()->find("CollidersBox"), nullptr);
        EXPECT_EQ(car->getComponent<BoxCollider>(), nullptr);
        // The obstacle volume: 3 m wide, from 4 m behind to 15 m ahead.
        auto* sensor = car->transform()->find("Sensor")->gameObject()->getComponent<BoxCollider>();
        EXPECT_TRUE(sensor->isTrigger());
        EXPECT_FLOAT_EQ(sensor->size().x, 3.0f);
        EXPECT_FLOAT_EQ(sensor->center().z - sensor->size().z * 0.5f, -4.0f);
        EXPECT_FLOAT_EQ(sensor->center().z + sensor->size().z * 0.5f, 15.0f);
        // Engine sound and damage run only close up.
        const std::vector<Handle<Component>>& close = vehicle->highQualityScripts;
        EXPECT_EQ(close.size(), 2u);
        EXPECT_TRUE(std::find(close.begin(), close.end(), Handle<Component>(car->getComponent<VehicleAudio>())) != close.end());
        EXPECT_TRUE(std::find(close.begin(), close.end(), Handle<Component>(car->getComponent<VehicleDamage>())) != close.end());
    }
    citydrive_test::resetAllStatics();
}

}  // namespace
