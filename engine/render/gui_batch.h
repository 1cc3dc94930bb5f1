#pragma once
// The 2D overlay the widgets and the immediate GUI draw through, after every
// camera: textured, coloured quads in screen pixels, measured from the
// top-left corner with y going down, clipped by an optional scissor rect.
// Commands are batched per texture and scissor in submission order, so later
// quads draw over earlier ones.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/rect.h"

namespace engine {

class Texture;

struct GuiVertex {
    Vector2 position;  // pixels, top-left origin, y down
    Vector2 uv;        // texture coordinates, (0, 0) bottom-left of the texture
    Color32 color;
};

class GuiBatch {
public:
    struct Command {
        const Texture* texture = nullptr;  // null draws plain colour
        std::optional<Rect> scissor;       // pixels, top-left origin
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    void begin(int screenWidth, int screenHeight);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // Limits the following quads to `pixels` (top-left origin) until cleared.
    void setScissor(const Rect& pixels);
    void clearScissor();

    // uv (0,0,1,1) shows the whole texture the right way up.
    void drawQuad(const Rect& pixels, const Texture* texture, Color color, const Rect& uv = Rect(0, 0, 1, 1));
    // Any four corners, clockwise from top-left on screen (rotated or filled sprites).
    void drawQuad(const GuiVertex corners[4], const Texture* texture);
    void drawTriangles(const GuiVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
                       const Texture* texture);

    const std::vector<GuiVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Command>& commands() const { return commands_; }
    size_t quadCount() const { return indices_.size() / 6; }
    bool empty() const { return indices_.empty(); }

private:
    Command& commandFor(const Texture* texture);

    int width_ = 0;
    int height_ = 0;
    std::optional<Rect> scissor_;
    std::vector<GuiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
};

}  // namespace engine
