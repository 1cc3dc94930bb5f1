/*
 * Hands out pooled effect objects and animates the puffs among them. The static makers take an
 * object, place it and call resetPoolable, which rewinds the animation state; update then advances
 * the phase once per frame until release gives the object back. Phase and wobble count frames,
 * while the lifetime counts game time, so whichever ends first releases the puff. Clearing
 * released_ in resetPoolable is what lets a reused puff run again.
 */
#include "world/puff.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/pool_manager.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "world/flying_cone.h"

namespace {

// An object from the pool, or null when there is none, or when it removed
// itself as it came to life (debris made in the garage).
engine::GameObject* take(const char* name) {
    engine::GameObject* object = PoolManager::make(name);
    return object && !object->destroyed() ? object : nullptr;
}

}  // namespace

float Puff::rVal() { return (engine::Random::value() - 0.5f) * kOffsetRange; }

// Separate statements fix the draw order as x, y, z; the arguments of an ordinary function call
// could be evaluated in any order.
engine::Vector3 Puff::rVec() {
    const float x = rVal();
    const float y = rVal();
    const float z = rVal();
    return {x, y, z};
}

void Puff::makePuff(engine::Vector3 inPos, bool red) {
    engine::GameObject* object = take(red ? "puff_source_red" : "puff_source");
    if (!object) return;
    object->transform()->setPosition(inPos);
    if (GameManager* gm = GameManager::Instance.get()) object->transform()->setParent(gm->transform(), true);
    // Comes after the parenting, so the local scale written by the reset is the one that stays.
    if (Puff* puff = object->getComponent<Puff>()) puff->resetPoolable();
}

void Puff::makeManyPuffs(engine::Vector3 inPos, bool red) {
    for (int i = 0; i < 4; ++i) makePuff(inPos + rVec(), red);
}

void Puff::makePuffBus(engine::Vector3 inPos, engine::Quaternion /*inRotation*/) {
    for (int i = 0; i < 8; ++i) makePuff(inPos + rVec() * 2.0f, false);
}

void Puff::makePuffWide(engine::Vector3 inPos, engine::Vector3 inForwardVector) {
    engine::GameObject* object = take("puff_spin_wide");
    if (!object) return;
    object->transform()->setPosition(inPos);
    if (Puff* puff = object->getComponent<Puff>()) puff->resetPoolable();
    // Must follow resetPoolable, which sets a random yaw and would overwrite this facing.
    object->transform()->setForward(inForwardVector);
}

void Puff::makeCar(engine::Vector3 inPos, engine::Vector3 inDirection, engine::Vector3 inRotation,
                   const std::vector<engine::MaterialPtr>& inMaterials) {
    engine::GameObject* object = take("car_source");
    if (!object) return;
    Puff* puff = object->getComponent<Puff>();
    if (puff) {
        puff->resetPoolable();
        if (engine::Renderer* renderer = puff->subObjectRenderer.get()) renderer->setSharedMaterials(inMaterials);
    }
    object->transform()->setPosition(inPos);
    // Both velocities are overwritten, so debris taken from the pool does not keep the motion of
    // its last use.
    if (auto* body = object->getComponent<engine::Rigidbody>()) {
        body->setVelocity(inDirection);
        body->setAngularVelocity(inRotation);
    }
}

void Puff::makeCone(engine::Vector3 inPos, engine::Vector3 inDirection, engine::Vector3 inRotation) {
    engine::GameObject* object = take("cone_source");
    if (!object) return;
    if (FlyingCone* cone = object->getComponent<FlyingCone>()) cone->doBlip(inPos, inDirection, inRotation);
}

void Puff::resetPoolable() {
    _outScale = m_startScale;
    transform()->setLocalScale(engine::Vector3::one * (_outScale / 100.0f));
    _endTime = engine::Time::time() + m_puffTime;
    transform()->setRotation(engine::Quaternion::euler(0.0f, engine::Random::range(0.0f, 360.0f), 0.0f));
    _velo = 0.0f;
    _counter = 0.0f;
    _initialDistance = m_targetScale - m_startScale;
    _sign = m_targetScale < m_startScale ? -1 : 1;
    // The sign picks the side of the first wobble. With m_rough the scale first swings back toward
    // the start side of the target; without it, it carries on past the target.
    if (!m_rough) _sign = -_sign;
    _finished = false;
    _ticked = false;
    released_ = false;
}

void Puff::release() {
    // Once: the pool takes it back on its next frame, and until then this
    // frame loop still calls it.
    if (released_) return;
    released_ = true;
    PoolManager::unMake(gameObject());
}

void Puff::update() {
    if (released_) return;
    if (engine::Time::time() > _endTime) {
        release();
        return;
    }
    if (!m_doesScale) return;
    engine::Transform* t = transform();
    if (m_isSpinner) {
        const engine::Vector3 e = t->localEulerAngles();
        // Adds deltaTime as degrees, so the puff turns one degree per second, and zeroes pitch and
        // roll.
        t->setLocalEulerAngles({0.0f, e.y + engine::Time::deltaTime(), 0.0f});
    }
    // _finished was set on the previous frame, so the last scale stays for one frame before the
    // release.
    if (_finished) {
        release();
        return;
    }
    if (!_ticked) {
        _counter += m_Speed;
        if (_counter > 90.0f) {
            _velo = m_Speed * 10.0f;
            _counter = 90.0f;
            _ticked = true;
        }
        // The cosine falls from 1 to 0 as the phase goes from 0 to 90 degrees, so the scale runs
        // from start to target. With the defaults, phase 4 gives 0.98 + 0.02 x 0.998, just under
        // 1.0.
        _outScale = m_targetScale - _initialDistance * std::cos(_counter * engine::mathf::Deg2Rad);
    } else {
        _velo *= 0.94f;
        _counter += 2.0f * m_Speed;
        _outScale = m_targetScale + std::cos(_counter * engine::mathf::Deg2Rad) * _velo * static_cast<float>(_sign);
        // 450 is 90 plus one full turn, where the cosine is zero again, so the wobble ends on the
        // target scale without a jump.
        if (_counter >= 450.0f) {
            _counter = 450.0f;
            _finished = true;
        }
    }
    t->setLocalScale(engine::Vector3::one * (_outScale / 100.0f));
}
