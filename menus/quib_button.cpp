/*
 * Routes a click to one receiver, tried in order: the explicit target, the screen manager for
 * global strings, then the nearest menu found by sendUpwards. The constructor ties the "onClick"
 * message to the method, so a click arrives as a message.
 */
#include "menus/quib_button.h"

#include "core/screen_manager.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_menu.h"

QuibButton::QuibButton() { onMessage("onClick", &QuibButton::onClick); }

void QuibButton::onClick() {
    if (engine::GameObject* target = targetObject.get()) {
        if (useString)
            target->sendMessage(functionString, engine::MessageArg(myString),
                                engine::SendMessageOptions::RequireReceiver);
        else
            target->sendMessage(intFunctionString, engine::MessageArg(myInt),
                                engine::SendMessageOptions::RequireReceiver);
        return;
    }
    // The text decides here even when useString is false, so a number button with such a string
    // never reaches a menu.
    if (engine::strings::startsWith(myString, "global_")) {
        Screen_Manager::ProcessClick(myString);
        return;
    }
    sendUpwards(gameObject(), myString, myInt, useString);
}

void QuibButton::sendUpwards(engine::GameObject* object, const std::string& buttonString, int intVal,
                             bool sendString) {
    // The search starts at the object itself, so a menu on the button's own object comes before
    // one further up.
    for (engine::GameObject* go = object; go;) {
        if (go->getComponent<QuibMenu>()) {
            const engine::MessageArg arg = sendString ? engine::MessageArg(buttonString) : engine::MessageArg(intVal);
            go->sendMessage(functionString, arg, engine::SendMessageOptions::DontRequireReceiver);
            return;
        }
        engine::Transform* parent = go->transform()->parent();
        go = parent ? parent->gameObject() : nullptr;
    }
    engine::Log::log("message went nowhere: " + buttonString);
}
