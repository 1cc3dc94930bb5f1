// One fixed step of 10, 40, 160 and 640 basic cars driving circles on the
// flat test ground: the cars' wheel-physics controllers, then the physics
// step (wheel rays, suspension, one library step, contact reports). Every
// iteration starts from the same saved state, so each times the same work.
// The counters give the controllers' and the physics' parts of the step, the
// controllers' share and the cost per car: a step that grows faster than the
// number of cars shows as a rising per_car_us.
//
// The second benchmark gives every car the game's vehicle component (39
// computer-driven, one the player's with the player car layer) and adds
// their work: the vehicle components' physics step before the controllers,
// and one frame of the vehicle components and the car layer. `added_share`
// is that work against the plain step measured in the same iterations.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "content/src/vehicles/car_template.h"
#include "core/game_manager.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

struct World {
    std::vector<VehicleController*> cars;
    std::vector<Motorcycle_Controller*> vehicles;
    CarMain* player = nullptr;
    std::vector<float> state;
    explicit World(int count, bool gameLayer = false) {
        Engine::resetForTests();
        Physics::resetStatics();
        Random::resetStatics();
        PhysicsWorld::install();
        car_template::registerCarTemplates();
        car_template::buildFlatTestGround(1000.0f);
        GameObject* original = Resources::load(car_template::kCarTemplate);
        // Rows of 30 m squares, as square a block as the count allows.
        int columns = 1;
        while (columns * columns < count) ++columns;
        const float half = 15.0f * static_cast<float>(columns - 1);
        for (int i = 0; i < count; ++i) {
            Vector3 at(-half + 30.0f * static_cast<float>(i % columns), 0.0f,
                       -half + 30.0f * static_cast<float>(i / columns));
            GameObject* car = Object::instantiate(original, at, Quaternion::euler(0, 9.0f * i, 0));
            VehicleController* vc = car->getComponent<VehicleController>();
            vc->throttleInput = 0.5f;
            vc->steerInput = 0.4f + 0.1f * static_cast<float>(i % 5);
            cars.push_back(vc);
            if (gameLayer) {
                auto* mc = car->addComponent<Motorcycle_Controller>();
                mc->isAI = i != 0;
                if (i == 0) player = car->addComponent<CarMain>();
                vehicles.push_back(mc);
            }
        }
        if (gameLayer) {
            // The game manager counts plays in the store: a store of the
            // bench's own, never the player's.
            const auto dir = std::filesystem::temp_directory_path() / ("citydrive_bench_vehicles_" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            PlayerPrefs::open(dir / "prefs.sqlite");
            GameObject::create("game")->addComponent<GameManager>();
            GameManager::setPlayerInGame(true);
        }
        // Settle on the suspension and get going.
        for (int i = 0; i < 150; ++i) Engine::runFrame(0.02f);
        state = PhysicsWorld::captureBodies();
    }
};

World& gameWorld() {
    static World w(40, true);
    return w;
}

void BM_CarsFixedStep(benchmark::State& s) {
    World w(static_cast<int>(s.range(0)));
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
    s.counters["per_car_us"] = (controllers + stepping) / n * 1e6 / static_cast<double>(w.cars.size());
    Engine::resetForTests();
}
BENCHMARK(BM_CarsFixedStep)->ArgName("cars")->Arg(10)->Arg(40)->Arg(160)->Arg(640)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_FortyVehiclesWithTheGameLayer(benchmark::State& s) {
    World& w = gameWorld();
    PhysicsWorld* physics = PhysicsWorld::install();
    double plain = 0.0, layer = 0.0;
    for (auto _ : s) {
        PhysicsWorld::restoreBodies(w.state);
        auto t0 = Clock::now();
        for (Motorcycle_Controller* mc : w.vehicles) mc->fixedUpdate();
        auto t1 = Clock::now();
        for (VehicleController* vc : w.cars) vc->fixedUpdate();
        physics->physicsStep(0.02f);
        physics->contactCallbacks();
        auto t2 = Clock::now();
        for (Motorcycle_Controller* mc : w.vehicles) mc->update();
        w.player->update();
        auto t3 = Clock::now();
        double added = std::chrono::duration<double>(t1 - t0).count() + std::chrono::duration<double>(t3 - t2).count();
        double step = std::chrono::duration<double>(t2 - t1).count();
        layer += added;
        plain += step;
        s.SetIterationTime(added + step);
    }
    double n = static_cast<double>(s.iterations());
    s.counters["plain_step_us"] = plain / n * 1e6;
    s.counters["game_layer_us"] = layer / n * 1e6;
    s.counters["added_share"] = layer / plain;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("citydrive_bench_vehicles_" + std::to_string(::getpid())), ec);
}
BENCHMARK(BM_FortyVehiclesWithTheGameLayer)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
