#pragma once
// Calls into the menu framework by menu name. The framework's manager class
// is written alongside the core; these helpers compile against whichever
// version of it is in the tree and fall back to the framework's own "not
// loaded" behaviour while it has no show or hide operation yet.

#include <string>

#include "engine/core/log.h"
#include "menus/quib_manager.h"

namespace menu_bridge {

template <class Q = QuibManager>
void show(const std::string& menuName) {
    if constexpr (requires { Q::show(menuName); }) {
        Q::show(menuName);
    } else {
        engine::Log::log("QuibManager not loaded yet...");
    }
}

template <class Q = QuibManager>
void hideAllMenus() {
    if constexpr (requires { Q::hideAllMenus(); }) Q::hideAllMenus();
}

}  // namespace menu_bridge
