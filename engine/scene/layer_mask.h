#pragma once
// Layers 0..31 and their names. The built-in names are "Default" (0),
// "TransparentFX" (1), "Ignore Raycast" (2), "Water" (4) and "UI" (5);
// content names the rest with setLayerName at start-up.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t v) : value(v) {}
    constexpr operator uint32_t() const { return value; }
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }

    static constexpr uint32_t everything = 0xffffffffu;
    static constexpr uint32_t nothing = 0u;
    // Layers 0..31 except "Ignore Raycast": what queries use by default.
    static constexpr uint32_t defaultRaycastLayers = ~(1u << 2);

    // -1 for an unknown name.
    static int nameToLayer(const std::string& name);
    // "" for an unnamed or out-of-range layer.
    static std::string layerToName(int layer);
    // Bits of the named layers; unknown names are skipped.
    static uint32_t getMask(std::initializer_list<std::string> names);
    static void setLayerName(int layer, std::string name);
    // Back to the built-in names.
    static void resetStatics();
};

}  // namespace engine
