/*
 * Moves a camera after a motorbike once per frame, once the reload key has been handled. update()
 * gets the bike through targetBike(), which looks the component up once per target, and stops
 * there when none is found. Otherwise Switch picks the path: a usable fixed view gives its
 * position at once and its rotation gradually, and any other value falls through to the follow
 * pose. There a damped yaw gives the direction and AdjustLineOfSight() the distance.
 */
#include "vehicles/bike_camera.h"

#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/time.h"
#include "vehicles/bike_control.h"

using engine::Vector3;
namespace mathf = engine::mathf;

// With three views Switch runs 0, 1, 2, 3, 0. It may equal the list size because fixed views count
// from 1; a number beyond the list goes back to 0.
void BikeCamera::CameraSwitch() {
    const int views = static_cast<int>(cameraSwitchView.size());
    Switch = Switch < views ? Switch + 1 : 0;
}

float BikeCamera::AdjustLineOfSight(Vector3 from, Vector3 direction) const {
    if (lineOfSightMask == 0) return distance;
    engine::RaycastHit hit;
    if (engine::Physics::raycast(from, direction, &hit, distance, lineOfSightMask)) return hit.distance;
    return distance;
}

BikeControl* BikeCamera::targetBike() {
    engine::Transform* t = target.get();
    // The lookup and the warning belong to one target, so a new target is looked up afresh and may
    // be reported once more.
    if (t != checkedTarget_.get()) {
        checkedTarget_ = t;
        bike_ = t ? t->gameObject()->getComponent<BikeControl>() : nullptr;
        reported_ = false;
    }
    if (!bike_ && t && !reported_) {
        reported_ = true;
        engine::Log::warning("BikeCamera: target " + t->gameObject()->name() + " has no BikeControl; the camera stays put");
    }
    return bike_.get();
}

void BikeCamera::update() {
    // A reload through the game manager shows the loading panel and clears
    // the markers and missions, as every scene load must.
    if (engine::Input::getKeyDown(engine::KeyCode::R))
        if (GameManager* game = GameManager::Instance.get()) game->loadScene(engine::SceneManager::activeSceneName());

    BikeControl* bike = targetBike();
    engine::Transform* t = target.get();
    if (!bike || !t) return;
    const float dt = engine::Time::deltaTime();
    // A negative speed or standstill gives 60 degrees, 150 km/h gives 75, and 300 km/h or more
    // gives 90.
    if (auto* camera = getComponent<engine::Camera>())
        camera->fieldOfView = mathf::clamp(bike->speed / 10.0f + 60.0f, 60.0f, 90.0f);
    if (engine::Input::getKeyDown(engine::KeyCode::C)) CameraSwitch();

    engine::Transform* self = transform();
    const int views = static_cast<int>(cameraSwitchView.size());
    if (Switch > 0 && Switch <= views && cameraSwitchView[static_cast<size_t>(Switch - 1)]) {
        const engine::Transform* view = cameraSwitchView[static_cast<size_t>(Switch - 1)].get();
        self->setPosition(view->position());
        // Each frame closes 5 * dt of the remaining turn, a tenth at 0.02 s, while the position
        // above jumps straight to the view.
        self->setRotation(engine::Quaternion::slerp(self->rotation(), view->rotation(), 5.0f * dt));
        return;
    }
    // Follow (also for a view number with no view behind it).
    const float yaw = mathf::smoothDampAngle(self->eulerAngles().y, t->eulerAngles().y, yVelocity, smooth);
    // The rotation must be set before `back` is read from it. Stepping back from `look` along that
    // line keeps the point centred even when the distance is shortened.
    self->setEulerAngles({Angle, yaw, 0.0f});
    const Vector3 look = t->position() + Vector3::up * height;
    const Vector3 back = self->rotation() * Vector3(0.0f, 0.0f, -1.0f);
    self->setPosition(look + back * AdjustLineOfSight(look, back));
}
