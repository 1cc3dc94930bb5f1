/*
 * Runs event entries, each a callback or a method name delivered through a component's message
 * handler; the callback wins when both are set. The list form ignores each entry's result, so one
 * that returns false does not stop those after it.
 */
#include "engine/ui/ui_event_delegate.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace engine {

UIEventDelegate::UIEventDelegate(Component* t, std::string method, MessageArg param)
    : target(t), methodName(std::move(method)), parameter(std::move(param)) {}

UIEventDelegate::UIEventDelegate(std::function<void()> cb) : callback(std::move(cb)) {}

bool UIEventDelegate::isValid() const { return callback || (target && !methodName.empty()); }

bool UIEventDelegate::execute() const {
    if (callback) {
        callback();
        return true;
    }
    Component* c = target.get();
    if (!c || methodName.empty()) return false;
    if (!c->hasMessageHandler(methodName)) {
        Log::warning((c->gameObject() ? c->gameObject()->name() : std::string("?")) + ": no method " + methodName +
                     " for the event");
        return false;
    }
    return c->receiveMessage(methodName, parameter);
}

void UIEventDelegate::execute(const std::vector<UIEventDelegate>& list) {
    if (list.empty()) return;
    // Copying also keeps the running callback alive: an entry that clears the list would otherwise
    // destroy the function it is executing in.
    const std::vector<UIEventDelegate> running = list;
    for (const UIEventDelegate& d : running) d.execute();
}

void UIEventDelegate::add(std::vector<UIEventDelegate>& list, std::function<void()> callback) {
    list.emplace_back(std::move(callback));
}

}  // namespace engine
