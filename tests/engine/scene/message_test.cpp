/*
 * Covers how messages reach their handlers and how objects, components and layers are looked up.
 * Listener registers through onMessage in two ways, with member functions in its constructor and
 * with a lambda in awake, and puts its object's name in front of each note, so the lists show who
 * heard a message and in what order. The remaining tests check that inactive objects drop out of
 * searches unless asked for, and that layer names, masks and index limits hold.
 */
#include "engine/scene/layer_mask.h"
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

class Listener : public ComponentOf<Listener> {
public:
    Listener() {
        // A member function pointer is not tied to one instance, so this registration can be
        // carried over to a copy and run on the copy.
        onMessage("hit", &Listener::onHit);
        onMessage("reset", &Listener::onReset);
    }
    void awake() override {
        // The lambda captures this, so a copied registration would still call the original.
        // Registering in awake gives each copy a lambda of its own.
        onMessage("lambda", [this](const MessageArg& arg) { note(name() + ".lambda:" + arg.as<std::string>()); });
    }
    // asFloat also accepts an int, and std::to_string prints six decimals, so sending 2 is noted
    // as "hit:2.000000".
    void onHit(const MessageArg& arg) { note(name() + ".hit:" + std::to_string(arg.asFloat(-1))); }
    void onReset() { note(name() + ".reset"); }
};

}  // namespace

TEST_F(SceneTest, MessagesGoToTheObjectOrUpTheHierarchy) {
    GameObject* root = GameObject::create("root");
    GameObject* mid = GameObject::create("mid", root->transform());
    GameObject* leaf = GameObject::create("leaf", mid->transform());
    root->addComponent<Listener>();
    leaf->addComponent<Listener>();
    leaf->addComponent<Listener>();  // both components of an object hear it

    leaf->sendMessage("hit", 2);
    EXPECT_EQ(events(), (std::vector<std::string>{"leaf.hit:2.000000", "leaf.hit:2.000000"}));
    events().clear();
    // Delivery starts at the leaf itself and then climbs. mid has no listener and is passed over
    // without ending the climb.
    leaf->sendMessageUpwards("reset");
    EXPECT_EQ(events(), (std::vector<std::string>{"leaf.reset", "leaf.reset", "root.reset"}));
    events().clear();
    root->broadcastMessage("lambda", "x");
    EXPECT_EQ(events(), (std::vector<std::string>{"root.lambda:x", "leaf.lambda:x", "leaf.lambda:x"}));
    events().clear();

    // Disabled components still hear messages; inactive objects do not.
    leaf->getComponent<Listener>()->setEnabled(false);
    // Makes the leaf inactive through its parent, so both of its listeners drop out, not just the
    // disabled one, and only root answers.
    mid->setActive(false);
    leaf->sendMessageUpwards("reset");
    EXPECT_EQ(events(), (std::vector<std::string>{"root.reset"}));
    events().clear();
    mid->setActive(true);
    leaf->sendMessage("reset");
    // Both listeners answer once the leaf is active again, the disabled one included.
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(SceneTest, UnhandledMessageIsLoggedWhenAReceiverIsRequired) {
    GameObject* go = GameObject::create("lonely");
    LogCapture log;
    go->sendMessage("nobody");
    EXPECT_TRUE(log.contains("SendMessage nobody has no receiver!"));
    log.clear();
    // From here on nothing may be logged: this message needs no receiver, and the next one finds
    // the Listener.
    go->sendMessage("nobody", {}, SendMessageOptions::DontRequireReceiver);
    go->addComponent<Listener>();
    go->sendMessageUpwards("hit", 1.5f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SceneTest, MemberHandlersAreCopiedLambdaHandlersAreRegisteredAgain) {
    GameObject* go = GameObject::create("orig");
    go->addComponent<Listener>();
    GameObject* copy = Object::instantiate(go);
    events().clear();
    copy->sendMessage("hit", 3);
    copy->sendMessage("lambda", std::string("y"));
    // The copy answers as itself, once per handler (awake re-registered the lambda).
    EXPECT_EQ(events(), (std::vector<std::string>{"orig(Clone).hit:3.000000", "orig(Clone).lambda:y"}));
}

TEST_F(SceneTest, LookupByNameTagTypeAndPath) {
    GameObject* a = GameObject::create("car");
    GameObject* b = GameObject::create("car");
    GameObject* wheel = GameObject::create("wheel", a->transform());
    a->setTag("Player");
    b->setTag("Player");
    wheel->addComponent<Listener>();
    b->addComponent<Listener>();

    EXPECT_EQ(GameObject::find("car"), a);  // scene order
    EXPECT_EQ(GameObject::find("car/wheel"), wheel);
    EXPECT_EQ(GameObject::find("wheel"), wheel);
    EXPECT_EQ(GameObject::find("nope"), nullptr);
    EXPECT_EQ(GameObject::findWithTag("Player"), a);
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Player").size(), 2u);
    EXPECT_EQ(wheel->tag(), "Untagged");
    EXPECT_EQ(Object::findObjectsOfType<Listener>().size(), 2u);
    EXPECT_EQ(a->getComponentInChildren<Listener>(), wheel->getComponent<Listener>());
    // The upward search begins at the object itself, so the wheel gets its own transform and not
    // the car's.
    EXPECT_EQ(wheel->getComponentInParent<Transform>(), wheel->transform());

    a->setActive(false);  // inactive objects are not found
    EXPECT_EQ(GameObject::find("car"), b);
    EXPECT_EQ(GameObject::find("wheel"), nullptr);
    EXPECT_EQ(Object::findObjectsOfType<Listener>().size(), 1u);
    // The wheel is inactive only through its parent, which is enough to hide its Listener; passing
    // true counts it again.
    EXPECT_EQ(Object::findObjectsOfType<Listener>(true).size(), 2u);
    EXPECT_EQ(a->getComponentInChildren<Listener>(), nullptr);
    EXPECT_EQ(a->getComponentInChildren<Listener>(true), wheel->getComponent<Listener>());
}

TEST_F(SceneTest, LayersHaveNamesAndMasks) {
    EXPECT_EQ(LayerMask::nameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::nameToLayer("Car"), -1);
    LayerMask::setLayerName(8, "Car");
    EXPECT_EQ(LayerMask::nameToLayer("Car"), 8);
    EXPECT_EQ(LayerMask::layerToName(8), "Car");
    // An index outside the range gives an empty name instead of failing.
    EXPECT_EQ(LayerMask::layerToName(40), "");
    // An unknown name adds no bit: Default gives 1 and Car gives 256, so the mask is 257.
    EXPECT_EQ(LayerMask::getMask({"Default", "Car", "Unknown"}), (1u << 0) | (1u << 8));
    LayerMask m = LayerMask::getMask({"Car"});
    EXPECT_TRUE(m.contains(8));
    EXPECT_FALSE(m.contains(0));

    GameObject* go = GameObject::create("x");
    LogCapture log;
    // 32 is the first index past the valid range of 0 to 31, so the call is refused with one log
    // line and the layer stays 0.
    go->setLayer(32);
    EXPECT_EQ(go->layer(), 0);
    EXPECT_EQ(log.count("0..31"), 1u);
    // Layer names are shared state outside any object, so the reset has to clear them too, or
    // "Car" would carry over into later tests.
    Engine::resetForTests();
    EXPECT_EQ(LayerMask::nameToLayer("Car"), -1);
}
