// A race step in the real game: the city booted through the executable's own
// start-up (headless, seed 7), race 7 (the figure eight) started the way the
// select's buttons start it, and six racers 20 s in with the player's car
// under the test autodriver. Then 500 consecutive fixed steps, one per frame
// of 0.02 s, each timed in parts:
//
//   racers_us     the six racers' physics step and frame (the director's
//                 positions ride on the player's racer)
//   vehicles_us   the six vehicle components, car controllers and the
//                 player's car layer
//   physics_us    the physics system's step and contact reports
//   step_us       the whole step: the above and the rest of the frame
//   racers_share, step_share   against the 20 ms of a fixed step
//   allocs_per_step            allocations in the racers' work (a counting
//                              operator new); step_allocs those of the whole step
//
// The racers, vehicles and car layer are switched off for the engine and
// called here in the engine's order (vehicles, racers, then the world's
// step; frames after it), so each part is timed alone.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine_system.h"
#include "engine/scene/frame_loop.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "tests/support/auto_driver.h"
#include "tests/support/game_harness.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRace = 7;
constexpr int kSteps = 500;
constexpr double kStepBudgetUs = 20000.0;

double microseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// Stopwatch systems on either side of the physics system.
struct PhysicsClock {
    Clock::time_point began;
    double total = 0.0;
};
class ClockStart : public engine::EngineSystem {
public:
    explicit ClockStart(PhysicsClock& c) : clock_(c) {}
    const char* name() const override { return "bench clock start"; }
    void physicsStep(float) override { clock_.began = Clock::now(); }
    void contactCallbacks() override { clock_.began = Clock::now(); }

private:
    PhysicsClock& clock_;
};
class ClockStop : public engine::EngineSystem {
public:
    explicit ClockStop(PhysicsClock& c) : clock_(c) {}
    const char* name() const override { return "bench clock stop"; }
    void physicsStep(float) override { clock_.total += microseconds(clock_.began, Clock::now()); }
    void contactCallbacks() override { clock_.total += microseconds(clock_.began, Clock::now()); }

private:
    PhysicsClock& clock_;
};

struct Racer {
    engine::Handle<Competitor> racer;
    engine::Handle<Motorcycle_Controller> vehicle;
    engine::Handle<VehicleController> controller;
    engine::Handle<CarMain> layer;
};

void BM_RaceStep(benchmark::State& state) {
    engine::Log::setConsoleOutput(false);
    citydrive_test::GameHarness game;
    if (!game.bootToGarage()) {
        state.SkipWithError("the game did not boot to the garage");
        return;
    }
    engine::PlayerPrefs::setInt("raceunlockedx_" + std::to_string(kRace), 1);
    if (!game.startRace(kRace)) {
        state.SkipWithError("the race did not start");
        return;
    }
    RaceHandler* race = RaceManager::currentRace.get();
    citydrive_test::AutoDriver driver(game);
    driver.followRace();
    driver.driveUntil([&] { return race->myState == RaceHandler::RaceState::PLAYING; }, 600);
    driver.drive(20 * 60);

    std::vector<Racer> racers;
    for (const auto& h : race->spawnedCars) {
        Motorcycle_Controller* mc = h.get();
        if (!mc) continue;
        Racer r{mc->competitor, mc, mc->_vControl, mc->_carMain};
        for (engine::Component* c : {static_cast<engine::Component*>(r.racer.get()), static_cast<engine::Component*>(mc),
                                     static_cast<engine::Component*>(r.controller.get()),
                                     static_cast<engine::Component*>(r.layer.get())})
            if (c) c->setEnabled(false);
        racers.push_back(r);
    }
    PhysicsClock physics;
    if (engine::PhysicsWorld* world = engine::Engine::findSystem<engine::PhysicsWorld>()) {
        engine::Engine::removeSystem(world);
        engine::Engine::addSystem(std::make_unique<ClockStart>(physics));
        engine::PhysicsWorld::install();
        engine::Engine::addSystem(std::make_unique<ClockStop>(physics));
    }

    double racersUs = 0.0, vehiclesUs = 0.0, stepUs = 0.0;
    long long racerAllocs = 0, stepAllocs = 0;
    for (auto _ : state) {
        driver.step();
        const long long allocsBefore = bench::allocationCount();
        const auto t0 = Clock::now();
        for (const Racer& r : racers) {
            if (Motorcycle_Controller* mc = r.vehicle.get()) mc->fixedUpdate();
            if (VehicleController* vc = r.controller.get()) vc->fixedUpdate();
        }
        const auto t1 = Clock::now();
        long long a = bench::allocationCount();
        for (const Racer& r : racers)
            if (Competitor* c = r.racer.get()) c->fixedUpdate();
        racerAllocs += bench::allocationCount() - a;
        const auto t2 = Clock::now();
        game.tick(0.02f);
        const auto t3 = Clock::now();
        a = bench::allocationCount();
        for (const Racer& r : racers)
            if (Competitor* c = r.racer.get()) c->update();
        racerAllocs += bench::allocationCount() - a;
        const auto t4 = Clock::now();
        for (const Racer& r : racers) {
            if (Motorcycle_Controller* mc = r.vehicle.get()) mc->update();
            if (CarMain* layer = r.layer.get()) layer->update();
        }
        const auto t5 = Clock::now();
        stepAllocs += bench::allocationCount() - allocsBefore;
        racersUs += microseconds(t1, t2) + microseconds(t3, t4);
        vehiclesUs += microseconds(t0, t1) + microseconds(t4, t5);
        const double step = microseconds(t0, t5);
        stepUs += step;
        state.SetIterationTime(step * 1e-6);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["racers_us"] = racersUs / n;
    state.counters["vehicles_us"] = vehiclesUs / n;
    state.counters["physics_us"] = physics.total / n;
    state.counters["step_us"] = stepUs / n;
    state.counters["racers_share"] = racersUs / n / kStepBudgetUs;
    state.counters["step_share"] = stepUs / n / kStepBudgetUs;
    state.counters["allocs_per_step"] = static_cast<double>(racerAllocs) / n;
    state.counters["step_allocs"] = static_cast<double>(stepAllocs) / n;
    state.counters["racers"] = static_cast<double>(racers.size());
}
BENCHMARK(BM_RaceStep)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
