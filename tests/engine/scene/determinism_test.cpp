/*
 * Plays the same random scene twice from one seed and compares the complete logs, then checks that
 * another seed gives a different one. The wanderers draw movement, copying and lifetimes from the
 * shared Random state, so a change in the order of their calls shifts what later calls receive.
 */
#include "engine/math/random.h"
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

// Wanders at random, spawns and destroys copies of itself, waits on timers:
// enough moving parts that any order or clock drift shows in the log.
class Wanderer : public ComponentOf<Wanderer> {
public:
    int generation = 0;
    void start() override { startRoutine(life()); }
    void fixedUpdate() override {
        transform()->translate(Vector3(Random::range(-1.0f, 1.0f), 0, Random::range(-1.0f, 1.0f)) * 0.1f);
    }
    void update() override {
        // At generation 3 the test stops before Random::value(), so such a wanderer draws no
        // number here; swapping the operands would change the sequence for all.
        if (generation < 3 && Random::value() < 0.05f) {
            GameObject* copy = Object::instantiate(gameObject());
            copy->getComponent<Wanderer>()->generation = generation + 1;
        }
    }
    Routine life() {
        co_await waitSeconds(Random::range(0.1f, 0.5f));
        Vector3 p = transform()->position();
        Log::log(name() + " g" + std::to_string(generation) + " at " + std::to_string(p.x) + "," + std::to_string(p.z) +
                 " t=" + std::to_string(Time::time()) + " f=" + std::to_string(Time::frameCount()));
        Object::destroy(gameObject());
    }
};

std::vector<std::string> runOnce(uint32_t seed) {
    Engine::resetForTests();
    // Seeded before the scene loads, so the draws made by its objects start from a known state.
    Random::initState(seed);
    LogCapture log;
    SceneManager::registerScene("arena", 0, [] {
        for (int i = 0; i < 5; ++i) GameObject::create("w" + std::to_string(i))->addComponent<Wanderer>();
    });
    SceneManager::loadScene(0);
    for (int i = 0; i < 120; ++i) Engine::runFrame(1.0f / 60.0f);
    // Counts the survivors of the 2 simulated seconds (120 frames of 1/60 s), which have logged
    // nothing themselves.
    Log::log("left " + std::to_string(Object::findObjectsOfType<Wanderer>().size()));
    return log.lines();
}

}  // namespace

TEST_F(SceneTest, TwoRunsWithTheSameSeedLogTheSame) {
    auto a = runOnce(1234);
    auto b = runOnce(1234);
    // Five first wanderers plus the closing "left" line make 6, so two nearly empty logs cannot
    // pass as equal.
    EXPECT_GT(a.size(), 5u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, runOnce(99));
}
