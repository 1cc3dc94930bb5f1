#pragma once
// A widget's geometry in its own local space: virtual pixels, y up, the
// transform's origin at the widget's pivot. The draw builder transforms it
// to screen pixels each frame; widgets rebuild it only when they change.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/texture.h"

namespace engine {

struct UIVertex {
    Vector2 position;
    Vector2 uv;  // (0, 0) bottom-left of the texture
    Color color;
};

struct UIGeometry {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    // Kept alive by the widget (font face, atlas or texture); null draws plain colour.
    const Texture* texture = nullptr;
    // Indices from secondaryStart on sample secondaryTexture instead: a
    // label's inline symbols come from an atlas, its glyphs from the font.
    size_t secondaryStart = SIZE_MAX;
    const Texture* secondaryTexture = nullptr;

    void clear() {
        vertices.clear();
        indices.clear();
        secondaryStart = SIZE_MAX;
        secondaryTexture = nullptr;
    }
    bool hasSecondary() const { return secondaryStart < indices.size(); }
    bool empty() const { return indices.empty(); }

    // Corners bottom-left, top-left, top-right, bottom-right (x0 < x1, y0 < y1).
    void addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.push_back({{x0, y0}, {u0, v0}, c});
        vertices.push_back({{x0, y1}, {u0, v1}, c});
        vertices.push_back({{x1, y1}, {u1, v1}, c});
        vertices.push_back({{x1, y0}, {u1, v0}, c});
        const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
        for (uint32_t i : q) indices.push_back(base + i);
    }
};

}  // namespace engine
