#pragma once
// The city's world objects: the grid manager, the hand-placed launch pads,
// portals, coins and edge walls (world_layout.h), and the boost pads, fuel
// cones, road cones, fences and trees laid out along the streets from the
// city's seed (the same seed gives the same placement). Also the templates
// of the effects the world objects make (puffs, flying cones, debris).

#include <cstdint>
#include <string>

namespace engine {
class GameObject;
}

namespace world_objects {

struct Counts {
    int fences = 0;
    int trees = 0;
    int boostPads = 0;
    int fuelCones = 0;
    int quickCones = 0;
    int launchPads = 0;
    int portals = 0;  // pairs
    int networkCoins = 0;
    int edgeWalls = 0;
};

// Builds everything into the current scene under "WorldObjects", with one
// "CObjectManager". The city must stand: heights come from its road surfaces.
Counts placeWorldObjects(uint32_t seed);

// The scene step: placeWorldObjects with the city's own seed.
void buildWorldObjects();

// "puff_spin_wide" and "car_source", loaded by name on each request.
void registerWorldTemplates();
// The pooled templates of the world's effects ("puff_source",
// "puff_source_red", "cone_source"); null for any other name.
engine::GameObject* makePoolTemplate(const std::string& name);

}  // namespace world_objects
