// The race intro "quib_missionstart": a radio box along the foot of the
// screen, so the street, the car and the HUD's counts stay in view above it:
// the title, the rules typed out beneath it, the blinking "Get ready!", and
// the play and cancel buttons the screen shows only when no race hands over
// by itself.

#include <string>

#include "content/src/menus/menu_atlas.h"
#include "content/src/menus/screen_parts.h"
#include "content/src/menus/screens.h"
#include "core/modal_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "menus/quib_mission_start.h"

using engine::Color;
using engine::GameObject;

namespace {

constexpr screen_parts::Edge kBottom{0.5f, 0};
constexpr float kBoxWidth = 960, kBoxHeight = 240;

}  // namespace

GameObject* buildIntroScreen(GameObject* menus, GameObject* uiRoot) {
    GameObject* menu = widgets::panel("quib_missionstart", menus, PanelDepth::menus);
    auto* intro = menu->addComponent<Quib_MissionStart>();

    GameObject* radio = screen_parts::region("radio", menu, uiRoot, kBottom,
                                             {.y = kBoxHeight * 0.5f + 24, .w = kBoxWidth, .h = kBoxHeight});
    screen_parts::box("back", radio, screen_parts::kCard, {.w = kBoxWidth, .h = kBoxHeight, .depth = 1});

    // The radio the message comes over: its images start unseen.
    const struct {
        const char* name;
        float x;
        engine::Handle<engine::UIWidget> Quib_MissionStart::*slot;
    } walkies[] = {
        {"walkie_start", -kBoxWidth * 0.5f - 40, &Quib_MissionStart::walkie_start},
        {"walkie_end", kBoxWidth * 0.5f + 40, &Quib_MissionStart::walkie_end},
        {"walkie_ingame", -kBoxWidth * 0.5f - 40, &Quib_MissionStart::walkie_ingame},
    };
    for (const auto& w : walkies) {
        engine::UISprite* image = screen_parts::box(w.name, radio, Color(0.2f, 0.22f, 0.26f, 1.0f),
                                                    {.x = w.x, .y = 20, .w = 60, .h = 110, .depth = 2});
        image->setAlpha(0.0f);
        intro->*w.slot = image;
    }

    intro->titleLabel = widgets::label("intro_title", radio, "Loading...", 34, {.y = 80, .depth = 2});
    engine::UILabel* rules = screen_parts::textBlock("intro_description", radio, "...", 26,
                                                     {.x = -kBoxWidth * 0.5f + 40, .y = 45, .w = kBoxWidth - 80, .depth = 2});
    rules->setPivot(engine::UIPivot::TopLeft);
    rules->setAlignment(engine::UILabelAlignment::Left);
    intro->descriptionLabel = rules;

    intro->blinkText = widgets::label("intro_blink", radio, "[FFE060]Get ready![-]", 30, {.x = -300, .y = -80, .depth = 2})
                           ->gameObject();
    intro->btn_play = screen_parts::actionButton("btn_intro_play", "btn_play", radio, "Play",
                                                 {.x = 340, .y = -80, .w = 200, .h = 60, .depth = 2}, screen_parts::kGo);
    intro->btn_cancel = screen_parts::actionButton("btn_intro_cancel", "btn_cancel", radio, "Cancel",
                                                   {.x = 120, .y = -80, .w = 200, .h = 60, .depth = 2},
                                                   screen_parts::kQuiet);
    menu->setActive(false);
    return menu;
}
