/*
 * Keeps one table of 32 layer names for the whole program, looks it up in both directions and
 * turns lists of names into bit masks.
 */
#include "engine/scene/layer_mask.h"

#include <array>

#include "engine/core/log.h"

namespace engine {

namespace {
std::array<std::string, 32>& names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

int LayerMask::nameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them, slot 3 in the built-in table.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names()[i] == name) return i;
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return names()[layer];
}

uint32_t LayerMask::getMask(std::initializer_list<std::string> layerNames) {
    uint32_t mask = 0;
    for (const auto& n : layerNames) {
        int l = nameToLayer(n);
        // Each name sets its own bit: "Default" (0) and "Water" (4) give 1 | 16 = 17.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

void LayerMask::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer > 31) {
        Log::error("A layer must be in 0..31; got " + std::to_string(layer));
        return;
    }
    names()[layer] = std::move(name);
}

void LayerMask::resetStatics() {
    auto& n = names();
    n = {};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

}  // namespace engine
