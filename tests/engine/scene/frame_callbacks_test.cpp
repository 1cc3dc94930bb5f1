// The per-callback lists behind fixedUpdate, update, lateUpdate and onGui:
// who is on them, and that a pass still calls exactly whom a walk over every
// component would, in scene order, while callbacks change the scene under it.

#include <functional>
#include <map>
#include <stdexcept>

#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

class Passive : public ComponentOf<Passive> {
public:
    void start() override {}  // not a per-frame callback
};

class LateOnly : public ComponentOf<LateOnly> {
public:
    void lateUpdate() override { note(name() + ".lateUpdate"); }
};

class Base : public ComponentOf<Base> {};
// Derived without its own ComponentOf: its callbacks are invisible to Base's.
class FurtherDerived : public Base {
public:
    void update() override { note(name() + ".update"); }
};

// Runs a scripted action from its update, once.
class Actor : public ComponentOf<Actor> {
public:
    std::function<void()> action;
    void update() override {
        note(name() + ".update");
        if (auto a = std::move(action)) a();
    }
    void onGui() override { note(name() + ".onGui"); }
};

class ThrowingGui : public ComponentOf<ThrowingGui> {
public:
    void onGui() override { throw std::runtime_error("bad layout"); }
};

}  // namespace

TEST_F(SceneTest, ClassesAreListedOnlyForTheFrameCallbacksTheyImplement) {
    GameObject* go = GameObject::create("a");
    const struct {
        const char* what;
        Component* component;
        uint8_t callbacks;
    } cases[] = {
        {"no frame callbacks", go->addComponent<Passive>(), 0},
        {"late update only", go->addComponent<LateOnly>(), kLateUpdateCallback},
        {"every step callback", go->addComponent<Recorder>(),
         kFixedUpdateCallback | kUpdateCallback | kLateUpdateCallback},
        {"update and gui", go->addComponent<Actor>(), kUpdateCallback | kOnGuiCallback},
        {"derived past its ComponentOf", go->addComponent<FurtherDerived>(), kAllFrameCallbacks},
        {"transform", go->transform(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.component->frameCallbacks(), c.callbacks) << c.what;

    frames(1, 0.0f);  // no fixed step in these frames
    events().clear();
    frames(1, 0.0f);
    EXPECT_EQ(events(), (std::vector<std::string>{"a.update", "a.update", "a.update", "a.lateUpdate", "a.lateUpdate"}));
}

TEST_F(SceneTest, APassCallsWhomTheSceneHoldsWhenItGetsThereInSceneOrder) {
    std::map<std::string, Actor*> a;
    for (const char* n : {"o0", "o1", "o2", "o3", "o4", "o5"}) a[n] = GameObject::create(n)->addComponent<Actor>();
    frames(1);  // every actor started
    a["o0"]->setEnabled(false);
    a["o4"]->setEnabled(false);
    // Enabled after the later objects' components: still called in scene order.
    Actor* late = a["o0"]->gameObject()->addComponent<Actor>();
    late->setEnabled(false);
    frames(1);
    late->setEnabled(true);
    events().clear();

    a["o1"]->action = [&] {
        a["o3"]->setEnabled(false);                                // ahead: skipped
        a["o4"]->setEnabled(true);                                 // ahead and started: called
        a["o0"]->setEnabled(true);                                 // behind: next frame
        GameObject::create("made")->addComponent<Actor>();         // not started: next frame
        Object::destroyImmediate(a["o5"]->gameObject());           // ahead, gone
    };
    a["o2"]->action = [&] { Object::destroyImmediate(a["o2"]->gameObject()); };  // itself
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(events(), (std::vector<std::string>{"o0.update", "o1.update", "o2.update", "o4.update"}));

    events().clear();
    Engine::runFrame(1.0f / 60.0f);
    EXPECT_EQ(events(), (std::vector<std::string>{"o0.update", "o0.update", "o1.update", "o4.update", "made.update"}));
}

TEST_F(SceneTest, TheImmediateGuiReachesEnabledComponentsFromTheirFirstFrameAndOutlivesAThrowingOne) {
    LogCapture log;
    GameObject* first = GameObject::create("first");
    first->addComponent<ThrowingGui>();
    Actor* shown = GameObject::create("shown")->addComponent<Actor>();
    Actor* hidden = GameObject::create("hidden")->addComponent<Actor>();
    hidden->setEnabled(false);
    GameObject* off = GameObject::create("off");
    off->addComponent<Actor>();
    off->setActive(false);

    Engine::runGuiCallbacks();  // before any start
    EXPECT_EQ(events(), std::vector<std::string>{"shown.onGui"});
    EXPECT_TRUE(log.contains("Exception in onGui of \"first\": bad layout"));

    events().clear();
    shown->setEnabled(false);
    hidden->setEnabled(true);
    off->setActive(true);
    Engine::runGuiCallbacks();
    EXPECT_EQ(events(), (std::vector<std::string>{"hidden.onGui", "off.onGui"}));
}
