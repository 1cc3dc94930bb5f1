#pragma once
// The game's window on SDL2: resizable, sized in pixels, optionally prepared
// for an OpenGL 3.3 core context (which the render backend then creates on it).

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class Window {
public:
    struct Options {
        std::string title = "citydrive";
        int width = 1280;
        int height = 720;
        bool opengl = true;
        bool resizable = true;
        bool fullscreen = false;
    };

    // Initialises SDL video (and game controllers) on first use. Null, with the
    // reason in `error`, when there is no display.
    static std::unique_ptr<Window> create(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (differs from the window size on high-density screens).
    int width() const;
    int height() const;
    void setTitle(const std::string& title);
    SDL_Window* sdlWindow() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

}  // namespace engine
