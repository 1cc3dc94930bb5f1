#pragma once
// The platform phase of the frame. PlatformSystem pumps SDL's events (keys,
// mouse, touch, game controllers, window focus, resize and close) into Input,
// Screen and Application; HeadlessPlatformSystem opens nothing and only
// advances Input, so tests and autoplay feed it with Input::inject...

#include <memory>

#include "engine/scene/engine_system.h"

namespace engine {

class Window;

class HeadlessPlatformSystem : public EngineSystem {
public:
    const char* name() const override { return "platform (headless)"; }
    void platformEvents() override;
};

class PlatformSystem : public EngineSystem {
public:
    // Shares the window with the render backend drawing into it.
    explicit PlatformSystem(std::shared_ptr<Window> window);
    ~PlatformSystem() override;
    const char* name() const override { return "platform"; }
    void platformEvents() override;
    void shutdown() override;

    // Controllers open at the moment.
    int joystickCount() const;
    Window* window() const { return window_.get(); }

private:
    struct Impl;
    std::shared_ptr<Window> window_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
