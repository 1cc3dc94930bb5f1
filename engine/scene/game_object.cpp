/*
 * Implements the non-template half of a scene object: changing its state, attaching components,
 * delivering messages and finding objects. Creation and activation are handed to SceneRegistry,
 * which also supplies the object list that the lookups walk through forEachObject. The three
 * public send functions differ in which objects they gather; each passes its targets to
 * sendMessageImpl with one shared flag and reports a missing receiver once, at the end.
 */
#include "engine/scene/game_object.h"

#include "engine/core/log.h"
#include "engine/scene/detail/scene_registry.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::create(std::string name, Transform* parent) {
    return SceneRegistry::createObject(std::move(name), parent);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("A layer must be in 0..31; got " + std::to_string(layer));
        return;
    }
    // The stamp is shared by all objects, so it moves only on a real change. Setting layer 5 on an
    // object already on 5 leaves caches that compare it valid.
    if (layer != layer_) ++layerStamp_;
    layer_ = layer;
}

uint64_t GameObject::layerStamp_ = 0;

void GameObject::setActive(bool active) {
    if (destroyed_) return;
    activeSelf_ = active;
    SceneRegistry::refreshActive(this);
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
    if (destroyed_) {
        Log::error("Can't add a component to the destroyed object \"" + name_ + "\"");
        return nullptr;
    }
    // Taken before the move below, which leaves the unique_ptr empty.
    Component* raw = component.get();
    // Must precede activation: a component's own getComponent returns null until gameObject_ is
    // set, and awake code may call it.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        // Clears remembered failed look-ups before any component code runs, so a
        // findKeptObjectOfType called from awake is not answered by an outdated miss.
        detail::noteFindable(*raw);
        SceneRegistry::activateComponent(raw);
    }
    return raw;
}

std::vector<GameObject*> GameObject::childObjects() const {
    std::vector<GameObject*> out;
    out.reserve(transform_->children().size());
    for (Transform* c : transform_->children()) out.push_back(c->gameObject());
    return out;
}

GameObject* GameObject::parentObject() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

// Slots in components_ can be null, so the vector's size could count too many.
size_t GameObject::componentCount() const {
    size_t n = 0;
    for (const auto& c : components_)
        if (c) ++n;
    return n;
}

void GameObject::sendMessageImpl(const std::string& message, const MessageArg& arg, bool& handled) {
    if (!activeInHierarchy_) return;
    Handle<GameObject> self(this);
    for (size_t i = 0; i < components_.size() && self; ++i) {
        Component* c = components_[i].get();
        // The flag is only ever raised, so it adds up over several components and objects. A
        // component that handles the message does not keep it from the next one.
        if (c && !c->destroyed_ && c->receiveMessage(message, arg)) handled = true;
    }
}

static void reportNoReceiver(const std::string& message, SendMessageOptions options, bool handled) {
    if (!handled && options == SendMessageOptions::RequireReceiver)
        Log::error("SendMessage " + message + " has no receiver!");
}

void GameObject::sendMessage(const std::string& message, const MessageArg& arg, SendMessageOptions options) {
    bool handled = false;
    sendMessageImpl(message, arg, handled);
    reportNoReceiver(message, options, handled);
}

void GameObject::sendMessageUpwards(const std::string& message, const MessageArg& arg, SendMessageOptions options) {
    bool handled = false;
    // Collected first: a handler may re-parent or destroy objects on the way.
    std::vector<Handle<GameObject>> chain;
    for (Transform* t = transform_; t; t = t->parent()) chain.emplace_back(t->gameObject());
    // Targets destroyed by an earlier handler resolve to null and are passed over.
    for (auto& h : chain)
        if (GameObject* go = h.get()) go->sendMessageImpl(message, arg, handled);
    reportNoReceiver(message, options, handled);
}

// Lists a parent before its children, so a broadcast reaches this object first and then goes depth
// first.
static void collectTree(GameObject* go, std::vector<Handle<GameObject>>& out) {
    out.emplace_back(go);
    for (Transform* child : go->transform()->children()) collectTree(child->gameObject(), out);
}

void GameObject::broadcastMessage(const std::string& message, const MessageArg& arg, SendMessageOptions options) {
    bool handled = false;
    std::vector<Handle<GameObject>> tree;
    collectTree(this, tree);
    for (auto& h : tree)
        if (GameObject* go = h.get()) go->sendMessageImpl(message, arg, handled);
    reportNoReceiver(message, options, handled);
}

void GameObject::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) {
    auto& objs = SceneRegistry::objects();
    // By index, with the size read again each turn, so fn may lengthen the list during the walk.
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* go = objs[i].get();
        if (!go || go->destroyed_) continue;
        if (!includeInactive && !go->activeInHierarchy_) continue;
        fn(*go);
    }
}

GameObject* GameObject::find(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    size_t slash = nameOrPath.find('/');
    bool rooted = !nameOrPath.empty() && nameOrPath[0] == '/';
    std::string first = rooted ? nameOrPath.substr(1) : nameOrPath;
    // Searched again because the position must count from the stripped string: "/A/B" becomes
    // "A/B", slash 1, head "A", remainder "B".
    slash = first.find('/');
    std::string head = slash == std::string::npos ? first : first.substr(0, slash);
    GameObject* found = nullptr;
    forEachObject([&](GameObject& go) {
        // forEachObject can't be stopped early, so later matches are ignored and the first in
        // scene order wins.
        if (found || go.name_ != head) return;
        if (rooted && go.transform_->parent()) return;
        if (slash == std::string::npos) {
            found = &go;
            return;
        }
        if (go.transform_->parent()) return;  // a path starts at a root
        Transform* t = go.transform_->find(first.substr(slash + 1));
        // The walk filtered only the root by activity. An inactive target leaves found null, so
        // another root of the same name can still supply one.
        if (t && t->gameObject()->activeInHierarchy_) found = t->gameObject();
    });
    return found;
}

GameObject* GameObject::findWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& go) {
        if (!found && go.tag_ == tag) found = &go;
    });
    return found;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& go) {
        if (go.tag_ == tag) out.push_back(&go);
    });
    return out;
}

}  // namespace engine
