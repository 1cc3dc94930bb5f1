#include "vehicles/cam_smooth_follow.h"

#include <cmath>

#include "core/game_manager.h"
#include "engine/math/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

engine::Handle<CamSmoothFollow> CamSmoothFollow::self;
engine::Handle<engine::Rigidbody> CamSmoothFollow::rigidBodyOverride;
engine::Handle<engine::Transform> CamSmoothFollow::nextCenterOfMass;
bool CamSmoothFollow::stuckInWater = false;
bool CamSmoothFollow::newTargetFlag = false;

void CamSmoothFollow::awake() {
    if (!self) self = this;
}

void CamSmoothFollow::start() {
    self = this;
    stuckInWater = false;
}

void CamSmoothFollow::checkForNewTarget() {
    if (!nextCenterOfMass) return;
    target = nextCenterOfMass;
    nextCenterOfMass.reset();
    snapNext_ = true;
}

void CamSmoothFollow::doIntro(engine::GameObject* posObject, engine::GameObject* /*lookObject*/) {
    CamSmoothFollow* camera = self.get();
    if (!camera || !posObject) return;
    // Held on the shot until the intro hands the player's vehicle over.
    camera->target.reset();
    camera->transform()->setPositionAndRotation(posObject->transform()->position(), posObject->transform()->rotation());
}

void CamSmoothFollow::lateUpdate() {
    checkForNewTarget();
    if (newTargetFlag) {
        newTargetFlag = false;
        snapNext_ = true;
    }
    engine::Transform* followed = rigidBodyOverride ? rigidBodyOverride->transform() : target.get();
    if (!followed || !GameManager::playerInGame()) return;

    // Behind the target along its heading, kept level so a tumbling car does
    // not spin the view.
    engine::Vector3 heading = followed->forward();
    heading.y = 0.0f;
    heading = heading.magnitude() > 1e-3f ? heading.normalized() : engine::Vector3::forward;
    const engine::Vector3 focus = followed->position() + engine::Vector3::up * lookHeight;
    engine::Vector3 wanted = followed->position() - heading * followDistance + engine::Vector3::up * followHeight;

    engine::Transform* cam = transform();
    engine::Vector3 at = wanted;
    if (!snapNext_) {
        const float k = 1.0f - std::exp(-followRate * engine::Time::unscaledDeltaTime());
        at = cam->position() + (wanted - cam->position()) * k;
        if (stuckInWater && at.y < cam->position().y) at.y = cam->position().y;
    }
    snapNext_ = false;
    cam->setPosition(at);
    cam->lookAt(focus);
}

void CamSmoothFollow::resetStatics() {
    self.reset();
    rigidBodyOverride.reset();
    nextCenterOfMass.reset();
    stuckInWater = false;
    newTargetFlag = false;
}
