/*
 * Sends the backend one quad with a material, sized to the current camera's viewport or, with no
 * current camera, to the backend's whole size.
 */
#include "engine/render/screen_quad.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/render_backend.h"

namespace engine {

bool ScreenQuad::draw(const MaterialPtr& material) {
    RenderBackend* backend = RenderBackend::active();
    if (!material || !backend) return false;
    ScreenQuadDraw quad;
    quad.material = material;
    if (Camera* camera = Camera::current()) {
        const Rect r = camera->pixelRect();
        quad.viewport.x = static_cast<int>(std::lround(r.x));
        quad.viewport.y = static_cast<int>(std::lround(r.y));
        // Rounds the edges the same way as RenderSystem::buildPass, so the quad covers exactly the
        // pixels of the camera's own pass.
        quad.viewport.width = static_cast<int>(std::lround(r.xMax())) - quad.viewport.x;
        quad.viewport.height = static_cast<int>(std::lround(r.yMax())) - quad.viewport.y;
        quad.target = camera->targetTexture.get();
    } else {
        backend->size(quad.viewport.width, quad.viewport.height);
    }
    backend->drawScreenQuad(quad);
    return true;
}

}  // namespace engine
