#pragma once
// Component: behaviour attached to a GameObject. Game components derive
// from ComponentOf<Self> (or ComponentOf<Self, SomeBase>), which gives them
// the copy used by instantiate:
//
//   class Spinner : public engine::ComponentOf<Spinner> {
//   public:
//       float speed = 90.0f;
//       void update() override { transform()->rotate({0, speed * engine::Time::deltaTime(), 0}); }
//   };
//
// Callbacks, in the order the frame loop calls them (see frame_loop.h):
//   awake        once, when the object is first active (even if the component is disabled)
//   onEnable     each time the component becomes enabled on an active object
//   start        once, before the first fixedUpdate / update, if enabled
//   fixedUpdate  every fixed step (0.02 s of game time)
//   update, lateUpdate   every frame
//   onDisable    when disabled, deactivated or destroyed while enabled
//   onDestroy    when destroyed, if awake ran
// Step callbacks (fixedUpdate, update, lateUpdate) reach only enabled, started
// components on active objects. Trigger and collision callbacks are sent by
// physics to every component of an active object, enabled or not.
//
// The frame loop calls fixedUpdate, update, lateUpdate and onGui only on
// components whose class implements them: each callback keeps its own list of
// enabled components, so a scene of mostly passive components (renderers,
// colliders) pays nothing for the callbacks they leave empty. ComponentOf
// works out which callbacks a class overrides; a class built some other way
// is called for all of them.
//
// instantiate copies a component with its copy constructor, before awake.
// Copy fields only; make library objects (bodies, sounds) in awake / onEnable
// and release them in onDisable / onDestroy. The copy's Handle fields that
// point into the copied tree are re-pointed to the copies.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/messages.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class Collider;   // engine/physics
class Collision;  // engine/physics
class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    // Copies `enabled` and the handlers registered with member functions; the
    // copy belongs to no object until instantiate attaches it.
    Component(const Component& other);
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The object's name and tag.
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    void sendMessage(const std::string& message, const MessageArg& arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void sendMessageUpwards(const std::string& message, const MessageArg& arg = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    // --- named message handlers -------------------------------------------
    // Member-function handlers are copied by instantiate (they bind to the copy).
    template <class D>
    void onMessage(std::string message, void (D::*handler)(const MessageArg&));
    template <class D>
    void onMessage(std::string message, void (D::*handler)());
    // Lambda handlers are not copied: they may capture `this`. Register them in awake.
    void onMessage(std::string message, std::function<void(const MessageArg&)> handler);
    bool hasMessageHandler(const std::string& message) const;
    // Calls every handler of that name; returns whether there was one.
    bool receiveMessage(const std::string& message, const MessageArg& arg);

    // --- routines ------------------------------------------------------------
    // Not started (logged) when the object is inactive.
    RoutineHandle startRoutine(Routine routine);
    // Starts a callable returning a Routine, keeping the callable (and its
    // captures) alive while the routine runs.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<Routine, F&>>>
    RoutineHandle startRoutine(F&& makeRoutine);
    void stopRoutine(const RoutineHandle& routine);
    void stopAllRoutines();

    // --- callbacks -----------------------------------------------------------
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider* other) {}
    virtual void onTriggerStay(Collider* other) {}
    virtual void onTriggerExit(Collider* other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onCollisionStay(const Collision& collision) {}
    virtual void onCollisionExit(const Collision& collision) {}
    virtual void onApplicationFocus(bool hasFocus) {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onApplicationQuit() {}
    // Sent by the render system to components on an object carrying a camera.
    virtual void onPreRender() {}
    virtual void onPostRender() {}
    // Immediate-mode GUI, drawn after the cameras, for enabled components.
    virtual void onGui() {}

    // The copy used by instantiate; ComponentOf provides it.
    virtual std::unique_ptr<Component> clone() const = 0;

    // The per-frame callbacks (FrameCallback bits) this class implements;
    // ComponentOf provides it.
    virtual uint8_t frameCallbacks() const;

    // Lifecycle state, read by the engine and by tests.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class RoutineScheduler;
    friend class SceneRegistry;

    struct MessageHandler {
        std::string message;
        std::function<void(Component&, const MessageArg&)> call;
        bool copyable = false;
    };
    void addHandler(MessageHandler handler);
    RoutineHandle startRoutineKeeping(Routine routine, std::shared_ptr<void> keepAlive);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not
    bool pendingStart_ = false;   // queued for the start phase
    uint8_t listed_ = 0;          // the FrameCallback lists it is on
    int routineCount_ = 0;
    std::vector<MessageHandler> handlers_;
};

// Bits of Component::frameCallbacks().
enum FrameCallback : uint8_t {
    kFixedUpdateCallback = 1,
    kUpdateCallback = 2,
    kLateUpdateCallback = 4,
    kOnGuiCallback = 8,
    kAllFrameCallbacks = 15,
};

namespace detail {
// A callback counts as implemented unless name lookup from the class finds
// Component's own empty one. When it cannot tell (the member is hidden,
// overloaded or not accessible) it says implemented: calling an empty
// callback is only slower, missing one would be a fault.
#define CITYDRIVE_DETECT_CALLBACK(Name, callback)                                                      \
    template <class D, class = void>                                                                   \
    struct Name : std::true_type {};                                                                   \
    template <class D>                                                                                 \
    struct Name<D, std::enable_if_t<std::is_same_v<decltype(&D::callback), void (Component::*)()>>>    \
        : std::false_type {};
CITYDRIVE_DETECT_CALLBACK(ImplementsFixedUpdate, fixedUpdate)
CITYDRIVE_DETECT_CALLBACK(ImplementsUpdate, update)
CITYDRIVE_DETECT_CALLBACK(ImplementsLateUpdate, lateUpdate)
CITYDRIVE_DETECT_CALLBACK(ImplementsOnGui, onGui)
#undef CITYDRIVE_DETECT_CALLBACK

template <class D>
constexpr uint8_t frameCallbacksOf() {
    return static_cast<uint8_t>((ImplementsFixedUpdate<D>::value ? kFixedUpdateCallback : 0) |
                                (ImplementsUpdate<D>::value ? kUpdateCallback : 0) |
                                (ImplementsLateUpdate<D>::value ? kLateUpdateCallback : 0) |
                                (ImplementsOnGui<D>::value ? kOnGuiCallback : 0));
}
}  // namespace detail

template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    uint8_t frameCallbacks() const override {
        // A class derived further without its own ComponentOf may add callbacks
        // this one cannot see: it is called for all of them.
        if (typeid(*this) != typeid(Derived)) return kAllFrameCallbacks;
        return detail::frameCallbacksOf<Derived>();
    }
};

// --- template definitions that need no other header ---------------------------

template <class D>
void Component::onMessage(std::string message, void (D::*handler)(const MessageArg&)) {
    addHandler({std::move(message),
                [handler](Component& self, const MessageArg& arg) { (static_cast<D&>(self).*handler)(arg); }, true});
}

template <class D>
void Component::onMessage(std::string message, void (D::*handler)()) {
    addHandler({std::move(message), [handler](Component& self, const MessageArg&) { (static_cast<D&>(self).*handler)(); },
                true});
}

template <class F, class>
RoutineHandle Component::startRoutine(F&& makeRoutine) {
    auto keep = std::make_shared<std::decay_t<F>>(std::forward<F>(makeRoutine));
    Routine r = (*keep)();
    return startRoutineKeeping(std::move(r), std::move(keep));
}

}  // namespace engine

// getComponent and friends need GameObject.
#include "engine/scene/game_object.h"
