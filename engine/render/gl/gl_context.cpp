/*
 * Creates desktop OpenGL contexts in two ways, through EGL without a surface or through SDL for a
 * window, and wraps each behind GlContext. Both factories work in steps and, at the first one that
 * fails, fill the error text and return null. On success the context is already current on the
 * calling thread, so GL calls can follow at once. The wrapper owns the native context and deletes
 * it in its destructor, which also cleans up when the last step, making it current, fails.
 */
#include "engine/render/gl/gl_context.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/platform/window.h"

namespace engine::gl {
namespace {

// Needs a current context, since glGetString answers for that one. A null answer becomes "?",
// because building a std::string from null is undefined; with no answers the result is "? / ?".
std::string glDescription() {
    auto str = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + " / " + str(GL_VERSION);
}

class EglSurfacelessContext final : public GlContext {
public:
    EglSurfacelessContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~EglSurfacelessContext() override {
        // EGL puts off destroying a context while it is current, so it is released first and the
        // destroy takes effect at once.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        // The display stays initialised: EGL hands every caller the same one, and
        // terminating it would unload and reload the whole driver for each new
        // context (tests make many).
    }
    bool makeCurrent() override {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    bool hasWindowSurface() const override { return false; }
    std::string description() const override { return "EGL surfaceless: " + glDescription(); }

private:
    EGLDisplay display_;
    EGLContext context_;
};

// Shares ownership of the window. The destructor body deletes the GL context before the members
// are released, so the window is still there at that point. owner_ must stay declared ahead of
// window_, because window_ is initialised by reading through it.
class SdlWindowContext final : public GlContext {
public:
    SdlWindowContext(std::shared_ptr<Window> owner, SDL_GLContext context)
        : owner_(std::move(owner)), window_(owner_->sdlWindow()), context_(context) {}
    ~SdlWindowContext() override { SDL_GL_DeleteContext(context_); }
    bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void present() override { SDL_GL_SwapWindow(window_); }
    bool hasWindowSurface() const override { return true; }
    void drawableSize(int& width, int& height) const override { SDL_GL_GetDrawableSize(window_, &width, &height); }
    // If 2 or -1 is refused, a second call asks for 1. A refused 0 or 1 is not retried, so the
    // earlier interval stays.
    void setSwapInterval(int interval) override {
        // Adaptive vsync (-1) and intervals above 1 are not offered everywhere;
        // plain vsync is the fallback (the host loop's pacing spaces the frames).
        if (SDL_GL_SetSwapInterval(interval) != 0 && interval != 0 && interval != 1) SDL_GL_SetSwapInterval(1);
    }
    std::string description() const override { return "SDL window: " + glDescription(); }

private:
    std::shared_ptr<Window> owner_;  // the context must not outlive its window
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<GlContext> createSurfacelessContext(std::string& error) {
    // Asking for the client extensions on EGL_NO_DISPLAY fails (and is harmless) when
    // the EGL library itself is missing; epoxy then reports no extension.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL surfaceless platform not available";
        return nullptr;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "EGL surfaceless display not available";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "EGL initialisation failed";
        return nullptr;
    }
    // The bound API is per-thread state that eglCreateContext reads. EGL starts out bound to
    // OpenGL ES, so this has to come before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        error = "EGL has no desktop OpenGL";
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The result is judged by count alone: it starts at 0, and if no config matches, the context
    // is requested with EGL_NO_CONFIG_KHR instead.
    eglChooseConfig(display, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context =
        eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        error = "EGL could not create an OpenGL 3.3 core context";
        return nullptr;
    }
    auto result = std::make_unique<EglSurfacelessContext>(display, context);
    // On failure the unique_ptr destroys the wrapper and with it the context.
    if (!result->makeCurrent()) {
        error = "EGL could not make the context current";
        return nullptr;
    }
    return result;
}

std::unique_ptr<GlContext> createWindowContext(std::shared_ptr<Window> window, std::string& error) {
    if (!window) {
        error = "no window";
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window->sdlWindow());
    if (!context) {
        error = std::string("SDL could not create an OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    // The window pointer is moved only here, after its last use above. From now on the wrapper
    // deletes the context on every return path, and the SDL error text below is copied before that
    // happens.
    auto result = std::make_unique<SdlWindowContext>(std::move(window), context);
    if (!result->makeCurrent()) {
        error = std::string("SDL could not make the context current: ") + SDL_GetError();
        return nullptr;
    }
    return result;
}

}  // namespace engine::gl
