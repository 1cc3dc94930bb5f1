#pragma once
// Pooled smoke puffs. Until the effect is built a puff is asked for and
// nothing shows.

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class Puff {
public:
    // A grey (or red) puff at inPos.
    static void makePuff(engine::Vector3 /*inPos*/, bool /*red*/) {}
    // A burst of puffs around a pose (a racer put back on its track).
    static void makePuffBus(engine::Vector3 /*inPos*/, engine::Quaternion /*inRot*/) {}
};
