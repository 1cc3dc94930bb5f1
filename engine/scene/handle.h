#pragma once
// Handle<T>: a weak handle to a game object or component. It tests as empty
// once the target is destroyed (at once for destroyImmediate, at the end of
// the frame for destroy), so "if it still exists" is `if (handle)`.
//
// Cost: a handle is one shared pointer to the target's control block;
// resolving it is a null test and a load. Copying it is an atomic increment,
// so handles may travel inside actions posted to the main-thread queue, but
// only the main thread may resolve them.
//
// Keep handles (never raw pointers) in fields that live longer than a frame.
// Handles stored inside an object tree are re-pointed by instantiate: a copy's
// handle to something inside the copied tree points at the copy of it. (A
// handle used as a key of an ordered or hashed container would change its
// place: key such containers by instanceId instead.)

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/scene/object.h"

namespace engine {

namespace detail {

// Every handle constructed while a tree is being copied is recorded here so
// instantiate can re-point it; see instantiate.cpp.
class HandleBase;
struct HandleRecorder {
    virtual void add(HandleBase* handle) = 0;
    virtual void remove(HandleBase* handle) = 0;
};
// Per thread: handles copied on other threads (inside queued actions) are never recorded.
inline HandleRecorder*& handleRecorder() {
    static thread_local HandleRecorder* recorder = nullptr;
    return recorder;
}

class HandleBase {
public:
    // Every constructor records, so a copy constructor that builds a handle
    // empty and assigns it later is re-pointed too.
    HandleBase() { record(); }
    explicit HandleBase(std::shared_ptr<HandleBlock> block) : block_(std::move(block)) { record(); }
    HandleBase(const HandleBase& o) : block_(o.block_) { record(); }
    HandleBase(HandleBase&& o) noexcept : block_(std::move(o.block_)) { record(); }
    HandleBase& operator=(const HandleBase& o) = default;
    HandleBase& operator=(HandleBase&& o) noexcept = default;
    ~HandleBase() {
        if (HandleRecorder* r = handleRecorder()) r->remove(this);
    }

    Object* object() const { return block_ ? block_->object : nullptr; }
    const std::shared_ptr<HandleBlock>& block() const { return block_; }
    void repoint(std::shared_ptr<HandleBlock> block) { block_ = std::move(block); }

private:
    void record() {
        if (HandleRecorder* r = handleRecorder()) r->add(this);
    }

protected:
    std::shared_ptr<HandleBlock> block_;
};

}  // namespace detail

template <class T>
class Handle : public detail::HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : HandleBase(target ? static_cast<const Object*>(target)->handleBlock() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : HandleBase(other) {}

    // Null once the target is destroyed.
    T* get() const {
        Object* o = block_ ? block_->object : nullptr;
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // Testing needs no complete T, so headers may test handles to forward-declared types.
    explicit operator bool() const { return alive(); }
    bool alive() const { return block_ && block_->object; }

    void reset() { block_.reset(); }

    // Two handles are equal when they name the same object, or are both empty.
    template <class U>
    bool operator==(const Handle<U>& o) const {
        return (block_ == o.block() && block_) || (!alive() && !o.alive());
    }
    bool operator==(std::nullptr_t) const { return !alive(); }
    bool operator==(const T* p) const { return get() == p; }
    // Orders by identity, for sets and maps.
    template <class U>
    bool operator<(const Handle<U>& o) const {
        return block_.get() < o.block().get();
    }
};

template <class T>
void Object::destroy(const Handle<T>& target, float delay) {
    destroy(static_cast<Object*>(target.get()), delay);
}
template <class T>
void Object::destroyImmediate(const Handle<T>& target) {
    destroyImmediate(static_cast<Object*>(target.get()));
}
// Free-function spellings for code outside components.
template <class T>
void destroy(const Handle<T>& target, float delay = 0.0f) {
    Object::destroy(target, delay);
}
template <class T>
void destroyImmediate(const Handle<T>& target) {
    Object::destroyImmediate(target);
}

// A checked downcast: empty when the target is not a U.
template <class U, class T>
Handle<U> handleCast(const Handle<T>& h) {
    return Handle<U>(dynamic_cast<U*>(h.get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
    size_t operator()(const engine::Handle<T>& h) const noexcept {
        return std::hash<const void*>()(h.block().get());
    }
};
