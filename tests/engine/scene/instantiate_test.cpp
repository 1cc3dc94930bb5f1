/*
 * Checks what Object::instantiate copies, which handles it redirects and when a copy receives
 * awake, and then how Resources builds templates by name and hands out assets. makeCar supplies
 * the common tree, a body and a wheel that refer to each other, plus a reference to an object
 * outside it. A handle whose target lies inside the copied tree must end on the copy's
 * counterpart, while one that points outside keeps its target. Templates build on this: the
 * builder runs once, its result stays out of scene searches, and instantiating by name copies it.
 */
#include "tests/engine/scene/scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

// A car-like tree: the body points at its wheel (inside) and at a world
// object (outside); the wheel points back up at the body.
class Body : public ComponentOf<Body> {
public:
    int speed = 0;
    std::string label;
    Handle<GameObject> wheel;
    Handle<Transform> wheelTransform;
    Handle<GameObject> world;
    // Gets one target inside the tree and one outside, so re-pointing has to decide element by
    // element, through base-type handles.
    std::vector<Handle<Component>> parts;
    // The object's name is part of the note, so a copy shows up as "car(Clone).awake" and its
    // original as "car.awake".
    void awake() override { note(name() + ".awake"); }
};

class Wheel : public ComponentOf<Wheel> {
public:
    Handle<Body> body;
    float radius = 0.3f;
};

// The values differ from the defaults, such as 42 against 0 and 0.45 against 0.3, so a copy that
// was merely default-constructed would fail the checks. Both components are added before any
// handle is filled in, because they refer to each other.
GameObject* makeCar(GameObject* world) {
    GameObject* car = GameObject::create("car");
    GameObject* wheel = GameObject::create("wheel", car->transform());
    wheel->transform()->setLocalPosition({1, 0, 2});
    auto* body = car->addComponent<Body>();
    auto* w = wheel->addComponent<Wheel>();
    body->speed = 42;
    body->label = "fast";
    body->wheel = wheel;
    body->wheelTransform = wheel->transform();
    body->world = world;
    body->parts = {Handle<Component>(w), Handle<Component>(world->transform())};
    w->body = body;
    w->radius = 0.45f;
    car->setTag("Player");
    car->setLayer(8);
    return car;
}

}  // namespace

TEST_F(SceneTest, InstantiateCopiesFieldsAndRepointsHandlesInsideTheTree) {
    GameObject* world = GameObject::create("world");
    GameObject* car = makeCar(world);
    car->transform()->setPosition({10, 0, 0});

    GameObject* copy = Object::instantiate(car);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "car(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 8);
    EXPECT_EQ(copy->transform()->position(), Vector3(10, 0, 0));
    ASSERT_EQ(copy->transform()->childCount(), 1);
    GameObject* copyWheel = copy->transform()->getChild(0)->gameObject();
    EXPECT_EQ(copyWheel->name(), "wheel");  // only the root is renamed
    // The wheel keeps its local offset of (1, 0, 2) under the copied root at (10, 0, 0), which
    // gives (11, 0, 2).
    EXPECT_EQ(copyWheel->transform()->position(), Vector3(11, 0, 2));

    auto* body = copy->getComponent<Body>();
    auto* wheel = copyWheel->getComponent<Wheel>();
    ASSERT_TRUE(body && wheel);
    EXPECT_EQ(body->speed, 42);
    EXPECT_EQ(body->label, "fast");
    EXPECT_FLOAT_EQ(wheel->radius, 0.45f);
    // Inside the tree: re-pointed to the copies.
    EXPECT_EQ(body->wheel.get(), copyWheel);
    EXPECT_EQ(body->wheelTransform.get(), copyWheel->transform());
    EXPECT_EQ(wheel->body.get(), body);
    EXPECT_EQ(body->parts[0].get(), wheel);
    // Outside the tree: kept.
    EXPECT_EQ(body->world.get(), world);
    EXPECT_EQ(body->parts[1].get(), world->transform());
    // The original is untouched.
    EXPECT_EQ(car->getComponent<Body>()->wheel.get(), car->transform()->getChild(0)->gameObject());
    // Fields are copied but identity is not: the copied component needs an instance id of its own.
    EXPECT_NE(body->instanceId(), car->getComponent<Body>()->instanceId());
}

TEST_F(SceneTest, InstantiateAtPoseUnderParentAndFromAComponent) {
    GameObject* world = GameObject::create("world");
    GameObject* car = makeCar(world);
    GameObject* holder = GameObject::create("holder");
    holder->transform()->setPosition({0, 5, 0});

    GameObject* placed = Object::instantiate(car, Vector3(1, 2, 3), Quaternion::euler(0, 90, 0));
    EXPECT_EQ(placed->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(placed->transform()->rotation(), Quaternion::euler(0, 90, 0));

    GameObject* child = Object::instantiate(car, holder->transform());
    EXPECT_EQ(child->transform()->parent(), holder->transform());
    // The car's position (0, 0, 0) is taken as local to the new parent, so the copy lands on the
    // holder at (0, 5, 0). Keeping the world position would have left it at the origin.
    EXPECT_EQ(child->transform()->position(), Vector3(0, 5, 0));

    Wheel* original = car->transform()->getChild(0)->gameObject()->getComponent<Wheel>();
    // Given a component, instantiate copies the whole object it sits on and returns the matching
    // component of the copy.
    Wheel* copied = Object::instantiate(original);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->gameObject()->name(), "wheel(Clone)");
    EXPECT_EQ(copied->body.get(), car->getComponent<Body>());  // the body was outside the copied tree
}

TEST_F(SceneTest, InactiveCopyStaysInactiveUntilActivated) {
    GameObject* world = GameObject::create("world");
    GameObject* car = makeCar(world);
    car->setActive(false);
    // makeCar built the car while it was active, so the original's awake is already in the log and
    // has to go.
    events().clear();
    GameObject* copy = Object::instantiate(car);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->activeInHierarchy());
    // The awake is held back along with the object, and frames passing must not trigger it. The
    // activation below does, inside setActive itself.
    EXPECT_FALSE(copy->getComponent<Body>()->awoken());
    frames(2);
    EXPECT_TRUE(events().empty());
    copy->setActive(true);
    EXPECT_EQ(events(), (std::vector<std::string>{"car(Clone).awake"}));
}

TEST_F(SceneTest, CopiesAreAwokenOnlyOnceTheWholeTreeExists) {
    class FindsChild : public ComponentOf<FindsChild> {
    public:
        void awake() override { found = transform()->find("leaf") != nullptr && getComponentInChildren<Wheel>(); }
        bool found = false;
    };
    GameObject* root = GameObject::create("root");
    // Switched off while the tree is built; otherwise FindsChild would wake as soon as it is
    // added, before the leaf exists.
    root->setActive(false);
    root->addComponent<FindsChild>();
    GameObject::create("leaf", root->transform())->addComponent<Wheel>();
    root->setActive(true);
    EXPECT_TRUE(root->getComponent<FindsChild>()->found);
    // The copy inherits found as true, but its own awake assigns the field again. An awake that
    // ran before the leaf and its Wheel were copied would turn it false.
    GameObject* copy = Object::instantiate(root);
    EXPECT_TRUE(copy->getComponent<FindsChild>()->found);
}

TEST_F(SceneTest, TemplatesAreStoredApartAndInstantiatedByName) {
    int built = 0;
    Resources::registerTemplate("Car", [&] {
        ++built;
        GameObject* world = GameObject::create("tworld");
        GameObject* car = makeCar(world);
        return car;
    });
    events().clear();
    // The first request runs the builder; later ones reuse the stored template, which is why built
    // is still 1 after two copies.
    GameObject* t = Resources::load("Car");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isTemplate());
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_TRUE(events().empty());  // no awake on a template
    EXPECT_EQ(GameObject::find("car"), nullptr);
    // Passing true includes inactive objects, and the template is still not listed: it is kept out
    // of the search, not merely switched off.
    EXPECT_TRUE(Object::findObjectsOfType<Body>(true).empty());

    GameObject* a = Resources::instantiate("Car");
    GameObject* b = Resources::instantiate("Car");
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(a && b);
    // Although the template itself is never active, a copy of it enters the scene as an ordinary
    // active object and wakes at once.
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_FALSE(a->isTemplate());
    EXPECT_EQ(events(), (std::vector<std::string>{"car(Clone).awake", "car(Clone).awake"}));
    EXPECT_EQ(Object::findObjectsOfType<Body>().size(), 2u);

    // Templates survive scene loads.
    SceneManager::registerScene("s", 0, [] {});
    SceneManager::loadScene("s");
    EXPECT_EQ(Resources::load("Car"), t);

    LogCapture log;
    EXPECT_EQ(Resources::load("Nope"), nullptr);
    EXPECT_EQ(Resources::instantiate("Nope"), nullptr);
    EXPECT_TRUE(log.contains("Resource not found: Nope"));
}

TEST_F(SceneTest, ATemplateBuilderThatThrowsLeavesLaterObjectsInTheScene) {
    // The return type has to be spelled out, since a body that only throws would be deduced as
    // returning void.
    Resources::registerTemplate("Broken", []() -> GameObject* {
        GameObject::create("half built");
        throw std::runtime_error("missing mesh");
    });
    EXPECT_THROW(Resources::load("Broken"), std::runtime_error);
    // The building state must end even when the builder throws, or objects created afterwards
    // would be taken for parts of a template.
    EXPECT_FALSE(Resources::buildingTemplate());
    GameObject* later = GameObject::create("later");
    EXPECT_FALSE(later->isTemplate());
    EXPECT_TRUE(later->activeInHierarchy());
}

TEST_F(SceneTest, AssetsByTypeAndName) {
    struct Clip {
        int samples = 0;
    };
    Resources::registerAsset("horn", std::make_shared<Clip>(Clip{440}));
    auto clip = Resources::loadAsset<Clip>("horn");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, 440);
    LogCapture log;
    // The type is part of the lookup: the right name with the wrong type gives an empty result and
    // the same message as an unknown name.
    EXPECT_FALSE(Resources::loadAsset<int>("horn"));  // another type
    EXPECT_TRUE(log.contains("Resource not found: horn"));
}

TEST_F(SceneTest, HandlesAssignedInACustomCopyConstructorAreRepointedToo) {
    class Custom : public ComponentOf<Custom> {
    public:
        // Declaring the copy constructor removes the implicit default constructor, which
        // addComponent needs to create the original.
        Custom() = default;
        // The handle is default-constructed first and assigned in the body, a different route from
        // member-wise copying, and re-pointing must catch it too.
        Custom(const Custom& o) : ComponentOf<Custom>(o) { partner = o.partner; }
        Handle<GameObject> partner;
    };
    GameObject* root = GameObject::create("root");
    GameObject* kid = GameObject::create("kid", root->transform());
    root->addComponent<Custom>()->partner = kid;
    GameObject* copy = Object::instantiate(root);
    EXPECT_EQ(copy->getComponent<Custom>()->partner.get(), copy->transform()->getChild(0)->gameObject());
}
