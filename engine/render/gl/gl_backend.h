#pragma once
// The OpenGL 3.3 core backend. It always draws the frame into its own
// framebuffer object (so a frame can be read back for a screenshot whatever
// the context) and, over a window, copies that to the window and swaps.
//
// Handedness: the engine's view and projection matrices already put the
// left-handed view space (looking +z) into GL clip space without a mirror,
// so a triangle wound clockwise in the game's frame stays clockwise on screen.
// The one conversion is glFrontFace(GL_CW).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl_context.h"
#include "engine/render/render_backend.h"

namespace engine::gl {

class GlRenderBackend final : public RenderBackend {
public:
    GlRenderBackend(std::unique_ptr<GlContext> context, int width, int height, std::string name);
    ~GlRenderBackend() override;

    std::string name() const override { return name_; }
    bool drawsPixels() const override { return true; }
    void size(int& width, int& height) const override;
    void setSize(int width, int height) override;

    void beginFrame() override;
    void drawCamera(const CameraPass& pass) override;
    void drawOverlay(const GuiBatch& batch) override;
    void drawScreenQuad(const ScreenQuadDraw& quad) override;
    void endFrame() override;
    void finish() override;
    void setSwapInterval(int interval) override;

    bool readScreen(std::vector<Color32>& pixels, int& width, int& height) override;
    bool readRenderTexture(const RenderTexture& texture, std::vector<Color32>& pixels) override;

    // False when the shaders failed to build; the backend then only clears.
    bool ready() const { return ready_; }
    std::string description() const;

    struct Impl;

private:
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    bool ready_ = false;
};

}  // namespace engine::gl
