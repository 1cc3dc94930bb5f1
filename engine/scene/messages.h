#pragma once
// Named messages between components. There is no reflection: a component
// registers each handler by name (Component::onMessage), usually in its
// constructor or awake, and GameObject::sendMessage / sendMessageUpwards /
// broadcastMessage call every handler of that name on the components of the
// objects reached. Inactive objects receive nothing; disabled components do.

#include <any>
#include <functional>
#include <string>
#include <utility>

namespace engine {

enum class SendMessageOptions {
    RequireReceiver,      // a message nobody handles is logged: "SendMessage <name> has no receiver!"
    DontRequireReceiver,
};

// The optional argument of a message. Empty for a message sent without one.
class MessageArg {
public:
    MessageArg() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, MessageArg>>>
    MessageArg(T&& value) : value_(std::forward<T>(value)) {}
    // Text travels as std::string so handlers read it with as<std::string>().
    MessageArg(const char* text) : value_(std::string(text)) {}

    bool empty() const { return !value_.has_value(); }
    template <class T>
    bool is() const {
        return value_.type() == typeid(T);
    }
    // Null when empty or of another type.
    template <class T>
    const T* get() const {
        return std::any_cast<T>(&value_);
    }
    // The value, or `fallback` when empty or of another type.
    template <class T>
    T as(T fallback = T()) const {
        const T* p = get<T>();
        return p ? *p : fallback;
    }
    // Any of int, float or double as a float (senders mix them freely).
    float asFloat(float fallback = 0.0f) const {
        if (auto* f = get<float>()) return *f;
        if (auto* i = get<int>()) return static_cast<float>(*i);
        if (auto* d = get<double>()) return static_cast<float>(*d);
        return fallback;
    }
    const std::any& value() const { return value_; }

private:
    std::any value_;
};

}  // namespace engine
