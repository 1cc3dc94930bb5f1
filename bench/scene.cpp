// Cost of the frame loop with many ticking objects, and of resolving handles.

#include <benchmark/benchmark.h>

#include "engine/scene/frame_loop.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

namespace {

// Times whole engine frames over 10,000 ticking components, then single lookups: a handle to a
// live component, a handle whose object is gone, and a component found by type. The engine's state
// is global, so each benchmark resets it before building its scene and again after its loop;
// otherwise leftover objects would tick in the next one's frames. Building the scene stays outside
// the timed loop.
class Ticker : public engine::ComponentOf<Ticker> {
public:
    float t = 0.0f;
    void update() override { t += engine::Time::deltaTime(); }
};

void BM_FrameWithTickingObjects(benchmark::State& state) {
    engine::Engine::resetForTests();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine::GameObject::create("ticker")->addComponent<Ticker>();
    // Run untimed, so that first-frame work does not count towards the per-frame cost.
    engine::Engine::runFrame(1.0f / 60.0f);  // start
    for (auto _ : state) engine::Engine::runFrame(1.0f / 60.0f);
    // Counts one item per object per frame: 100 iterations over 10,000 objects give 1,000,000
    // items, so the reported rate is in object updates.
    state.SetItemsProcessed(state.iterations() * n);
    engine::Engine::resetForTests();
}
BENCHMARK(BM_FrameWithTickingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same objects with a fixed-step callback as well (two fixed steps per 1/30 s frame).
class FixedTicker : public engine::ComponentOf<FixedTicker> {
public:
    float t = 0.0f;
    // Both callbacks add to the same t, so it is only a small piece of work, not a clock.
    void fixedUpdate() override { t += engine::Time::deltaTime(); }
    void update() override { t += engine::Time::deltaTime(); }
};

void BM_FrameWithFixedSteps(benchmark::State& state) {
    engine::Engine::resetForTests();
    for (int i = 0; i < 10000; ++i) engine::GameObject::create("ticker")->addComponent<FixedTicker>();
    engine::Engine::runFrame(0.0f);
    for (auto _ : state) engine::Engine::runFrame(0.04f);
    engine::Engine::resetForTests();
}
BENCHMARK(BM_FrameWithFixedSteps)->Unit(benchmark::kMicrosecond);

void BM_ResolveHandle(benchmark::State& state) {
    engine::Engine::resetForTests();
    engine::GameObject* go = engine::GameObject::create("target");
    engine::Handle<Ticker> h(go->addComponent<Ticker>());
    for (auto _ : state) {
        Ticker* t = h.get();
        // Keeps the compiler from dropping a lookup whose result is otherwise unused.
        benchmark::DoNotOptimize(t);
    }
    engine::Engine::resetForTests();
}
BENCHMARK(BM_ResolveHandle);

void BM_ResolveEmptiedHandle(benchmark::State& state) {
    engine::Engine::resetForTests();
    engine::GameObject* go = engine::GameObject::create("target");
    engine::Handle<engine::GameObject> h(go);
    // Destroyed before the loop, so every pass tests a handle that has outlived its target; go
    // must not be used after this.
    engine::Object::destroyImmediate(go);
    for (auto _ : state) {
        bool alive = static_cast<bool>(h);
        benchmark::DoNotOptimize(alive);
    }
    engine::Engine::resetForTests();
}
BENCHMARK(BM_ResolveEmptiedHandle);

void BM_GetComponent(benchmark::State& state) {
    engine::Engine::resetForTests();
    engine::GameObject* go = engine::GameObject::create("target");
    go->addComponent<Ticker>();
    // Ticker is the only component added here, so this measures the lookup on a nearly bare
    // object.
    for (auto _ : state) benchmark::DoNotOptimize(go->getComponent<Ticker>());
    engine::Engine::resetForTests();
}
BENCHMARK(BM_GetComponent);

}  // namespace
