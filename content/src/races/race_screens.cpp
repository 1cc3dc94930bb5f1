/*
 * Fills three existing menu screens with widgets: a button on the garage, three panels on the race
 * select, and a label and two buttons on the result screen. The entry point looks the screens up
 * by name under the menus object and hands each one found to its own builder. Select and result
 * builders also store pointers to their widgets in the screen's component, so that component must
 * be attached before the build runs. Button presses travel through QuibButton, as a string for
 * menu actions and as a number for the level grid.
 */
#include "content/src/races/race_screens.h"

#include <string>

#include "content/src/widget_builders.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "menus/quib_button.h"
#include "menus/quib_eval.h"
#include "menus/quib_select.h"

using engine::Color;
using engine::GameObject;

namespace race_screens {

namespace {

const Color kButton(0.25f, 0.45f, 0.8f, 1.0f);
const Color kPlay(0.2f, 0.65f, 0.3f, 1.0f);
const Color kBack(0.45f, 0.45f, 0.5f, 1.0f);
constexpr int kLevels = 16;

// Gives null for a null parent as well as for a name that isn't found, so callers need only one
// test.
GameObject* child(GameObject* parent, const char* name) {
    engine::Transform* t = parent ? parent->transform()->find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// A menu button: its action string goes to the menu it sits in.
GameObject* menuButton(const std::string& name, GameObject* parent, const std::string& text, Color color,
                       const widgets::Place& at) {
    engine::UITexture* back = widgets::rect(name, parent, color, at);
    back->gameObject()->addComponent<engine::UIButton>();
    // The object's name doubles as the action string, so renaming a button also changes what it
    // sends.
    back->gameObject()->addComponent<QuibButton>()->myString = name;
    // One depth above the background, so the text draws over it: 13 on a button at 12.
    widgets::label("label", back->gameObject(), text, 26, {.depth = at.depth + 1});
    return back->gameObject();
}

void buildGarage(GameObject* root, GameObject* garage) {
    GameObject* races = menuButton("btn_gotoRaces", garage, "Races", kPlay, {.w = 240, .h = 64, .depth = 12});
    // Anchored to the UI root, not the garage: the edges run from 140 to 380 right of the centre
    // and from 40 to 104 above the bottom, the same 240 by 64 as the size given above.
    races->getComponent<engine::UITexture>()->setAnchor(root, 0.5f, 140, 0.0f, 40, 0.5f, 380, 0.0f, 104);
}

void buildSelect(GameObject* select) {
    auto* screen = select->getComponent<Quib_Select>();
    // Panel 0: the grid, two rows of eight; each button sends its level number.
    GameObject* grid = widgets::node("panel_grid", select);
    for (int i = 0; i < kLevels; ++i) {
        // Integer division puts two levels in each column, so numbers run downwards first. For i =
        // 5 the column is 2, giving x = -210 and y = -40. Sixteen levels span -490 to 490,
        // centred; two more would add a column at 630.
        const float x = -490.0f + 140.0f * static_cast<float>(i / 2);
        const float y = i % 2 == 0 ? 80.0f : -40.0f;
        engine::UITexture* back =
            widgets::rect("vs" + std::to_string(i), grid, kButton, {.x = x, .y = y, .w = 120, .h = 96, .depth = 12});
        back->gameObject()->addComponent<engine::UIButton>();
        auto* button = back->gameObject()->addComponent<QuibButton>();
        // Sends the number with the function name instead of a string. The number counts from 0
        // while the label counts from 1, so the button marked 6 sends 5.
        button->useString = false;
        button->myInt = i;
        button->functionString = "setCar";
        widgets::label("label", back->gameObject(), std::to_string(i + 1), 30, {.depth = 13});
    }
    menuButton("btn_back", grid, "Garage", kBack, {.x = 0, .y = -200, .w = 240, .h = 64, .depth = 12});

    // Panel 1: the chosen race.
    GameObject* race = widgets::node("panel_race", select);
    screen->pan1_title = widgets::label("pan1_title", race, "", 32, {.y = 120, .depth = 12});
    screen->pan1_bonustext = widgets::label("pan1_bonustext", race, "", 26, {.y = 60, .depth = 12});
    menuButton("btn_play", race, "Race!", kPlay, {.x = 140, .y = -80, .w = 240, .h = 64, .depth = 12});
    menuButton("btn_levels", race, "Back", kBack, {.x = -140, .y = -80, .w = 240, .h = 64, .depth = 12});

    // Panel 2: the tutorial offer of a first start.
    GameObject* tutorial = widgets::node("panel_tutorial", select);
    widgets::label("offer", tutorial, "[FFFFFF]New here? Take the quick tutorial race.[-]", 30, {.y = 100, .depth = 12});
    menuButton("btn_tutorial", tutorial, "Tutorial", kPlay, {.x = 140, .y = -40, .w = 240, .h = 64, .depth = 12});
    menuButton("btn_notutorial", tutorial, "Skip", kBack, {.x = -140, .y = -40, .w = 240, .h = 64, .depth = 12});

    // The order sets each panel's index: grid 0, race 1, tutorial 2. Only the grid stays active
    // after the build.
    screen->panels = {grid, race, tutorial};
    race->setActive(false);
    tutorial->setActive(false);
}

void buildEval(GameObject* eval) {
    auto* screen = eval->getComponent<Quib_Eval>();
    screen->placeLabel = widgets::label("lbl_place", eval, "", 40, {.y = 120, .depth = 12});
    menuButton("btn_eval_retry", eval, "Retry", kButton, {.x = -140, .y = -80, .w = 240, .h = 64, .depth = 12});
    menuButton("btn_eval_close", eval, "Garage", kBack, {.x = 140, .y = -80, .w = 240, .h = 64, .depth = 12});
}

}  // namespace

void build(GameObject* root, GameObject* menus) {
    // Each lookup stands alone, so a missing screen is skipped and the others are still built.
    if (GameObject* garage = child(menus, "quib_purchase")) buildGarage(root, garage);
    if (GameObject* select = child(menus, "quib_select")) buildSelect(select);
    if (GameObject* eval = child(menus, "quib_eval")) buildEval(eval);
}

}  // namespace race_screens
