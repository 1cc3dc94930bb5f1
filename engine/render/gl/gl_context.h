#pragma once
// An OpenGL context the GL backend draws with. Two kinds exist: a surfaceless
// EGL context (Mesa's software rasteriser, no display; everything is drawn into
// framebuffer objects) and the context of an SDL window.

#include <memory>
#include <string>

namespace engine {
class Window;
}

namespace engine::gl {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual bool makeCurrent() = 0;
    // Shows the default framebuffer; nothing for a surfaceless context.
    virtual void present() {}
    // A surfaceless context has no default framebuffer: the backend must draw into its own.
    virtual bool hasWindowSurface() const = 0;
    // Current drawable size in pixels (the window's, or 0 x 0 when surfaceless).
    virtual void drawableSize(int& width, int& height) const { width = height = 0; }
    virtual void setSwapInterval(int interval) {}
    virtual std::string description() const = 0;
};

// Returns null and fills `error` when EGL's surfaceless platform or a 3.3 core
// context is not available.
std::unique_ptr<GlContext> createSurfacelessContext(std::string& error);

// The window must have been created for OpenGL (see Window::Options::opengl).
std::unique_ptr<GlContext> createWindowContext(std::shared_ptr<Window> window, std::string& error);

}  // namespace engine::gl
