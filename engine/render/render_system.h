#pragma once
// The render phase of the frame: every enabled camera in depth order (its
// pre-render hooks, its draw, its post-render hooks), then the 2D overlay
// (widgets, immediate GUI), then the frame is shown. Within a camera,
// opaque queues draw front to back and transparent queues (above 2500) back
// to front; renderers outside the view frustum or the camera's culling mask
// are skipped.
//
// Culling walks the render index (render_index.h): the tiles of renderers
// that stay put, tested tile by tile, and the list of moving ones. What a
// camera sees of the tiles is kept between frames and reused while the
// camera, the tiles, layers and materials are as they were, so a still camera
// over a still city pays nothing for the city. A backend that takes no draw
// lists (the game's headless one) gets the counts only; one that draws pixels
// gets the still scenery merged into static batches (static_batches.h).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gui_batch.h"
#include "engine/render/render_backend.h"
#include "engine/render/static_batches.h"
#include "engine/scene/engine_system.h"

namespace engine {

class Camera;
class Renderer;
struct Frustum;
struct RenderTile;
struct RenderView;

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
    // What one camera saw of the tiles, and under what conditions.
    struct TileView {
        Matrix4x4 viewProjection;
        int cullingMask = 0;
        uint64_t indexVersion = 0, layerStamp = 0, materialStamp = 0;
        uint64_t usedInFrame = 0;
        std::vector<Renderer*> visible;
        std::vector<RenderTile*> seenTiles;  // tiles with a visible member
        int draws = 0;
    };
    TileView& tileView(const Camera& camera, const Matrix4x4& viewProjection, const Frustum& frustum,
                       const RenderView& view);

    std::unique_ptr<RenderBackend> backend_;
    std::unordered_map<const Camera*, TileView> tileViews_;
    StaticBatches batches_;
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
