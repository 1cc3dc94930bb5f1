// The game camera's per-frame cost: the rig as the city builds it (camera,
// kinematic body, camera effects, chase camera, camera switch on the chase
// view) behind the player's catalogue car driving a curve at speed.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "core/game_manager.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/motorcycle_controller.h"

namespace {

using namespace engine;

// The game camera's own work for one frame with one physics step, chasing the
// player's catalogue car at speed: the chase and tracking of the step, the
// interior/exterior switch and the boost widening of the frame, and the chase
// camera's field of view after all other frame work.
struct ChaseRig {
    CamSmoothFollow* follow = nullptr;
    CameraSwitch* swap = nullptr;
    CamEffects* effects = nullptr;
    ChaseRig() {
        Engine::resetForTests();
        Physics::resetStatics();
        Random::resetStatics();
        const auto prefs = std::filesystem::temp_directory_path() / "citydrive_bench_chase_prefs.sqlite";
        PlayerPrefs::open(prefs);
        PhysicsWorld::install();
        vehicle_catalogue::registerVehicleTemplates();
        car_template::buildFlatTestGround(2000.0f);
        GameObject::create("managers")->addComponent<GameManager>();
        GameManager::setPlayerInGame(true);
        GameObject* camera = GameObject::create("Main Camera");
        camera->addComponent<Camera>()->fieldOfView = 54.4f;
        auto* body = camera->addComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setUseGravity(false);
        effects = camera->addComponent<CamEffects>();
        follow = camera->addComponent<CamSmoothFollow>();
        swap = camera->addComponent<CameraSwitch>();
        swap->startCamera = 1;
        GameObject* car = Object::instantiate(Resources::load("car_1"), {0, 0, -800}, Quaternion::identity());
        car->setActive(true);
        // Up to speed on a gentle curve, so every part of the chase has work to do.
        for (int i = 0; i < 300; ++i) {
            if (Motorcycle_Controller* mc = Motorcycle_Controller::playerCar()) mc->setValues(0.6f, 0.2f, 0, 0);
            Engine::runFrame(0.02f);
        }
    }
};

void BM_ChaseCameraFrame(benchmark::State& s) {
    static ChaseRig rig;
    for (auto _ : s) {
        rig.follow->fixedUpdate();
        rig.swap->update();
        rig.effects->update();
        rig.follow->lateUpdate();
    }
}
BENCHMARK(BM_ChaseCameraFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
