// The garage "quib_purchase": the vehicle on the turntable fills the middle
// of the screen; the stat bars stand on its left, its name, description and
// "Select" on its right, "Races" and "Levels" and the vehicle strip along
// the bottom (clear of the lower corners, where the cross-promotion slots
// sit). Money is right of the title, the settings gear top right (the
// free-cash advert, the adverts' own button, hangs under it), the level
// meter under the title.

#include <string>

#include "content/src/menus/menu_atlas.h"
#include "content/src/menus/screen_parts.h"
#include "content/src/menus/screens.h"
#include "core/modal_panel.h"
#include "core/rooter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_button.h"
#include "menus/quib_purchase.h"

using engine::Color;
using engine::GameObject;
using screen_parts::Edge;
using widgets::Place;

namespace {

constexpr Edge kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kRight{1, 0.5f}, kBottom{0.5f, 0};

const Color kTrack(0.16f, 0.17f, 0.22f, 1.0f);
const Color kMeter(0.35f, 0.75f, 1.0f, 0.8f);

// The three stat bars, top to bottom.
const struct {
    const char* caption;
    engine::Handle<engine::UIProgressBar> Quib_Purchase::*bar;
} kStatBars[] = {
    {"Speed", &Quib_Purchase::sliderSpeed},
    {"Accel", &Quib_Purchase::sliderAccel},
    {"Climb", &Quib_Purchase::sliderClimb},
};

// The level meter: bars 10 px wide, 14 apart, growing up from the meter's foot.
constexpr int kMeterBars = 16;
constexpr float kMeterBarWidth = 10, kMeterBarStep = 14;

// The strip: one small button per vehicle, clear of the corners.
constexpr float kStripButton = 48, kStripStep = 52;

GameObject* statBar(GameObject* card, const char* caption, float y, engine::Handle<engine::UIProgressBar>& out) {
    widgets::label(std::string("lbl_") + caption, card, std::string("[C8D2E6]") + caption + "[-]", 22,
                   {.x = -120, .y = y + 22, .depth = 3})
        ->setPivot(engine::UIPivot::Left);
    GameObject* bar = widgets::node(std::string("bar_") + caption, card);
    bar->transform()->setLocalPosition({0, y, 0});
    auto* track = widgets::rect("track", bar, kTrack, {.w = 260, .h = 14, .depth = 3});
    auto* fill = widgets::rect("fill", bar, screen_parts::kWarm, {.w = 260, .h = 14, .depth = 4});
    auto* progress = bar->addComponent<engine::UIProgressBar>();
    progress->backgroundWidget = track;
    progress->foregroundWidget = fill;
    progress->setValue(0.5f);
    out = progress;
    return bar;
}

void buildTopBar(GameObject* menu, GameObject* root, Quib_Purchase* garage) {
    // The title is a region of its own: the testers' debug presses hang on it.
    GameObject* title = screen_parts::region("title", menu, root, kTop, {.y = -44, .w = 300, .h = 56});
    widgets::label("title_text", title, "[FFFFFF]Garage[-]", 40, {.depth = 2});

    // Right of the title: the top-left corner holds the camera's blur help,
    // which is sized in screen pixels and so covers more of a small screen.
    GameObject* money = screen_parts::region("money", menu, root, kTop, {.x = 380, .y = -44, .w = 260, .h = 56});
    screen_parts::box("back", money, screen_parts::kCard, {.w = 260, .h = 56, .depth = 1});
    screen_parts::sprite("coin", money, menu_atlas::kCoin, {.x = -100, .w = 40, .h = 40, .depth = 2});
    engine::UILabel* amount = widgets::label("money_label", money, "0", 30, {.x = 20, .depth = 2});
    if (Rooter* rooter = root ? root->getComponent<Rooter>() : nullptr) rooter->moneyLabels.emplace_back(amount);

    GameObject* gear = screen_parts::iconButton("btn_settings", "btn_settings", menu, menu_atlas::kGear,
                                                {.w = 84, .h = 84, .depth = 2}, screen_parts::kQuiet);
    screen_parts::pin(gear, root, kTopRight, {.x = -62, .y = -62, .w = 84, .h = 84});

    // The music's level meter, under the title.
    GameObject* meter = screen_parts::region("vu_meter", menu, root, kTop,
                                             {.y = -120, .w = kMeterBars * kMeterBarStep, .h = 40});
    for (int i = 0; i < kMeterBars; ++i) {
        engine::UISprite* bar = screen_parts::box("vu_" + std::to_string(i), meter, kMeter, {.depth = 2});
        const float left = i * kMeterBarStep;
        bar->setAnchor(meter, {.left = {0, left}, .bottom = {0, 0}, .right = {0, left + kMeterBarWidth}, .top = {0, 4}});
        garage->vuList.emplace_back(bar);
    }
}

void buildCarsPanel(GameObject* panel, GameObject* root, Quib_Purchase* garage) {
    const struct {
        const char* name;
        const char* sprite;
        float x;
    } arrows[] = {{"prev", menu_atlas::kArrowLeft, -290}, {"next", menu_atlas::kArrowRight, 290}};
    // Below the cards, either side of the turntable.
    for (const auto& a : arrows)
        screen_parts::iconButton(a.name, a.name, panel, a.sprite, {.x = a.x, .y = -145, .w = 80, .h = 80, .depth = 2});

    GameObject* stats = screen_parts::region("stats", panel, root, kLeft, {.x = 190, .y = 20, .w = 310, .h = 210});
    screen_parts::box("back", stats, screen_parts::kCard, {.w = 310, .h = 210, .depth = 1});
    for (size_t i = 0; i < std::size(kStatBars); ++i)
        statBar(stats, kStatBars[i].caption, 50.0f - 60.0f * static_cast<float>(i), garage->*kStatBars[i].bar);

    GameObject* info = screen_parts::region("info", panel, root, kRight, {.x = -195, .y = 20, .w = 350, .h = 300});
    screen_parts::box("back", info, screen_parts::kCard, {.w = 350, .h = 300, .depth = 1});
    garage->txt_name = widgets::label("vehicle_name", info, "", 32, {.y = 110, .depth = 2});
    garage->infoLabel = screen_parts::textBlock("vehicle_info", info, "", 22, {.y = 40, .w = 310, .depth = 2});
    garage->coinSprire = screen_parts::sprite("price_coin", info, menu_atlas::kCoin, {.x = -60, .y = -40, .w = 32, .h = 32, .depth = 2})
                             ->gameObject();
    garage->txt_price = widgets::label("price", info, "", 24, {.x = 10, .y = -40, .depth = 2});
    garage->txt_unlocked = widgets::label("locked", info, "", 24, {.y = -40, .depth = 2});
    garage->btn_selectCar = screen_parts::actionButton("btn_selectcar", "btn_selectcar", info, "Select",
                                                       {.y = -105, .w = 220, .h = 64, .depth = 2}, screen_parts::kGo);

    const struct {
        const char* action;
        const char* caption;
        float x;
    } ways[] = {{"btn_gotoRaces", "Races", -115}, {"btn_gotoLevels", "Levels", 115}};
    for (const auto& w : ways) {
        GameObject* b = screen_parts::actionButton(w.action, w.action, panel, w.caption, {.w = 210, .h = 64, .depth = 2});
        screen_parts::pin(b, root, kBottom, {.x = w.x, .y = 130, .w = 210, .h = 64});
    }

    // The strip: one button per vehicle (its number), a padlock over it while
    // the progress rules still lock it; its press shows that vehicle.
    const int count = static_cast<int>(garageVehicleNames().size());
    const float width = (count - 1) * kStripStep + kStripButton;
    GameObject* strip = screen_parts::region("vehicle_strip", panel, root, kBottom, {.y = 46, .w = width, .h = kStripButton});
    for (int i = 0; i < count; ++i) {
        const float x = -width * 0.5f + kStripButton * 0.5f + i * kStripStep;
        GameObject* b = screen_parts::box("car_" + std::to_string(i), strip, screen_parts::kQuiet,
                                          {.x = x, .w = kStripButton, .h = kStripButton, .depth = 2})
                            ->gameObject();
        b->addComponent<engine::UIButton>();
        auto* send = b->addComponent<QuibButton>();
        send->useString = false;
        send->myInt = i;
        send->functionString = "setCar";
        widgets::label("number", b, "[FFFFFF]" + std::to_string(i + 1) + "[-]", 22, {.depth = 3});
        GameObject* lock = screen_parts::sprite("lock", b, menu_atlas::kPadlock, {.x = 12, .y = -12, .w = 26, .h = 26, .depth = 4},
                                                Color(1, 0.85f, 0.4f, 1))
                               ->gameObject();
        auto* clicky = b->addComponent<ClickyUnlocky>();
        clicky->isLevelButton = false;
        clicky->myCarID = i;
        clicky->subObject = lock;
        garage->dragButtons.emplace_back(b);
    }
}

void buildComingSoon(GameObject* panel, GameObject* root) {
    screen_parts::backdrop("shade", panel, root, screen_parts::kShade);
    screen_parts::box("card", panel, screen_parts::kCard, {.w = 620, .h = 300, .depth = 1});
    widgets::label("title", panel, "[FFFFFF]More levels[-]", 38, {.y = 90, .depth = 2});
    screen_parts::textBlock("text", panel, "[C8D2E6]New cities to drive are on their way. Until then, the races await![-]",
                            24, {.y = 10, .w = 520, .depth = 2});
    screen_parts::actionButton("btn_comingsoon_back", "gotoMain", panel, "Back", {.y = -95, .w = 200, .h = 60, .depth = 2});
}

}  // namespace

const std::vector<const char*>& garageVehicleNames() {
    static const std::vector<const char*> names = {"Hatchback", "Roadster", "Pickup",      "Police Cruiser",
                                                   "Muscle",    "Van",      "Rally",       "Hover",
                                                   "Street Bike", "Trail Bike", "Trainer"};
    return names;
}

GameObject* buildGarageScreen(GameObject* menus, GameObject* uiRoot) {
    GameObject* menu = widgets::panel("quib_purchase", menus, PanelDepth::menus);
    auto* garage = menu->addComponent<Quib_Purchase>();
    for (const char* name : garageVehicleNames()) garage->vehicleNames.emplace_back(name);

    buildTopBar(menu, uiRoot, garage);
    GameObject* cars = widgets::node("sub_cars", menu);
    buildCarsPanel(cars, uiRoot, garage);
    GameObject* buttons = widgets::node("sub_buttons", menu);
    GameObject* comingSoon = widgets::node("sub_comingSoon", menu);
    buildComingSoon(comingSoon, uiRoot);
    garage->sub_cars = cars;
    garage->sub_buttons = buttons;
    garage->sub_comingSoon = comingSoon;
    buttons->setActive(false);
    comingSoon->setActive(false);
    menu->setActive(false);
    return menu;
}
