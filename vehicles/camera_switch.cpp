#include "vehicles/camera_switch.h"

#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "vehicles/cam_smooth_follow.h"

engine::Handle<CameraSwitch> CameraSwitch::Instance;
engine::Handle<engine::Transform> CameraSwitch::nextDashTarget;
engine::Handle<engine::Transform> CameraSwitch::nextFollowTarget;

void CameraSwitch::resetStatics() {
    Instance.reset();
    nextDashTarget.reset();
    nextFollowTarget.reset();
}

void CameraSwitch::awake() { Instance = this; }

void CameraSwitch::start() {
    curCamID = startCamera;
    setChase(startCamera == 1);
}

void CameraSwitch::setChase(bool on) {
    CamSmoothFollow* chase = getComponent<CamSmoothFollow>();
    if (chase && chase->enabled() != on) chase->setEnabled(on);
}

bool CameraSwitch::hasView(int id) const {
    return id >= 0 && id < static_cast<int>(targetTransforms.size()) && targetTransforms[static_cast<size_t>(id)];
}

void CameraSwitch::doCameraSwitch(bool /*fromMenu*/) { doCameraSwitch(); }

void CameraSwitch::doCameraSwitch() {
    if (targetTransforms.empty()) return;
    if (!gotOriginalParent) {
        originalParent = transform()->parent();
        gotOriginalParent = true;
    }
    const int last = static_cast<int>(targetTransforms.size()) - 1;
    if (curCamID < last) {
        if (curCamID == -1) setChase(false);
        ++curCamID;
    } else {
        curCamID = 0;
        setChase(false);
    }
    // A vehicle without a dashboard point has no interior view: on to the chase.
    if (curCamID == 0 && !hasView(0) && last >= 1) curCamID = 1;
    if (curCamID == 1) setChase(true);
}

void CameraSwitch::gotoMenuCamera() {
    curCamID = 1;
    setChase(true);
}

void CameraSwitch::update() {
    if (nextDashTarget || nextFollowTarget) {
        // Both arrive together from sendToCamera; a vehicle that lacks one still
        // replaces the old vehicle's points, so no view outlives its vehicle.
        targetTransforms = {nextDashTarget, nextFollowTarget};
        nextDashTarget.reset();
        nextFollowTarget.reset();
    }
    if (curCamID != 0) return;
    // Without a dashboard point (its vehicle gone, or one that has none) the
    // chase view stays; the selection is kept for the next vehicle.
    const bool interior = hasView(0);
    setChase(!interior);
    if (interior && CamSmoothFollow::trackingSwitch && CamSmoothFollow::chaseSwitch) {
        // The world pose: right for a root camera and for a parented one.
        const engine::Transform* dash = targetTransforms[0].get();
        transform()->setPositionAndRotation(dash->position(), dash->rotation());
    }
    // With the chase off nobody else counts an intro shot down: the camera
    // would stay on the intro pose for as long as the interior is selected.
    const CamSmoothFollow* chase = getComponent<CamSmoothFollow>();
    if (!chase || !chase->enabled()) CamSmoothFollow::countDown(engine::Time::deltaTime());
}
