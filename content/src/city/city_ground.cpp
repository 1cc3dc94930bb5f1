// The ground plane around the lake, the lake basin with its water, and the
// street-lamp template the road sections copy.

#include "content/src/city/city_layout.h"
#include "content/src/city/city_parts.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"

using namespace engine;
using namespace city_layout;

namespace city_detail {

namespace {

// Ground texture repeats every 8 m.
constexpr float kGroundTile = 8.0f;

void groundRect(QuadMeshBuilder& b, float x0, float z0, float x1, float z1, float y) {
    auto uv = [](float x, float z) { return Vector2(x / kGroundTile, z / kGroundTile); };
    b.quadUV({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, uv(x0, z0), uv(x0, z1), uv(x1, z1), uv(x1, z0));
}

void solid(CityContext& ctx, const std::string& name, Vector3 min, Vector3 max) {
    GameObject* go = GameObject::create(name, ctx.root->transform());
    go->transform()->setPosition((min + max) * 0.5f);
    go->addComponent<BoxCollider>()->setSize(max - min);
}

}  // namespace

void buildGround(CityContext& ctx) {
    const float y = kGroundY;
    const Rect rects[] = {
        {kCityMin, kCityMin, kCityMax, kLakeMinZ},
        {kCityMin, kLakeMaxZ, kCityMax, kCityMax},
        {kCityMin, kLakeMinZ, kLakeMinX, kLakeMaxZ},
        {kLakeMaxX, kLakeMinZ, kCityMax, kLakeMaxZ},
    };
    QuadMeshBuilder ground;
    int k = 0;
    for (const Rect& r : rects) {
        groundRect(ground, r.minX, r.minZ, r.maxX, r.maxZ, y);
        // Deeper than the lake bed, so nothing slips under it from the basin.
        solid(ctx, "GroundCollider_" + std::to_string(k++), {r.minX, y - 5.0f, r.minZ}, {r.maxX, y, r.maxZ});
    }
    // The lake's walls face inwards, its bed up.
    const float x0 = kLakeMinX, x1 = kLakeMaxX, z0 = kLakeMinZ, z1 = kLakeMaxZ, bed = kLakeBedY;
    auto uv = [](float a, float h) { return Vector2(a / kGroundTile, h / kGroundTile); };
    ground.quadUV({x0, bed, z1}, {x0, y, z1}, {x0, y, z0}, {x0, bed, z0}, uv(z1, bed), uv(z1, y), uv(z0, y), uv(z0, bed));
    ground.quadUV({x1, bed, z0}, {x1, y, z0}, {x1, y, z1}, {x1, bed, z1}, uv(z0, bed), uv(z0, y), uv(z1, y), uv(z1, bed));
    ground.quadUV({x0, bed, z0}, {x0, y, z0}, {x1, y, z0}, {x1, bed, z0}, uv(x0, bed), uv(x0, y), uv(x1, y), uv(x1, bed));
    ground.quadUV({x1, bed, z1}, {x1, y, z1}, {x0, y, z1}, {x0, bed, z1}, uv(x1, bed), uv(x1, y), uv(x0, y), uv(x0, bed));
    groundRect(ground, x0, z0, x1, z1, bed);
    addMeshObject(ctx, "Ground", ground.build("ground"), ctx.groundMaterial, false);
    solid(ctx, "LakeBed", {x0, bed - 2.0f, z0}, {x1, bed, z1});

    QuadMeshBuilder water;
    water.quadUV({x0, kWaterY, z0}, {x0, kWaterY, z1}, {x1, kWaterY, z1}, {x1, kWaterY, z0}, {0, 0}, {0, 1}, {1, 1},
                 {1, 0});
    GameObject* lake = addMeshObject(ctx, "Lake", water.build("lake"), ctx.waterMaterial, false);
    lake->setTag("Water");
    lake->setLayer(4);
    auto* volume = lake->addComponent<BoxCollider>();
    volume->setIsTrigger(true);
    volume->setCenter({(x0 + x1) * 0.5f, (bed + kWaterY + 0.2f) * 0.5f, (z0 + z1) * 0.5f});
    volume->setSize({x1 - x0, kWaterY + 0.2f - bed, z1 - z0});
}

GameObject* buildLampPrototype(CityContext& ctx) {
    // Pole and arm in one mesh; the arm reaches along +z, over the road.
    QuadMeshBuilder post;
    post.box({-0.12f, -0.2f, -0.12f}, {0.12f, 7.5f, 0.12f}, RoadUVs::roadTypes::PLAIN, RoadUVs::roadTypes::PLAIN);
    post.box({-0.08f, 7.3f, 0.0f}, {0.08f, 7.45f, 2.2f}, RoadUVs::roadTypes::PLAIN, RoadUVs::roadTypes::PLAIN);
    QuadMeshBuilder head;
    head.box({-0.25f, 7.1f, 1.8f}, {0.25f, 7.3f, 2.5f}, RoadUVs::roadTypes::PLAIN, RoadUVs::roadTypes::PLAIN);
    GameObject* lamp = GameObject::create("StreetLamp", ctx.root->transform());
    lamp->addComponent<MeshFilter>()->setSharedMesh(post.build("lamp_post"));
    lamp->addComponent<MeshRenderer>()->setSharedMaterial(ctx.lampMaterial);
    GameObject* glow = GameObject::create("Lamp", lamp->transform());
    glow->addComponent<MeshFilter>()->setSharedMesh(head.build("lamp_head"));
    glow->addComponent<MeshRenderer>()->setSharedMaterial(ctx.lampGlowMaterial);
    lamp->setActive(false);
    return lamp;
}

}  // namespace city_detail
