// One fixed step of 40 basic cars driving circles on the flat test ground:
// the cars' wheel-physics controllers, then the physics step (wheel rays,
// suspension, one library step, contact reports). Every iteration starts from
// the same saved state, so each times the same work. The counters give the
// controllers' and the physics' parts of the step and the controllers' share.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "content/src/vehicles/car_template.h"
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

}  // namespace
