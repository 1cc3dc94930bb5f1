// Deep copy of object trees. Components are copied by their copy
// constructors while a recorder notes every Handle constructed; once the
// whole tree exists, recorded handles whose target was copied are re-pointed
// to the copy. Handles to things outside the tree keep their target.

#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/scene/detail/scene_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"

namespace engine {

namespace {

// Holds the addresses of handles alive during the copy. Temporaries and moved-from handles take
// themselves out in their destructors, so only handles that still exist are re-pointed.
struct Recorder : detail::HandleRecorder {
    std::unordered_set<detail::HandleBase*> handles;
    void add(detail::HandleBase* h) override { handles.insert(h); }
    void remove(detail::HandleBase* h) override { handles.erase(h); }
};

// The root comes out first, and copyTree relies on originals[i] and made[i] being the same node.
void preorder(const GameObject* go, std::vector<const GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) preorder(child->gameObject(), out);
}

}  // namespace

// Works in a fixed order: clone every component while recording handles, link the copied
// transforms, re-point handles, pose the root, then adopt and activate. When want is given,
// wantCopy receives its counterpart in the new tree, or null if it was not copied.
GameObject* SceneRegistry::copyTree(const GameObject* original, Transform* parent, const Vector3* position,
                                    const Quaternion* rotation, bool worldPositionStays, const Object* want,
                                    Object** wantCopy) {
    if (!original || original->destroyed_) {
        Log::error("Can't instantiate a destroyed or missing object");
        return nullptr;
    }
    const bool asTemplate = Resources::buildingTemplate();
    // Templates may hang only under templates and scene objects only under scene objects. A
    // refused parent does not stop the copy; it goes on with no parent.
    if (parent && (parent->gameObject()->destroyed_ || parent->gameObject()->template_ != asTemplate)) {
        Log::error("Can't instantiate under that parent");
        parent = nullptr;
    }

    std::vector<const GameObject*> originals;
    preorder(original, originals);
    std::unordered_map<const Object*, Object*> copies;
    std::vector<std::unique_ptr<GameObject>> made;
    made.reserve(originals.size());

    Recorder recorder;
    // Puts the previous recorder back even if a clone throws, so no later handle reports to a
    // Recorder that has left the stack.
    struct Scope {
        detail::HandleRecorder* outer;
        ~Scope() { detail::handleRecorder() = outer; }
    } scope{detail::handleRecorder()};
    detail::handleRecorder() = &recorder;
    for (const GameObject* o : originals) {
        auto go = std::unique_ptr<GameObject>(new GameObject(o->name_));
        go->tag_ = o->tag_;
        go->layer_ = o->layer_;
        go->activeSelf_ = o->activeSelf_;
        for (const auto& c : o->components_) {
            // A skipped component gets no entry in copies, so handles to it keep their original
            // target.
            if (!c || c->destroyed_) continue;
            std::unique_ptr<Component> copy = c->clone();
            copy->gameObject_ = go.get();
            if (c.get() == o->transform_) go->transform_ = static_cast<Transform*>(copy.get());
            copies[c.get()] = copy.get();
            go->components_.push_back(std::move(copy));
        }
        copies[o] = go.get();
        made.push_back(std::move(go));
    }
    detail::handleRecorder() = scope.outer;

    for (size_t i = 0; i < originals.size(); ++i) {
        Transform* t = made[i]->transform_;
        t->awoken_ = t->started_ = t->enabledCalled_ = true;
        // The original root's parent lies outside the copied tree and has no entry in copies; the
        // root is placed further down.
        if (i == 0) continue;
        auto* parentCopy = static_cast<GameObject*>(copies[originals[i]->transform_->parent_->gameObject()]);
        t->linkUnder(parentCopy->transform_);
    }
    for (detail::HandleBase* h : recorder.handles) {
        // Empty handles give null, which is never a key, so they stay empty.
        auto it = copies.find(h->object());
        if (it != copies.end()) h->repoint(it->second->handleBlock());
    }
    if (want && wantCopy) {
        auto it = copies.find(want);
        *wantCopy = it != copies.end() ? it->second : nullptr;
    }

    GameObject* root = made[0].get();
    // Only the root is renamed: "Lamp" becomes "Lamp(Clone)" while its children keep their names.
    root->name_ += "(Clone)";
    Transform* rootT = root->transform_;
    // The clone carries only a local pose. An original at local x 1 under an unrotated, unscaled
    // parent at x 10 stands at 11, and a parentless copy must be given 11 rather than 1. With a
    // parent, no position and worldPositionStays false, neither branch below runs.
    Vector3 worldPos = original->transform_->position();
    Quaternion worldRot = original->transform_->rotation();
    if (parent) rootT->linkUnder(parent);
    if (position) {
        rootT->setPosition(*position);
        rootT->setRotation(rotation ? *rotation : Quaternion::identity());
    } else if (!parent || worldPositionStays) {
        rootT->setPosition(worldPos);
        rootT->setRotation(worldRot);
    }
    // Every copy is in the store before any awake runs, so lookups see the whole tree.
    for (auto& go : made) adopt(std::move(go), asTemplate, false);
    // Started from the root once the whole tree is adopted. The root pointer outlives the move out
    // of made because only ownership changed hands.
    refreshActive(root);
    return root;
}

GameObject* Object::instantiate(const GameObject* original) {
    return SceneRegistry::copyTree(original, nullptr, nullptr, nullptr, false, nullptr, nullptr);
}

GameObject* Object::instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return SceneRegistry::copyTree(original, parent, nullptr, nullptr, worldPositionStays, nullptr, nullptr);
}

// A given position wins over worldPositionStays, so the false passed here has no effect.
GameObject* Object::instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return SceneRegistry::copyTree(original, parent, &position, &rotation, false, nullptr, nullptr);
}

namespace detail {
Component* instantiateComponent(const Component* component, const Vector3* position, const Quaternion* rotation) {
    if (!component || !component->gameObject()) return nullptr;
    Object* copy = nullptr;
    SceneRegistry::copyTree(component->gameObject(), nullptr, position, rotation, false, component, &copy);
    // The cast holds because the entry stored under a component is that component's clone. If the
    // copy failed, the pointer is still null.
    return static_cast<Component*>(copy);
}
}  // namespace detail

}  // namespace engine
