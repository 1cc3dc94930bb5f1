#pragma once
// The generated city: inside x and z from 0 to 1200 m, a street network of
// chained road sections with junctions, bends, ramps up to an overpass on
// supports, a tunnel and street lights; blocks of generated buildings; a
// ground plane with a lake tagged "Water"; road surfaces tagged "Road" and
// marked walkable for the navigation bake; restore points tagged "Respawn"
// along the roads. Everything is added under one root object, "City", in the
// current scene. The same seed gives the same city.

#include <cstdint>

struct CityOptions {
    uint32_t seed = 1200;
    bool buildings = true;
    bool streetLights = true;
    // Bakes the navigation mesh from the road surfaces (cached in the data folder).
    bool bakeNavigation = true;
};

struct CityStats {
    int roadSections = 0;
    int junctions = 0;
    int buildings = 0;
    int streetLights = 0;
    int respawnPoints = 0;
    long long triangles = 0;  // of every mesh the city built
    long long vertices = 0;
    double seconds = 0.0;     // wall time of the whole build
};

void buildCity(const CityOptions& options = {}, CityStats* stats = nullptr);
