/*
 * Exercises coroutine routines: when they suspend, in which frame they resume, how they nest and
 * what ends them. Waiter's routines record the frame in which they get past a wait, or append to
 * the log behind events(), and the tests compare both with exact expectations. Control passes to a
 * routine in startRoutine, which runs it up to its first wait, and then again from
 * Engine::runFrame, directly or through frames(). The frame numbers hold because the fixture
 * resets the engine before a test, so the first frame run counts as 1. A last group of
 * compile-time checks pins down which operands the wait functions accept.
 */
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

class Waiter : public ComponentOf<Waiter> {
public:
    Routine scaled(float s) {
        co_await waitSeconds(s);
        scaledDoneAt = Time::frameCount();
    }
    Routine real(float s) {
        co_await waitRealSeconds(s);
        realDoneAt = Time::frameCount();
    }
    Routine until() {
        // The predicate reads flag through this on each check, so a test can release the routine
        // by setting the field between frames. It captures just a pointer, which is why it may be
        // passed as a temporary here.
        co_await waitUntil([this] { return flag; });
        untilDoneAt = Time::frameCount();
    }
    // The increment comes before the wait, so ticks is already 1 when startRoutine returns and
    // grows by one with each frame run after that.
    Routine counting() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    // Waits one frame before going a level deeper, so child(1) begins child(0) one frame after its
    // own start. The end notes come out innermost first, because a level goes on only after the
    // one it awaits has finished.
    Routine child(int depth) {
        note("child" + std::to_string(depth) + ".begin");
        co_await nextFrame();
        if (depth > 0) co_await child(depth - 1);
        note("child" + std::to_string(depth) + ".end");
    }
    Routine parent() {
        note("parent.begin");
        co_await child(1);
        note("parent.end");
    }
    // The operation is taken by value, so the coroutine frame holds its own object for as long as
    // it waits, and co_await gets a named operand rather than a temporary.
    Routine operation(AsyncOperation op) {
        co_await waitFor(op);
        opDoneAt = Time::frameCount();
    }
    void onDestroy() override { note("waiter.onDestroy"); }

    // -1 means the wait has not been passed. It cannot be mistaken for a result, since routines
    // resume in frame 1 at the earliest.
    int scaledDoneAt = -1, realDoneAt = -1, untilDoneAt = -1, opDoneAt = -1;
    int ticks = 0;
    bool flag = false;
};

// Notes its destruction, so a test sees when a routine's frame goes.
struct Sentinel {
    std::string name;
    ~Sentinel() { note(name + ".gone"); }
};

class Holder : public ComponentOf<Holder> {
public:
    Routine hold() {
        Sentinel s{"local"};
        // The loop has no exit, so "local.gone" can appear in the log only when the suspended
        // frame is destroyed from outside.
        for (;;) co_await nextFrame();
    }
};

Waiter* makeWaiter() {
    return GameObject::create("waiter")->addComponent<Waiter>();
}

}  // namespace

TEST_F(SceneTest, ScaledWaitsStallUnderTinyTimeScaleWhileRealWaitsRun) {
    Waiter* w = makeWaiter();
    Time::setTimeScale(1e-6f);
    w->startRoutine(w->scaled(0.5f));
    w->startRoutine(w->real(0.5f));
    frames(600, 1.0f / 60.0f);  // ten real seconds, ten microseconds of game time
    EXPECT_EQ(w->scaledDoneAt, -1);
    EXPECT_EQ(w->realDoneAt, 30);  // 30 frames of 1/60 s
    Time::setTimeScale(1.0f);
    frames(30, 1.0f / 60.0f);
    // The 600 slow frames left 0.00001 s on the game clock. Another 29 frames bring it to about
    // 0.48334 s, still short of 0.5, and the 30th passes it, hence 600 + 30.
    EXPECT_EQ(w->scaledDoneAt, 630);
}

TEST_F(SceneTest, WaitsResumeNoEarlierThanTheNextFrame) {
    Waiter* w = makeWaiter();
    w->flag = true;
    w->startRoutine(w->until());
    // A wait of zero seconds suspends as well and ends in the next frame, not inside startRoutine.
    w->startRoutine(w->scaled(0.0f));
    EXPECT_EQ(w->untilDoneAt, -1);  // a true condition still waits for the frame
    Engine::runFrame(0.02f);
    EXPECT_EQ(w->untilDoneAt, 1);
    EXPECT_EQ(w->scaledDoneAt, 1);

    w->flag = false;
    w->startRoutine(w->until());
    frames(3, 0.02f);
    // Frames 2 to 4 leave the 1 from the first routine in place, as the second one is still held
    // by the false flag. Frame 5 is the first to find it true.
    EXPECT_EQ(w->untilDoneAt, 1);
    w->flag = true;
    Engine::runFrame(0.02f);
    EXPECT_EQ(w->untilDoneAt, 5);
}

TEST_F(SceneTest, RoutineRunsAtOnceToItsFirstWait) {
    Waiter* w = makeWaiter();
    w->startRoutine(w->counting());
    EXPECT_EQ(w->ticks, 1);
    frames(3);
    EXPECT_EQ(w->ticks, 4);
}

TEST_F(SceneTest, NestedRoutinesResumeTheirParent) {
    Waiter* w = makeWaiter();
    RoutineHandle h = w->startRoutine(w->parent());
    // Starting the parent runs straight through into child(1), which begins in the same call and
    // suspends at its own first wait.
    EXPECT_EQ(events(), (std::vector<std::string>{"parent.begin", "child1.begin"}));
    Engine::runFrame(0.02f);
    EXPECT_EQ(events().back(), "child0.begin");
    EXPECT_TRUE(h.running());
    // In this second frame child(0) finishes, and its end resumes child(1) and then the parent
    // without another frame in between.
    Engine::runFrame(0.02f);
    EXPECT_EQ(events(), (std::vector<std::string>{"parent.begin", "child1.begin", "child0.begin", "child0.end",
                                                  "child1.end", "parent.end"}));
    EXPECT_FALSE(h.running());
}

TEST_F(SceneTest, WaitForOperationResumesAfterItCompletes) {
    Waiter* w = makeWaiter();
    AsyncOperation op = AsyncOperation::create();
    w->startRoutine(w->operation(op));
    w->startRoutine(w->operation(AsyncOperation()));  // an empty operation is done
    frames(2);
    EXPECT_EQ(w->opDoneAt, 1);
    // Both routines write opDoneAt. The one with the empty operation set it to 1, so it is cleared
    // here and a later value can come only from the routine waiting on op.
    w->opDoneAt = -1;
    // Progress alone does not release the waiter: frames 3 and 4 pass with no effect, and
    // complete() lets it go on in frame 5.
    op.setProgress(0.5f);
    frames(2);
    EXPECT_EQ(w->opDoneAt, -1);
    op.complete();
    Engine::runFrame(0.02f);
    EXPECT_EQ(w->opDoneAt, 5);
}

TEST_F(SceneTest, RoutinesStopWithTheirOwner) {
    struct Case {
        const char* what;
        std::function<void(GameObject*, Component*)> act;
    };
    const std::vector<Case> cases = {
        {"destroyImmediate object", [](GameObject* go, Component*) { Object::destroyImmediate(go); }},
        {"destroyImmediate component", [](GameObject*, Component* c) { Object::destroyImmediate(c); }},
        {"deactivate", [](GameObject* go, Component*) { go->setActive(false); }},
        {"stopAllRoutines", [](GameObject*, Component* c) { c->stopAllRoutines(); }},
        {"destroy parent", [](GameObject* go, Component*) {
             Object::destroyImmediate(go->transform()->parent()->gameObject());
         }},
    };
    for (const Case& c : cases) {
        events().clear();
        // A handle rather than a raw pointer, because the last case destroys the parent before the
        // cleanup at the end of the loop, where a raw pointer would dangle.
        Handle<GameObject> parent = GameObject::create("parent");
        GameObject* go = GameObject::create("holder", parent->transform());
        auto* h = go->addComponent<Holder>();
        RoutineHandle r = h->startRoutine(h->hold());
        Engine::runFrame(0.02f);
        EXPECT_TRUE(r.running()) << c.what;
        c.act(go, h);
        EXPECT_FALSE(r.running()) << c.what;
        // Checked before another frame runs, so the routine's locals must be destroyed within the
        // act itself. The exact list also rules out a second destruction.
        EXPECT_EQ(events(), (std::vector<std::string>{"local.gone"})) << c.what;
        Engine::runFrame(0.02f);
        destroyImmediate(parent);
    }
}

TEST_F(SceneTest, DisablingKeepsRoutinesAndInactiveObjectsCannotStartThem) {
    Waiter* w = makeWaiter();
    RoutineHandle r = w->startRoutine(w->counting());
    w->setEnabled(false);
    frames(2);
    // One tick from the start and two from the frames: a disabled component's routine keeps
    // running.
    EXPECT_EQ(w->ticks, 3);
    EXPECT_TRUE(r.running());

    w->stopRoutine(r);
    EXPECT_FALSE(r.running());
    w->gameObject()->setActive(false);
    LogCapture log;
    RoutineHandle none = w->startRoutine(w->counting());
    EXPECT_FALSE(none.running());
    EXPECT_TRUE(log.contains("Routine not started"));
    // The count is still 3, so the refused routine did not run even as far as its first wait.
    EXPECT_EQ(w->ticks, 3);
}

TEST_F(SceneTest, LambdaRoutineKeepsItsCapturesAlive) {
    Waiter* w = makeWaiter();
    int seen = 0;
    {
        std::string word = "kept";
        // A lambda coroutine reads its captures from the closure object, not from its own frame.
        // The closure is a temporary here, so startRoutine has to keep it alive until the routine
        // resumes, when the outer word is gone too.
        w->startRoutine([word, &seen]() -> Routine {
            co_await nextFrame();
            seen = static_cast<int>(word.size());
        });
    }
    Engine::runFrame(0.02f);
    EXPECT_EQ(seen, 4);
}

TEST_F(SceneTest, RoutineThatDestroysItsOwnObjectFinishesSafely) {
    Waiter* w = makeWaiter();
    w->startRoutine([w]() -> Routine {
        co_await nextFrame();
        Object::destroyImmediate(w->gameObject());
        note("after destroy");  // still running inside the frame: memory is alive
        // The owner was destroyed in frame 1, so this wait is not resumed and frames 2 and 3 add
        // nothing to the log.
        co_await nextFrame();
        note("never");
    });
    frames(3);
    EXPECT_EQ(events(), (std::vector<std::string>{"waiter.onDestroy", "after destroy"}));
}

TEST_F(SceneTest, AWaitConditionThatThrowsStopsItsRoutineAndTheFrameGoesOn) {
    LogCapture log;
    Waiter* w = makeWaiter();
    bool after = false;
    int checks = 0;
    RoutineHandle h = w->startRoutine([&]() -> Routine {
        co_await waitUntil([&]() -> bool {
            ++checks;
            throw std::runtime_error("no car");
        });
        after = true;
    });
    Engine::runFrame(0.02f);
    Engine::runFrame(0.02f);
    EXPECT_EQ(Engine::phase(), FramePhase::Idle);
    // Two frames ran but the condition was checked once: the throw in the first frame took the
    // routine out, so the second had nothing to poll.
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(after);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(log.count("A routine stopped on an exception"), 1u);
}

namespace {

// Temporaries with a destructor inside a co_await operand are destroyed twice
// by the compiler the project builds with, so the waits only take them named.
template <class F>
concept WaitTakes = requires(F&& f) { engine::waitUntil(std::forward<F>(f)); };
// The type argument selects the value category: with T& the forwarded operand is an lvalue, with
// plain T an rvalue. The same holds for WaitTakes.
template <class Op>
concept WaitForTakes = requires(Op&& op) { engine::waitFor(std::forward<Op>(op)); };

TEST(RoutineWaits, TakeOnlyOperandsThatSurviveTheCompilersCoAwaitTemporaries) {
    // Capturing a shared_ptr gives the closure a non-trivial destructor, while the raw pointer
    // below leaves it trivial. The checks turn on that difference and are settled when the test is
    // compiled.
    auto shared = std::make_shared<int>(1);
    auto ownsShared = [shared] { return *shared > 0; };
    int* plain = nullptr;
    auto capturesPointer = [plain] { return plain != nullptr; };
    static_assert(WaitTakes<decltype(ownsShared)&>, "a named predicate is taken");
    static_assert(!WaitTakes<decltype(ownsShared)>, "a temporary owning a shared_ptr is refused");
    static_assert(WaitTakes<decltype(capturesPointer)>, "a temporary with trivial captures is taken");
    static_assert(!WaitForTakes<engine::AsyncOperation>, "a temporary operation is refused");
    static_assert(WaitForTakes<const engine::AsyncOperation&>, "a named operation is taken");
    SUCCEED();
}

}  // namespace
