/*
 * Pins down the order of callbacks within Engine::runFrame and the moments at which components
 * wake, start, get disabled and are destroyed. Components and systems write short strings through
 * note(), and comparing events() with a full list makes an extra call fail just like a missing
 * one. Where setup would add notes of its own, the log is cleared before the frame of interest.
 * The last tests cover a system that removes itself and scripts that throw, neither of which may
 * keep a frame from finishing.
 */
#include "engine/core/main_thread_queue.h"
#include "engine/scene/engine_system.h"
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

// The "system." prefix keeps these notes apart from component callbacks, so a single list shows
// how the two interleave.
class PhaseSystem : public EngineSystem {
public:
    const char* name() const override { return "phases"; }
    void platformEvents() override { note("system.platformEvents"); }
    void physicsStep(float dt) override { note("system.physicsStep"); }
    void contactCallbacks() override { note("system.contactCallbacks"); }
    void render() override { note("system.render"); }
    void endOfFrame() override { note("system.endOfFrame"); }
};

}  // namespace

TEST_F(SceneTest, OneFrameRunsThePhasesInOrder) {
    Engine::addSystem(std::make_unique<PhaseSystem>());
    GameObject* go = GameObject::create("a");
    go->addComponent<Recorder>();
    // awake and onEnable run inside addComponent, before any frame; start has to wait for the
    // frame.
    EXPECT_EQ(events(), (std::vector<std::string>{"a.awake", "a.onEnable"}));
    events().clear();
    // A frame of 0.02 s yields one fixed step, so fixedUpdate and physicsStep each appear once.
    // start comes ahead of them because a component must be started before its first step
    // callback.
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(), (std::vector<std::string>{"system.platformEvents", "a.start", "a.fixedUpdate",
                                                  "system.physicsStep", "system.contactCallbacks", "a.update",
                                                  "a.lateUpdate", "system.render", "system.endOfFrame"}));
}

namespace {

// Routines resume in phases 3d, 5 and 8; destroys and the main-thread queue close the frame.
class LateRoutines : public ComponentOf<LateRoutines> {
public:
    // One routine for each kind of wait, so that the frame's log shows where each kind resumes.
    void start() override {
        startRoutine(frameWaiter());
        startRoutine(fixedWaiter());
        startRoutine(endWaiter());
    }
    void onDestroy() override { note("late.onDestroy"); }
    Routine frameWaiter() {
        for (;;) {
            // The wait comes before the note, here and in the other two routines, so each note
            // stands for one resumption and starting them logs nothing.
            co_await nextFrame();
            note("routine.nextFrame");
        }
    }
    Routine fixedWaiter() {
        for (;;) {
            co_await nextFixedStep();
            note("routine.nextFixedStep");
        }
    }
    Routine endWaiter() {
        for (;;) {
            co_await endOfFrame();
            note("routine.endOfFrame");
        }
    }
};

// Spawns a new ticking object from update: it must start before its first step, next frame.
class Spawner : public ComponentOf<Spawner> {
public:
    void update() override {
        // Limits the spawning to one child; a new one in each update would add notes the test's
        // exact lists do not hold.
        if (spawned) return;
        spawned = true;
        GameObject::create("child")->addComponent<Recorder>();
    }
    bool spawned = false;
};

}  // namespace

TEST_F(SceneTest, RoutinesDestroysAndTheQueueCloseTheFrame) {
    Engine::addSystem(std::make_unique<PhaseSystem>());
    GameObject* go = GameObject::create("late");
    go->addComponent<LateRoutines>();
    Engine::runFrame(0.02f);  // start: routines now wait
    events().clear();
    // The object is marked before the frame begins, yet each of its routines must resume once
    // more. The destroy is carried out after the end-of-frame routines and before the systems'
    // endOfFrame, and the posted action comes last of all.
    Object::destroy(go);
    MainThreadQueue::post([] { note("queue.action"); });
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(), (std::vector<std::string>{"system.platformEvents", "system.physicsStep",
                                                  "system.contactCallbacks", "routine.nextFixedStep", "routine.nextFrame",
                                                  "system.render", "routine.endOfFrame", "late.onDestroy",
                                                  "system.endOfFrame", "queue.action"}));
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstStepCallback) {
    GameObject::create("spawner")->addComponent<Spawner>();
    Engine::runFrame(0.02f);
    // Created during update: awake and onEnable at once, nothing else this frame.
    EXPECT_EQ(events(), (std::vector<std::string>{"child.awake", "child.onEnable"}));
    events().clear();
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"child.start", "child.fixedUpdate", "child.update", "child.lateUpdate"}));
    events().clear();
    auto* rec = GameObject::find("child")->getComponent<Recorder>();
    // Off for one frame, then on again: the recorder must fall silent without being reset, so the
    // list below has no second start.
    rec->setEnabled(false);
    Engine::runFrame(0.02f);
    rec->setEnabled(true);
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(), (std::vector<std::string>{"child.onDisable", "child.onEnable", "child.fixedUpdate",
                                                  "child.update", "child.lateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectsGetNothingUntilActivated) {
    GameObject* parent = GameObject::create("parent");
    parent->setActive(false);
    GameObject* child = GameObject::create("child", parent->transform());
    child->addComponent<Recorder>();
    frames(2, 0.02f);
    EXPECT_TRUE(events().empty());
    // activeInHierarchy takes the parent into account, while activeSelf is the child's own flag
    // and stays true.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    // Switching the parent on wakes the child's components at once, without waiting for a frame.
    parent->setActive(true);
    EXPECT_EQ(events(), (std::vector<std::string>{"child.awake", "child.onEnable"}));
    Engine::runFrame(0.02f);
    // Off and on between two frames repeats only onDisable and onEnable. The log is not cleared in
    // this test, so the list holds the whole history and would show a second awake or start.
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(events(), (std::vector<std::string>{"child.awake", "child.onEnable", "child.start", "child.fixedUpdate",
                                                  "child.update", "child.lateUpdate", "child.onDisable",
                                                  "child.onEnable"}));
}

TEST_F(SceneTest, DisabledComponentIsAwokenButNeverStartedUntilEnabled) {
    GameObject* go = GameObject::create("off");
    // Keeps addComponent from waking and enabling the recorder straight away, so that it can be
    // switched off before its first onEnable.
    go->setActive(false);
    auto* rec = go->addComponent<Recorder>();
    rec->setEnabled(false);
    go->setActive(true);
    frames(2, 0.02f);
    // Activating the object wakes even a disabled component; onEnable, start and the step
    // callbacks wait until it is enabled.
    EXPECT_EQ(events(), (std::vector<std::string>{"off.awake"}));
    EXPECT_FALSE(rec->started());
    rec->setEnabled(true);
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(), (std::vector<std::string>{"off.awake", "off.onEnable", "off.start", "off.fixedUpdate",
                                                  "off.update", "off.lateUpdate"}));
}

TEST_F(SceneTest, DestroyRunsDisableThenDestroyAndOnlyForAwokenComponents) {
    GameObject* a = GameObject::create("a");
    a->addComponent<Recorder>();
    GameObject* sleeping = GameObject::create("sleeping");
    // Its recorder never wakes because the object is inactive when it is added, so it must go
    // without onDisable or onDestroy.
    sleeping->setActive(false);
    sleeping->addComponent<Recorder>();
    events().clear();
    Object::destroyImmediate(a);
    Object::destroyImmediate(sleeping);
    EXPECT_EQ(events(), (std::vector<std::string>{"a.onDisable", "a.onDestroy"}));
}

namespace {
class SelfRemovingSystem : public EngineSystem {
public:
    const char* name() const override { return "once"; }
    void render() override {
        note("once.render");
        Engine::removeSystem(this);  // freed after the frame, not under our feet
    }
    void sceneUnloading() override { note("once.sceneUnloading"); }
};
}  // namespace

TEST_F(SceneTest, SystemsHearSceneUnloadsAndMayRemoveThemselves) {
    SceneManager::registerScene("s", 0, [] {});
    auto* sys = Engine::addSystem(std::make_unique<SelfRemovingSystem>());
    EXPECT_EQ(Engine::findSystem<SelfRemovingSystem>(), sys);
    SceneManager::loadScene("s");
    // Three frames but a single "once.render": the removal requested in the first takes hold
    // before the second renders.
    frames(3);
    EXPECT_EQ(events(), (std::vector<std::string>{"once.sceneUnloading", "once.render"}));
    EXPECT_EQ(Engine::findSystem<SelfRemovingSystem>(), nullptr);
}

namespace {

// Throws from the callbacks a script most often gets wrong.
class Thrower : public ComponentOf<Thrower> {
public:
    void start() override { throw std::runtime_error("no spawn point"); }
    // Another exception type than in start; the two share only std::exception as a base, so the
    // engine must catch at that level to log both messages.
    void update() override { throw std::out_of_range("lap index"); }
};

}  // namespace

TEST_F(SceneTest, AThrowingScriptIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    GameObject::create("broken")->addComponent<Thrower>();
    GameObject::create("b")->addComponent<Recorder>();
    events().clear();
    frames(2, 0.02f);
    // Both frames ran to their end in spite of the exceptions: the phase is back at Idle and the
    // count stands at 2.
    EXPECT_EQ(Engine::phase(), FramePhase::Idle);
    EXPECT_EQ(Time::frameCount(), 2);
    // A start that throws counts as done and is not tried again, while update is still called in
    // both frames, hence one line against two.
    EXPECT_EQ(log.count("Exception in start of \"broken\": no spawn point"), 1u);
    EXPECT_EQ(log.count("Exception in update of \"broken\": lap index"), 2u);
    EXPECT_FALSE(log.contains("inside a frame"));
    // The script after the broken one still runs every phase of both frames.
    EXPECT_EQ(std::count(events().begin(), events().end(), "b.update"), 2);
    EXPECT_EQ(std::count(events().begin(), events().end(), "b.lateUpdate"), 2);
}
