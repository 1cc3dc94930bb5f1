/*
 * Holds the process-wide pointer to the backend in use and implements the headless backend, which
 * turns draw calls into counts and records. beginFrame() clears both, so a frame's results stay
 * readable until the next one begins.
 */
#include "engine/render/render_backend.h"

#include "engine/render/gui_batch.h"
#include "engine/scene/resource_id.h"

namespace engine {

namespace {
RenderBackend* activeBackend = nullptr;
}

RenderBackend* RenderBackend::active() { return activeBackend; }
void RenderBackend::setActive(RenderBackend* backend) { activeBackend = backend; }

void HeadlessRenderBackend::beginFrame() {
    stats_ = {};
    passes_.clear();
    screenQuads_.clear();
    takeReleasedResourceIds();
}

void HeadlessRenderBackend::drawCamera(const CameraPass& pass) {
    ++stats_.cameras;
    // Taken from drawCount because the item list may be empty when no draw lists are wanted.
    stats_.drawCalls += pass.drawCount;
    if (recordPasses_) passes_.push_back(pass);
}

void HeadlessRenderBackend::drawScreenQuad(const ScreenQuadDraw& quad) {
    ++stats_.drawCalls;
    screenQuads_.push_back(quad);
}

void HeadlessRenderBackend::drawOverlay(const GuiBatch& batch) {
    stats_.overlayQuads += static_cast<int>(batch.quadCount());
}

}  // namespace engine
