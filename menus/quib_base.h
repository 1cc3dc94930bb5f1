#pragma once
// A component inside a menu's widget tree that follows its menu's state.
// When created it registers with the nearest enclosing menu.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class QuibMenu;

class QuibBase : public engine::ComponentOf<QuibBase> {
public:
    bool gotParent = false;
    engine::Handle<QuibMenu> parentMenu;

    virtual void parentPoppingUp() {}
    virtual void parentPoppingDown(bool forced) {}
    virtual void parentPoppedUp() {}
    virtual void parentPoppedDown() {}

    void awake() override;
};
