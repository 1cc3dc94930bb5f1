/*
 * Draws a flare as one sprite in a mesh the component owns. The constructor sets up an additive
 * material with the generated glow. collect then rebuilds the quad for the given view, since its
 * orientation and size depend on the camera, and passes it to addMeshDraws.
 */
#include "engine/render/lens_flare.h"

#include <algorithm>
#include <cmath>

#include "engine/render/strip_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

LensFlare::LensFlare() : mesh_(std::make_shared<Mesh>("flare")) {
    mesh_->markDynamic();
    auto material = std::make_shared<Material>("Additive");
    material->setMainTexture(defaultGlow());
    setSharedMaterial(material);
}

// The copy gets its own mesh, so the two flares do not overwrite each other's quad.
LensFlare::LensFlare(const LensFlare& o)
    : ComponentOf<LensFlare, Renderer>(o), brightness(o.brightness), color(o.color), fadeSpeed(o.fadeSpeed),
      flare(o.flare), mesh_(std::make_shared<Mesh>("flare")) {
    mesh_->markDynamic();
}

Texture2DPtr LensFlare::defaultGlow() {
    static Texture2DPtr glow = [] {
        constexpr int n = 64;
        std::vector<Color32> px(n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Texel centres are mapped to -1..1 around the middle. Halfway out v is 0.5 and,
                // squared, gives the byte 63; the corners clamp to 0.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float v = mathf::clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                auto b = static_cast<uint8_t>(v * v * 255.0f);
                px[static_cast<size_t>(y) * n + x] = Color32(b, b, b, b);
            }
        auto t = std::make_shared<Texture2D>(n, n, std::move(px));
        t->name = "flare glow";
        t->wrapMode = TextureWrapMode::Clamp;
        return t;
    }();
    return glow;
}

Bounds LensFlare::bounds() const {
    Vector3 p = transform() ? transform()->position() : Vector3::zero;
    return Bounds(p, Vector3(1, 1, 1) * std::max(brightness, 0.01f));
}

void LensFlare::collect(const RenderView& view, std::vector<DrawItem>& out) {
    if (brightness <= 0.0f || !transform()) return;
    Vector3 p = transform()->position();
    // Depth along the view direction, not straight-line distance; at zero or less the flare is
    // level with or behind the camera. With brightness 1, depth 20 gives size 1 and depth 40 gives
    // size 2.
    float distance = Vector3::dot(p - view.position, view.forward);
    if (distance <= 0.0f) return;
    if (flare && sharedMaterial() && sharedMaterial()->mainTexture() != flare) sharedMaterial()->setMainTexture(flare);
    // Sized with distance so the glow keeps its size on screen, as a flare does.
    float size = brightness * distance * 0.05f;
    BillboardBatch batch;
    batch.add(p, size, 0.0f, color, view);
    batch.moveInto(*mesh_);
    addMeshDraws(*mesh_, Matrix4x4::identity(), view, out);
}

}  // namespace engine
