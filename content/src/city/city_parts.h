#pragma once
// Shared by the city's builders: the build context (root, materials, seeded
// random stream, areas kept free of buildings, counts) and a small builder
// of independent quads for the pieces the road generator does not make
// (junctions, ground, lake).

#include <string>
#include <vector>

#include "content/src/city/city.h"
#include "engine/math/random.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/game_object.h"
#include "tools/level_geometry/lib/road/road_uvs.h"

namespace city_detail {

struct Rect {
    float minX, minZ, maxX, maxZ;
    bool overlaps(const Rect& o) const { return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ; }
};

// How far the ground plane runs in under a road's verge. Under the hard
// surfaces the ground is left out, so nothing can fight with them for depth
// however far away they are drawn; the verge, green on green, hides the edge.
inline constexpr float kVergeOverlap = 0.75f;

struct CityContext {
    engine::GameObject* root = nullptr;
    engine::MaterialPtr roadMaterial, houseMaterial, groundMaterial, waterMaterial, lampMaterial, lampGlowMaterial;
    engine::GameObject* lampPrototype = nullptr;
    engine::RandomStream random;
    std::vector<Rect> keepOut;
    // Where roads lie on the ground (junctions, streets, ramps, the tunnel's
    // floor): the ground is left out there. The corner bends are left out by
    // the ground builder itself.
    std::vector<Rect> groundHoles;
    // The tunnel's outer ring at each mouth, for the portal walls around it.
    std::vector<std::vector<engine::Vector3>> tunnelMouths;
    CityOptions options;
    CityStats stats;

    void countMesh(const engine::Mesh& mesh);
    bool isFree(const Rect& r) const;
};

// Quads with corners given clockwise as seen from their front.
class QuadMeshBuilder {
public:
    void quad(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d, RoadUVs::roadTypes cell,
              bool rotate = false);
    // A quad with its own texture coordinates (tiling textures).
    void quadUV(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d, engine::Vector2 uvA,
                engine::Vector2 uvB, engine::Vector2 uvC, engine::Vector2 uvD);
    // An axis-aligned box without its bottom face.
    void box(engine::Vector3 min, engine::Vector3 max, RoadUVs::roadTypes top, RoadUVs::roadTypes sides);
    engine::MeshPtr build(const std::string& name);
    bool empty() const { return vertices_.empty(); }
    const std::vector<engine::Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

private:
    std::vector<engine::Vector3> vertices_;
    std::vector<engine::Vector2> uvs_;
    std::vector<int> triangles_;
};

// An object under the root drawing the mesh with the material, with a mesh collider.
engine::GameObject* addMeshObject(CityContext& ctx, const std::string& name, const engine::MeshPtr& mesh,
                                  const engine::MaterialPtr& material, bool collider);

void buildMaterials(CityContext& ctx);
void buildRoads(CityContext& ctx);
// After the roads: the ground leaves out what they cover.
void buildGround(CityContext& ctx);
void buildBuildings(CityContext& ctx);
// The inactive street-lamp template the road sections copy.
engine::GameObject* buildLampPrototype(CityContext& ctx);

}  // namespace city_detail
