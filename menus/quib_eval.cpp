#include "menus/quib_eval.h"

#include "core/menu_bridge.h"

bool Quib_Eval::doingEval = false;

void Quib_Eval::show() {
    engine::Log::log("Showtrace");
    menu_bridge::show("quib_eval");
}
