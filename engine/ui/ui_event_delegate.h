#pragma once
// UIEventDelegate: one entry of a widget's event list (a button's click
// targets, a tween's completion). An entry either names a method of a
// component, called by name through that component's registered message
// handler (Component::onMessage; there is no reflection), or holds a callback.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/messages.h"

namespace engine {

struct UIEventDelegate {
    Handle<Component> target;
    std::string methodName;
    MessageArg parameter;  // passed to the named handler; empty by default
    std::function<void()> callback;

    UIEventDelegate() = default;
    UIEventDelegate(Component* target, std::string methodName, MessageArg parameter = {});
    UIEventDelegate(std::function<void()> callback);

    // A callback, or a live target with a method name.
    bool isValid() const;
    // Runs the entry. A target without a handler of that name is logged
    // ("<object>: no method <name> for the event") and skipped.
    bool execute() const;

    // Runs every entry of a list, in order. The list may change while it runs
    // (an entry adding or clearing entries): the entries as they were at the
    // start are the ones that run.
    static void execute(const std::vector<UIEventDelegate>& list);
    // Adds a callback entry.
    static void add(std::vector<UIEventDelegate>& list, std::function<void()> callback);
};

}  // namespace engine
