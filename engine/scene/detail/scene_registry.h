#pragma once
// Internal: the store of scene objects and templates, the lifecycle rules
// (activation, destruction) and the deferred-destroy list. Not for game code.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

namespace detail {
void reportCallbackException(const Component* component, const char* callback, const char* what);

// Runs one game callback. One that throws is logged and the frame goes on, as
// the game's scripts expect of their engine; an exception let out of the
// frame loop would leave it mid-phase and stop every later frame.
template <class F>
void guardedCallback(const Component* component, const char* callback, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        reportCallbackException(component, callback, e.what());
    } catch (...) {
        reportCallbackException(component, callback, nullptr);
    }
}
}  // namespace detail

class SceneRegistry {
public:
    static std::vector<std::unique_ptr<GameObject>>& objects();
    static std::vector<std::unique_ptr<GameObject>>& templates();

    // A new object in the scene (or the template store while a template builds).
    static GameObject* createObject(std::string name, Transform* parent);
    // Takes a linked object into the scene or the template store; with
    // `activate`, runs the activation pass for it (and its subtree).
    static void adopt(std::unique_ptr<GameObject> object, bool asTemplate, bool activate = true);

    // Recomputes activeInHierarchy for the object's subtree and runs the
    // awake / onEnable or onDisable callbacks that follow from the change.
    static void refreshActive(GameObject* object);
    // awake (once) and onEnable for one component of an active object.
    static void activateComponent(Component* component);
    static void deactivateComponent(Component* component);

    static void destroyNow(GameObject* object, bool callbacks = true);
    static void destroyNow(Component* component);
    static void scheduleDestroy(Object* object, float delay);
    // Carries out the destroys that are due; returns how many ran.
    static int runDeferredDestroys();
    static void keep(GameObject* root) { root->keep_ = true; }
    // Every scene object not kept across loads.
    static void destroyUnkept();

    // Frees destroyed objects and compacts the stores. Only between frames or at
    // the end of one: nothing may be running inside a destroyed object's callback.
    static void flushGraveyard();

    // The start phase: start for every component enabled since it last ran.
    static void runStarts();
    // Calls fn (fixedUpdate, update, lateUpdate) on every started, enabled
    // component of an active object whose class implements it, in scene
    // order; objects made during the pass wait for the next. With onGui: every
    // enabled component that implements it, started or not.
    static void tick(void (Component::*fn)());

    // Destroys everything (objects and templates) without callbacks.
    static void clearAll();

    static bool isTransform(const Component* c);

    // Puts a component on, or takes it off, the lists of the frame callbacks
    // its class implements (while it is enabled on an active object).
    static void listCallbacks(Component* component);
    static void unlistCallbacks(Component* component);

    // instantiate: copies original's tree (see instantiate.cpp). When `want` is
    // in the tree, *wantCopy receives its copy.
    static GameObject* copyTree(const GameObject* original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation, bool worldPositionStays, const Object* want,
                                Object** wantCopy);

private:
    // Scene order of a listed component. Both parts only ever shift down
    // together (the store compacts in order), so a sorted list stays sorted.
    struct SceneKey {
        size_t object;
        size_t slot;
        friend bool operator<(const SceneKey& a, const SceneKey& b) {
            return a.object != b.object ? a.object < b.object : a.slot < b.slot;
        }
    };
    static SceneKey sceneKey(const Component* component);
};

}  // namespace engine
