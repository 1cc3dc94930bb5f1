#pragma once
// Smoke puffs from the pool. Until the pooled effects are built a puff only
// rises for a moment before it goes back to its pool.

#include "core/poolable.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class Puff : public engine::ComponentOf<Puff, Poolable> {
public:
    // One pooled puff at the position ("puff_source", or "puff_source_red").
    static void makePuff(engine::Vector3 inPos, bool red);
    // Four puffs, each within 0.62 of the position on every axis.
    static void makeManyPuffs(engine::Vector3 inPos, bool red);
    // Eight grey puffs scattered up to 2 m about the position (a racer put
    // back on its track); the rotation is not used.
    static void makePuffBus(engine::Vector3 inPos, engine::Quaternion inRotation);

    // Seconds of game time a puff shows.
    float life = 0.6f;

    void resetPoolable() override { age_ = 0.0f; }
    void update() override;

private:
    float age_ = 0.0f;
};
