#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/vector4.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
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

struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        Vector4 r0 = m.getRow(0), r1 = m.getRow(1), r2 = m.getRow(2), r3 = m.getRow(3);
        auto add = [](Vector4 a, Vector4 b, float s) {
            return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
        };
        planes[0] = add(r3, r0, 1);
        planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1);
        planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1);
        planes[5] = add(r3, r2, -1);
    }
    bool intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0.0f) return false;
        }
        return true;
    }
};

void callOnObject(Camera& camera, bool pre) {
    GameObject* go = camera.gameObject();
    if (!go) return;
    // Handles: a hook may destroy a later component of the same camera.
    std::vector<Handle<Component>> targets;
    go->forEachComponent([&](Component& c) { targets.emplace_back(&c); });
    for (const auto& target : targets) {
        Component* c = target.get();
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
    if (current == this) current = nullptr;
    if (RenderBackend::active() == backend_.get()) RenderBackend::setActive(nullptr);
}

void RenderSystem::shutdown() {}

RenderSystem* RenderSystem::instance() { return current; }

int RenderSystem::addOverlay(OverlayDrawer drawer, int order) {
    int id = nextOverlayId++;
    overlays().push_back({id, order, std::move(drawer)});
    std::stable_sort(overlays().begin(), overlays().end(), [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::removeOverlay(int id) {
    std::erase_if(overlays(), [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::resetStatics() { overlays().clear(); }

CameraPass RenderSystem::buildPass(Camera& camera) {
    CameraPass pass;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.position = camera.transform()->position();
    Rect r = camera.pixelRect();
    pass.viewport.x = static_cast<int>(std::lround(r.x));
    pass.viewport.y = static_cast<int>(std::lround(r.y));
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
    Frustum frustum(pass.projection * pass.view);
    for (Renderer* renderer : Renderer::all()) {
        GameObject* go = renderer->gameObject();
        if (!go || !go->activeInHierarchy() || !renderer->enabled()) continue;
        int layer = go->layer();
        if (layer < 0 || layer > 31 || !((static_cast<uint32_t>(camera.cullingMask) >> layer) & 1u)) continue;
        if (!frustum.intersects(renderer->bounds())) continue;
        renderer->setVisible(true);
        renderer->collect(view, pass.items);
    }
    // Opaque front to back (less overdraw); transparent back to front (correct blending).
    std::stable_sort(pass.items.begin(), pass.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue > 2500) return a.sortDepth > b.sortDepth;
        return a.sortDepth < b.sortDepth;
    });
    return pass;
}

void RenderSystem::render() {
    // Offscreen and headless frames follow Screen; a window's backend follows its drawable.
    backend_->setSize(Screen::width(), Screen::height());
    int swap = QualitySettings::vSyncCount();
    if (swap != appliedSwapInterval_) {
        backend_->setSwapInterval(swap);
        appliedSwapInterval_ = swap;
    }
    for (Renderer* r : Renderer::all()) r->setVisible(false);

    backend_->beginFrame();
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Handle<Camera>> handles;
    for (Camera* c : cameras) handles.emplace_back(c);
    for (auto& handle : handles) {
        // A hook of an earlier camera may have destroyed or disabled this one.
        Camera* camera = handle.get();
        if (!camera || !camera->isActiveAndEnabled()) continue;
        Camera::setCurrent(camera);
        callOnObject(*camera, true);
        if (!handle.get() || !camera->isActiveAndEnabled()) continue;
        CameraPass pass = buildPass(*camera);
        backend_->drawCamera(pass);
        callOnObject(*camera, false);
    }
    Camera::setCurrent(nullptr);

    int w = 0, h = 0;
    backend_->size(w, h);
    overlay_.begin(w, h);
    std::vector<OverlayDrawer> drawers;
    for (const auto& o : overlays()) drawers.push_back(o.draw);
    for (auto& d : drawers) d(overlay_);
    backend_->drawOverlay(overlay_);
    backend_->endFrame();

    if (pendingScreenshot_) {
        saveScreenshot(*pendingScreenshot_);
        pendingScreenshot_.reset();
    }
}

bool writePng(const std::filesystem::path& path, const std::vector<Color32>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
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

void RenderSystem::requestScreenshot(const std::filesystem::path& path) { pendingScreenshot_ = path; }

void ScreenCapture::captureScreenshot(const std::string& path) {
    if (!current) {
        Log::warning("Screenshot not written (no renderer): " + path);
        return;
    }
    current->requestScreenshot(path);
}

}  // namespace engine
