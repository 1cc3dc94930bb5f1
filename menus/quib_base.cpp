#include "menus/quib_base.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/quib_menu.h"

void QuibBase::awake() {
    // The nearest enclosing menu, not counting one on this object itself.
    for (engine::Transform* t = transform()->parent(); t; t = t->parent()) {
        if (QuibMenu* menu = t->gameObject()->getComponent<QuibMenu>()) {
            parentMenu = menu;
            gotParent = true;
            menu->registerSubComponent(this);
            return;
        }
    }
}
