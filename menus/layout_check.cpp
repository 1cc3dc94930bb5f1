/*
 * Joins the absent pieces into one warning: with a and c absent and b present it says "no a, c";
 * with nothing absent it logs nothing.
 */
#include "menus/layout_check.h"

#include <string>

#include "engine/core/log.h"
#include "menus/quib_menu.h"

void reportMissingLayout(const QuibMenu& screen, std::initializer_list<std::pair<const char*, bool>> pieces) {
    std::string missing;
    for (const auto& [name, present] : pieces) {
        if (present) continue;
        if (!missing.empty()) missing += ", ";
        missing += name;
    }
    if (!missing.empty()) engine::Log::warning(screen.toString() + ": no " + missing + " in the layout; what needs them is skipped");
}
