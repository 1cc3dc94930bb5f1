#pragma once
// The render phase of the frame: every enabled camera in depth order (its
// pre-render hooks, its draw, its post-render hooks), then the 2D overlay
// (widgets, immediate GUI), then the frame is shown. Within a camera,
// opaque queues draw front to back and transparent queues (above 2500) back
// to front; renderers outside the view frustum or the camera's culling mask
// are skipped.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/gui_batch.h"
#include "engine/render/render_backend.h"
#include "engine/scene/engine_system.h"

namespace engine {

class Camera;

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    const char* name() const override { return "render"; }
    void render() override;
    void shutdown() override;

    RenderBackend& backend() { return *backend_; }

    // Overlay drawers run after the cameras, lowest order first; the widget
    // tree and the immediate GUI draw through them. Returns an id for removal.
    using OverlayDrawer = std::function<void(GuiBatch&)>;
    static int addOverlay(OverlayDrawer drawer, int order = 0);
    static void removeOverlay(int id);

    // Writes the last finished frame as a PNG. False (with a log line) for the
    // headless backend or when the file cannot be written.
    bool saveScreenshot(const std::filesystem::path& path);
    // Writes the frame after it is drawn, at the end of the next render phase.
    void requestScreenshot(const std::filesystem::path& path);

    // Builds one camera's pass without drawing it (tests, tools).
    CameraPass buildPass(Camera& camera);

    // The render system in use, or null.
    static RenderSystem* instance();
    // Drops every overlay drawer: for test fixtures only. Overlays belong to
    // systems that outlive scenes, so scene reloads must not call it.
    static void resetStatics();

private:
    std::unique_ptr<RenderBackend> backend_;
    GuiBatch overlay_;
    std::optional<std::filesystem::path> pendingScreenshot_;
    int appliedSwapInterval_ = -100;
};

// Writes RGBA pixels (row 0 at the bottom) as a PNG; false when the file cannot be written.
bool writePng(const std::filesystem::path& path, const std::vector<Color32>& pixels, int width, int height);

// Screenshot entry point for game code.
class ScreenCapture {
public:
    // Queued: written after the next frame is drawn. Logged and ignored headless.
    static void captureScreenshot(const std::string& path);
};

}  // namespace engine
