#include "engine/scene/engine_system.h"
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

class PhaseSystem : public EngineSystem {
public:
    const char* name() const override { return "phases"; }
    void platformEvents() override { note("system.platformEvents"); }
    void physicsStep(float dt) override { note("system.physicsStep"); }
    void contactCallbacks() override { note("system.contactCallbacks"); }
    void render() override { note("system.render"); }
    void endOfFrame() override { note("system.endOfFrame"); }
};

class RoutineRecorder : public ComponentOf<RoutineRecorder> {
public:
    void start() override {
        startRoutine(frameWaiter());
        startRoutine(fixedWaiter());
        startRoutine(endWaiter());
    }
    Routine frameWaiter() {
        co_await nextFrame();
        note("routine.nextFrame");
    }
    Routine fixedWaiter() {
        co_await nextFixedStep();
        note("routine.nextFixedStep");
    }
    Routine endWaiter() {
        co_await endOfFrame();
        note("routine.endOfFrame");
    }
};

}  // namespace

TEST_F(SceneTest, OneFrameRunsThePhasesInOrder) {
    Engine::addSystem(std::make_unique<PhaseSystem>());
    GameObject* go = GameObject::create("a");
    go->addComponent<Recorder>();
    EXPECT_EQ(events(), (std::vector<std::string>{"a.awake", "a.onEnable"}));
    events().clear();
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(), (std::vector<std::string>{"system.platformEvents", "a.start", "a.fixedUpdate",
                                                  "system.physicsStep", "system.contactCallbacks", "a.update",
                                                  "a.lateUpdate", "system.render", "system.endOfFrame"}));
}
