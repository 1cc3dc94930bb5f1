// The result screen "quib_eval": the placing plate on the left of a card;
// on the right the bonus rule, this race's four stars over the four held
// for all time with what each paid beneath them, and the reward; after the
// tutorial race a word of welcome instead. "Retry" and "Garage" below.

#include <string>

#include "content/src/menus/menu_atlas.h"
#include "content/src/menus/screen_parts.h"
#include "content/src/menus/screens.h"
#include "core/modal_panel.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "menus/quib_eval.h"

using engine::Color;
using engine::GameObject;

namespace {

// The plates, first to sixth.
const struct {
    const char* text;
    Color color;
} kPlates[] = {
    {"1st", Color(0.95f, 0.75f, 0.15f, 1)}, {"2nd", Color(0.75f, 0.78f, 0.82f, 1)},
    {"3rd", Color(0.8f, 0.5f, 0.25f, 1)},   {"4th", Color(0.35f, 0.38f, 0.45f, 1)},
    {"5th", Color(0.35f, 0.38f, 0.45f, 1)}, {"6th", Color(0.35f, 0.38f, 0.45f, 1)},
};

constexpr float kPlateX = -270, kPlateY = 40;
// kStarsX is the centre of the right-hand column; the star rows, the reward captions and the texts
// there are all placed from it.
constexpr float kStarsX = 180, kStarStep = 80, kStarSize = 60;

// Adds one row of four stars and appends their objects to the caller's two lists, left to right.
// The caption is also part of each sprite's name, so two rows under one parent need different
// captions to keep their names apart.
void starRow(GameObject* parent, const char* caption, float y, std::vector<engine::Handle<GameObject>>& on,
             std::vector<engine::Handle<GameObject>>& off) {
    widgets::label(std::string("row_") + caption, parent, std::string("[C8D2E6]") + caption + "[-]", 22,
                   {.x = kStarsX - 2.5f * kStarStep - 40, .y = y, .depth = 3});
    for (int s = 0; s < 4; ++s) {
        // Subtracting 1.5 centres four stars on kStarsX: with a step of 80 they stand at x 60,
        // 140, 220 and 300. The row's caption sits at 180 - 200 - 40 = -60, left of the first
        // star.
        const float x = kStarsX + (s - 1.5f) * kStarStep;
        const widgets::Place at{.x = x, .y = y, .w = kStarSize, .h = kStarSize, .depth = 3};
        // Both versions of a star share one place, and index s means the same star in `off` and
        // `on`, so a star is switched by showing one and hiding the other.
        off.emplace_back(screen_parts::sprite(std::string(caption) + "_off_" + std::to_string(s), parent,
                                              menu_atlas::kStarOff, at)
                             ->gameObject());
        on.emplace_back(screen_parts::sprite(std::string(caption) + "_on_" + std::to_string(s), parent,
                                             menu_atlas::kStarOn, at)
                            ->gameObject());
    }
}

}  // namespace

// Lays out the whole screen and fills the component's handles and lists as it goes. The lists
// carry no names, only positions, so the order in which plates, stars, captions, panels and
// buttons are added is part of the contract with Quib_Eval. The menu is returned inactive.
GameObject* buildResultScreen(GameObject* menus, GameObject* uiRoot) {
    GameObject* menu = widgets::panel("quib_eval", menus, PanelDepth::menus);
    auto* result = menu->addComponent<Quib_Eval>();
    auto* blips = menu->addComponent<engine::AudioSource>();
    // Keeps the blip from sounding merely because the menu becomes active.
    blips->setPlayOnAwake(false);
    blips->setClip(engine::AudioClips::load("clips/blip"));
    result->audioSource = blips;

    screen_parts::backdrop("shade", menu, uiRoot, screen_parts::kShade);
    GameObject* card = screen_parts::box("card", menu, screen_parts::kCard, {.w = 960, .h = 580, .depth = 1})->gameObject();
    result->titleText = widgets::label("result_title", card, "[FFFFFF]Race results[-]", 40, {.y = 245, .depth = 2});

    // An empty node at the plates' own position; it has no picture and only marks the spot.
    GameObject* start = widgets::node("plate_start", card);
    start->transform()->setLocalPosition({kPlateX, kPlateY, 0});
    result->img_eval_start = start;
    for (const auto& p : kPlates) {
        GameObject* plate = screen_parts::box(std::string("plate_") + p.text, card, p.color,
                                              {.x = kPlateX, .y = kPlateY, .w = 260, .h = 180, .depth = 2})
                                ->gameObject();
        widgets::label("place", plate, std::string("[FFFFFF]") + p.text + "[-]", 84, {.depth = 3});
        // All six plates lie on the same spot at the same depth, so they start hidden; more than
        // one active at a time would overlap.
        plate->setActive(false);
        result->img_eval_sources.emplace_back(plate);
    }

    // Groups everything for an ordinary race under one node, so the whole right-hand side can be
    // exchanged for the tutorial text by switching a single object.
    GameObject* normal = widgets::node("panel_result", card);
    result->bonusText = screen_parts::starLabel("result_bonus", normal, "", 26, {.x = kStarsX, .y = 175, .depth = 3});
    starRow(normal, "This race", 95, result->starSpritesOn, result->starSpritesOff);
    starRow(normal, "All time", 5, result->alltimeOn, result->alltimeOff);
    for (int s = 0; s < 4; ++s) {
        engine::UILabel* caption = widgets::label("reward_" + std::to_string(s), normal, "+1,500", 22,
                                                  {.x = kStarsX + (s - 1.5f) * kStarStep, .y = -50, .depth = 3});
        caption->setColor(Color(1.0f, 0.92f, 0.4f, 1.0f));
        // The list holds the caption's object, not its label, so code using it has to fetch the
        // label to change the text.
        result->rewardText.emplace_back(caption->gameObject());
    }
    result->levelRewardText = widgets::label("result_reward", normal, "No Reward", 34, {.x = kStarsX, .y = -120, .depth = 3});

    GameObject* firstRace = widgets::node("panel_tutorial_done", card);
    widgets::label("done_title", firstRace, "[FFFFFF]Tutorial complete[-]", 38, {.x = kStarsX, .y = 110, .depth = 3});
    screen_parts::textBlock("done_text", firstRace,
                            "[C8D2E6]You know the ropes. Every race from here on has stars :star: to earn and money to win.[-]",
                            24, {.x = kStarsX, .y = 30, .w = 420, .depth = 3});
    // Index 0 is the ordinary panel and index 1 the tutorial one. They share the right-hand
    // column, so just the first is left active.
    result->panels = {normal, firstRace};
    firstRace->setActive(false);

    const struct {
        const char* action;
        const char* caption;
        float x;
        Color color;
    } buttons[] = {{"btn_eval_retry", "Retry", -160, screen_parts::kQuiet}, {"btn_eval_close", "Garage", 160, screen_parts::kAction}};
    // Retry is added first and Garage second. At 240 wide and centred on -160 and 160, they leave
    // a gap of 80 between them.
    for (const auto& b : buttons)
        result->buttons.emplace_back(screen_parts::actionButton(b.action, b.action, card, b.caption,
                                                                {.x = b.x, .y = -230, .w = 240, .h = 68, .depth = 2}, b.color));
    menu->setActive(false);
    return menu;
}
