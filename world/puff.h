#pragma once
// Puff: a short-lived smoke puff (or a wide spinning puff, or car debris)
// from the pool. At hand-out it takes its start scale, then once per rendered
// frame springs to its target scale (first phase, 90 degrees of phase),
// wobbles about it with a shrinking amplitude (second phase, up to 450) and
// goes back to its pool; its lifetime caps all of it. With the default step
// of 4 the first phase takes 23 frames, the second 45, and the puff is
// released on its 69th frame. Scales are in hundredths of the template's.
//
// The class-wide makers are the one way the game makes these effects; each
// does nothing when the pool cannot hand out an object (the pool logs it).

#include <vector>

#include "core/poolable.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

class Puff : public engine::ComponentOf<Puff, Poolable> {
public:
    // Half the spread of a random offset on each axis (±0.62 m).
    static constexpr float kOffsetRange = 1.24f;

    bool m_doesScale = true;
    bool m_rough = true;
    bool m_isSpinner = false;
    float m_targetScale = 0.98f;
    float m_startScale = 1.0f;
    float m_puffTime = 20.0f;  // s from hand-out
    float m_Speed = 4.0f;      // degrees of phase per frame
    // Takes the materials of car debris (makeCar).
    engine::Handle<engine::Renderer> subObjectRenderer;

    // One puff at the position, under the game manager's object (kept where
    // it is when there is none).
    static void makePuff(engine::Vector3 inPos, bool red);
    // Four puffs, each within ±0.62 of the position on every axis.
    static void makeManyPuffs(engine::Vector3 inPos, bool red);
    // Eight grey puffs within ±1.24; the rotation has no effect.
    static void makePuffBus(engine::Vector3 inPos, engine::Quaternion inRotation);
    // A wide spinning puff facing inForwardVector; not parented.
    static void makePuffWide(engine::Vector3 inPos, engine::Vector3 inForwardVector);
    // Flying debris with the car's materials, thrown with the velocity and spin.
    static void makeCar(engine::Vector3 inPos, engine::Vector3 inDirection, engine::Vector3 inRotation,
                        const std::vector<engine::MaterialPtr>& inMaterials);
    // A flying road cone.
    static void makeCone(engine::Vector3 inPos, engine::Vector3 inDirection, engine::Vector3 inRotation);

    // A random offset: each component (uniform 0..1 - 0.5) x 1.24.
    static engine::Vector3 rVec();
    static float rVal();

    void resetPoolable() override;
    // Restarts the puff; the position has no effect.
    void doPuff(engine::Vector3 inPos) { resetPoolable(); }
    void update() override;

    // The current scale (hundredths) and animation phase (degrees), for tests and effects.
    float outScale() const { return _outScale; }
    float counter() const { return _counter; }
    bool finished() const { return _finished; }

private:
    void release();

    float _initialDistance = 0.0f;
    int _sign = 1;
    float _velo = 1.0f;
    float _counter = 0.0f;
    bool _ticked = false;
    bool _finished = false;
    float _outScale = 1.0f;
    float _endTime = 0.0f;
    bool released_ = false;
};
