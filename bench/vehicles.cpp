// BM_FortyCarsFixedStep: one fixed step of 40 basic cars driving circles on the flat test ground:
// the cars' wheel-physics controllers, then the physics step (wheel rays,
// suspension, one library step, contact reports). Every iteration starts from
// the same saved state, so each times the same work. The counters give the
// controllers' and the physics' parts of the step and the controllers' share.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "content/src/vehicles/car_template.h"
#include "content/src/vehicles/vehicle_catalogue.h"
#include "core/game_manager.h"
#include "engine/core/preferences.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "vehicles/cam_effects.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/motorcycle_controller.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/vehicle_controller.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kCars = 40;

struct World {
    std::vector<VehicleController*> cars;
    std::vector<float> state;
    World() {
        Engine::resetForTests();
        Physics::resetStatics();
        Random::resetStatics();
        PhysicsWorld::install();
        car_template::registerCarTemplates();
        car_template::buildFlatTestGround(1000.0f);
        GameObject* original = Resources::load(car_template::kCarTemplate);
        for (int i = 0; i < kCars; ++i) {
            Vector3 at(-105.0f + 30.0f * static_cast<float>(i % 8), 0.0f, -60.0f + 30.0f * static_cast<float>(i / 8));
            GameObject* car = Object::instantiate(original, at, Quaternion::euler(0, 9.0f * i, 0));
            VehicleController* vc = car->getComponent<VehicleController>();
            vc->throttleInput = 0.5f;
            vc->steerInput = 0.4f + 0.1f * static_cast<float>(i % 5);
            cars.push_back(vc);
        }
        // Settle on the suspension and get going.
        for (int i = 0; i < 150; ++i) Engine::runFrame(0.02f);
        state = PhysicsWorld::captureBodies();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_FortyCarsFixedStep(benchmark::State& s) {
    World& w = world();
    PhysicsWorld* physics = PhysicsWorld::install();
    double controllers = 0.0, stepping = 0.0;
    for (auto _ : s) {
        PhysicsWorld::restoreBodies(w.state);
        auto t0 = Clock::now();
        for (VehicleController* vc : w.cars) vc->fixedUpdate();
        auto t1 = Clock::now();
        physics->physicsStep(0.02f);
        physics->contactCallbacks();
        auto t2 = Clock::now();
        double c = std::chrono::duration<double>(t1 - t0).count();
        double p = std::chrono::duration<double>(t2 - t1).count();
        controllers += c;
        stepping += p;
        s.SetIterationTime(c + p);
    }
    double n = static_cast<double>(s.iterations());
    s.counters["controllers_us"] = controllers / n * 1e6;
    s.counters["physics_us"] = stepping / n * 1e6;
    s.counters["controller_share"] = controllers / (controllers + stepping);
}
BENCHMARK(BM_FortyCarsFixedStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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
