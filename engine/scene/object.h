#pragma once
// The base of everything that lives in a scene: game objects and their
// components. An Object owns the control block its weak handles share; the
// block is cleared when the object is destroyed, so every Handle<T> to it
// reads as empty from then on (see handle.h).
//
// Destroy is deferred to the end of the frame (the object still exists and
// keeps ticking until then); destroyImmediate acts at once. Both take the
// object's children with it. Memory of an immediately destroyed object is
// released at the end of the frame, so code still running inside one of its
// callbacks stays safe; it just must not keep raw pointers past the frame.

#include <memory>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
template <class T>
class Handle;

namespace detail {
// Shared by an object and every handle to it. `object` is cleared on destroy.
struct HandleBlock {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    // A copy is a new object with its own identity (used by instantiate).
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the run; never reused.
    int instanceId() const { return instanceId_; }

    // Deferred: carried out at the end of the frame once `delay` seconds of
    // game time have passed. Destroying a game object destroys its children;
    // destroying a component removes it from its object. The transform cannot
    // be destroyed on its own (logged).
    static void destroy(Object* object, float delay = 0.0f);
    // At once: callbacks run, handles read empty on return.
    static void destroyImmediate(Object* object);
    // Through a handle; an empty one is ignored (defined in handle.h).
    template <class T>
    static void destroy(const Handle<T>& target, float delay = 0.0f);
    template <class T>
    static void destroyImmediate(const Handle<T>& target);

    // Deep copy of the object's tree; see instantiate.h for the rules.
    static GameObject* instantiate(const GameObject* original);
    static GameObject* instantiate(const GameObject* original, Transform* parent, bool worldPositionStays = false);
    static GameObject* instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);
    // Copies the component's whole object and returns the copy's matching component.
    template <class T>
    static T* instantiate(const T* component);
    template <class T>
    static T* instantiate(const T* component, Vector3 position, Quaternion rotation);

    // Keeps the object's root (and so the object) across scene loads.
    static void dontDestroyOnLoad(Object* object);

    // Components of type T on active objects (or all objects), in scene order.
    template <class T>
    static std::vector<T*> findObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* findObjectOfType(bool includeInactive = false);
    // findObjectOfType's answer, remembered in `kept`: code that looks the
    // same thing up for every object it starts (each wheel, each car) walks
    // the scene again only once the remembered one is gone or switched off.
    // Finding nothing is remembered too (for the type, whoever asked), until
    // a component of the type is added to an active object or its object
    // becomes active: a scene without one is not walked for every car.
    template <class T>
    static T* findKeptObjectOfType(Handle<T>& kept);

    // True from the call of destroy (or destroyImmediate) on.
    bool isMarkedForDestroy() const { return markedForDestroy_; }
    // True once destruction has begun (its onDisable / onDestroy may still be running).
    bool destroyed() const { return destroyed_; }

    const std::shared_ptr<detail::HandleBlock>& handleBlock() const { return block_; }

private:
    friend class SceneRegistry;
    std::shared_ptr<detail::HandleBlock> block_;
    int instanceId_;

protected:
    bool markedForDestroy_ = false;
    bool destroyed_ = false;
};

// Free-function spellings for code outside components.
inline void destroy(Object* object, float delay = 0.0f) { Object::destroy(object, delay); }
inline void destroyImmediate(Object* object) { Object::destroyImmediate(object); }

}  // namespace engine
