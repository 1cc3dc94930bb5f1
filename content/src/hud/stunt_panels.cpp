/*
 * Builds two text panels under the root, each with its handler component, and stores labels with
 * no text yet in that handler's fields. The labels' places set the layout, in pixels from the
 * panel's origin.
 */
#include "content/src/hud/stunt_panels.h"

#include "content/src/widget_builders.h"
#include "core/modal_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "world/combo_handler.h"
#include "world/simple_bonus_handler.h"

namespace stunt_panels {

using engine::GameObject;

GameObject* buildBonusText(GameObject* root) {
    GameObject* p = widgets::panel("BonusText_Panel", root, PanelDepth::hudText);
    auto* bonus = p->addComponent<SimpleBonusHandler>();
    // The three slots down the left of the screen, over the minimap's height;
    // labels slide in from their own slot and out to the left edge.
    const struct {
        const char* name;
        float y;
    } slots[] = {{"stat_jump", 150}, {"stat_air", 110}, {"stat_flips", 70}};
    for (const auto& slot : slots) {
        engine::UILabel* label = widgets::label(slot.name, p, "", 28, {.x = -420, .y = slot.y, .depth = 1});
        // The list keeps the table's order: jump, air, flips.
        bonus->outputLabels.emplace_back(label);
    }
    // Blank labels that mark positions: this one is 40 above the top slot, and the exit is 480
    // left of the slots at the middle one's height.
    bonus->startPosition = widgets::label("stat_start", p, "", 28, {.x = -420, .y = 190, .depth = 1});
    bonus->exitPosition = widgets::label("stat_exit", p, "", 28, {.x = -900, .y = 110, .depth = 1});
    return p;
}

GameObject* buildComboText(GameObject* root) {
    GameObject* p = widgets::panel("ComboText_Panel", root, PanelDepth::hudText);
    auto* combo = p->addComponent<Combo_Handler>();
    combo->bonusText = widgets::label("text", p, "", 26, {.y = 200, .depth = 1});
    // The number stands 40 above the text, in slightly larger type.
    combo->bonusNumber = widgets::label("number", p, "", 30, {.y = 240, .depth = 1});
    return p;
}

}  // namespace stunt_panels
