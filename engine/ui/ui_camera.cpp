/*
 * Keeps the enabled UI cameras in one shared list and maps points between viewport space and a UI
 * root's plane. UIFollowTarget uses both: it looks up a game camera by its target's layer and a UI
 * camera by its own, then on each late update turns the target's position into a viewport point
 * and that into a place on the root's plane. Cameras join the list in onEnable and leave it in
 * onDisable or the destructor, so lookups find them only between those calls.
 */
#include "engine/ui/ui_camera.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_follow_target.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
std::vector<UICamera*>& uiCameras() {
    static std::vector<UICamera*> c;
    return c;
}
}  // namespace

UIRoot* UICamera::root() const {
    if (UIRoot* r = gameObject()->getComponentInParent<UIRoot>()) return r;
    return UIRoot::first();
}

Vector3 UICamera::viewportToWorldPoint(Vector3 v) const {
    UIRoot* r = root();
    if (!r) return {v.x, v.y, 0};
    Rect rect = r->virtualRect();
    // The viewport fraction is scaled over the virtual rectangle: with rect.x = -640 and width
    // 1280, v.x = 0.75 gives -640 + 960 = 320 in root space.
    return r->rootToWorld({rect.x + v.x * rect.width, rect.y + v.y * rect.height, 0.0f});
}

Vector3 UICamera::worldToViewportPoint(Vector3 world) const {
    UIRoot* r = root();
    if (!r) return world;
    Rect rect = r->virtualRect();
    Vector3 p = r->worldToRoot(world);
    return {(p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height, 0.0f};
}

UICamera* UICamera::findCameraForLayer(int layer) {
    // The masks have 32 bits; shifting by a negative count or by 32 or more is undefined, so such
    // layers match no camera.
    if (layer < 0 || layer > 31) return nullptr;
    for (UICamera* c : uiCameras())
        if (c->isActiveAndEnabled() && (c->cullingMask >> layer) & 1u) return c;
    return nullptr;
}

Camera* UICamera::findGameCameraForLayer(int layer) {
    if (layer < 0 || layer > 31) return nullptr;
    Camera* best = nullptr;
    for (Camera* c : Camera::allCameras())
        if ((static_cast<uint32_t>(c->cullingMask) >> layer) & 1u)
            if (!best || c->depth < best->depth) best = c;
    return best;
}

const std::vector<UICamera*>& UICamera::list() { return uiCameras(); }
void UICamera::resetStatics() { uiCameras().clear(); }

void UICamera::onEnable() {
    if (std::find(uiCameras().begin(), uiCameras().end(), this) == uiCameras().end()) uiCameras().push_back(this);
}

void UICamera::onDisable() { std::erase(uiCameras(), this); }

UICamera::~UICamera() { std::erase(uiCameras(), this); }

// --- follow target -------------------------------------------------------------------

void UIFollowTarget::findCameras() {
    if (!gameCamera && target) gameCamera = UICamera::findGameCameraForLayer(target->gameObject()->layer());
    if (!uiCamera) {
        uiCamera = UICamera::findCameraForLayer(gameObject()->layer());
        // With no camera for this layer, the first listed one serves, whatever its mask.
        if (!uiCamera && !UICamera::list().empty()) uiCamera = UICamera::list().front();
    }
}

void UIFollowTarget::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    for (UIWidget* w : gameObject()->getComponentsInChildren<UIWidget>(true)) w->setHidden(!visible);
}

void UIFollowTarget::follow() {
    Transform* t = target.get();
    Camera* cam = gameCamera.get();
    if (!t || !cam) return;
    Vector3 vp = cam->worldToViewportPoint(t->position());
    // A point behind the camera can still have x and y within 0..1, so depth is tested separately
    // and such a target is hidden even when hideOffScreen is off.
    bool inFront = vp.z > 0.0f;
    bool onScreen = vp.x >= 0.0f && vp.x <= 1.0f && vp.y >= 0.0f && vp.y <= 1.0f;
    setVisible(inFront && (!hideOffScreen || onScreen));
    if (!inFront) return;
    Vector3 world;
    if (UICamera* ui = uiCamera.get()) {
        world = ui->viewportToWorldPoint(vp);
    } else if (UIRoot* root = gameObject()->getComponentInParent<UIRoot>()) {
        Rect r = root->virtualRect();
        world = root->rootToWorld({r.x + vp.x * r.width, r.y + vp.y * r.height, 0.0f});
    } else {
        return;
    }
    Transform* self = transform();
    self->setPosition(world);
    // Setting the world position can leave a local depth; zeroing it keeps the object in its
    // parent's plane.
    Vector3 local = self->localPosition();
    local.z = 0.0f;
    self->setLocalPosition(local);
}

void UIFollowTarget::start() { findCameras(); }
void UIFollowTarget::lateUpdate() {
    if (!gameCamera || !uiCamera) findCameras();
    follow();
}

}  // namespace engine
