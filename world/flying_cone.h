#pragma once
// FlyingCone: a road cone knocked into the air. Once per rendered frame it
// falls (velocity in world units per frame, gravity 0.1 per second of frame
// time), turns by its per-frame rotation, shrinks, and after m_TimeoutTime
// goes back to its pool.

#include "core/poolable.h"
#include "engine/math/vector3.h"

class FlyingCone : public engine::ComponentOf<FlyingCone, Poolable> {
public:
    float m_TimeoutTime = 5.0f;  // s

    void resetPoolable() override {}
    // Sets it flying from inPos.
    void doBlip(engine::Vector3 inPos, engine::Vector3 inVelocity, engine::Vector3 inRotation);
    void update() override;

    engine::Vector3 velocity() const { return _velocity; }

private:
    engine::Vector3 _velocity;  // world units per frame
    engine::Vector3 _rotation;  // degrees per frame about the local axes
    float _endTime = 0.0f;
    // Its own Euler angles, added to every frame: reading them back from the
    // rotation may give another triple of the same pose, and adding to that
    // would make the spin jump.
    engine::Vector3 euler_;
    bool released_ = false;
};
