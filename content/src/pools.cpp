/*
 * Registers a template builder for every name the pool manager lists. When a builder runs, it
 * first offers the name to the world objects, then to the packages, and only then makes a simple
 * coloured primitive from the table here.
 */
#include "content/src/pools.h"

#include "content/src/world/world_objects.h"
#include "content/src/world/world_packages.h"

#include <string>

#include "core/pool_manager.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;

namespace {

struct Look {
    PrimitiveType shape;
    Color color;
    engine::Vector3 scale;
};

const struct {
    const char* name;
    Look look;
} kLooks[] = {
    {"weapon_missile", {PrimitiveType::Cube, Color(0.8f, 0.8f, 0.85f, 1), {0.25f, 0.25f, 1.2f}}},
    {"weapon_cannon", {PrimitiveType::Sphere, Color(0.2f, 0.2f, 0.2f, 1), {0.5f, 0.5f, 0.5f}}},
    {"weapon_stopsign", {PrimitiveType::Cube, Color(0.9f, 0.1f, 0.1f, 1), {0.9f, 0.9f, 0.08f}}},
};

// Any other pool is the oil slick.
const Look kOilSlick{PrimitiveType::Sphere, Color(0.1f, 0.08f, 0.05f, 1), {1.6f, 0.05f, 1.6f}};

// Names must match a row exactly. An unknown or misspelt pool name raises no error and comes out
// as the flat dark slick.
Look lookFor(const std::string& name) {
    for (const auto& row : kLooks)
        if (name == row.name) return row.look;
    return kOilSlick;
}

}  // namespace

void registerPools() {
    for (const std::string& name : PoolManager::poolNames()) {
        // The name is captured by value because the resource registry keeps the builder beyond
        // this loop pass. The order inside matters too: the fallback accepts any name, so it has
        // to come last.
        engine::Resources::registerTemplate(name, [name]() -> GameObject* {
            // The world's effects (puffs, flying cones) are built with the world objects.
            if (GameObject* effect = world_objects::makePoolTemplate(name)) return effect;
            // Packages, their zombies and the mine come with the packages.
            if (GameObject* package = world_packages::makePoolTemplate(name)) return package;
            const Look look = lookFor(name);
            GameObject* object = engine::Primitives::create(look.shape, name);
            object->transform()->setLocalScale(look.scale);
            if (auto* renderer = object->getComponent<engine::MeshRenderer>()) renderer->material()->setColor(look.color);
            return object;
        });
    }
}
