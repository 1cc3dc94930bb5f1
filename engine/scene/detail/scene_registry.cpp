/*
 * Owns the scene's objects and drives their components through activation, start, per-frame and
 * destroy callbacks. refreshActive flags a subtree, then activateComponent runs awake and
 * onEnable, puts the component on sorted callback lists and queues it for runStarts; tick walks
 * one list per callback. Destruction has two stages: destroyNow runs callbacks, clears handles and
 * moves ownership to the dead lists, and flushGraveyard later frees the memory and closes the
 * gaps. Between flushes the stores keep their slots fixed, because scene order is read from slot
 * positions.
 */
#include "engine/scene/detail/scene_registry.h"

#include <algorithm>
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

// Holds a handle, so a target destroyed by other means before its time resolves to null and is
// skipped. `due` is in seconds of game time.
struct PendingDestroy {
    Handle<Object> target;
    double due = 0.0;
};

// The enabled components that implement one frame callback, in scene order
// (object store order, then component order on the object), so the pass over
// them calls exactly whom a walk over every component would, in the same order.
struct CallbackList {
    // Not owning. A component has to be unlisted before it is freed, and the order by sceneKey
    // must hold for the binary searches to work.
    std::vector<Component*> entries;
    size_t cursor = 0;  // the next entry of the pass running over the list
};

constexpr int kCallbackLists = 4;  // one per FrameCallback bit

// Objects and components are owned by exactly one place at a time: a live store or object slot, or
// one of the dead lists until the next flush.
struct RegistryState {
    CallbackList callbacks[kCallbackLists];
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<GameObject>> templates;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<PendingDestroy> pendingDestroys;
    std::vector<Handle<Component>> pendingStarts;
    // What the next flush must compact: a frame in which nothing was
    // destroyed leaves the stores alone instead of sweeping every object.
    std::vector<GameObject*> objectsWithHoles;  // null component slots
    bool storeHasHoles = false;
};

RegistryState& state() {
    static RegistryState s;
    return s;
}

const char* callbackName(void (Component::*fn)()) {
    if (fn == &Component::fixedUpdate) return "fixedUpdate";
    if (fn == &Component::update) return "update";
    if (fn == &Component::lateUpdate) return "lateUpdate";
    if (fn == &Component::onGui) return "onGui";
    return "a callback";
}

// The index must match the bit position in FrameCallback: lateUpdate gives 2, and 1 << 2 is
// kLateUpdateCallback (4). listCallbacks and tick find the same list only because of this.
int listIndex(void (Component::*fn)()) {
    if (fn == &Component::fixedUpdate) return 0;
    if (fn == &Component::update) return 1;
    if (fn == &Component::lateUpdate) return 2;
    if (fn == &Component::onGui) return 3;
    return -1;
}

}  // namespace

// Orders components by object slot, then by slot on the object. Destroying leaves null slots
// behind, so the keys of the others do not shift until a flush, and the flush keeps their relative
// order.
SceneRegistry::SceneKey SceneRegistry::sceneKey(const Component* c) {
    const GameObject* go = c->gameObject_;
    size_t slot = 0;
    while (slot < go->components_.size() && go->components_[slot].get() != c) ++slot;
    return {go->registryIndex_, slot};
}

void SceneRegistry::listCallbacks(Component* c) {
    // Drops the lists the component is already on, which prevents duplicates: with callbacks 6 and
    // listed_ 2, only bit 4 remains to be added.
    uint8_t wanted = static_cast<uint8_t>(c->frameCallbacks() & ~c->listed_);
    if (!wanted) return;
    const SceneKey key = sceneKey(c);
    for (int i = 0; i < kCallbackLists; ++i) {
        if (!(wanted & (1u << i))) continue;
        CallbackList& list = state().callbacks[i];
        // Components mostly arrive in scene order: the end is the usual place.
        auto at = list.entries.end();
        if (!list.entries.empty() && key < sceneKey(list.entries.back()))
            at = std::upper_bound(list.entries.begin(), list.entries.end(), key,
                                  [](const SceneKey& k, const Component* e) { return k < sceneKey(e); });
        size_t index = static_cast<size_t>(at - list.entries.begin());
        list.entries.insert(at, c);
        // An insertion before the cursor pushes the next entry one place on. With the cursor at 3
        // and an insertion at 1, the next entry is now at 4; without the step, the entry at 3
        // would be called twice.
        if (index < list.cursor) ++list.cursor;
    }
    c->listed_ |= wanted;
}

void SceneRegistry::unlistCallbacks(Component* c) {
    if (!c->listed_) return;
    const SceneKey key = sceneKey(c);
    for (int i = 0; i < kCallbackLists; ++i) {
        if (!(c->listed_ & (1u << i))) continue;
        CallbackList& list = state().callbacks[i];
        auto at = std::lower_bound(list.entries.begin(), list.entries.end(), key,
                                   [](const Component* e, const SceneKey& k) { return sceneKey(e) < k; });
        // If the binary search lands on another entry, a plain scan by pointer decides, so no
        // dangling pointer stays in the list.
        if (at == list.entries.end() || *at != c) at = std::find(list.entries.begin(), list.entries.end(), c);
        if (at == list.entries.end()) continue;
        size_t index = static_cast<size_t>(at - list.entries.begin());
        list.entries.erase(at);
        // A component at index 2 that disables itself runs while the cursor is 3. After the erase
        // the next entry sits at 2, so the cursor steps back or that entry would be skipped.
        if (index < list.cursor) --list.cursor;
    }
    c->listed_ = 0;
}

namespace {

// Depth first with the parent before its children; refreshActive and destroyNow take their
// callback order from this.
void collectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) collectSubtree(child->gameObject(), out);
}

}  // namespace

// Accepts a null component and a null `what`, the latter for exceptions that carry no text.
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
    // The Transform is marked as past its whole start-up, and activateComponent also skips it, so
    // it receives no lifecycle callbacks.
    transform->awoken_ = transform->started_ = transform->enabledCalled_ = true;
    go->transform_ = transform.get();
    go->components_.push_back(std::move(transform));
    GameObject* raw = go.get();
    bool asTemplate = Resources::buildingTemplate();
    // Scene objects and templates live in separate stores and a tree may not span both. A refused
    // parent is logged and the object is created as a root instead.
    if (parent && (parent->gameObject()->destroyed_ || parent->gameObject()->template_ != asTemplate)) {
        Log::error("Can't create \"" + raw->name_ + "\" under that parent");
        parent = nullptr;
    }
    // Linked before adopt, because refreshActive takes the parent's active state into account.
    if (parent) raw->transform_->linkUnder(parent);
    adopt(std::move(go), asTemplate);
    return raw;
}

void SceneRegistry::adopt(std::unique_ptr<GameObject> go, bool asTemplate, bool activate) {
    GameObject* raw = go.get();
    auto& store = asTemplate ? state().templates : state().objects;
    raw->template_ = asTemplate;
    // The index is the slot the next push_back fills. destroyNow and sceneKey rely on it matching
    // the store.
    raw->registryIndex_ = store.size();
    store.push_back(std::move(go));
    if (activate) refreshActive(raw);
}

// Brings activeInHierarchy_ in line with the object's own flag and its parent's, then runs the
// matching callbacks for each object that changed. Templates and destroyed objects count as
// inactive.
void SceneRegistry::refreshActive(GameObject* go) {
    Transform* parent = go->transform_->parent_;
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    bool should = go->activeSelf_ && parentActive && !go->template_ && !go->destroyed_;
    if (should == go->activeInHierarchy_) return;
    // Flags for the whole affected subtree first, so callbacks see a consistent tree.
    std::unordered_set<GameObject*> changed;
    std::vector<GameObject*> pending{go};
    // Findable from the moment the flag is set, before any callback runs.
    auto becameActive = [](GameObject* g) {
        for (const auto& c : g->components_)
            if (c) detail::noteFindable(*c);
    };
    go->activeInHierarchy_ = should;
    changed.insert(go);
    if (should) becameActive(go);
    while (!pending.empty()) {
        GameObject* g = pending.back();
        pending.pop_back();
        for (Transform* child : g->transform_->children_) {
            GameObject* c = child->gameObject();
            bool cs = should && c->activeSelf_ && !c->destroyed_;
            // An unchanged child ends the descent. When a parent is activated, a child with
            // activeSelf_ false stays inactive, and so does everything below it.
            if (cs != c->activeInHierarchy_) {
                c->activeInHierarchy_ = cs;
                changed.insert(c);
                pending.push_back(c);
                if (cs) becameActive(c);
            }
        }
    }
    // Callbacks in tree order, parents before children.
    std::vector<GameObject*> ordered;
    // Collected afresh because `pending` is used as a stack and visits siblings in reverse.
    collectSubtree(go, ordered);
    // Handles, since a callback for one object may destroy others further down the list.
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
                // Stops routines even on components that were disabled and so got no onDisable,
                // since a disabled component may still be running some.
                RoutineScheduler::stopAll(&c);
            });
        }
    }
}

// Runs whatever is still due: awake once, even when disabled, then onEnable if enabled. It can be
// called repeatedly, because the flags are set before each callback and a nested call finds the
// step already taken.
void SceneRegistry::activateComponent(Component* c) {
    GameObject* go = c->gameObject_;
    if (!go || !go->activeInHierarchy_ || c->destroyed_ || isTransform(c)) return;
    Handle<Component> self(c);
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
        // awake may have destroyed the component or deactivated its object; then onEnable must not
        // follow.
        if (!self || !go->activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        listCallbacks(c);
        c->onEnable();
        if (!self) return;
        // onEnable may have disabled the component again. It is queued all the same, and runStarts
        // checks enabledCalled_ before calling start.
        if (!c->started_ && !c->pendingStart_) {
            c->pendingStart_ = true;
            state().pendingStarts.push_back(self);
        }
    }
}

// Pairs each onDisable with an earlier onEnable: a component that was not enabled returns at once.
// The flag is cleared before the callback, so disabling again from inside onDisable does nothing.
void SceneRegistry::deactivateComponent(Component* c) {
    if (!c->enabledCalled_ || isTransform(c)) return;
    c->enabledCalled_ = false;
    unlistCallbacks(c);
    c->onDisable();
}

void SceneRegistry::runStarts() {
    auto& list = state().pendingStarts;
    // By index: a start may enable more components, which join this pass.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!c) continue;
        // Cleared before the checks below, so a component disabled ahead of its start can be
        // queued again when it is next enabled.
        c->pendingStart_ = false;
        if (c->started_ || !c->enabledCalled_) continue;
        c->started_ = true;
        detail::guardedCallback(c, "start", [&] { c->start(); });
    }
    list.clear();
}

// Calls one per-frame callback on its listed components. A member function without a list is
// ignored.
void SceneRegistry::tick(void (Component::*fn)()) {
    const int index = listIndex(fn);
    if (index < 0) return;
    CallbackList& list = state().callbacks[index];
    const char* name = callbackName(fn);
    const bool gui = fn == &Component::onGui;
    // With ten slots in the store n is 10, and an object made during the pass gets index 10 or
    // more and is left out.
    const size_t n = state().objects.size();  // objects made during the pass wait for their start
    // By cursor: callbacks enable, disable and destroy components, and the
    // list keeps the cursor on the next one in scene order.
    for (list.cursor = 0; list.cursor < list.entries.size();) {
        // Advanced before the call, so the insert and erase corrections are made relative to the
        // next entry rather than the running one.
        Component* c = list.entries[list.cursor++];
        GameObject* go = c->gameObject_;
        if (!go->activeInHierarchy_ || !c->enabledCalled_) continue;
        if (gui) {
            // The immediate GUI draws from the frame a component is enabled on.
            if (!c->enabled_) continue;
        } else if (!c->started_ || go->registryIndex_ >= n) {
            continue;
        }
        detail::guardedCallback(c, name, [&] { (c->*fn)(); });
    }
    // Outside a pass the cursor must be 0; otherwise later insertions and removals would move a
    // stale position.
    list.cursor = 0;
}

// Destroys a whole subtree at once. With `callbacks` false, onDisable and onDestroy are skipped
// but unlisting, stopping routines and clearing handles still happen.
void SceneRegistry::destroyNow(GameObject* root, bool callbacks) {
    if (!root || root->destroyed_) return;
    std::vector<GameObject*> tree;
    collectSubtree(root, tree);
    // The whole tree is flagged before any callback, so a callback that destroys an object or
    // component of the same tree returns early instead of destroying it twice.
    for (GameObject* g : tree) {
        g->destroyed_ = true;
        g->markedForDestroy_ = true;
    }
    root->transform_->unlinkFromParent();
    for (GameObject* g : tree) {
        if (callbacks) {
            // Every component of the object is disabled before the first onDestroy, so onDestroy
            // finds its siblings already shut down but still reachable through handles.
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
            unlistCallbacks(&c);  // also when no callbacks ran (a scene cleared outright)
            RoutineScheduler::stopAll(&c);
            c.destroyed_ = true;
            c.markedForDestroy_ = true;
            // From here handles read null. The memory itself stays until flushGraveyard, so code
            // still running on this component does not lose its object.
            c.block_->object = nullptr;
        });
        g->block_->object = nullptr;
    }
    auto& s = state();
    for (GameObject* g : tree) {
        auto& store = g->template_ ? s.templates : s.objects;
        // Moving the pointer out leaves a null slot rather than erasing it, which keeps other
        // objects' registryIndex_ and any loop over the store valid.
        if (g->registryIndex_ < store.size() && store[g->registryIndex_].get() == g) {
            s.deadObjects.push_back(std::move(store[g->registryIndex_]));
            s.storeHasHoles = true;
        }
    }
}

// Destroys a single component and leaves its object alive. Order matters: onDisable runs first,
// onDestroy only if awake ran, and the handle is cleared after both.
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
            // The flag keeps an object from being entered twice when it loses several components
            // before a flush.
            if (!go->hasNullComponents_) state().objectsWithHoles.push_back(go);
            go->hasNullComponents_ = true;
            break;
        }
}

void SceneRegistry::scheduleDestroy(Object* object, float delay) {
    if (!object) return;
    // Written as a negation so that a NaN delay also counts as immediate. Only immediate requests
    // mark the object now; a timed one stays unmarked while it waits.
    if (!(delay > 0.0f)) {
        if (object->destroyed_) return;
        object->markedForDestroy_ = true;
        delay = 0.0f;
    }
    state().pendingDestroys.push_back({Handle<Object>(object), detail::timeState().gameTime() + delay});
}

// Runs the requests that are due and returns how many still had a live target.
int SceneRegistry::runDeferredDestroys() {
    auto& s = state();
    int ran = 0;
    // Destroy callbacks may destroy more; those run in this frame too.
    for (int pass = 0; pass < 16 && !s.pendingDestroys.empty(); ++pass) {
        double now = detail::timeState().gameTime();
        std::vector<PendingDestroy> due, later;
        for (auto& p : s.pendingDestroys) (p.due <= now + kTimeTolerance ? due : later).push_back(std::move(p));
        // Replaced before anything is destroyed, so requests made by callbacks land in the new
        // list and are picked up by the next pass.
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

// Destroys each root not marked keep_; children go with their root, so a kept root spares its
// whole tree. The loop is by index because callbacks may create objects, which can reallocate the
// store and are visited too.
void SceneRegistry::destroyUnkept() {
    auto& objs = state().objects;
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* go = objs[i].get();
        if (!go || go->destroyed_ || go->transform_->parent_ || go->keep_) continue;
        destroyNow(go);
    }
}

// Frees what was destroyed since the last flush and compacts the slots. Must not run from inside a
// component callback, as it may free the component whose method is executing.
void SceneRegistry::flushGraveyard() {
    auto& s = state();
    // Before any object is freed: the list may name objects destroyed since.
    for (GameObject* go : s.objectsWithHoles) {
        std::erase_if(go->components_, [](const std::unique_ptr<Component>& c) { return !c; });
        go->hasNullComponents_ = false;
    }
    s.objectsWithHoles.clear();
    // Freeing may run destructors that drop handles; nothing here calls back into the scene.
    while (!s.deadObjects.empty() || !s.deadComponents.empty()) {
        // Moved to locals so that a destructor adding to the dead lists does not alter a vector
        // being cleared; the loop then runs again for the additions.
        auto objs = std::move(s.deadObjects);
        auto comps = std::move(s.deadComponents);
        s.deadObjects.clear();
        s.deadComponents.clear();
        comps.clear();
        objs.clear();
    }
    if (!s.storeHasHoles) return;
    s.storeHasHoles = false;
    for (auto* store : {&s.objects, &s.templates}) {
        size_t w = 0;
        for (size_t r = 0; r < store->size(); ++r) {
            if (!(*store)[r]) continue;
            GameObject* go = (*store)[r].get();
            // For slots A, null, C, the third is read with w at 1, so C moves to slot 1 and its
            // index becomes 1. Survivors keep their order, so the callback lists remain sorted
            // without a rebuild.
            go->registryIndex_ = w;
            if (w != r) (*store)[w] = std::move((*store)[r]);
            ++w;
        }
        store->resize(w);
    }
}

namespace detail {
namespace {
// A function-local static, so it is constructed on first use even if a registration comes from
// another static's initialiser.
std::vector<KeptMiss*>& keptMisses() {
    static std::vector<KeptMiss*> all;
    return all;
}
}  // namespace

// Entries are not removed again, so a registered KeptMiss must outlive every later noteFindable
// and forgetKeptMisses.
void registerKeptMiss(KeptMiss* miss) { keptMisses().push_back(miss); }

// Clears the missed flag of each entry the component matches. refreshActive calls it as an object
// turns active, so a lookup from awake no longer sees the outdated miss.
void noteFindable(const Component& component) {
    for (KeptMiss* m : keptMisses())
        if (m->missed && m->matches(component)) m->missed = false;
}

void forgetKeptMisses() {
    for (KeptMiss* m : keptMisses()) m->missed = false;
}
}  // namespace detail

// Empties the scene and the templates without running onDisable or onDestroy. Routines are cleared
// first, while their owners still exist.
void SceneRegistry::clearAll() {
    auto& s = state();
    detail::forgetKeptMisses();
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
    for (CallbackList& list : s.callbacks) list = {};
    // Frees the dead objects and resets the hole records before the stores are emptied, so no
    // pointer to a freed object is left for the next flush.
    flushGraveyard();
    s.objects.clear();
    s.templates.clear();
}

}  // namespace engine
