#include "world/puff.h"

#include "core/pool_manager.h"
#include "engine/math/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

void Puff::makePuff(engine::Vector3 inPos, bool red) {
    engine::GameObject* puff = PoolManager::make(red ? "puff_source_red" : "puff_source");
    if (!puff) return;
    puff->transform()->setPosition(inPos);
    Puff* p = puff->getComponent<Puff>();
    if (!p) p = puff->addComponent<Puff>();
    p->resetPoolable();
}

void Puff::makeManyPuffs(engine::Vector3 inPos, bool red) {
    constexpr float kSpread = 0.62f;
    for (int i = 0; i < 4; ++i) {
        const engine::Vector3 offset(engine::Random::range(-kSpread, kSpread), engine::Random::range(-kSpread, kSpread),
                                     engine::Random::range(-kSpread, kSpread));
        makePuff(inPos + offset, red);
    }
}

void Puff::makePuffBus(engine::Vector3 inPos, engine::Quaternion /*inRotation*/) {
    for (int i = 0; i < 8; ++i) makePuff(inPos + engine::Random::insideUnitSphere() * 2.0f, false);
}

void Puff::update() {
    age_ += engine::Time::deltaTime();
    transform()->translate(engine::Vector3(0.0f, engine::Time::deltaTime() * 1.5f, 0.0f), engine::Space::World);
    if (age_ >= life) PoolManager::unMake(gameObject());
}
