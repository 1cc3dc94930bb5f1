/*
 * Runs the render phase and turns each camera into a pass for the backend. render() settles the
 * render index and batches, then for each active camera runs its hooks around buildPass and
 * drawCamera, and ends with the overlay and any queued screenshot. buildPass takes still renderers
 * from tileView's cached result and tests moving ones afresh, then sorts the draws. Overlay
 * drawers live in a process-wide list, not in the system, so they can be registered before a
 * system exists and remain after it is gone.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/vector4.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/frustum.h"
#include "engine/render/render_index.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

RenderSystem* current = nullptr;

struct Overlay {
    int id;
    int order;
    RenderSystem::OverlayDrawer draw;
};
std::vector<Overlay>& overlays() {
    static std::vector<Overlay> o;
    return o;
}
int nextOverlayId = 1;

// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. Mask 5 (binary 101) accepts layers 0 and 2.
bool inCullingMask(uint32_t mask, int layer) { return layer >= 0 && layer <= 31 && ((mask >> layer) & 1u); }

void callOnObject(Camera& camera, bool pre) {
    GameObject* go = camera.gameObject();
    if (!go) return;
    // Handles: a hook may destroy a later component of the same camera.
    std::vector<Handle<Component>> targets;
    // Collects the components before calling any hook, so a hook that adds or removes components
    // does not disturb the walk.
    go->forEachComponent([&](Component& c) { targets.emplace_back(&c); });
    for (const auto& target : targets) {
        Component* c = target.get();
        // Checked just before each call, so a hook that disables a later component also stops that
        // component's hook.
        if (!c || !c->enabled()) continue;
        if (pre) c->onPreRender(); else c->onPostRender();
    }
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
    current = this;
    RenderBackend::setActive(backend_.get());
}

RenderSystem::~RenderSystem() {
    batches_.clear();
    // Both registrations are cleared only if they still point here; destroying an older system
    // after a newer one was created leaves the newer one registered.
    if (current == this) current = nullptr;
    if (RenderBackend::active() == backend_.get()) RenderBackend::setActive(nullptr);
}

void RenderSystem::shutdown() {}

RenderSystem* RenderSystem::instance() { return current; }

int RenderSystem::addOverlay(OverlayDrawer drawer, int order) {
    // The counter keeps running through resetStatics(), so an id from before a reset does not
    // match an overlay added later.
    int id = nextOverlayId++;
    overlays().push_back({id, order, std::move(drawer)});
    // The stable sort keeps registration order among equals: drawers added with orders 0, 10, 0
    // run first, third, second.
    std::stable_sort(overlays().begin(), overlays().end(), [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::removeOverlay(int id) {
    std::erase_if(overlays(), [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::resetStatics() { overlays().clear(); }

// Has effects even when the pass is not drawn: it marks what it finds as visible in the current
// render frame and creates or renews the camera's tile view.
CameraPass RenderSystem::buildPass(Camera& camera) {
    CameraPass pass;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.position = camera.transform()->position();
    Rect r = camera.pixelRect();
    pass.viewport.x = static_cast<int>(std::lround(r.x));
    pass.viewport.y = static_cast<int>(std::lround(r.y));
    // The size comes from the rounded edges, not from a rounded width, so neighbouring viewports
    // neither overlap nor leave a gap. Two views meeting at 50.5 on a screen 101 wide get widths
    // 51 and 50; rounding each width of 50.5 would give 51 twice.
    pass.viewport.width = static_cast<int>(std::lround(r.xMax())) - pass.viewport.x;
    pass.viewport.height = static_cast<int>(std::lround(r.yMax())) - pass.viewport.y;
    pass.clearFlags = camera.clearFlags;
    pass.background = camera.backgroundColor;
    pass.target = camera.targetTexture.get();
    pass.fog = RenderSettings::fog;
    pass.fogColor = RenderSettings::fogColor;
    pass.fogDensity = RenderSettings::fogDensity;
    pass.ambient = RenderSettings::ambientLight;
    if (Light* light = Light::mainDirectional()) {
        pass.hasLight = true;
        pass.lightDirection = light->transform()->forward();
        pass.lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                                light->color.b * light->intensity, 1.0f);
    }

    RenderView view;
    view.camera = &camera;
    view.view = pass.view;
    view.position = pass.position;
    view.forward = camera.transform()->forward();
    view.right = camera.transform()->right();
    view.up = camera.transform()->up();
    const Matrix4x4 viewProjection = pass.projection * pass.view;
    Frustum frustum(viewProjection);
    const bool lists = backend_->wantsDrawLists();
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);

    // Must come before tileView, which compares the index version and walks the index's tiles.
    RenderIndex::refresh();
    TileView& tiles = tileView(camera, viewProjection, frustum, view);
    const bool batching = lists && backend_->wantsStaticBatches();
    if (batching) {
        for (RenderTile* tile : tiles.seenTiles) {
            const std::vector<StaticBatches::Batch>* batches = batches_.forTile(tile);
            if (!batches) continue;
            for (const StaticBatches::Batch& b : *batches) {
                // A seen tile has at least one visible member, but its batches may belong to other
                // layers or lie outside the view, so each is tested by itself.
                if (!inCullingMask(mask, b.layer) || !frustum.intersects(b.bounds)) continue;
                DrawItem item;
                item.mesh = b.mesh.get();
                item.material = b.material.get();
                // Distance along the camera's forward axis to the batch centre; a whole batch
                // sorts as a single item.
                item.sortDepth = Vector3::dot(b.bounds.center - view.position, view.forward);
                item.queue = b.material->renderQueue();
                pass.items.push_back(item);
            }
        }
    }
    for (Renderer* renderer : tiles.visible) {
        // Needed even when the tile view was reused, because a mark counts only for the render
        // frame in which it was set.
        renderer->setVisible(true);
        // A renderer covered by a batch still counts as visible but adds no draws of its own,
        // which would draw it twice.
        if (lists && !(batching && StaticBatches::covers(renderer))) renderer->collect(view, pass.items);
    }
    int draws = tiles.draws;
    for (Renderer* renderer : RenderIndex::moving()) {
        GameObject* go = renderer->gameObject();
        // Nothing is cached for moving renderers, so activity, layer and bounds are all tested
        // again for every camera.
        if (!go || !go->activeInHierarchy() || !renderer->enabled() || !inCullingMask(mask, go->layer())) continue;
        if (!frustum.intersects(renderer->bounds())) continue;
        renderer->setVisible(true);
        if (lists)
            renderer->collect(view, pass.items);
        else
            draws += renderer->drawCount(view);
    }
    if (!lists) {
        // Without draw lists the items stay empty and the count is the sum of the cached tile
        // draws and the moving renderers' drawCount().
        pass.drawCount = draws;
        return pass;
    }
    // Counts what is really submitted, so a static batch adds one however many renderers it
    // merges.
    pass.drawCount = static_cast<int>(pass.items.size());
    // Opaque front to back (less overdraw); transparent back to front (correct blending).
    std::stable_sort(pass.items.begin(), pass.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // Queue 2500 itself still sorts front to back. Depths 4 and 9 draw as 4, 9 in queue 2000
        // and as 9, 4 in queue 3000.
        if (a.queue > 2500) return a.sortDepth > b.sortDepth;
        return a.sortDepth < b.sortDepth;
    });
    return pass;
}

RenderSystem::TileView& RenderSystem::tileView(const Camera& camera, const Matrix4x4& viewProjection,
                                               const Frustum& frustum, const RenderView& view) {
    // Creates an empty view on a camera's first pass. References into an unordered_map survive
    // later insertions, so the caller can keep using the result.
    TileView& tv = tileViews_[&camera];
    // Set on reuse as well as on rebuild; otherwise the sweep at the end of render() would drop a
    // view that is still in use.
    tv.usedInFrame = Renderer::renderFrame();
    const uint64_t index = RenderIndex::version(), layers = GameObject::layerChangeStamp(),
                   materials = Renderer::materialStamp();
    // A single difference rebuilds the whole view. Whatever else comes to influence the visible
    // list or the draw count must also be compared here, or stale results would be reused.
    if (tv.indexVersion == index && tv.layerStamp == layers && tv.materialStamp == materials &&
        tv.cullingMask == camera.cullingMask && tv.viewProjection == viewProjection)
        return tv;
    tv.viewProjection = viewProjection;
    tv.cullingMask = camera.cullingMask;
    tv.indexVersion = index;
    tv.layerStamp = layers;
    tv.materialStamp = materials;
    tv.visible.clear();
    tv.seenTiles.clear();
    tv.draws = 0;
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    for (RenderTile* tile : RenderIndex::tiles()) {
        if (tile->members.empty()) continue;
        Frustum::Overlap overlap = frustum.classify(tile->bounds());
        if (overlap == Frustum::Overlap::Outside) continue;
        const size_t before = tv.visible.size();
        for (Renderer* renderer : tile->members) {
            if (!inCullingMask(mask, renderer->gameObject()->layer())) continue;
            // Only a tile that straddles the frustum needs tests per member; one wholly inside
            // passes them all on bounds. The stored bounds are used, which avoids a virtual
            // bounds() call.
            if (overlap == Frustum::Overlap::Partly && !frustum.intersects(renderer->indexedBounds())) continue;
            tv.visible.push_back(renderer);
            tv.draws += renderer->drawCount(view);
        }
        // The list grew only if this tile contributed a visible member, so each tile is recorded
        // at most once.
        if (tv.visible.size() != before) tv.seenTiles.push_back(tile);
    }
    return tv;
}

void RenderSystem::render() {
    // Offscreen and headless frames follow Screen; a window's backend follows its drawable.
    backend_->setSize(Screen::width(), Screen::height());
    int swap = QualitySettings::vSyncCount();
    // The backend is told only of changes. The initial -100 lies outside the 0 to 4 range of
    // vSyncCount(), so the first frame always applies the setting.
    if (swap != appliedSwapInterval_) {
        backend_->setSwapInterval(swap);
        appliedSwapInterval_ = swap;
    }
    // Every renderer's isVisible() now refers to this phase: none is visible until culled.
    Renderer::beginRenderFrame();
    // Comes before any camera culls, so renderers queued to leave their tile have done so when the
    // passes are built.
    RenderIndex::update();
    batches_.beginFrame(Renderer::renderFrame());

    backend_->beginFrame();
    std::vector<Camera*> cameras = Camera::allCameras();
    // Sorts a local copy; cameras of equal depth keep the order in which allCameras() gave them.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Handle<Camera>> handles;
    for (Camera* c : cameras) handles.emplace_back(c);
    for (auto& handle : handles) {
        // A hook of an earlier camera may have destroyed or disabled this one.
        Camera* camera = handle.get();
        if (!camera || !camera->isActiveAndEnabled()) continue;
        // Set before the pre-render hooks and kept through the post-render ones, so
        // ScreenQuad::draw called from a hook finds this camera's viewport and target.
        Camera::setCurrent(camera);
        callOnObject(*camera, true);
        // The camera's own pre-render hook may have destroyed or disabled it. The handle is asked
        // first, so the raw pointer is not followed after destruction.
        if (!handle.get() || !camera->isActiveAndEnabled()) continue;
        CameraPass pass = buildPass(*camera);
        backend_->drawCamera(pass);
        callOnObject(*camera, false);
    }
    // From here on a ScreenQuad, for example one drawn by an overlay drawer, covers the whole
    // screen.
    Camera::setCurrent(nullptr);
    // Views of cameras that drew nothing this frame (gone, disabled) are dropped.
    std::erase_if(tileViews_, [](const auto& entry) { return entry.second.usedInFrame != Renderer::renderFrame(); });

    int w = 0, h = 0;
    backend_->size(w, h);
    overlay_.begin(w, h);
    // Drawers are copied before any runs, so one may add or remove overlays without upsetting the
    // loop. Such changes show from the next frame; a drawer removed midway still runs this time.
    std::vector<OverlayDrawer> drawers;
    for (const auto& o : overlays()) drawers.push_back(o.draw);
    for (auto& d : drawers) d(overlay_);
    backend_->drawOverlay(overlay_);
    backend_->endFrame();

    if (pendingScreenshot_) {
        saveScreenshot(*pendingScreenshot_);
        // Cleared whether or not saving succeeded, so a failed screenshot is logged once and not
        // retried every frame.
        pendingScreenshot_.reset();
    }
}

bool writePng(const std::filesystem::path& path, const std::vector<Color32>& pixels, int width, int height) {
    // Widening to size_t before multiplying keeps the product from overflowing int on large
    // images.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
    // Rows are copied in reverse order: with height 3, row 0 goes to row 2 and row 1 stays in
    // place.
    std::vector<Color32> flipped(pixels.size());
    // Frames are read bottom row first; image files start at the top.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width,
                    flipped.begin() + static_cast<ptrdiff_t>(height - 1 - y) * width);
    return stbi_write_png(path.string().c_str(), width, height, 4, flipped.data(), width * 4) != 0;
}

bool RenderSystem::saveScreenshot(const std::filesystem::path& path) {
    std::vector<Color32> pixels;
    int w = 0, h = 0;
    if (!backend_->readScreen(pixels, w, h)) {
        Log::warning("Screenshot not written (the " + backend_->name() + " renderer draws nothing): " + path.string());
        return false;
    }
    // The screen has no transparency: a clear colour's alpha must not punch holes in the picture.
    for (Color32& p : pixels) p.a = 255;
    if (!writePng(path, pixels, w, h)) {
        Log::error("Screenshot could not be written: " + path.string());
        return false;
    }
    Log::log("Screenshot written: " + path.string());
    return true;
}

// Holds one path only: a second request before the next frame replaces the first.
void RenderSystem::requestScreenshot(const std::filesystem::path& path) { pendingScreenshot_ = path; }

void ScreenCapture::captureScreenshot(const std::string& path) {
    if (!current) {
        Log::warning("Screenshot not written (no renderer): " + path);
        return;
    }
    current->requestScreenshot(path);
}

}  // namespace engine
