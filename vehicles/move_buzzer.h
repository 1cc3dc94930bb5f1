#pragma once
// A scene decoration that bobs up and down by `factor` metres around where it
// started, once every 2 pi seconds of game time.

#include "engine/math/vector3.h"
#include "engine/scene/component.h"

class MoveBuzzer : public engine::ComponentOf<MoveBuzzer> {
public:
    int factor = 1;
    engine::Vector3 startingPos;

    void start() override;
    void update() override;
};
