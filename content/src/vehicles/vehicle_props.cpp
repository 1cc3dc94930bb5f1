/*
 * Fills the vehicle catalogue and builds the free-play props as scene objects. Fences and mud
 * follow one pattern: a kinematic body with a damage component on the parent, and generated meshes
 * on its children. Each such mesh serves both the filter and the collider, and both are listed
 * with the damage component so that drawn shape and collision shape can be deformed together. The
 * catalogue is handled first, and the props after it don't depend on one another.
 */
#include "content/src/vehicles/vehicle_props.h"

#include <memory>
#include <string>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/scene/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/deformable.h"
#include "vehicles/move_buzzer.h"
#include "vehicles/vehicle_manager.h"

using namespace engine;

namespace vehicle_props {

namespace {

// Makes a new material on each call, so the fences and the mud fetch theirs once before their
// loops and share it among the pieces.
MaterialPtr colour(Color c) {
    auto m = std::make_shared<Material>("Standard");
    m->setColor(c);
    return m;
}

// A flat grid of w x d (x by z) with cells of `cell`, centred on its origin,
// facing up: fine enough for a dent or a crater to show.
MeshPtr grid(float w, float d, float cell, float y) {
    // Adding 0.5 before the cast rounds to the nearest whole cell count, and the vertices are then
    // spread over the full size, so a size that is no multiple of `cell` stretches the cells
    // instead of leaving a gap. Both sides must be at least half a cell, or a count of 0 ends up
    // as a divisor below. A 5 m tile with 0.5 m cells gives 10 by 10 cells and 11 by 11 vertices.
    const int nx = static_cast<int>(w / cell + 0.5f), nz = static_cast<int>(d / cell + 0.5f);
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            v.push_back({-w * 0.5f + w * static_cast<float>(x) / nx, y, -d * 0.5f + d * static_cast<float>(z) / nz});
    // Vertices are stored row by row with x running fastest, so a row is nx + 1 long. With nx = 10
    // the first cell uses 0, 11, 12 and 0, 12, 1.
    auto at = [nx](int x, int z) { return z * (nx + 1) + x; };
    // Clockwise seen from above: the engine's front faces.
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) t.insert(t.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    auto mesh = std::make_shared<Mesh>("grid");
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(t));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// The rails of a fence section: a panel of `length` along x, `height` tall,
// both faces, subdivided so a hit bends it locally.
MeshPtr railPanel(float length, float bottom, float height, float thickness) {
    // Over a 10 m section this makes cells 0.5 m long and, for a height of 0.9, 0.225 m tall. The
    // panel starts at x = 0, so its origin is one end and not the middle.
    const int nx = 20, ny = 4;
    std::vector<Vector3> v;
    std::vector<int> t;
    for (float side : {-1.0f, 1.0f}) {
        // Each face has its own 21 x 5 = 105 vertices, so the second face's indices start at 105.
        // As no vertex is shared, the recalculated normals of the two faces don't mix.
        const int base = static_cast<int>(v.size());
        for (int y = 0; y <= ny; ++y)
            for (int x = 0; x <= nx; ++x)
                v.push_back({length * static_cast<float>(x) / nx, bottom + height * static_cast<float>(y) / ny,
                             side * thickness * 0.5f});
        auto at = [&](int x, int y) { return base + y * (nx + 1) + x; };
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                // The +z face needs the opposite winding to the -z face, so that each shows its
                // front outwards.
                if (side > 0)
                    t.insert(t.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1), at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                else
                    t.insert(t.end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x + 1, y)});
            }
    }
    auto mesh = std::make_shared<Mesh>("fence_rails");
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(t));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// These objects carry just a name and a pose. A yaw of 0 faces +z, and 90 turns that to +x.
void startPoints() {
    const struct {
        const char* name;
        Vector3 at;
        float yaw;
    } points[] = {{"start_stunt", kStuntStart, 90.0f}, {"start_drift", kDriftStart, 0.0f}};
    for (const auto& p : points) {
        GameObject* o = GameObject::create(p.name);
        o->transform()->setPositionAndRotation(p.at, Quaternion::euler(0, p.yaw, 0));
    }
}

// Sections follow each other along +x from kFenceStart: the first begins at x = 330, the tenth at
// 420 and ends at 430. Each has its own body and damage component.
void fences() {
    const MaterialPtr wood = colour(Color(0.55f, 0.38f, 0.2f, 1));
    const MaterialPtr postColour = colour(Color(0.35f, 0.24f, 0.12f, 1));
    const MeshPtr post = Primitives::cube(1.0f);
    for (int i = 0; i < kFenceSections; ++i) {
        GameObject* section = GameObject::create("fence_" + std::to_string(i));
        section->transform()->setPosition(kFenceStart + Vector3(kFenceSectionLength * static_cast<float>(i), 0, 0));
        // Kinematic: the fence does not move, but its dented collider is part of
        // a body so the centre of mass can be kept across the rebuilds.
        section->addComponent<Rigidbody>()->setIsKinematic(true);
        auto* damage = section->addComponent<FenceDamage>();
        damage->multiplier = 0.4f;

        GameObject* rails = GameObject::create("rails", section->transform());
        // A separate mesh for each section: with one shared mesh, a dent written into its vertices
        // would show in all ten.
        MeshPtr mesh = railPanel(kFenceSectionLength, 0.25f, 0.9f, 0.08f);
        rails->addComponent<MeshFilter>()->setSharedMesh(mesh);
        rails->addComponent<MeshRenderer>()->setSharedMaterial(wood);
        auto* collider = rails->addComponent<MeshCollider>();
        collider->setSharedMesh(mesh);
        damage->DeformMeshes.emplace_back(rails->getComponent<MeshFilter>());
        damage->DeformColliders.emplace_back(collider);

        // Posts stand at 0.1, 2.6, 5.1 and 7.6 m. The far end gets none, because the next
        // section's first post stands just beyond it.
        for (int p = 0; p < 4; ++p) {
            GameObject* node = GameObject::create("post_" + std::to_string(p), section->transform());
            node->transform()->setLocalPosition({kFenceSectionLength * 0.25f * static_cast<float>(p) + 0.1f, 0.0f, 0.0f});
            // The node sits at ground level and the cube hangs under it, raised by half its 1.3 m
            // height. Moving or tilting the node therefore works from the post's foot, and the
            // scale stays off the node. Posts are listed as nodes, not meshes, so they can all
            // share one cube.
            GameObject* shape = GameObject::create("post", node->transform());
            shape->transform()->setLocalPosition({0, 0.65f, 0});
            shape->transform()->setLocalScale({0.14f, 1.3f, 0.14f});
            shape->addComponent<MeshFilter>()->setSharedMesh(post);
            shape->addComponent<MeshRenderer>()->setSharedMaterial(postColour);
            damage->DeformNodes.emplace_back(node->transform());
        }
    }
}

// A mud flat of tiles: a mud mesh only reacts to impacts near its origin, so
// each tile is small and centred on its own origin.
void mudPatch(const std::string& name, Vector3 corner) {
    // `corner` is the patch's lowest x and z; the tiles extend from there towards +x and +z.
    const MaterialPtr mud = colour(Color(0.33f, 0.24f, 0.14f, 1));
    GameObject* patch = GameObject::create(name);
    patch->transform()->setPosition(corner);
    patch->addComponent<Rigidbody>()->setIsKinematic(true);
    auto* damage = patch->addComponent<MudDamage>();
    // The cast drops any remainder, so kMudSize should stay a multiple of kMudTile or a strip is
    // left bare. 40 / 5 gives 8 a side, 64 tiles, with centres from 2.5 to 37.5 m.
    const int tiles = static_cast<int>(kMudSize / kMudTile);
    for (int z = 0; z < tiles; ++z)
        for (int x = 0; x < tiles; ++x) {
            GameObject* tile = GameObject::create("mud_tile", patch->transform());
            // The tag goes on the tile because that is the object holding the collider.
            tile->setTag("Mud");
            tile->transform()->setLocalPosition({kMudTile * (static_cast<float>(x) + 0.5f), 0.0f, kMudTile * (static_cast<float>(z) + 0.5f)});
            // Each tile gets its own mesh, for the same reason as the fence rails.
            MeshPtr mesh = grid(kMudTile, kMudTile, 0.5f, 0.0f);
            tile->addComponent<MeshFilter>()->setSharedMesh(mesh);
            tile->addComponent<MeshRenderer>()->setSharedMaterial(mud);
            auto* collider = tile->addComponent<MeshCollider>();
            collider->setSharedMesh(mesh);
            damage->DeformMeshes.emplace_back(tile->getComponent<MeshFilter>());
            damage->DeformColliders.emplace_back(collider);
        }
}

// Stands at (322, 4.1, 488.5), ahead of the stunt start and to its right. The collider is switched
// off so that the marker can't block anything.
void startMarker() {
    GameObject* marker = Primitives::create(PrimitiveType::Sphere, "start_marker");
    marker->transform()->setPosition(kStuntStart + Vector3(12.0f, 4.0f, -6.0f));
    marker->transform()->setLocalScale({1.2f, 1.2f, 1.2f});
    if (auto* collider = marker->getComponent<Collider>()) collider->setEnabled(false);
    if (auto* renderer = marker->getComponent<MeshRenderer>()) renderer->setSharedMaterial(colour(Color(1.0f, 0.85f, 0.1f, 1)));
    marker->addComponent<MoveBuzzer>();
}

void catalogue() {
    GameObject* holder = GameObject::create("VehicleManager");
    auto* manager = holder->addComponent<VehicleManager>();
    // The first template's name stands for the whole set. Registering is skipped when it is
    // present, since a second registration would drop templates already built and the handles to
    // them. It has to come before the fill, which leaves empty entries for missing templates.
    if (!engine::Resources::hasTemplate(vehicle_catalogue::vehicleTemplates().front()))
        vehicle_catalogue::registerVehicleTemplates();
    vehicle_catalogue::fillCatalogue(*manager);
}

}  // namespace

// Meant to run once per scene: apart from the template check, nothing here looks for objects from
// an earlier call.
void placeVehicleProps() {
    catalogue();
    startPoints();
    fences();
    using namespace city_layout;
    // Over the lake's north-west and south-east corners, level with the shore.
    mudPatch("mud_north_west", {kLakeMinX, kGroundY + 0.02f, kLakeMaxZ - kMudSize});
    // The patch grows from its lowest corner, so its size is subtracted from the lake's maximum x
    // to end exactly at that edge. The extra 0.02 m keeps the mud from lying in the same plane as
    // the ground.
    mudPatch("mud_south_east", {kLakeMaxX - kMudSize, kGroundY + 0.02f, kLakeMinZ});
    startMarker();
}

}  // namespace vehicle_props
