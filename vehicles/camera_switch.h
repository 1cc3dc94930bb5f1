#pragma once
// Camera switching between the chase, dashboard and follow views. Until the
// rig is built it only holds the view points the player's vehicle hands in.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class CameraSwitch : public engine::ComponentOf<CameraSwitch> {
public:
    static engine::Handle<CameraSwitch> Instance;
    static engine::Handle<engine::Transform> nextDashTarget;
    static engine::Handle<engine::Transform> nextFollowTarget;

    void awake() override { Instance = this; }
    // Back to the chase camera (a race ends).
    void gotoMenuCamera() {}

    static void resetStatics() {
        Instance.reset();
        nextDashTarget.reset();
        nextFollowTarget.reset();
    }
};
