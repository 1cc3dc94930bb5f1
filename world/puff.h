#pragma once
// Pooled smoke puffs. Until the effect is built a puff is asked for and
// nothing shows.

#include "engine/math/vector3.h"

class Puff {
public:
    // A grey (or red) puff at inPos.
    static void makePuff(engine::Vector3 /*inPos*/, bool /*red*/) {}
};
