#pragma once
// QuickCone: a road cone standing in a lane. The player's car running into
// its trigger knocks it flying (a pooled FlyingCone) and the placed cone is
// gone for the rest of the scene; a computer-driven car leaves it standing.

#include "engine/scene/component.h"

class QuickCone : public engine::ComponentOf<QuickCone> {
public:
    void onTriggerEnter(engine::Collider* other) override;
    // 0.5 minus a uniform random value.
    static float rv();

private:
    // A car with two colliders enters twice in one step; the cone acts once.
    bool hit_ = false;
};
