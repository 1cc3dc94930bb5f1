/*
 * Builds the fixed table of built-in shaders and looks them up by name. The registry fills itself
 * on first use and is constant afterwards, so the pointers handed out stay valid while it exists.
 * A shader here is a set of render states and feature flags, and an alias is a second name that
 * leads to the index of an existing entry.
 */
#include "engine/render/shader.h"

#include <deque>

namespace engine {

struct ShaderRegistry {
    // A deque does not move its elements when it grows at the end, so a reference from add()
    // outlives later additions.
    std::deque<Shader> shaders;
    std::vector<std::pair<std::string, int>> aliases;

    Shader& add(std::string name) {
        Shader& s = shaders.emplace_back();
        s.name = std::move(name);
        // Position of the entry just added: Standard gets 0, Transparent gets 3. Aliases store
        // this number.
        s.index_ = static_cast<int>(shaders.size()) - 1;
        return s;
    }

    ShaderRegistry() {
        Shader& standard = add("Standard");
        standard.lit = standard.fog = standard.textured = true;
        aliases.push_back({"Diffuse", standard.index_});
        aliases.push_back({"Legacy Shaders/Diffuse", standard.index_});

        Shader& unlitColor = add("Unlit/Color");
        unlitColor.fog = true;

        Shader& unlitTexture = add("Unlit/Texture");
        unlitTexture.fog = unlitTexture.textured = true;

        Shader& transparent = add("Transparent");
        transparent.lit = transparent.fog = transparent.textured = true;
        transparent.blend = BlendMode::AlphaBlend;
        // With depth writes off, a see-through surface does not hide another one behind it that is
        // drawn later.
        transparent.zWrite = false;
        transparent.renderQueue = kRenderQueueTransparent;
        aliases.push_back({"Transparent/Diffuse", transparent.index_});

        Shader& unlitTransparent = add("Unlit/Transparent");
        unlitTransparent.fog = unlitTransparent.textured = true;
        unlitTransparent.blend = BlendMode::AlphaBlend;
        unlitTransparent.zWrite = false;
        unlitTransparent.renderQueue = kRenderQueueTransparent;
        aliases.push_back({"Particles/Alpha Blended", unlitTransparent.index_});

        Shader& additive = add("Additive");
        additive.textured = true;
        additive.blend = BlendMode::Additive;
        additive.zWrite = false;
        additive.cull = CullMode::Off;
        additive.renderQueue = kRenderQueueTransparent;
        aliases.push_back({"Particles/Additive", additive.index_});

        Shader& cutout = add("Transparent/Cutout");
        // Alpha testing keeps or drops whole pixels, so unlike Transparent this sets no blending
        // and does not turn depth writes off.
        cutout.lit = cutout.fog = cutout.textured = cutout.alphaTest = true;
        cutout.renderQueue = kRenderQueueAlphaTest;

        Shader& sky = add("Unlit/Sky");
        sky.textured = true;
        // The sky takes its main texture from a differently named material property.
        sky.mainTextureProperty = "_Texture01";
        sky.zWrite = false;
        sky.cull = CullMode::Off;
        sky.renderQueue = kRenderQueueBackground;
        Shader& ui = add("UI");
        ui.textured = true;
        ui.blend = BlendMode::AlphaBlend;
        ui.zWrite = false;
        // Without a depth test, UI draws over whatever is already there, whatever its depth.
        ui.zTest = false;
        ui.cull = CullMode::Off;
        ui.renderQueue = kRenderQueueTransparent;

        // Overlays drawn over a finished camera image; the material decides
        // how they combine with it (a negative, a flash, a tint).
        Shader& grabFlare = add("FX/GrabPassFlare");
        grabFlare.textured = true;
        grabFlare.stateFromMaterial = true;
        grabFlare.zWrite = false;
        grabFlare.renderQueue = kRenderQueueTransparent;

        // After the opaque queue, so the copy it blurs holds the scene behind it.
        Shader& blurPlane = add("FX/BlurPlane");
        blurPlane.blursBackground = true;
        blurPlane.renderQueue = kRenderQueueTransparent;
    }

    // Exact names win over aliases, and case matters. "Transparent/Diffuse" matches no shader
    // name, then its alias leads to index 3, Transparent. An unknown name gives null, so callers
    // must check.
    const Shader* find(std::string_view name) const {
        for (const auto& s : shaders)
            if (s.name == name) return &s;
        for (const auto& [alias, index] : aliases)
            if (alias == name) return &shaders[static_cast<size_t>(index)];
        return nullptr;
    }
};

static const ShaderRegistry& registry() {
    // Constructed on the first call, so lookups also work while other files' static objects are
    // being initialised.
    static const ShaderRegistry r;
    return r;
}

const Shader* Shader::find(std::string_view name) { return registry().find(name); }
// Relies on Standard being added first; another shader placed before it would become the default.
const Shader* Shader::defaultShader() { return &registry().shaders.front(); }

std::vector<std::string> Shader::builtInNames() {
    std::vector<std::string> names;
    for (const auto& s : registry().shaders) names.push_back(s.name);
    // Aliases are listed too, so one shader can appear several times: Standard comes under three
    // names.
    for (const auto& a : registry().aliases) names.push_back(a.first);
    return names;
}

}  // namespace engine
