#pragma once
// The city's packages, zombie guards, minefield and smashable plane
// (package_layout.h): the pooled package models and zombies, the mine, the
// wandering zombie template, and one build step of the city scene that
// places them all under "Packages" once the city and its world objects stand.

#include <array>
#include <string>

namespace engine {
class GameObject;
}

namespace world_packages {

struct Counts {
    std::array<int, 5> packages{};  // by group
    int wanderers = 0;
    int fencePickets = 0;  // round the minefield
    bool minefield = false;
    bool plane = false;
};

// "package_<group>_new" and "_collected" for groups 0..4 and "mine_source";
// null for any other name. Groups 1 and 3 are carried: their "_new" is a zombie.
engine::GameObject* makePoolTemplate(const std::string& name);
// Whether a group's packages are carried by zombies.
bool carriedGroup(int group);
// "zombie": a zombie guard with nothing to carry.
void registerPackageTemplates();

// Builds everything into the current scene; the city must stand (heights
// come from its surfaces).
Counts placePackages();
// The scene step.
void buildPackages();

}  // namespace world_packages
