/*
 * Connects a component to its object, its message handlers and its routines. Enabling goes through
 * SceneRegistry and routines through RoutineScheduler, while names, tags and outgoing messages are
 * forwarded to the owning GameObject. A component without an object answers with empty or null
 * values instead of failing.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/scene/detail/routine_scheduler.h"
#include "engine/scene/detail/scene_registry.h"

namespace engine {

namespace {
// name() and tag() return references, so the fallback string must outlive the call.
const std::string kNoName;
}

// The owner, lifecycle flags, list bits and routine count are left at their defaults, so the copy
// goes through awake, onEnable and start itself.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {
    for (const auto& h : other.handlers_)
        if (h.copyable) handlers_.push_back(h);
}

Component::~Component() = default;

uint8_t Component::frameCallbacks() const { return kAllFrameCallbacks; }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : kNoName; }

const std::string& Component::tag() const { return gameObject_ ? gameObject_->tag() : kNoName; }

bool Component::compareTag(const std::string& tag) const { return gameObject_ && gameObject_->compareTag(tag); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object only the flag changes; activateComponent reads it when the object
    // becomes active.
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled)
        SceneRegistry::activateComponent(this);
    else
        SceneRegistry::deactivateComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

void Component::sendMessage(const std::string& message, const MessageArg& arg, SendMessageOptions options) const {
    if (gameObject_) gameObject_->sendMessage(message, arg, options);
}

void Component::sendMessageUpwards(const std::string& message, const MessageArg& arg,
                                   SendMessageOptions options) const {
    if (gameObject_) gameObject_->sendMessageUpwards(message, arg, options);
}

void Component::addHandler(MessageHandler handler) { handlers_.push_back(std::move(handler)); }

void Component::onMessage(std::string message, std::function<void(const MessageArg&)> handler) {
    // Marked as not copyable, so the copy constructor skips it; a captured `this` would still
    // point at the original.
    addHandler({std::move(message), [fn = std::move(handler)](Component&, const MessageArg& arg) { fn(arg); }, false});
}

bool Component::hasMessageHandler(const std::string& message) const {
    for (const auto& h : handlers_)
        if (h.message == message) return true;
    return false;
}

bool Component::receiveMessage(const std::string& message, const MessageArg& arg) {
    bool any = false;
    Handle<Component> self(this);
    // By index and re-checked: a handler may register more or destroy this component.
    for (size_t i = 0; i < handlers_.size() && self; ++i) {
        if (handlers_[i].message != message) continue;
        // Called through a copy, because a handler that registers another may reallocate handlers_
        // and destroy the function being run.
        auto call = handlers_[i].call;
        call(*this, arg);
        any = true;
    }
    return any;
}

RoutineHandle Component::startRoutine(Routine routine) { return startRoutineKeeping(std::move(routine), nullptr); }

RoutineHandle Component::startRoutineKeeping(Routine routine, std::shared_ptr<void> keepAlive) {
    if (!routine.valid()) return {};
    // enabled_ is not tested: a disabled component on an active object can start routines, and
    // setEnabled(false) does not stop them. Deactivating the object does.
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::error("Routine not started: \"" + name() + "\" is inactive");
        return {};
    }
    return RoutineScheduler::start(this, std::move(routine), std::move(keepAlive));
}

void Component::stopRoutine(const RoutineHandle& routine) { RoutineScheduler::stop(routine); }

void Component::stopAllRoutines() { RoutineScheduler::stopAll(this); }

}  // namespace engine
