#include "world/c_vehicle.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"

void CVehicle::start() {
    CObject::start();
    startWorldRotation_ = transform()->rotation();
}

void CVehicle::ResetObject() {
    CObject::ResetObject();
    transform()->setPositionAndRotation(_startPos, startWorldRotation_);
    if (engine::Rigidbody* body = _body.get()) {
        body->setVelocity(engine::Vector3::zero);
        body->setAngularVelocity(engine::Vector3::zero);
    }
}
