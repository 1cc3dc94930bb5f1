/*
 * Places the player's route guidance and four landmark markers in the city scene. The guidance
 * object carries a switched-off agent and trail line, and its handler is given the line and a
 * chevron to use as marker template. It is activated last, after those references are written. The
 * landmarks are bare objects with an icon component, placed from the city's layout constants.
 */
#include "content/src/hud/hud_city.h"

#include "content/src/city/city_layout.h"
#include "content/src/vehicles/vehicle_props.h"
#include "engine/math/quaternion.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh.h"
#include "engine/scene/transform.h"
#include "hud/minimap_icons.h"
#include "hud/player_gps_handler.h"

namespace hud_city {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

engine::MeshPtr chevronMesh() {
    // A flat arrow pointing along +z, lying on the road.
    auto mesh = std::make_shared<engine::Mesh>();
    // The tip is 1.6 ahead and the tails 0.8 behind; the third point, at z -0.2, cuts the notch in
    // the rear edge.
    mesh->setVertices({{0, 0, 1.6f}, {-1.2f, 0, -0.8f}, {0, 0, -0.2f}, {1.2f, 0, -0.8f}});
    // Both triangles are wound so that their normals point up (+y); reversing the order would turn
    // the arrow's face to the ground.
    mesh->setTriangles({0, 2, 1, 0, 3, 2});
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

void routeGuidance() {
    // Built off, so the handler wakes with its line and marker template set.
    GameObject* o = GameObject::create("PlayerGPS");
    o->setActive(false);
    o->addComponent<engine::NavMeshAgent>()->setEnabled(false);
    auto* line = o->addComponent<engine::LineRenderer>();
    auto unlit = std::make_shared<engine::Material>("Unlit/Color");
    unlit->setColor(Color(0.2f, 0.9f, 1.0f, 1.0f));
    line->setSharedMaterial(unlit);
    line->setEnabled(false);

    GameObject* dot = GameObject::create("gps_dot", o->transform());
    dot->addComponent<engine::MeshFilter>()->setSharedMesh(chevronMesh());
    dot->addComponent<engine::MeshRenderer>()->setSharedMaterial(unlit);

    auto* gps = o->addComponent<PlayerGPSHandler>();
    gps->GPSTrail = line;
    gps->dotSource = dot;
    o->setActive(true);
}

void landmarks() {
    using namespace city_layout;
    // The lake and the tunnel have no single point of their own, so their markers sit midway
    // between the layout's limits.
    const struct {
        const char* name;
        Vector3 at;
    } places[] = {
        {"landmark_drift_start", vehicle_props::kDriftStart},
        {"landmark_lake", {(kLakeMinX + kLakeMaxX) * 0.5f, 0, (kLakeMinZ + kLakeMaxZ) * 0.5f}},
        {"landmark_overpass", {kOverpassX, kOverpassHeight, kOverpassCrossZ}},
        {"landmark_tunnel", {(kTunnelFromX + kTunnelToX) * 0.5f, 0, kTunnelZ}},
    };
    for (const auto& p : places) {
        GameObject* o = GameObject::create(p.name);
        o->transform()->setPosition(p.at);
        o->addComponent<MinimapIcon>();
    }
}

}  // namespace

void placeHudCityParts() {
    // The minimap's camera comes with the city's dressing (its flat buildings).
    routeGuidance();
    landmarks();
}

}  // namespace hud_city
