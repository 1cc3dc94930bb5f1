/*
 * Exercises how Handle reacts when its target is destroyed at once, at the end of a frame, after a
 * delay, along with a parent or in the middle of an update pass. The tests hold handles next to
 * raw pointers, destroy through Object, advance time with Engine::runFrame or frames(), and then
 * read the handles as booleans; a raw pointer is not dereferenced once its object has gone. The
 * closing part checks Object::findKeptObjectOfType, which works with a handle the caller holds on
 * to between calls and must agree with a fresh findObjectOfType as soon as the earlier answer no
 * longer holds.
 */
#include <unordered_set>

#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {
class Marker : public ComponentOf<Marker> {
public:
    int value = 0;
};
}  // namespace

TEST_F(SceneTest, DestroyImmediateEmptiesHandlesAtOnce) {
    GameObject* go = GameObject::create("a");
    Handle<GameObject> h(go);
    Handle<Marker> m(go->addComponent<Marker>());
    Handle<Transform> t(go->transform());
    // A second handle on the same component through its base type; the conversion must not cut it
    // off from the component's destruction.
    Handle<Component> asBase = m;
    ASSERT_TRUE(h && m && t && asBase);
    // Components go with their object, the transform included, so this one call has to empty all
    // four handles.
    destroyImmediate(h);
    EXPECT_FALSE(h);
    EXPECT_FALSE(m);
    EXPECT_FALSE(t);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(h == nullptr);
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_EQ(GameObject::find("a"), nullptr);
    Engine::runFrame(0.02f);  // memory goes here; the handles stay empty
    EXPECT_FALSE(h);
}

TEST_F(SceneTest, DeferredDestroyKeepsTheObjectUntilTheEndOfTheFrame) {
    class SelfDestroyer : public ComponentOf<SelfDestroyer> {
    public:
        void update() override {
            // For the first object this is a repeat request, since the test has already marked it
            // before the frame; asking twice must do no harm.
            Object::destroy(gameObject());
            // The handle is built after the request, so it records whether an object that is
            // waiting for destruction still counts as alive.
            stillThere = static_cast<bool>(Handle<GameObject>(gameObject()));
        }
        void lateUpdate() override { lateRan = true; }
        bool stillThere = false, lateRan = false;
    };
    GameObject* go = GameObject::create("doomed");
    auto* c = go->addComponent<SelfDestroyer>();
    Handle<GameObject> h(go);
    Handle<SelfDestroyer> hc(c);
    Object::destroy(go);
    // Until the frame ends the mark shows only in isMarkedForDestroy; the handle still reads as
    // true.
    EXPECT_TRUE(h);
    EXPECT_TRUE(go->isMarkedForDestroy());
    Engine::runFrame(0.02f);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);

    // Destroyed from its own update: still there (and ticking) for the rest of the frame.
    GameObject* go2 = GameObject::create("doomed2");
    auto* c2 = go2->addComponent<SelfDestroyer>();
    Handle<SelfDestroyer> h2(c2);
    bool sawStill = false, sawLate = false;
    // Reads the doomed component's flags while it still exists and copies them into locals of the
    // test, because nothing can be read from it after the frame. It is created after its target,
    // so the target's lateUpdate has run by the time it looks.
    class Watcher : public ComponentOf<Watcher> {
    public:
        Handle<SelfDestroyer> target;
        bool* still = nullptr;
        bool* late = nullptr;
        void lateUpdate() override {
            // Matters in the second frame: the target is gone by then, and the values copied in
            // the first must stand.
            if (target) {
                *still = target->stillThere;
                *late = target->lateRan;
            }
        }
    };
    auto* w = GameObject::create("watcher")->addComponent<Watcher>();
    w->target = h2;
    w->still = &sawStill;
    w->late = &sawLate;
    Engine::runFrame(0.02f);  // start
    Engine::runFrame(0.02f);
    EXPECT_TRUE(sawStill);
    EXPECT_TRUE(sawLate);
    EXPECT_FALSE(h2);
}

TEST_F(SceneTest, DelayedDestroyWaitsForGameTime) {
    Handle<GameObject> h = GameObject::create("later");
    Object::destroy(h.get(), 0.1f);
    // Four steps bring game time to 0.08 s, short of the 0.1 s delay. The fifth reaches 0.10 s,
    // and the handle must be empty once that frame is over.
    frames(4, 0.02f);
    EXPECT_TRUE(h);
    frames(1, 0.02f);
    EXPECT_FALSE(h);
}

TEST_F(SceneTest, ChildrenGoWithTheirParent) {
    GameObject* root = GameObject::create("root");
    GameObject* child = GameObject::create("child", root->transform());
    GameObject* grandchild = GameObject::create("grandchild", child->transform());
    child->addComponent<Recorder>();
    grandchild->addComponent<Recorder>();
    Handle<GameObject> hc(child), hg(grandchild);
    // A component two levels below the destroyed root, to show that the teardown reaches the whole
    // depth of the tree.
    Handle<Recorder> hr(grandchild->getComponent<Recorder>());
    GameObject* other = GameObject::create("other");
    // Gets awake, onEnable and start out of the way, so that they can be cleared and the later
    // list holds only what the destroy causes.
    Engine::runFrame(0.02f);
    events().clear();

    Object::destroy(root);
    Engine::runFrame(0.0f);  // no fixed step; update and lateUpdate still run before the destroy
    // Leaving out the first letter makes the pattern match "update" as well as "lateUpdate", whose
    // U is a capital; the teardown notes are what remains.
    std::erase_if(events(), [](const std::string& e) { return e.find("pdate") != std::string::npos; });
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hr);
    // Disable and destroy come in pairs, the child's pair before the grandchild's, rather than all
    // the disables first.
    EXPECT_EQ(events(), (std::vector<std::string>{"child.onDisable", "child.onDestroy", "grandchild.onDisable",
                                                  "grandchild.onDestroy"}));
    EXPECT_EQ(GameObject::find("other"), other);

    // Destroying a child alone detaches it from its parent.
    GameObject* p = GameObject::create("p");
    GameObject* c = GameObject::create("c", p->transform());
    // No frame runs before the check, so the parent must drop the child inside the call itself.
    destroyImmediate(c);
    EXPECT_EQ(p->transform()->childCount(), 0);
}

TEST_F(SceneTest, DestroyingAComponentLeavesItsObject) {
    GameObject* go = GameObject::create("a");
    go->addComponent<Recorder>();
    auto* m = go->addComponent<Marker>();
    Handle<Marker> hm(m);
    events().clear();
    destroyImmediate(go->getComponent<Recorder>());
    EXPECT_EQ(events(), (std::vector<std::string>{"a.onDisable", "a.onDestroy"}));
    EXPECT_EQ(go->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(go->getComponent<Marker>(), m);
    EXPECT_EQ(go->componentCount(), 2u);  // transform and marker

    LogCapture log;
    // A Transform cannot be removed on its own: the request is refused with a log line and the
    // object keeps it.
    destroyImmediate(go->transform());
    EXPECT_TRUE(log.contains("Can't destroy the Transform"));
    EXPECT_NE(go->transform(), nullptr);
    // Lets the end of a frame pass, to show that the refused call did not queue anything against
    // the object.
    Engine::runFrame(0.02f);
    EXPECT_TRUE(hm);
}

TEST_F(SceneTest, HandlesCompareByIdentityAndHash) {
    GameObject* a = GameObject::create("a");
    GameObject* b = GameObject::create("b");
    Handle<GameObject> ha(a), ha2(a), hb(b), none;
    EXPECT_TRUE(ha == ha2);
    EXPECT_FALSE(ha == hb);
    EXPECT_TRUE(none == nullptr);
    EXPECT_TRUE(ha == a);
    // ha and ha2 point at the same object and so must hash and compare alike: three handles go in,
    // two entries stay.
    std::unordered_set<Handle<GameObject>> set{ha, ha2, hb};
    EXPECT_EQ(set.size(), 2u);
    destroyImmediate(a);
    destroyImmediate(b);
    EXPECT_TRUE(ha == hb);  // both empty
    Handle<Component> t(GameObject::create("c")->transform());
    // The cast goes by the component's real type. A base handle on a Transform casts to Transform,
    // while the cast to Marker gives an empty handle instead of a wrong one.
    EXPECT_TRUE(handleCast<Transform>(t));
    EXPECT_FALSE(handleCast<Marker>(t));
}

TEST_F(SceneTest, DestroyingOthersMidPassIsSafe) {
    // Each killer destroys the next object at once from its update, spawns a
    // replacement and removes a component of a third; under the sanitizers
    // this shows nothing is touched after it goes.
    class Killer : public ComponentOf<Killer> {
    public:
        Handle<GameObject> victim;
        Handle<Component> part;
        void update() override {
            // Either handle may be empty already, because another killer got there first or this
            // one did its work in an earlier frame. Destroying through an empty handle must
            // therefore do nothing.
            destroyImmediate(victim);
            destroyImmediate(part);
            // Adds an object and a component while the update pass is still running, so the pass
            // has to cope with growth as well as removal.
            GameObject::create("spawned")->addComponent<Recorder>();
        }
    };
    std::vector<Killer*> killers;
    for (int i = 0; i < 20; ++i) killers.push_back(GameObject::create("k" + std::to_string(i))->addComponent<Killer>());
    for (int i = 0; i < 20; ++i) {
        // The modulo closes the ring: k18 targets k19 and the component of k0, k19 targets k0 and
        // the component of k1. Targets therefore lie both ahead of the killer that is updating and
        // behind it.
        killers[i]->victim = killers[(i + 1) % 20]->gameObject();
        killers[i]->part = killers[(i + 2) % 20];
    }
    frames(3);
    size_t left = Object::findObjectsOfType<Killer>().size();
    // How many killers survive follows from the update order; the check asks only that at least
    // one of the 20 is gone.
    EXPECT_LT(left, 20u);
    EXPECT_GT(Object::findObjectsOfType<Recorder>().size(), 0u);
}

namespace {

TEST_F(SceneTest, AKeptLookUpIsReusedUntilItsObjectIsGoneOrSwitchedOff) {
    Handle<Marker> kept;
    EXPECT_EQ(Object::findKeptObjectOfType(kept), nullptr);  // none in the scene, none kept
    Marker* first = GameObject::create("first")->addComponent<Marker>();
    EXPECT_EQ(Object::findKeptObjectOfType(kept), first);
    // Another one in the scene changes nothing while the kept one stands.
    GameObject::create("second")->addComponent<Marker>();
    EXPECT_EQ(Object::findKeptObjectOfType(kept), first);

    // Once the kept one is lost, the answer is the search's again.
    const struct {
        const char* what;
        void (*lose)(Marker*);
        bool searchStillFindsIt;  // the search counts switched-off components
    } cases[] = {
        {"component switched off", [](Marker* m) { m->setEnabled(false); }, true},
        {"object switched off", [](Marker* m) { m->gameObject()->setActive(false); }, false},
        {"object destroyed", [](Marker* m) { Object::destroyImmediate(m->gameObject()); }, false},
    };
    // The cases share one handle and one scene, so each has to leave a findable Marker behind for
    // the next one to hold.
    for (const auto& c : cases) {
        Marker* held = Object::findKeptObjectOfType(kept);
        ASSERT_NE(held, nullptr) << c.what;
        c.lose(held);
        Marker* now = Object::findKeptObjectOfType(kept);
        EXPECT_EQ(now, Object::findObjectOfType<Marker>()) << c.what;
        // In the last case held points at a destroyed component, so it is only compared here, not
        // read.
        EXPECT_EQ(now == held, c.searchStillFindsIt) << c.what;
        // A switched-off component is still what the search returns, so without this the next case
        // would start from the same one again.
        if (c.searchStillFindsIt) Object::destroyImmediate(held->gameObject());
        GameObject::create("again")->addComponent<Marker>();
    }
}

// Any object by name, switched off or not.
GameObject* named(const char* name) {
    // Passing true brings in inactive objects, which GameObject::find skips. The table below uses
    // the result unchecked, so the name it asks for must exist.
    for (GameObject* g : Object::findObjectsOfType<GameObject>(true))
        if (g->name() == name) return g;
    return nullptr;
}

// Finding nothing is remembered, so the answer must change the moment one
// becomes findable, by every route there is, before anything else runs.
TEST_F(SceneTest, AKeptLookUpThatFoundNothingFindsOneOnceItCouldBeFound) {
    // The steps are plain function pointers and cannot capture, so arrange and reveal refer to the
    // same object by its name.
    const struct {
        const char* what;
        void (*arrange)();  // one the search cannot find yet, if any
        void (*reveal)();
    } cases[] = {
        {"added to an active object", [] {}, [] { GameObject::create("a")->addComponent<Marker>(); }},
        {"added switched off", [] {}, [] { GameObject::create("a")->addComponent<Marker>()->setEnabled(false); }},
        {"its object switched on",
         [] {
             GameObject* g = GameObject::create("hidden");
             g->setActive(false);
             g->addComponent<Marker>();
         },
         [] { named("hidden")->setActive(true); }},
        {"its object switched on with a component destroyed this frame",
         [] {
             GameObject* g = GameObject::create("hidden");
             g->setActive(false);
             // No frame runs before the reveal, so the destroyed recorder's memory has not been
             // released when the object is switched on. The marker added after it must be found
             // all the same.
             Object::destroyImmediate(g->addComponent<Recorder>());
             g->addComponent<Marker>();
         },
         [] { named("hidden")->setActive(true); }},
        {"its parent switched on",
         [] {
             GameObject* parent = GameObject::create("parent");
             parent->setActive(false);
             GameObject::create("child", parent->transform())->addComponent<Marker>();
         },
         [] { named("parent")->setActive(true); }},
        {"moved out from under a switched-off parent",
         [] {
             GameObject* parent = GameObject::create("parent");
             parent->setActive(false);
             // The child is active itself and only its parent holds it back, so moving it to the
             // root is enough to reveal it.
             GameObject::create("child", parent->transform())->addComponent<Marker>();
         },
         [] { named("child")->transform()->setParent(nullptr); }},
        {"copied from a switched-off original",
         [] {
             GameObject* original = GameObject::create("original");
             original->setActive(false);
             // A copy starts out switched off like its original, which is why the reveal activates
             // the copy. The original stays hidden, so the marker found can only be the copy's.
             original->addComponent<Marker>();
         },
         [] { Object::instantiate(named("original"))->setActive(true); }},
    };
    for (const auto& c : cases) {
        Handle<Marker> kept;
        c.arrange();
        EXPECT_EQ(Object::findKeptObjectOfType(kept), nullptr) << c.what;
        // Something else turning up leaves the answer as it is.
        GameObject::create("other")->addComponent<Recorder>();
        EXPECT_EQ(Object::findKeptObjectOfType(kept), nullptr) << c.what;
        c.reveal();
        Marker* found = Object::findKeptObjectOfType(kept);
        EXPECT_NE(found, nullptr) << c.what;
        EXPECT_EQ(found, Object::findObjectOfType<Marker>()) << c.what;
        // Empties the scene between cases; a marker left over from the last one would break the
        // next check for nullptr.
        Engine::resetForTests();
    }
}

}  // namespace
