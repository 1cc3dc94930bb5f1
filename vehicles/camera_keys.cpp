#include "vehicles/camera_keys.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_fix_to.h"
#include "vehicles/camera_math.h"
#include "vehicles/camera_switch.h"
#include "vehicles/car_main.h"
#include "vehicles/copy_to_screen_rt.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/scene_cameras.h"

using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The drone hangs this far behind the car as well as above it, so it looks
// down at the car at a slant and its look direction never runs parallel to up.
constexpr float kDroneBehind = 4.0f;
// Degrees: the orbit starts at least this far above the car's level.
constexpr float kOrbitLowest = 12.0f;

bool readsMovementKeys(CameraKeys::View v) { return v == CameraKeys::View::Drone || v == CameraKeys::View::Free; }

}  // namespace

void CameraKeys::update() {
    const bool playing = GameManager::playerInGame();
    // Leaving play (the garage, the level select) ends the view; the screens
    // decide about the game camera. The level select leaves the player in the
    // game, so its own flag counts too.
    if (view_ != View::Game && (!playing || StateManager::_carSelectOpen || StateManager::_controlSelectOpen)) {
        hide();
        view_ = View::Game;
    }
    if (playing && StateManager::allClear()) {
        if (Input::getKeyDown(KeyCode::C) || Input::getKeyDown("joystick button 3"))
            if (CameraSwitch* rig = CameraSwitch::Instance.get()) rig->doCameraSwitch();
        if (Input::getKeyDown(KeyCode::V)) nextView();
        if (Input::getKeyDown(KeyCode::B)) toggleNegative();
    }
    if (view_ == View::Game) return;

    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!car || !views[static_cast<int>(view_)] || car->gameObject() != spectated_.get()) {
        // The car (or the view) went: the views aimed at it have nothing to show.
        endView();
        return;
    }
    // The screens switch the game camera on when play resumes; one camera draws.
    if (auto* game = getComponent<engine::Camera>(); game && game->enabled()) game->setEnabled(false);
    if (readsMovementKeys(view_)) car->setValues(0.0f, 0.0f, 0.0f, 1.0f);
}

void CameraKeys::nextView() {
    const int from = static_cast<int>(view_);
    hide();
    for (int i = from + 1; i < kViewCount; ++i) {
        if (show(static_cast<View>(i))) {
            view_ = static_cast<View>(i);
            return;
        }
    }
    endView();
}

void CameraKeys::endView() {
    hide();
    view_ = View::Game;
    if (GameManager::playerInGame())
        if (auto* game = getComponent<engine::Camera>()) game->setEnabled(true);
}

void CameraKeys::toggleNegative() {
    if (view_ == View::Game) return;
    negative_ = !negative_;
    if (GameObject* go = views[static_cast<int>(view_)].get())
        if (auto* overlay = go->getComponent<CopyToScreenRT>()) overlay->setEnabled(negative_);
}

void CameraKeys::hide() {
    if (view_ != View::Game)
        if (GameObject* go = views[static_cast<int>(view_)].get()) go->setActive(false);
    holdCar(false);
    spectated_.reset();
}

void CameraKeys::holdCar(bool hold) {
    if (!hold) {
        if (CarMain* layer = heldLayer_.get()) layer->setEnabled(true);
        heldLayer_.reset();
        return;
    }
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    CarMain* layer = car ? car->getComponent<CarMain>() : nullptr;
    if (layer && layer->enabled()) {
        layer->setEnabled(false);
        heldLayer_ = layer;
    }
}

bool CameraKeys::show(View v) {
    GameObject* go = views[static_cast<int>(v)].get();
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    if (!go || !car) return false;
    Transform* carT = car->transform();
    const Transform* game = transform();
    Transform* t = go->transform();
    // Every view starts where the game camera is, unless it has a place of its own.
    t->setPositionAndRotation(game->position(), game->rotation());

    switch (v) {
        case View::Orbit: {
            auto* orbit = go->getComponent<CamMouseOrbit>();
            if (!orbit) return false;
            orbit->target = carT;
            // From where the game camera sees the car, raised to look down on
            // it a little: the orbit centre is the car's root, on the road.
            const Vector3 look = carT->position() - game->position();
            const float flat = Vector3(look.x, 0.0f, look.z).magnitude();
            orbit->x = std::atan2(look.x, look.z) * engine::mathf::Rad2Deg;
            orbit->y = engine::mathf::clamp(std::atan2(-look.y, flat) * engine::mathf::Rad2Deg, kOrbitLowest,
                                            orbit->yMaxLimit);
            orbit->distance = engine::mathf::clamp(look.magnitude(), orbit->distMinLimit, orbit->distMaxLimit);
            orbit->dist = orbit->distance;
            t->setPositionAndRotation(carT->position() + Quaternion::euler(orbit->y, orbit->x, 0.0f) *
                                                             Vector3(0.0f, 0.0f, -orbit->dist),
                                      Quaternion::euler(orbit->y, orbit->x, 0.0f));
            break;
        }
        case View::Follow: {
            auto* follow = go->getComponent<CamSmoothLookAtFromPos>();
            const CarMain* layer = car->getComponent<CarMain>();
            if (!follow || !layer || !layer->followTarget) return false;
            follow->pos = layer->followTarget;
            follow->target = carT;
            break;
        }
        case View::Rear: {
            auto* pin = go->getComponent<CamFixTo>();
            Transform* mount = carT->find("rear_mount");
            if (!pin || !mount) return false;
            pin->Pos = mount;
            t->setPositionAndRotation(mount->position(), mount->rotation());
            break;
        }
        case View::Drone: {
            auto* drone = go->getComponent<CamSmoothLookAt>();
            if (!drone) return false;
            drone->target = carT;
            Vector3 back = carT->forward();
            back.y = 0.0f;
            back = back.magnitude() > 1e-3f ? back.normalized() : Vector3::forward;
            const Vector3 at = carT->position() + Vector3::up * droneHeight - back * kDroneBehind;
            t->setPositionAndRotation(at, Quaternion::lookRotation(carT->position() - at));
            break;
        }
        case View::Free:
            if (!go->getComponent<CamFreeView>()) return false;
            break;
        case View::Game:
            return false;
    }
    // The view draws as the game camera does (over the sky camera, the sky
    // layer left to it, the same lens), so only the point of view changes.
    auto* own = go->getComponent<engine::Camera>();
    if (const auto* gameCamera = getComponent<engine::Camera>(); own && gameCamera) {
        own->fieldOfView = gameCamera->fieldOfView;
        own->nearClipPlane = gameCamera->nearClipPlane;
        own->farClipPlane = gameCamera->farClipPlane;
        own->clearFlags = gameCamera->clearFlags;
        own->backgroundColor = gameCamera->backgroundColor;
        own->cullingMask = gameCamera->cullingMask;
        own->depth = gameCamera->depth;
    }
    go->setActive(true);
    if (auto* overlay = go->getComponent<CopyToScreenRT>()) overlay->setEnabled(negative_);
    spectated_ = car->gameObject();
    if (readsMovementKeys(v)) holdCar(true);
    if (auto* gameCamera = getComponent<engine::Camera>()) gameCamera->setEnabled(false);
    return true;
}
