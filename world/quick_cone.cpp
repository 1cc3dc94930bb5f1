/*
 * Swaps a standing cone for a flying one when a car not driven by the computer enters its trigger:
 * it draws a random throw, passes it to Puff::makeCone and destroys itself.
 */
#include "world/quick_cone.h"

#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/puff.h"

float QuickCone::rv() { return 0.5f - engine::Random::value(); }

void QuickCone::onTriggerEnter(engine::Collider* other) {
    if (hit_ || !other) return;
    Motorcycle_Controller* car = Motorcycle_Controller::getMCFromParent(other->transform());
    if (!car || car->isAI) return;
    hit_ = true;
    float r[6];
    for (float& v : r) v = engine::Random::value();
    // In world axes, whatever the car's heading.
    const engine::Vector3 direction((0.5f - r[0]) * 0.0248f - 0.1248f, (0.5f - r[1]) * 0.0248f + 0.1f,
                                    (0.5f - r[2]) * 0.0248f - 0.084f);
    const engine::Vector3 rotation((0.5f - r[3]) * 0.5f, (0.5f - r[4]) * 0.5f, (0.5f - r[5]) * 0.5f);
    Puff::makeCone(transform()->position(), direction, rotation);
    engine::Object::destroy(gameObject());
}
