#pragma once
// The render server interface. The front end (cameras, renderers, the render
// system) turns the scene into plain passes; a backend draws them. Three
// backends exist: the GL one over a window's context, the GL one over a
// surfaceless EGL context (software rasteriser, no display), and a headless
// one that draws nothing. One is chosen at start.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

class Mesh;
class Material;
class RenderTexture;
class GuiBatch;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model = Matrix4x4::identity();
    float sortDepth = 0.0f;  // view-space depth of the bounds centre
    int queue = 2000;
};

struct PixelViewport {
    int x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom-left
};

// One camera's draw, ready for a backend.
struct CameraPass {
    Matrix4x4 view = Matrix4x4::identity();        // world to view (left-handed, looking +z)
    Matrix4x4 projection = Matrix4x4::identity();  // view to clip
    Vector3 position;
    PixelViewport viewport;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background;
    RenderTexture* target = nullptr;  // null: the screen
    bool fog = false;
    Color fogColor;
    float fogDensity = 0.0f;
    Color ambient;
    bool hasLight = false;
    Vector3 lightDirection = Vector3(0, -1, 0);  // the way the light travels
    Color lightColor;                            // colour x intensity
    std::vector<DrawItem> items;                 // in draw order
    // The draws of the pass: items.size() when the backend takes draw lists,
    // otherwise what they would have held.
    int drawCount = 0;
};

// A full-screen quad drawn over a camera's viewport after the camera has drawn
// (ScreenQuad::draw, from a post-render hook).
struct ScreenQuadDraw {
    std::shared_ptr<const Material> material;
    PixelViewport viewport;
    RenderTexture* target = nullptr;  // null: the screen
};

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int triangles = 0;
    int overlayQuads = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string name() const = 0;
    // False for the headless backend: nothing is drawn and nothing can be read back.
    virtual bool drawsPixels() const = 0;
    // The size frames are drawn at (the window's drawable, or the offscreen size).
    virtual void size(int& width, int& height) const = 0;
    virtual void setSize(int width, int height) { (void)width; (void)height; }

    // False when the backend needs only the counts of a pass, not its draw
    // items: culling still runs (visibility, counts) but no list is built.
    virtual bool wantsDrawLists() const { return true; }
    // True when draws of still scenery should come merged into static
    // batches (fewer, larger draws): for backends that put pixels on a screen.
    virtual bool wantsStaticBatches() const { return drawsPixels(); }

    virtual void beginFrame() = 0;
    virtual void drawCamera(const CameraPass& pass) = 0;
    virtual void drawOverlay(const GuiBatch& batch) = 0;
    // Drawn at once, over what the target holds now.
    virtual void drawScreenQuad(const ScreenQuadDraw& quad) { (void)quad; }
    virtual void endFrame() = 0;
    // Waits until every command issued so far has executed (timing, read-back).
    virtual void finish() {}
    // 0 off, 1 every vertical blank, 2 every second one.
    virtual void setSwapInterval(int interval) { (void)interval; }

    // The last finished frame, row 0 at the bottom. False when nothing can be read.
    virtual bool readScreen(std::vector<Color32>& pixels, int& width, int& height) = 0;
    virtual bool readRenderTexture(const RenderTexture& texture, std::vector<Color32>& pixels) = 0;

    const RenderStats& stats() const { return stats_; }

    // The backend in use, for resources that need it (render-texture read-back).
    static RenderBackend* active();
    static void setActive(RenderBackend* backend);

protected:
    RenderStats stats_;
};

// Draws nothing; counts what would have been drawn so tests can check the
// front end. With pass recording on it also keeps each frame's passes, draw
// items included (tests read them); the game's headless display turns
// recording off, so a headless frame builds no draw lists at all.
class HeadlessRenderBackend final : public RenderBackend {
public:
    HeadlessRenderBackend(int width = 1280, int height = 720, bool recordPasses = true)
        : width_(width), height_(height), recordPasses_(recordPasses) {}
    std::string name() const override { return "headless"; }
    bool drawsPixels() const override { return false; }
    bool wantsDrawLists() const override { return recordPasses_; }
    void setRecordPasses(bool on) { recordPasses_ = on; }
    bool recordsPasses() const { return recordPasses_; }
    void size(int& width, int& height) const override { width = width_; height = height_; }
    void setSize(int width, int height) override { width_ = width; height_ = height; }
    // Also forgets released mesh and texture ids: nothing is cached for them here,
    // and left alone they would pile up for the whole of a headless run.
    void beginFrame() override;
    void drawCamera(const CameraPass& pass) override;
    void drawOverlay(const GuiBatch& batch) override;
    void drawScreenQuad(const ScreenQuadDraw& quad) override;
    void endFrame() override {}
    bool readScreen(std::vector<Color32>&, int& w, int& h) override { w = h = 0; return false; }
    bool readRenderTexture(const RenderTexture&, std::vector<Color32>&) override { return false; }

    // The passes of the last frame, as drawn (empty unless recording).
    const std::vector<CameraPass>& lastPasses() const { return passes_; }
    // The full-screen quads of the last frame, in the order they were drawn.
    const std::vector<ScreenQuadDraw>& lastScreenQuads() const { return screenQuads_; }

private:
    int width_, height_;
    bool recordPasses_;
    std::vector<CameraPass> passes_;
    std::vector<ScreenQuadDraw> screenQuads_;
};

class Window;
// Null and fill `error` when no GL context can be had.
std::unique_ptr<RenderBackend> createOffscreenGlBackend(int width, int height, std::string& error);
std::unique_ptr<RenderBackend> createWindowedGlBackend(std::shared_ptr<Window> window, std::string& error);

}  // namespace engine
