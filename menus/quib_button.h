#pragma once
// A button of a menu: on click its action string goes to the nearest
// enclosing menu's buttonPressed (or to targetObject when set); strings
// beginning "global_" go to the screen manager's global actions.

#include <string>

#include "engine/scene/handle.h"
#include "menus/quib_base.h"

class QuibButton : public engine::ComponentOf<QuibButton, QuibBase> {
public:
    QuibButton();

    // Explicit receiver; none means the nearest enclosing menu.
    engine::Handle<engine::GameObject> targetObject;
    std::string myString = "btn_test";
    int myInt = 0;
    // Send the string (true) or the number (false).
    bool useString = true;
    // Message for strings, and for numbers sent to a menu.
    std::string functionString = "buttonPressed";
    // Message for numbers sent to targetObject.
    std::string intFunctionString = "setCar";

    // The click routing; the widget toolkit's click calls it.
    void onClick();
    // From `object` upwards to the first object carrying a menu.
    void sendUpwards(engine::GameObject* object, const std::string& buttonString, int intVal, bool useString);
};
