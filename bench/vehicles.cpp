// One fixed step of 10, 40, 160 and 640 basic cars driving circles on the
// flat test ground: the cars' wheel-physics controllers, then the physics
// step (wheel rays, suspension, one library step, contact reports). Every
// iteration starts from the same saved state, so each times the same work.
// The counters give the controllers' and the physics' parts of the step, the
// controllers' share and the cost per car: a step that grows faster than the
// number of cars shows as a rising per_car_us.
//
// The third puts six basic motorbikes with their riders on the same ground
// (five computer-driven, one the player's) and times each bike's whole
// share of a fixed step and a frame: its model's and its vehicle
// component's physics steps, the physics step, then its model's, vehicle
// component's and rider's frames and the rider's pose. `bike_vs_car` is
// that per bike against six basic cars' fixed step per car, measured in the
// same run; `allocs_per_step` counts the heap allocations of the bikes' own
// work per step once running (the physics world's are counted apart).
//
// The second benchmark gives every car the game's vehicle component (39
// computer-driven, one the player's with the player car layer) and adds
// their work: the vehicle components' physics step before the controllers,
// and one frame of the vehicle components and the car layer. `added_share`
// is that work against the plain step measured in the same iterations.
//
// The fourth gives the scaling as one figure: batches of 40 cars and of 640
// timed one after the other, `per_car_640_vs_40` the median of their per-car
// ratios.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/statistics.h"
#include "content/src/vehicles/bike_template.h"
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
#include "engine/scene/animation.h"
#include "vehicles/bike_animation.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

std::filesystem::path benchStore() {
    return std::filesystem::temp_directory_path() / ("citydrive_bench_vehicles_" + std::to_string(::getpid()));
}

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
            const auto dir = benchStore();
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
    std::filesystem::remove_all(benchStore(), ec);
}
BENCHMARK(BM_FortyVehiclesWithTheGameLayer)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

double median(const std::vector<double>& v) { return bench::percentile(v, 0.5); }

// `cars` basic cars' fixed step (controllers and physics) per car, seconds,
// over `steps` steps from the same saved state.
double carStepPerCar(int cars, int steps) {
    World w(cars);
    PhysicsWorld* physics = PhysicsWorld::install();
    double total = 0.0;
    for (int i = 0; i < steps; ++i) {
        PhysicsWorld::restoreBodies(w.state);
        auto t0 = Clock::now();
        for (VehicleController* vc : w.cars) vc->fixedUpdate();
        physics->physicsStep(0.02f);
        physics->contactCallbacks();
        total += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    Engine::resetForTests();
    return total / steps / static_cast<double>(w.cars.size());
}

struct Bikes {
    std::vector<BikeControl*> bikes;
    std::vector<Motorcycle_Controller*> vehicles;
    std::vector<BikeAnimation*> riders;
    std::vector<Animator*> poses;
    std::vector<float> state;
    Bikes() {
        Engine::resetForTests();
        Physics::resetStatics();
        Random::resetStatics();
        BikeControl::resetStatics();
        Motorcycle_Controller::resetStatics();
        GameManager::resetStatics();
        PhysicsWorld::install();
        std::filesystem::create_directories(benchStore());
        PlayerPrefs::open(benchStore() / "prefs.sqlite");
        GameObject::create("game")->addComponent<GameManager>();
        GameManager::setPlayerInGame(true);
        CarMain::accelerometerControls = false;
        car_template::buildFlatTestGround(1000.0f);
        bike_template::registerBikeTemplates();
        GameObject* original = Resources::load(bike_template::kBikeTemplate);
        for (int i = 0; i < 6; ++i) {
            GameObject* copy = Object::instantiate(original, {-75.0f + 30.0f * static_cast<float>(i), 0.0f, 0.0f},
                                                   Quaternion::euler(0, 15.0f * i, 0));
            BikeControl* bike = copy->getComponent<BikeControl>();
            Motorcycle_Controller* mc = copy->getComponent<Motorcycle_Controller>();
            // The first is the player's; the rest drive circles on the AI input block.
            bike->isAI = mc->isAI = i != 0;
            bike->AI_ACCEL = 0.6f;
            bike->AI_STEER = 0.3f + 0.1f * static_cast<float>(i % 4);
            copy->setActive(true);
            bikes.push_back(bike);
            vehicles.push_back(mc);
            riders.push_back(copy->getComponent<BikeAnimation>());
            poses.push_back(copy->transform()->find("Rider")->gameObject()->getComponent<Animator>());
        }
        bikes[0]->setKey("forward", true, false);
        bikes[0]->setKey("right", true, false);
        // Settle on the suspension, get going and round the first bends.
        for (int i = 0; i < 200; ++i) Engine::runFrame(0.02f);
        state = PhysicsWorld::captureBodies();
    }
};

// The machine's load drifts: each iteration times a batch of the cars and
// then one of the bikes, and the counters take the median of the batches.
void BM_SixBikesAgainstSixCars(benchmark::State& s) {
    constexpr int kSteps = 400;
    std::vector<double> ratios, perBikes, perCars, layers;
    long long ownAllocations = 0, physicsAllocations = 0, measured = 0;
    for (auto _ : s) {
        const double perCar = carStepPerCar(6, kSteps);
        Bikes w;
        PhysicsWorld* physics = PhysicsWorld::install();
        double own = 0.0, stepping = 0.0;
        for (int k = 0; k < kSteps; ++k) {
            PhysicsWorld::restoreBodies(w.state);
            const long long a0 = bench::allocationCount();
            auto t0 = Clock::now();
            for (size_t i = 0; i < w.bikes.size(); ++i) {
                w.bikes[i]->fixedUpdate();
                w.vehicles[i]->fixedUpdate();
            }
            auto t1 = Clock::now();
            const long long a1 = bench::allocationCount();
            physics->physicsStep(0.02f);
            physics->contactCallbacks();
            auto t2 = Clock::now();
            const long long a2 = bench::allocationCount();
            for (size_t i = 0; i < w.bikes.size(); ++i) {
                w.bikes[i]->update();
                w.vehicles[i]->update();
                w.riders[i]->update();
                w.poses[i]->sample(0.02f);
            }
            auto t3 = Clock::now();
            const long long a3 = bench::allocationCount();
            ownAllocations += (a1 - a0) + (a3 - a2);
            physicsAllocations += a2 - a1;
            own += std::chrono::duration<double>(t1 - t0).count() + std::chrono::duration<double>(t3 - t2).count();
            stepping += std::chrono::duration<double>(t2 - t1).count();
        }
        measured += kSteps;
        const double bikes = static_cast<double>(w.bikes.size());
        const double perBike = (own + stepping) / kSteps / bikes;
        perBikes.push_back(perBike);
        perCars.push_back(perCar);
        layers.push_back(own / kSteps / bikes);
        ratios.push_back(perBike / perCar);
        s.SetIterationTime(perBike * bikes);
        Engine::resetForTests();
    }
    s.counters["per_bike_us"] = median(perBikes) * 1e6;
    s.counters["bike_layer_us"] = median(layers) * 1e6;
    s.counters["per_car_us"] = median(perCars) * 1e6;
    s.counters["bike_vs_car"] = median(ratios);
    s.counters["allocs_per_step"] = static_cast<double>(ownAllocations) / static_cast<double>(measured);
    s.counters["physics_allocs_per_step"] = static_cast<double>(physicsAllocations) / static_cast<double>(measured);
    std::error_code ec;
    std::filesystem::remove_all(benchStore(), ec);
}
BENCHMARK(BM_SixBikesAgainstSixCars)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(11);

// The scaling of the fixed step, 640 cars against 40, as a ratio the
// machine's drifting load cannot fake: each iteration times a batch of 40
// cars and then one of 640 within a few seconds, and the counters take the
// median of the batches' ratios.
void BM_SixHundredFortyAgainstForty(benchmark::State& s) {
    std::vector<double> ratios, forty, many;
    for (auto _ : s) {
        const double perCar40 = carStepPerCar(40, 400);
        const double perCar640 = carStepPerCar(640, 40);
        forty.push_back(perCar40);
        many.push_back(perCar640);
        ratios.push_back(perCar640 / perCar40);
        s.SetIterationTime(perCar640 * 640.0);
    }
    s.counters["per_car_40_us"] = median(forty) * 1e6;
    s.counters["per_car_640_us"] = median(many) * 1e6;
    s.counters["per_car_640_vs_40"] = median(ratios);
}
BENCHMARK(BM_SixHundredFortyAgainstForty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(9);

}  // namespace
