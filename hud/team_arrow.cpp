/*
 * Bobs the arrow about the local position captured on its first update, so it must be placed
 * before that; the spin then overwrites its world rotation each frame.
 */
#include "hud/team_arrow.h"

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

void TeamArrow::update() {
    engine::Transform* t = transform();
    if (!started_) {
        started_ = true;
        startPosition_ = t->localPosition();
    }
    const float time = engine::Time::time();
    t->setLocalPosition(startPosition_ + engine::Vector3::up * (engine::mathf::sin(time * sinPeriod) * sinAmplitude));
    t->setRotation(engine::Quaternion::euler(0.0f, spinSpeed * engine::Time::deltaTime(), 0.0f));
}
