#pragma once
// CameraSwitch: on the game camera, beside CamSmoothFollow. It selects the
// interior view (0: the camera sits on the player vehicle's dashboard point,
// the chase off) or the exterior view (1: the chase on), and takes the view
// points of each new player vehicle.
//
// A vehicle without a dashboard point has no interior view: switching skips
// it and the chase stays on. The interior view holds the camera on the point
// only while no intro shot has the chase switches off.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class CameraSwitch : public engine::ComponentOf<CameraSwitch> {
public:
    static engine::Handle<CameraSwitch> Instance;
    // View points handed in by a vehicle that becomes the player's (sendToCamera).
    static engine::Handle<engine::Transform> nextDashTarget;
    static engine::Handle<engine::Transform> nextFollowTarget;

    // Entry 0 the dashboard view point, entry 1 the follow target.
    std::vector<engine::Handle<engine::Transform>> targetTransforms;
    int startCamera = 0;  // selected when the game starts (scene data)
    int curCamID = -1;    // 0 interior, 1 exterior (chase)
    engine::Handle<engine::Transform> originalParent;
    bool gotOriginalParent = false;

    // The next view, wrapping to the first; nothing with no view points.
    void doCameraSwitch();
    // The same; the menus' flag makes no difference.
    void doCameraSwitch(bool fromMenu);
    // The exterior view is selected.
    bool onSecondCamera() const { return curCamID == 1; }
    // The chase back on after a race, with the exterior view selected so the
    // dashboard pose does not fight it.
    void gotoMenuCamera();

    void awake() override;
    void start() override;
    void update() override;

    static void resetStatics();

private:
    void setChase(bool on);
    bool hasView(int id) const;
};
