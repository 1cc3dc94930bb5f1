#pragma once
// GameObject: a named node of the scene with a transform and components.
// The scene owns its objects and an object owns its components; everything
// else refers to them through Handle<T> (or, within one frame, raw pointers).
//
// Create with GameObject::create; remove with destroy / destroyImmediate.
// Scene order (used by the frame loop and every lookup) is creation order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/messages.h"
#include "engine/scene/object.h"

namespace engine {

class Transform;

class GameObject : public Object {
public:
    // A new active object at the scene root (or under parent, keeping its
    // local pose at the origin of the parent).
    static GameObject* create(std::string name = "New Game Object", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // "Untagged" by default. Tags are free text.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    // 0 .. 31 (see LayerMask); out-of-range values are logged and ignored.
    int layer() const { return layer_; }
    void setLayer(int layer);
    // Moves whenever any object's layer changes: caches that sorted objects
    // by layer (culling) compare it instead of re-reading every layer.
    static uint64_t layerChangeStamp() { return layerStamp_; }

    // Own flag, and whether this and every ancestor are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs awake (first time) and onEnable of the tree's components;
    // deactivating runs onDisable and stops their routines.
    void setActive(bool active);

    Transform* transform() const { return transform_; }

    // --- components -------------------------------------------------------------
    // Adds a T constructed from args. On an active object its awake and onEnable
    // run before this returns. A second Transform is refused (logged, null).
    template <class T, class... Args>
    T* addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // This object first, then descendants depth first; inactive ones skipped unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This object first, then each ancestor.
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    std::vector<T*> getComponentsInParent() const;
    // Every live component (the transform first), in the order added.
    template <class F>
    void forEachComponent(F&& fn) const;
    size_t componentCount() const;

    // --- messages ---------------------------------------------------------------
    // To every component of this object with a handler of that name.
    void sendMessage(const std::string& message, const MessageArg& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // To this object and then each ancestor.
    void sendMessageUpwards(const std::string& message, const MessageArg& arg = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // To this object and every descendant.
    void broadcastMessage(const std::string& message, const MessageArg& arg = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);

    // --- lookup (active objects, scene order) ------------------------------------
    // By name, or by path "Root/Child/Grandchild".
    static GameObject* find(const std::string& nameOrPath);
    static GameObject* findWithTag(const std::string& tag);
    static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);
    // Every scene object (not templates) in scene order.
    static void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = false);

    // Kept across scene loads (set on the root by dontDestroyOnLoad).
    bool keptAcrossLoads() const { return keep_; }
    // A stored template (see Resources): never active, never found.
    bool isTemplate() const { return template_; }

private:
    friend class Transform;
    friend class Component;
    friend class SceneRegistry;
    GameObject(std::string name);

    Component* attach(std::unique_ptr<Component> component);
    std::vector<GameObject*> childObjects() const;
    GameObject* parentObject() const;
    void sendMessageImpl(const std::string& message, const MessageArg& arg, bool& handled);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static uint64_t layerStamp_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keep_ = false;
    bool template_ = false;
    bool hasNullComponents_ = false;
    size_t registryIndex_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

inline void dontDestroyOnLoad(Object* object) { Object::dontDestroyOnLoad(object); }

}  // namespace engine

#include "engine/scene/transform.h"

namespace engine {

// --- GameObject templates ---------------------------------------------------------

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component");
    if constexpr (std::is_same_v<T, Transform>) {
        Log::error("Can't add a second Transform to \"" + name_ + "\"");
        return nullptr;
    } else {
        return static_cast<T*>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
}

template <class T>
T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (c)
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c)
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class F>
void GameObject::forEachComponent(F&& fn) const {
    // By index: callbacks may add components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i].get()) fn(*c);
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* child : childObjects())
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (GameObject* child : childObjects())
        for (T* t : child->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parentObject())
        if (T* c = g->getComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInParent() const {
    std::vector<T*> out;
    for (const GameObject* g = this; g; g = g->parentObject())
        for (T* c : g->getComponents<T>()) out.push_back(c);
    return out;
}

// --- Component templates -----------------------------------------------------------

template <class T>
T* Component::getComponent() const {
    return gameObject_ ? gameObject_->getComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::getComponents() const {
    return gameObject_ ? gameObject_->getComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->getComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::getComponentInParent() const {
    return gameObject_ ? gameObject_->getComponentInParent<T>() : nullptr;
}

// --- Object templates ----------------------------------------------------------------

template <class T>
std::vector<T*> Object::findObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    GameObject::forEachObject(
        [&](GameObject& go) {
            if constexpr (std::is_same_v<T, GameObject>) {
                out.push_back(&go);
            } else {
                go.forEachComponent([&](Component& c) {
                    if (T* t = dynamic_cast<T*>(&c)) out.push_back(t);
                });
            }
        },
        includeInactive);
    return out;
}

template <class T>
T* Object::findObjectOfType(bool includeInactive) {
    auto all = findObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

namespace detail {
// A kept look-up's memory of having found nothing of a type. The scene clears
// it when a component of that type may have become findable.
struct KeptMiss {
    bool (*matches)(const Component&) = nullptr;
    bool missed = false;
};
void registerKeptMiss(KeptMiss* miss);
// By the scene: `component` has just become findable (added to an active
// object, or its object made active).
void noteFindable(const Component& component);
// Clears every remembered miss (the scene's reset).
void forgetKeptMisses();

template <class T>
KeptMiss& keptMissOf() {
    static KeptMiss miss{[](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
    static const bool registered = (registerKeptMiss(&miss), true);
    (void)registered;
    return miss;
}
}  // namespace detail

template <class T>
T* Object::findKeptObjectOfType(Handle<T>& kept) {
    T* known = kept.get();
    if (known && known->isActiveAndEnabled()) return known;
    detail::KeptMiss& miss = detail::keptMissOf<T>();
    if (!known && miss.missed) return nullptr;
    kept = findObjectOfType<T>();
    miss.missed = !kept;
    return kept.get();
}

namespace detail {
// Copies the component's whole object (at pose, when given) and returns the
// copy's matching component.
Component* instantiateComponent(const Component* component, const Vector3* position, const Quaternion* rotation);
}  // namespace detail

template <class T>
T* Object::instantiate(const T* component) {
    return static_cast<T*>(detail::instantiateComponent(component, nullptr, nullptr));
}

template <class T>
T* Object::instantiate(const T* component, Vector3 position, Quaternion rotation) {
    return static_cast<T*>(detail::instantiateComponent(component, &position, &rotation));
}

}  // namespace engine
