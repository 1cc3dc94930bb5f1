#pragma once
// A lens flare: a glow drawn as an additive sprite facing the camera at the
// object's position (no occlusion test).

#include "engine/math/color.h"
#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class LensFlare : public ComponentOf<LensFlare, Renderer> {
public:
    LensFlare();
    LensFlare(const LensFlare& o);

    float brightness = 1.0f;
    Color color = Color(1, 1, 1, 1);
    float fadeSpeed = 3.0f;
    Texture2DPtr flare;  // null: a soft round glow

    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;

    static Texture2DPtr defaultGlow();

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
