// Blocks of generated buildings: each block between the streets is cut into
// parcels; parcels on the block's edge face their street, inner ones are
// towers. Taller buildings stand nearer the centre of the city.

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/city/city_parts.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/transform.h"
#include "tools/level_geometry/lib/house/house_bit.h"

using namespace engine;
using namespace city_layout;
using level_geometry::HouseBit;
using level_geometry::HouseUVs;

namespace city_detail {

namespace {

constexpr float kSetback = 3.0f;  // from the street's verge to the parcels
constexpr float kGap = 4.0f;      // between neighbouring buildings

// Cut positions from lo to hi in steps of minStep..maxStep (the last step absorbs the rest).
std::vector<float> cuts(RandomStream& random, float lo, float hi, float minStep, float maxStep) {
    std::vector<float> out{lo};
    float at = lo;
    while (hi - at > maxStep + minStep * 0.5f) {
        at += random.range(minStep, maxStep);
        out.push_back(at);
    }
    out.push_back(hi);
    return out;
}

void addHouse(CityContext& ctx, const Rect& parcel, float yaw, int floors, bool suburb) {
    RandomStream& rnd = ctx.random;
    const float cx = (parcel.minX + parcel.maxX) * 0.5f, cz = (parcel.minZ + parcel.maxZ) * 0.5f;
    float wx = parcel.maxX - parcel.minX - kGap, wz = parcel.maxZ - parcel.minZ - kGap;
    if (wx < 6 || wz < 6) return;
    const bool sideways = std::fabs(std::fabs(yaw) - 90.0f) < 1.0f;
    const float w = (sideways ? wz : wx) * 0.5f, d = (sideways ? wx : wz) * 0.5f;

    GameObject* go = GameObject::create("House_" + std::to_string(ctx.stats.buildings), ctx.root->transform());
    // The bottom band shows a hand's width above the grass as a plinth: its
    // top ledge would otherwise lie in the ground's plane and flicker with it.
    go->transform()->setPositionAndRotation({cx, kGroundY + 0.15f, cz}, Quaternion::euler(0, yaw, 0));
    go->addComponent<MeshRenderer>()->setSharedMaterial(ctx.houseMaterial);
    // Walls are hit, never driven along: no edge smoothing (the house fills
    // this collider with its mesh).
    go->addComponent<MeshCollider>()->setSmoothEdges(false);
    auto* h = go->addComponent<HouseBit>();
    h->doLightmap = false;  // the renderer reads no lightmap coordinates
    h->tileFacades = true;
    // The border ledges stick out by their width, diagonally at the corners.
    h->backBottomLeft = {-w + 0.5f, 0, -d + 0.5f};
    h->backBottomRight = {w - 0.5f, 0, -d + 0.5f};
    h->frontBottomLeft = {-w + 0.5f, 0, d - 0.5f};
    h->frontBottomRight = {w - 0.5f, 0, d - 0.5f};
    h->numSegments = floors;
    h->bottomFloorHeight = 4.2f;
    h->floorHeight = 3.3f;
    h->bottomBorderHeight = 0.5f;
    h->bottomBorderWidth = 0.25f;
    h->hasMiddleBorders = rnd.value() < 0.6f;
    h->middleBorderHeight = 0.3f;
    h->middleBorderWidth = 0.12f;
    h->topBorderHeight = 0.8f;
    h->topBorderWidth = 0.35f;
    h->roofHeight = rnd.range(2.0f, 4.5f);
    const float pick = rnd.value();
    if (suburb || floors <= 3)
        h->roofStyle = pick < 0.35f ? HouseUVs::roofStyle::horz
                       : pick < 0.7f ? HouseUVs::roofStyle::vert
                       : pick < 0.85f ? HouseUVs::roofStyle::point
                                      : HouseUVs::roofStyle::flat;
    else
        h->roofStyle = pick < 0.6f ? HouseUVs::roofStyle::flat : HouseUVs::roofStyle::block;
    if (!suburb && floors > 10 && rnd.value() < 0.25f) h->slopeFactor = -0.002f;

    auto anySkin = [&] { return static_cast<HouseUVs::skin>(rnd.range(0, 16)); };
    const HouseUVs::skin wall = anySkin();
    for (HouseUVs::skin* s : {&h->middleFrontSkin, &h->middleBackSkin, &h->middleLeftSkin, &h->middleRightSkin,
                              &h->bottomLeftSkin, &h->bottomRightSkin, &h->bottomCapSkin})
        *s = wall;
    h->bottomFrontSkin = h->bottomBackSkin = anySkin();
    h->topBorderSkin = h->middleBorderSkin = h->bottomBorderSkin = anySkin();
    h->roofCapSkin = anySkin();
    h->updateAll(true);
    if (h->lastMesh) ctx.countMesh(*h->lastMesh);
    ++ctx.stats.buildings;
}

}  // namespace

void buildBuildings(CityContext& ctx) {
    std::vector<float> edges{kCityMin};
    edges.insert(edges.end(), kGrid.begin(), kGrid.end());
    edges.push_back(kCityMax);
    const float H = kStreetHalf;
    const float cityCentre = (kCityMin + kCityMax) * 0.5f;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        for (size_t j = 0; j + 1 < edges.size(); ++j) {
            const bool outer = i == 0 || j == 0 || i + 2 == edges.size() || j + 2 == edges.size();
            const Rect block{edges[i] + (i == 0 ? 5.0f : H + kSetback), edges[j] + (j == 0 ? 5.0f : H + kSetback),
                             edges[i + 1] - (i + 2 == edges.size() ? 5.0f : H + kSetback),
                             edges[j + 1] - (j + 2 == edges.size() ? 5.0f : H + kSetback)};
            if (block.maxX - block.minX < 12 || block.maxZ - block.minZ < 12) continue;
            const float minStep = outer ? 30.0f : 22.0f, maxStep = outer ? 44.0f : 34.0f;
            const std::vector<float> xs = cuts(ctx.random, block.minX, block.maxX, minStep, maxStep);
            const std::vector<float> zs = cuts(ctx.random, block.minZ, block.maxZ, minStep, maxStep);
            for (size_t a = 0; a + 1 < xs.size(); ++a)
                for (size_t b = 0; b + 1 < zs.size(); ++b) {
                    const Rect parcel{xs[a], zs[b], xs[a + 1], zs[b + 1]};
                    if (!ctx.isFree(parcel)) continue;
                    // Face the nearest block edge; inner parcels face north.
                    const float dW = parcel.minX - block.minX, dE = block.maxX - parcel.maxX;
                    const float dS = parcel.minZ - block.minZ, dN = block.maxZ - parcel.maxZ;
                    const float nearest = std::min({dW, dE, dS, dN});
                    float yaw = 0;
                    if (nearest == dS) yaw = 180;
                    else if (nearest == dN) yaw = 0;
                    else if (nearest == dW) yaw = -90;
                    else yaw = 90;
                    const bool inner = nearest > 1.0f;
                    const float px = (parcel.minX + parcel.maxX) * 0.5f - cityCentre;
                    const float pz = (parcel.minZ + parcel.maxZ) * 0.5f - cityCentre;
                    const float central = std::clamp(1.0f - std::sqrt(px * px + pz * pz) / 700.0f, 0.0f, 1.0f);
                    int floors;
                    if (outer) floors = ctx.random.range(1, 4);
                    else floors = ctx.random.range(2, 4 + static_cast<int>(central * 12.0f)) + (inner ? 3 : 0);
                    addHouse(ctx, parcel, yaw, floors, outer);
                }
        }
    }
}

}  // namespace city_detail
