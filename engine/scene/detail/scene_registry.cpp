#include "engine/scene/detail/scene_registry.h"

#include <unordered_set>

#include "engine/core/log.h"
#include "engine/scene/detail/routine_scheduler.h"
#include "engine/scene/detail/time_state.h"
#include "engine/scene/resources.h"

namespace engine {

namespace {

// Game time sums float frame times; a deadline of 0.1 s after five 0.02 s
// frames must count as reached.
constexpr double kTimeTolerance = 1e-6;

struct PendingDestroy {
    Handle<Object> target;
    double due = 0.0;
};

struct RegistryState {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<GameObject>> templates;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<PendingDestroy> pendingDestroys;
    std::vector<Handle<Component>> pendingStarts;
};

RegistryState& state() {
    static RegistryState s;
    return s;
}

const char* callbackName(void (Component::*fn)()) {
    if (fn == &Component::fixedUpdate) return "fixedUpdate";
    if (fn == &Component::update) return "update";
    if (fn == &Component::lateUpdate) return "lateUpdate";
    return "a callback";
}

void collectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) collectSubtree(child->gameObject(), out);
}

}  // namespace

void detail::reportCallbackException(const Component* c, const char* callback, const char* what) {
    std::string text = std::string("Exception in ") + callback + " of \"" +
                       (c && c->gameObject() ? c->gameObject()->name() : std::string()) + "\"";
    if (what) text += std::string(": ") + what;
    Log::error(text);
}

std::vector<std::unique_ptr<GameObject>>& SceneRegistry::objects() { return state().objects; }
std::vector<std::unique_ptr<GameObject>>& SceneRegistry::templates() { return state().templates; }

bool SceneRegistry::isTransform(const Component* c) {
    return c->gameObject_ && static_cast<const Component*>(c->gameObject_->transform_) == c;
}

GameObject* SceneRegistry::createObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = go.get();
    transform->awoken_ = transform->started_ = transform->enabledCalled_ = true;
    go->transform_ = transform.get();
    go->components_.push_back(std::move(transform));
    GameObject* raw = go.get();
    bool asTemplate = Resources::buildingTemplate();
    if (parent && (parent->gameObject()->destroyed_ || parent->gameObject()->template_ != asTemplate)) {
        Log::error("Can't create \"" + raw->name_ + "\" under that parent");
        parent = nullptr;
    }
    if (parent) raw->transform_->linkUnder(parent);
    adopt(std::move(go), asTemplate);
    return raw;
}

void SceneRegistry::adopt(std::unique_ptr<GameObject> go, bool asTemplate, bool activate) {
    GameObject* raw = go.get();
    auto& store = asTemplate ? state().templates : state().objects;
    raw->template_ = asTemplate;
    raw->registryIndex_ = store.size();
    store.push_back(std::move(go));
    if (activate) refreshActive(raw);
}

void SceneRegistry::refreshActive(GameObject* go) {
    Transform* parent = go->transform_->parent_;
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    bool should = go->activeSelf_ && parentActive && !go->template_ && !go->destroyed_;
    if (should == go->activeInHierarchy_) return;
    // Flags for the whole affected subtree first, so callbacks see a consistent tree.
    std::unordered_set<GameObject*> changed;
    std::vector<GameObject*> pending{go};
    go->activeInHierarchy_ = should;
    changed.insert(go);
    while (!pending.empty()) {
        GameObject* g = pending.back();
        pending.pop_back();
        for (Transform* child : g->transform_->children_) {
            GameObject* c = child->gameObject();
            bool cs = should && c->activeSelf_ && !c->destroyed_;
            if (cs != c->activeInHierarchy_) {
                c->activeInHierarchy_ = cs;
                changed.insert(c);
                pending.push_back(c);
            }
        }
    }
    // Callbacks in tree order, parents before children.
    std::vector<GameObject*> ordered;
    collectSubtree(go, ordered);
    std::vector<Handle<GameObject>> handles;
    for (GameObject* g : ordered)
        if (changed.count(g)) handles.emplace_back(g);
    for (auto& h : handles) {
        GameObject* g = h.get();
        if (!g || g->activeInHierarchy_ != should) continue;  // a callback changed it again
        if (should) {
            g->forEachComponent([&](Component& c) {
                if (g->activeInHierarchy_ && !c.destroyed_) activateComponent(&c);
            });
        } else {
            g->forEachComponent([&](Component& c) {
                deactivateComponent(&c);
                RoutineScheduler::stopAll(&c);
            });
        }
    }
}

void SceneRegistry::activateComponent(Component* c) {
    GameObject* go = c->gameObject_;
    if (!go || !go->activeInHierarchy_ || c->destroyed_ || isTransform(c)) return;
    Handle<Component> self(c);
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
        if (!self || !go->activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->onEnable();
        if (!self) return;
        if (!c->started_ && !c->pendingStart_) {
            c->pendingStart_ = true;
            state().pendingStarts.push_back(self);
        }
    }
}

void SceneRegistry::deactivateComponent(Component* c) {
    if (!c->enabledCalled_ || isTransform(c)) return;
    c->enabledCalled_ = false;
    c->onDisable();
}

void SceneRegistry::runStarts() {
    auto& list = state().pendingStarts;
    // By index: a start may enable more components, which join this pass.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!c) continue;
        c->pendingStart_ = false;
        if (c->started_ || !c->enabledCalled_) continue;
        c->started_ = true;
        detail::guardedCallback(c, "start", [&] { c->start(); });
    }
    list.clear();
}

void SceneRegistry::tick(void (Component::*fn)()) {
    auto& objs = state().objects;
    const char* name = callbackName(fn);
    const size_t n = objs.size();  // objects made during the pass wait for their start
    for (size_t i = 0; i < n; ++i) {
        GameObject* go = objs[i].get();
        if (!go || !go->activeInHierarchy_) continue;
        for (size_t j = 1; j < go->components_.size(); ++j) {
            Component* c = go->components_[j].get();
            if (!c || !c->started_ || !c->enabledCalled_) continue;
            detail::guardedCallback(c, name, [&] { (c->*fn)(); });
            if (go->destroyed_ || !go->activeInHierarchy_) break;
        }
    }
}

void SceneRegistry::destroyNow(GameObject* root, bool callbacks) {
    if (!root || root->destroyed_) return;
    std::vector<GameObject*> tree;
    collectSubtree(root, tree);
    for (GameObject* g : tree) {
        g->destroyed_ = true;
        g->markedForDestroy_ = true;
    }
    root->transform_->unlinkFromParent();
    for (GameObject* g : tree) {
        if (callbacks) {
            g->forEachComponent([](Component& c) { deactivateComponent(&c); });
            g->forEachComponent([](Component& c) {
                if (c.awoken_ && !c.destroyed_ && !isTransform(&c)) {
                    c.destroyed_ = true;
                    c.onDestroy();
                }
            });
        }
        g->activeInHierarchy_ = false;
        g->forEachComponent([](Component& c) {
            RoutineScheduler::stopAll(&c);
            c.destroyed_ = true;
            c.markedForDestroy_ = true;
            c.block_->object = nullptr;
        });
        g->block_->object = nullptr;
    }
    auto& s = state();
    for (GameObject* g : tree) {
        auto& store = g->template_ ? s.templates : s.objects;
        if (g->registryIndex_ < store.size() && store[g->registryIndex_].get() == g)
            s.deadObjects.push_back(std::move(store[g->registryIndex_]));
    }
}

void SceneRegistry::destroyNow(Component* c) {
    if (!c || c->destroyed_) return;
    if (isTransform(c)) {
        Log::error("Can't destroy the Transform of \"" + c->gameObject_->name_ + "\"; destroy the object instead");
        return;
    }
    GameObject* go = c->gameObject_;
    if (!go) {  // never attached: nothing owns it but the caller
        c->destroyed_ = true;
        c->block_->object = nullptr;
        return;
    }
    if (go->destroyed_) return;  // going with its object
    c->markedForDestroy_ = true;
    deactivateComponent(c);
    c->destroyed_ = true;
    if (c->awoken_) c->onDestroy();
    RoutineScheduler::stopAll(c);
    c->block_->object = nullptr;
    for (auto& slot : go->components_)
        if (slot.get() == c) {
            state().deadComponents.push_back(std::move(slot));
            go->hasNullComponents_ = true;
            break;
        }
}

void SceneRegistry::scheduleDestroy(Object* object, float delay) {
    if (!object) return;
    if (!(delay > 0.0f)) {
        if (object->destroyed_) return;
        object->markedForDestroy_ = true;
        delay = 0.0f;
    }
    state().pendingDestroys.push_back({Handle<Object>(object), detail::timeState().gameTime() + delay});
}

int SceneRegistry::runDeferredDestroys() {
    auto& s = state();
    int ran = 0;
    // Destroy callbacks may destroy more; those run in this frame too.
    for (int pass = 0; pass < 16 && !s.pendingDestroys.empty(); ++pass) {
        double now = detail::timeState().gameTime();
        std::vector<PendingDestroy> due, later;
        for (auto& p : s.pendingDestroys) (p.due <= now + kTimeTolerance ? due : later).push_back(std::move(p));
        s.pendingDestroys = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            Object* o = p.target.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroyNow(c);
            ++ran;
        }
    }
    return ran;
}

void SceneRegistry::destroyUnkept() {
    auto& objs = state().objects;
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* go = objs[i].get();
        if (!go || go->destroyed_ || go->transform_->parent_ || go->keep_) continue;
        destroyNow(go);
    }
}

void SceneRegistry::flushGraveyard() {
    auto& s = state();
    // Freeing may run destructors that drop handles; nothing here calls back into the scene.
    while (!s.deadObjects.empty() || !s.deadComponents.empty()) {
        auto objs = std::move(s.deadObjects);
        auto comps = std::move(s.deadComponents);
        s.deadObjects.clear();
        s.deadComponents.clear();
        comps.clear();
        objs.clear();
    }
    for (auto* store : {&s.objects, &s.templates}) {
        size_t w = 0;
        for (size_t r = 0; r < store->size(); ++r) {
            if (!(*store)[r]) continue;
            GameObject* go = (*store)[r].get();
            if (go->hasNullComponents_) {
                std::erase_if(go->components_, [](const std::unique_ptr<Component>& c) { return !c; });
                go->hasNullComponents_ = false;
            }
            go->registryIndex_ = w;
            if (w != r) (*store)[w] = std::move((*store)[r]);
            ++w;
        }
        store->resize(w);
    }
}

void SceneRegistry::clearAll() {
    auto& s = state();
    RoutineScheduler::clear();
    for (auto* store : {&s.objects, &s.templates})
        for (auto& go : *store)
            if (go && !go->destroyed_ && !go->transform_->parent_) destroyNow(go.get(), false);
    // Roots first left children of destroyed-parent chains; sweep what remains.
    for (auto* store : {&s.objects, &s.templates})
        for (auto& go : *store)
            if (go && !go->destroyed_) destroyNow(go.get(), false);
    s.pendingDestroys.clear();
    s.pendingStarts.clear();
    flushGraveyard();
    s.objects.clear();
    s.templates.clear();
}

}  // namespace engine
