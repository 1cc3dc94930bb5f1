#pragma once

// Small pieces the screens share.

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace menu_helpers {

// Switches the object only when it is not already so: every switch refreshes
// the scene's active lists, and screens set their parts each frame.
inline void setActive(const engine::Handle<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.get(); o && o->activeSelf() != on) o->setActive(on);
}

// "01".."09", then the number as it is.
inline std::string twoDigits(int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace menu_helpers
