#pragma once
// Camera switching between the chase, dashboard and follow views. Until the
// rig is built it only holds the view points the player's vehicle hands in.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class CameraSwitch : public engine::ComponentOf<CameraSwitch> {
public:
    static engine::Handle<engine::Transform> nextDashTarget;
    static engine::Handle<engine::Transform> nextFollowTarget;
    static engine::Handle<CameraSwitch> Instance;

    // The next camera view (the HUD's camera button).
    void doCameraSwitch() {}

    void awake() override { Instance = this; }

    static void resetStatics() {
        Instance.reset();
        nextDashTarget.reset();
        nextFollowTarget.reset();
    }
};
