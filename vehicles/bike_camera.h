#pragma once
// BikeCamera: a simple follow camera for a motorbike, for scenes that place
// one on a camera (the game's own rig is CamSmoothFollow with CameraSwitch;
// nothing in the game places this). It follows behind and above its target
// with a damped yaw and a line-of-sight check, or stands at one of a list of
// fixed views; C steps through them, R reloads the scene through the game
// manager (with its loading panel), and the field of view widens with speed.
//
// A target without a BikeControl is logged once and the camera stays put.

#include <cstdint>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class BikeControl;

class BikeCamera : public engine::ComponentOf<BikeCamera> {
public:
    engine::Handle<engine::Transform> target;  // the bike
    float smooth = 0.3f;    // s, the yaw's smoothing time
    float distance = 5.0f;  // m behind
    float height = 1.0f;    // m above the bike, the point looked at
    float Angle = 20.0f;    // degrees of pitch
    std::vector<engine::Handle<engine::Transform>> cameraSwitchView;  // fixed views
    uint32_t lineOfSightMask = 0;  // empty: the distance is never shortened
    float yVelocity = 0.0f;
    int Switch = 0;  // 0 follow, n fixed view n (1-based)

    // The next view, back to the follow view after the last.
    void CameraSwitch();
    void putCameraOnLoopView() { Switch = 4; }
    void removeCameraFromViewLoop() { Switch = 0; }
    // Distance to the first hit along `direction` from `from`, up to `distance`.
    float AdjustLineOfSight(engine::Vector3 from, engine::Vector3 direction) const;

    void update() override;

private:
    BikeControl* targetBike();
    engine::Handle<engine::Transform> checkedTarget_;
    engine::Handle<BikeControl> bike_;
    bool reported_ = false;
};
