#pragma once
// VehicleNitro: on a vehicle with a rigid body; a key pushes it forwards up
// to a top speed, either as an acceleration every physics step while held
// (Acceleration) or as one velocity change per press (Impulse). At or above
// maxVelocity the key does nothing.

#include "engine/physics/rigidbody.h"
#include "engine/platform/key_code.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class VehicleNitro : public engine::ComponentOf<VehicleNitro> {
public:
    enum class Mode { Acceleration = 0, Impulse = 1 };

    Mode mode = Mode::Acceleration;
    // m/s2 along the body's forward axis (Acceleration) or m/s per press (Impulse).
    float value = 10.0f;
    float maxVelocity = 50.0f;  // m/s
    engine::KeyCode key = engine::KeyCode::N;
    engine::Handle<engine::Rigidbody> m_rigidbody;

    void onEnable() override;
    void update() override;
    void fixedUpdate() override;

private:
    // The push along the body's forward axis, when it is still below the top speed.
    void push(engine::ForceMode forceMode);
};
