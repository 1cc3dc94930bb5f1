#pragma once
// TeamArrow: the arrow bobbing over a team vehicle. It bobs on its first
// local position by sinAmplitude metres at sinPeriod radians per second of
// game time, and is held level, facing the world's forward turned by
// spinSpeed x the frame time, whatever the vehicle under it does.

#include "engine/math/vector3.h"
#include "engine/scene/component.h"

class TeamArrow : public engine::ComponentOf<TeamArrow> {
public:
    float sinAmplitude = 1.0f;
    float sinPeriod = 1.0f;
    float spinSpeed = 41.0f;

    void update() override;

private:
    bool started_ = false;
    engine::Vector3 startPosition_;
};
