#pragma once
// WheelSkidmarks: on a wheel collider's object. Every physics step while the
// wheel slips sideways faster than startSlipValue it lays a mark through the
// scene's skid-mark renderer, joined to its last one into a strip; a wheel
// that stops slipping or leaves the ground ends its strip.
//
// Without a renderer in the scene it logs once at start and draws nothing;
// a root without a rigid body marks at the contact point itself.

#include "engine/physics/wheel_collider.h"
#include "engine/render/skid_marks.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class WheelSkidmarks : public engine::ComponentOf<WheelSkidmarks> {
public:
    engine::Handle<engine::GameObject> skidCaller;  // the root of the hierarchy, taken at start
    float startSlipValue = 4.0f;                    // m/s of sideways slip
    engine::Handle<engine::SkidMarks> skidmarks;    // found in the scene at start
    int lastSkidmark = -1;                          // -1 starts a new strip
    engine::Handle<engine::WheelCollider> wheel_col;

    void start() override;
    void fixedUpdate() override;

    static void resetStatics() { sceneMarks_.reset(); }

private:
    // The renderer the last wheel found: every wheel of every car starts by
    // looking for it, and the look walks the whole scene (a car coming into
    // the garage or 40 traffic cars spawning would walk it once per wheel).
    static engine::Handle<engine::SkidMarks> sceneMarks_;
};
