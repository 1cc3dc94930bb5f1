/*
 * Checks how scenes replace one another, at once or spread over frames, and what survives the
 * change. registerCity() sets up a "city" of four build steps and a one-step "menu", and the tests
 * load them by name or index and look for the objects they create. Handles show destruction by
 * turning false, while objects marked with dontDestroyOnLoad stay and can watch the load from
 * inside. Frame counts matter for asynchronous loads, which advance only as the tests run frames.
 */
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

// Waits for a load from a kept object and records the progress it sees.
class LoadingScreen : public ComponentOf<LoadingScreen> {
public:
    std::vector<float> seen;
    int doneFrame = -1;
    Routine watch(AsyncOperation op) {
        while (!op.isDone()) {
            seen.push_back(op.progress());
            co_await nextFrame();
        }
        // The loop ends without recording the finished state, so the final 1.0 is added here.
        seen.push_back(op.progress());
        doneFrame = Time::frameCount();
    }
    Routine await(AsyncOperation op) {
        co_await waitFor(op);
        doneFrame = Time::frameCount();
    }
};

void registerCity() {
    std::vector<SceneManager::BuildStep> steps;
    // One object per step, with i captured by value, so that "block0" to "block3" show how far a
    // build has come.
    for (int i = 0; i < 4; ++i)
        steps.push_back([i] { GameObject::create("block" + std::to_string(i)); });
    SceneManager::registerScene("city", 1, std::move(steps));
    SceneManager::registerScene("menu", 0, [] { GameObject::create("menu"); });
}

}  // namespace

TEST_F(SceneTest, SyncLoadReplacesEverythingButKeptObjects) {
    registerCity();
    std::vector<std::string> loaded;
    SceneManager::addSceneLoadedListener([&](const Scene& s) { loaded.push_back(s.name + "/" + std::to_string(s.buildIndex)); });
    SceneManager::loadScene(0);
    EXPECT_EQ(SceneManager::activeSceneName(), "menu");
    Handle<GameObject> menu = GameObject::find("menu");
    ASSERT_TRUE(menu);
    GameObject* keeper = GameObject::create("keeper");
    GameObject* keptChild = GameObject::create("keptChild", keeper->transform());
    dontDestroyOnLoad(keptChild);  // keeps its root, so the whole tree
    Handle<GameObject> loose = GameObject::create("loose");

    // No frame is running, so the load is complete when the call returns and the checks can follow
    // at once.
    SceneManager::loadScene("city");
    EXPECT_FALSE(menu);
    EXPECT_FALSE(loose);
    EXPECT_NE(GameObject::find("keeper/keptChild"), nullptr);
    EXPECT_NE(GameObject::find("block3"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    EXPECT_TRUE(SceneManager::getActiveScene().isLoaded);
    EXPECT_EQ(loaded, (std::vector<std::string>{"menu/0", "city/1"}));

    LogCapture log;
    SceneManager::loadScene("nowhere");
    SceneManager::loadScene(7);
    // An unknown name and an unknown index each log one message and leave the current scene as it
    // was.
    EXPECT_EQ(SceneManager::activeSceneName(), "city");
    EXPECT_EQ(log.count("is not registered"), 2u);
}

TEST_F(SceneTest, SyncLoadDuringAFrameHappensAtItsEnd) {
    registerCity();
    SceneManager::loadScene("menu");
    class Loader : public ComponentOf<Loader> {
    public:
        void update() override {
            SceneManager::loadScene("city");
            // Asked right after the load request, inside the same update: finding the menu shows
            // that the old scene outlives the call. The lateUpdate flag shows that the rest of the
            // frame still runs.
            afterLoadStillHere = static_cast<bool>(Handle<GameObject>(GameObject::find("menu")));
        }
        void lateUpdate() override { lateRan = true; }
        bool afterLoadStillHere = false, lateRan = false;
    };
    GameObject* go = GameObject::create("loader");
    auto* l = go->addComponent<Loader>();
    // Without this the load would destroy the loader too, and l would dangle in the checks after
    // the frame.
    dontDestroyOnLoad(go);
    Engine::runFrame(0.02f);
    EXPECT_TRUE(l->afterLoadStillHere);
    EXPECT_TRUE(l->lateRan);
    EXPECT_EQ(SceneManager::activeSceneName(), "city");
    EXPECT_EQ(GameObject::find("menu"), nullptr);
    go->setActive(false);
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndKeptObjectsSurvive) {
    registerCity();
    SceneManager::loadScene("menu");
    GameObject* screen = GameObject::create("loading");
    dontDestroyOnLoad(screen);
    auto* ls = screen->addComponent<LoadingScreen>();
    Handle<GameObject> menu = GameObject::find("menu");

    AsyncOperation op = SceneManager::loadSceneAsync("city");
    EXPECT_FALSE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 0.0f);
    ls->startRoutine(ls->watch(op));  // sees 0 at once, then once per frame
    Handle<LoadingScreen> other = GameObject::create("waiter")->addComponent<LoadingScreen>();
    // The waiting object must be kept as well, since a routine stops when its owner is destroyed
    // and this one has to outlast the scene change.
    dontDestroyOnLoad(other.get());
    other->startRoutine(other->await(op));

    Engine::runFrame(0.02f);  // frame 1: the old scene goes
    EXPECT_FALSE(menu);
    EXPECT_TRUE(SceneManager::isLoading());
    EXPECT_FALSE(op.isDone());
    for (int i = 0; i < 4; ++i) Engine::runFrame(0.02f);  // frames 2..5: one build step each
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(SceneManager::isLoading());
    frames(2, 0.02f);

    // The first 0 is recorded at the start. Routines run before the load advances within a frame,
    // so frames 1 and 2 still see 0, frames 3 to 5 see 0.25, 0.5 and 0.75, and frame 6 finds the
    // operation done and adds 1.
    EXPECT_EQ(ls->seen, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(ls->doneFrame, 6);  // the routine phase of the frame after completion
    EXPECT_EQ(other->doneFrame, 6);
    EXPECT_NE(GameObject::find("loading"), nullptr);
    EXPECT_NE(GameObject::find("block0"), nullptr);
    EXPECT_NE(GameObject::find("block3"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "city");
    // The level clock restarted when the load finished in frame 5, and two frames of 0.02 s have
    // passed since.
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.04f, 1e-5f);

    LogCapture log;
    AsyncOperation bad = SceneManager::loadSceneAsync("nowhere");
    // A failed request returns an operation that is already done, so a routine waiting for it
    // would not hang.
    EXPECT_TRUE(bad.isDone());
    EXPECT_TRUE(log.contains("is not registered"));
}

TEST_F(SceneTest, ASecondLoadSupersedesAnAsyncOne) {
    registerCity();
    AsyncOperation first = SceneManager::loadSceneAsync("city");
    // This frame removes the old scene but builds no block yet, so the city is pending when the
    // next load comes.
    Engine::runFrame(0.02f);
    LogCapture log;
    SceneManager::loadScene("menu");
    EXPECT_TRUE(first.isDone());  // waiting routines are released
    EXPECT_TRUE(log.contains("superseded"));
    // Five frames would have been enough for the four remaining build steps, so a missing block1
    // means that they were dropped.
    frames(5, 0.02f);
    EXPECT_EQ(SceneManager::activeSceneName(), "menu");
    EXPECT_EQ(GameObject::find("block1"), nullptr);
}
