/*
 * Projects the target into the game camera's viewport and from there onto the UI plane, through
 * the UI camera or, without one, the enclosing UI root's virtual rectangle. lateUpdate() looks up
 * missing cameras before calling place(), which leaves the widget where it is if the target, the
 * game camera or both routes are absent.
 */
#include "hud/ui_follow_target.h"

#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_root.h"

using engine::Vector3;

void UIFollowTarget::update() {
    // The last step may carry the value slightly below zero, where it then rests.
    if (showTime > 0.0f) showTime -= engine::Time::deltaTime();
}

void UIFollowTarget::lateUpdate() {
    if (!target) return;
    if (!gameCamera || !uiCamera) findCameras();
    place();
}

void UIFollowTarget::place() {
    engine::Transform* t = target.get();
    engine::Camera* camera = gameCamera.get();
    if (!t || !camera) return;
    Vector3 vp = camera->worldToViewportPoint(t->position());
    if (vp.z <= 0.0f) {
        // Behind the camera the projection comes out mirrored through the centre.
        vp.x = 1.0f - vp.x;
        vp.y = 0.0f;
        vp.z = 1.0f;
    }
    Vector3 world;
    if (engine::UICamera* ui = uiCamera.get()) {
        world = ui->viewportToWorldPoint(vp);
    } else if (engine::UIRoot* root = gameObject()->getComponentInParent<engine::UIRoot>()) {
        engine::Rect r = root->virtualRect();
        world = root->rootToWorld({r.x + vp.x * r.width, r.y + vp.y * r.height, 0.0f});
    } else {
        return;
    }
    engine::Transform* self = transform();
    // The world position goes in first so that it can be read back in the parent's space, where
    // the band applies.
    self->setPosition(world);
    Vector3 local = self->localPosition();
    engine::UIRoot* root = engine::UIRoot::first();
    // With the fallback height of 720, half is 360 and the band runs from -300 to -200.
    const float half = (root ? static_cast<float>(root->activeHeight()) : 720.0f) * 0.5f;
    local.x = engine::mathf::floor(local.x) * horizontalRangeMultiplier;
    local.y = engine::mathf::clamp(engine::mathf::floor(local.y), -half + kBandLow, -half + kBandHigh);
    local.z = 0.0f;
    self->setLocalPosition(local);
}
