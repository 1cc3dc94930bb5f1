#pragma once
// The built-in shaders, found by name. Each is a fixed recipe the GL backend
// turns into a program: lit or not, fogged or not, textured, and how it blends.
//
//   "Standard", "Diffuse"   lit by the directional light and ambient, textured, fog
//   "Unlit/Color"           flat _Color, fog
//   "Unlit/Texture"         _MainTex x _Color, fog
//   "Transparent"           lit, alpha-blended, no depth writes, fog
//   "Additive"              one + one blending (flares, glows), no fog
//   "Unlit/Sky"             "_Texture01" x _Color, no lighting, no fog, both
//                           faces, no depth writes, drawn first (a dome seen from inside)
//   "UI"                    texture x vertex colour, alpha-blended, no depth
//   "FX/GrabPassFlare"      _MainTex x _Color, unlit, with its blend, cull and
//                           depth state read from the material's ints
//                           (material_render_state.h); full-screen overlays
//   "FX/BlurPlane"          what lies behind the surface, box-blurred over
//                           "_blurSizeXY" pixels each way, x _Color; drawn
//                           after the opaque scene
// "Transparent/Diffuse", "Unlit/Transparent", "Particles/Additive" and
// "Particles/Alpha Blended" are accepted as the obvious aliases.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BlendMode { Opaque, AlphaBlend, Additive };
enum class CullMode { Back, Off };

class Shader {
public:
    std::string name;
    bool lit = false;
    bool fog = false;
    bool textured = false;
    bool alphaTest = false;
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    bool zTest = true;
    CullMode cull = CullMode::Back;
    int renderQueue = 2000;  // 2000 opaque geometry, 3000 transparent
    // Blend, cull and depth come from the material's integer properties
    // (MaterialRenderState) instead of the fields above.
    bool stateFromMaterial = false;
    // Samples a copy of the target taken just before the draw, blurred by the
    // material's "_blurSizeXY" (pixels); costs a copy of the target per draw.
    bool blursBackground = false;
    // The material's texture property the shader samples.
    std::string mainTextureProperty = "_MainTex";

    // Null for an unknown name.
    static const Shader* find(std::string_view name);
    // "Standard".
    static const Shader* defaultShader();
    static std::vector<std::string> builtInNames();
    int index() const { return index_; }  // stable position in the registry

private:
    int index_ = 0;
    friend struct ShaderRegistry;
};

inline constexpr int kRenderQueueBackground = 1000;
inline constexpr int kRenderQueueGeometry = 2000;
inline constexpr int kRenderQueueAlphaTest = 2450;
inline constexpr int kRenderQueueTransparent = 3000;

}  // namespace engine
