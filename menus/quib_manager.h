#pragma once
// The menu registry and the stack of shown menus.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class QuibManager : public engine::ComponentOf<QuibManager> {
public:
    static engine::Handle<QuibManager> self;

    // A non-overlay menu of the stack is popping up or up; false without a manager.
    static bool activeMenus();

    static void resetStatics();
};
