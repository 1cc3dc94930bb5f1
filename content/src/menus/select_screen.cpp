// The race select "quib_select": a shaded grid of the sixteen levels (two
// rows scrolling sideways, built at the first pop-up from the template
// button "vs0"), the detail card on the left with the city flying past on
// the right through the preview camera, and the tutorial offer. The stars
// counter, "Back", "Free drive" and "Options" stay on every panel.

#include <string>

#include "content/src/menus/menu_atlas.h"
#include "content/src/menus/screen_parts.h"
#include "content/src/menus/screens.h"
#include "core/modal_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_center_on_child.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"
#include "menus/button_spacer.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_button.h"
#include "menus/quib_select.h"

using engine::Color;
using engine::GameObject;
using screen_parts::Edge;
using widgets::Place;

namespace {

constexpr Edge kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

// The grid's band of the screen, and its cells.
constexpr float kGridY = 20, kGridHeight = 440;
// Two rows of cells fit the band, which runs from -200 to 240: the top row, centred on 120, fills
// 30 to 210 and leaves 230 below it.
constexpr float kCell = 180;
// The template (level 0, top row) stands at the first column of the band.
constexpr float kFirstColumnX = -520, kTopRowY = kGridY + 100;

const Color kPictureBack(0.08f, 0.09f, 0.12f, 1.0f);

// Four stars along the foot of a card, earned over not earned.
void starRow(GameObject* parent, float y, float size, float step, std::vector<engine::Handle<GameObject>>& on,
             std::vector<engine::Handle<GameObject>>& off, int depth) {
    for (int s = 0; s < 4; ++s) {
        // Centres the four on the parent's middle: a step of 38 puts them at -57, -19, 19 and 57.
        const float x = (s - 1.5f) * step;
        // Both lists are filled left to right, so one index means the same star in each.
        off.emplace_back(screen_parts::sprite("star_off_" + std::to_string(s), parent, menu_atlas::kStarOff,
                                              {.x = x, .y = y, .w = size, .h = size, .depth = depth})
                             ->gameObject());
        // Same spot, one depth higher: an active earned star covers the empty one, and switching
        // it off uncovers that.
        on.emplace_back(screen_parts::sprite("star_on_" + std::to_string(s), parent, menu_atlas::kStarOn,
                                             {.x = x, .y = y, .w = size, .h = size, .depth = depth + 1})
                            ->gameObject());
    }
}

// Makes the scrolling view and a single level button, then hands select the spacer that knows this
// button and the component that centres on a child. What is set on the button here is therefore
// the starting point for the other levels' buttons.
void buildGrid(GameObject* panel, GameObject* root, Quib_Select* select) {
    screen_parts::backdrop("shade", panel, root, screen_parts::kShade);

    // A clipping panel that the scroll view slides; the buttons anchor to
    // its frame, so they slide with it.
    GameObject* view = widgets::panel("grid_view", panel, PanelDepth::menus + 1);
    auto* clip = view->getComponent<engine::UIPanel>();
    clip->clipping = engine::UIPanelClipping::Clip;
    // The same centre and size as the frame below, so what is visible and what can be dragged
    // agree. At 4000 wide against a 1280 layout, only the top and bottom edges matter in practice.
    clip->baseClipRegion = {0, kGridY, 4000, kGridHeight};
    view->addComponent<engine::UIScrollView>()->movement = engine::UIScrollMovement::Horizontal;

    GameObject* frame = widgets::node("grid_frame", view);
    frame->transform()->setLocalPosition({0, kGridY, 0});
    auto* frameWidget = frame->addComponent<engine::UIWidget>();
    frameWidget->setDimensions(4000, kGridHeight);
    // Drags on the gaps between buttons scroll too.
    frame->addComponent<engine::UIBoxCollider>();
    frame->addComponent<engine::UIDragScrollView>();

    GameObject* grid = widgets::node("grid", view);
    // Sits on the buttons' parent, because it works on that object's children.
    auto* centre = grid->addComponent<engine::UICenterOnChild>();

    GameObject* card = screen_parts::box("vs0", grid, screen_parts::kQuiet, {.w = kCell, .h = kCell, .depth = 2})
                           ->gameObject();
    // Offsets from the frame's middle: left -610, right -430, bottom 10, top 190, which is one 180
    // cell. kGridY is subtracted because the frame already stands at that height; leaving it in
    // would raise the row by 20.
    card->getComponent<engine::UIWidget>()->setAnchor(
        frame, {.left = {0.5f, kFirstColumnX - kCell * 0.5f},
                .bottom = {0.5f, kTopRowY - kGridY - kCell * 0.5f},
                .right = {0.5f, kFirstColumnX + kCell * 0.5f},
                .top = {0.5f, kTopRowY - kGridY + kCell * 0.5f}});
    card->addComponent<engine::UIButton>();
    // Lets a drag that starts on the button scroll the view, as the frame does for the gaps.
    card->addComponent<engine::UIDragScrollView>();
    auto* send = card->addComponent<QuibButton>();
    // Carries a number and a function name, unlike the buttons from actionButton, which carry an
    // action string.
    send->useString = false;
    send->myInt = 0;
    send->functionString = "setCar";
    auto* clicky = card->addComponent<ClickyUnlocky>();
    clicky->isLevelButton = true;
    // Holds a level index here, as isLevelButton is set; it agrees with myInt above, and the label
    // shows it counted from one, "01".
    clicky->myCarID = 0;
    auto* picture = widgets::rect("picture", card, Color::white, {.y = 18, .w = 164, .h = 104, .depth = 3});
    picture->setColor(Color::white);
    clicky->switchableTexture = picture;
    // Two units larger than the picture on each side, which leaves a thin border around it.
    widgets::rect("picture_back", card, kPictureBack, {.y = 18, .w = 168, .h = 108, .depth = 2});
    clicky->levelText = widgets::label("number", card, "01", 30, {.x = -54, .y = 52, .depth = 5});
    // Stars of 30 at a height of -60 reach from -75 to -45, inside the card's lower edge at -90
    // and clear of the picture, which ends at -34.
    starRow(card, -60, 30, 38, clicky->onStars, clicky->offStars, 4);

    auto* spacer = view->addComponent<ButtonSpacer>();
    spacer->initialButton = clicky;
    select->initialSpacer = spacer;
    select->centerer = centre;

    GameObject* tutorial = screen_parts::actionButton("btn_tutorial_panel", "btn_tutorial_panel", panel, "Tutorial",
                                                      {.w = 200, .h = 60, .depth = 2}, screen_parts::kQuiet);
    // Replaces the place given above: the button's centre now stays 60 above the screen's bottom
    // edge.
    screen_parts::pin(tutorial, root, kBottom, {.y = 60, .w = 200, .h = 60});
}

void buildDetail(GameObject* panel, GameObject* root, Quib_Select* select) {
    // Measured from the middle of the left edge, the card covers 50 to 610 and leaves the right
    // side open for the preview.
    GameObject* card = screen_parts::region("detail_card", panel, root, {0, 0.5f}, {.x = 330, .y = 0, .w = 560, .h = 440});
    screen_parts::box("back", card, screen_parts::kCard, {.w = 560, .h = 440, .depth = 1});
    // Title and bonus text start empty; select receives the labels so that they can be filled for
    // the chosen level.
    select->pan1_title = screen_parts::textBlock("detail_title", card, "", 30, {.y = 150, .w = 500, .depth = 2});
    select->pan1_bonustext = screen_parts::starLabel("detail_bonus", card, "", 24, {.y = 80, .depth = 2});
    starRow(card, 20, 48, 60, select->pan1_stars_enabled, select->pan1_stars_disabled, 2);
    GameObject* race = screen_parts::actionButton("btn_play", "btn_play", card, "Race!", {.y = -70, .w = 260, .h = 72, .depth = 2},
                                                  screen_parts::kGo);
    select->pan1_button_race = race->getComponent<engine::UIWidget>();
    // Sends the same "btn_back" as the button on every panel; only the object's name differs,
    // which keeps the two apart in a search by name.
    screen_parts::actionButton("btn_back_detail", "btn_back", card, "Back", {.y = -160, .w = 200, .h = 56, .depth = 2},
                               screen_parts::kQuiet);
}

void buildTutorialOffer(GameObject* panel, GameObject* root) {
    screen_parts::backdrop("shade", panel, root, screen_parts::kShade);
    // Has no anchor, so it keeps its size and place relative to the panel while the shade behind
    // it follows the screen.
    screen_parts::box("card", panel, screen_parts::kCard, {.w = 660, .h = 340, .depth = 1});
    widgets::label("offer_title", panel, "[FFFFFF]First time behind the wheel?[-]", 34, {.y = 110, .depth = 2});
    screen_parts::textBlock("offer_text", panel,
                            "[C8D2E6]A quick lap shows you boosting, drifting and the stars you can earn.[-]", 24,
                            {.y = 35, .w = 560, .depth = 2});
    // With centres at -130 and 130 and a width of 220, the two buttons leave a gap of 40 between
    // them.
    screen_parts::actionButton("btn_tutorial", "btn_tutorial", panel, "Tutorial", {.x = -130, .y = -80, .w = 220, .h = 64, .depth = 2},
                               screen_parts::kGo);
    screen_parts::actionButton("btn_notutorial", "btn_notutorial", panel, "No thanks",
                               {.x = 130, .y = -80, .w = 220, .h = 64, .depth = 2}, screen_parts::kQuiet);
}

}  // namespace

// Builds the switchable panels first, then the parts that hang directly under the menu and so stay
// when a panel is switched off. The menu is returned inactive, with its panels inactive too, so
// showing it takes both the menu and one of the panels.
GameObject* buildSelectScreen(GameObject* menus, GameObject* uiRoot) {
    GameObject* menu = widgets::panel("quib_select", menus, PanelDepth::menus);
    auto* select = menu->addComponent<Quib_Select>();

    // The order is a contract: it becomes the index in select->panels, with 0 the grid, 1 the
    // detail card and 2 the tutorial offer. The lambda only drops the argument that the offer has
    // no use for, so that all three share one signature.
    const struct {
        const char* name;
        void (*build)(GameObject* panel, GameObject* root, Quib_Select* select);
    } panels[] = {
        {"panel_grid", buildGrid},
        {"panel_detail", buildDetail},
        {"panel_tutorial", [](GameObject* p, GameObject* r, Quib_Select*) { buildTutorialOffer(p, r); }},
    };
    for (const auto& p : panels) {
        GameObject* panel = widgets::node(p.name, menu);
        p.build(panel, uiRoot, select);
        select->panels.emplace_back(panel);
        panel->setActive(false);
    }

    GameObject* title = screen_parts::region("select_title", menu, uiRoot, kTop, {.y = -44, .w = 400, .h = 56});
    widgets::label("text", title, "[FFFFFF]Choose a race[-]", 40, {.depth = 3});

    // Covers 220 to 20 in from the right edge, so the counter keeps its margin on a wider screen.
    GameObject* counter = screen_parts::region("stars_counter", menu, uiRoot, kTopRight, {.x = -120, .y = -44, .w = 200, .h = 56});
    screen_parts::box("back", counter, screen_parts::kCard, {.w = 200, .h = 56, .depth = 2});
    screen_parts::sprite("star", counter, menu_atlas::kStarOn, {.x = -60, .w = 40, .h = 40, .depth = 3});
    select->panboth_noslabel = widgets::label("stars_count", counter, "00/64", 28, {.x = 20, .depth = 3});

    const struct {
        const char* action;
        const char* caption;
        Edge edge;
        Place at;
        Color color;
    } buttons[] = {
        // Below the garage's blur help, which stays drawn in the top-left
        // corner while the garage set lies behind this screen.
        {"btn_back", "Back", kTopLeft, {.x = 110, .y = -104, .w = 180, .h = 56}, screen_parts::kQuiet},
        {"btn_freeplay", "Free drive", kBottomLeft, {.x = 140, .y = 60, .w = 240, .h = 64}, screen_parts::kWarm},
        {"btn_options", "Options", kBottomRight, {.x = -120, .y = 60, .w = 200, .h = 64}, screen_parts::kQuiet},
    };
    for (const auto& b : buttons) {
        // Made at the parent's centre with only a size; the pin that follows gives it its place.
        // The action doubles as the object's name.
        GameObject* button = screen_parts::actionButton(b.action, b.action, menu, b.caption,
                                                        {.w = b.at.w, .h = b.at.h, .depth = 3}, b.color);
        screen_parts::pin(button, uiRoot, b.edge, b.at);
    }
    menu->setActive(false);
    return menu;
}
