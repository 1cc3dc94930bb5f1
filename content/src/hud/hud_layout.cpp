/*
 * Builds the whole HUD panel under the UI root and returns it still switched off, so the caller
 * has to activate it. An Instructor is added first, and the builders then write handles to their
 * labels, sprites and hints into it, which is how game code reaches the widgets later. Widgets
 * hang from zero-size anchors at points of the root, with offsets counted from there. Controls are
 * sorted into an always, a touch and a tilt group, and the last two are passed to the root's
 * Rooter if it has one. Draw order comes from the depth numbers, not from the order of the build
 * calls.
 */
#include "content/src/hud/hud_layout.h"

#include <functional>
#include <string>
#include <vector>

#include "content/src/hud/hud_atlas.h"
#include "content/src/widget_builders.h"
#include "core/frame_ticker.h"
#include "core/modal_panel.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "engine/math/animation_curve.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "content/src/hud/mission_hud.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"
#include "hud/instructor.h"
#include "hud/minimap_icons.h"
#include "hud/minimap_manager.h"
#include "hud/mobile_hud_handler.h"
#include "hud/overlay_handler.h"
#include "hud/tilt_quat.h"
#include "hud/ui_follow_target.h"
#include "hud/unlock_animation_button.h"
#include "hud/widget_motion.h"
#include "vehicles/vehicle_manager.h"

namespace hud_layout {

namespace {

using engine::Color;
using engine::GameObject;
using engine::UIAnchorSides;
using engine::UISprite;
using engine::Vector2;
using engine::Vector3;
using Kind = mobileHUD_handler::hudButtons;

// --- building blocks ------------------------------------------------------------------------

// A point of the screen by its relative place (0 left / bottom .. 1 right /
// top); the HUD's groups hang from these so they keep to their corner
// whatever the screen's aspect.
struct ScreenPoint {
    float rx, ry;
};
constexpr ScreenPoint kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kBottom{0.5f, 0},
    kBottomRight{1, 0}, kCentre{0.5f, 0.5f}, kLeft{0, 0.5f}, kRight{1, 0.5f};

// An invisible widget pinned to a screen point: children are placed about it.
GameObject* corner(const std::string& name, GameObject* parent, GameObject* root, ScreenPoint at) {
    GameObject* o = widgets::node(name, parent);
    auto* w = o->addComponent<engine::UIWidget>();
    w->setDimensions(0, 0);
    // Left and right share one relative x, bottom and top one relative y, with no offsets, so the
    // rectangle shrinks to a point. A child of a kTopRight corner at (-340, -60) therefore stays
    // 340 left of and 60 below that corner at any aspect.
    w->setAnchor(root, UIAnchorSides{{at.rx, 0}, {at.ry, 0}, {at.rx, 0}, {at.ry, 0}});
    return o;
}

// The position is local to the parent, so the same offsets work under a corner or under another
// sprite. The picture has to be a name in the HUD atlas, which is built when the first sprite asks
// for it.
UISprite* sprite(const std::string& name, GameObject* parent, const std::string& picture, const widgets::Place& at) {
    GameObject* o = widgets::node(name, parent);
    o->transform()->setLocalPosition({at.x, at.y, 0});
    auto* s = o->addComponent<UISprite>();
    s->setAtlas(hud_atlas::atlas());
    s->setSpriteName(picture);
    s->setDimensions(at.w, at.h);
    s->setDepth(at.depth);
    return s;
}

// The fill amount is not set here; a caller that wants a particular starting level sets it on the
// returned sprite.
UISprite* filled(const std::string& name, GameObject* parent, const std::string& picture, const widgets::Place& at,
                 engine::UIFillDirection direction, Color tint) {
    UISprite* s = sprite(name, parent, picture, at);
    s->setType(engine::UISpriteType::Filled);
    s->setFillDirection(direction);
    s->setColor(tint);
    return s;
}

// The picture name goes in without its "btn_" prefix, which hud_atlas::button adds. No action is
// attached: callers add a mobileHUD_handler or an onClick to the returned object.
GameObject* pictureButton(const std::string& name, GameObject* parent, const std::string& picture, const widgets::Place& at) {
    UISprite* s = sprite(name, parent, hud_atlas::button(picture), at);
    s->gameObject()->addComponent<engine::UIButton>();
    return s->gameObject();
}

// The label is a child one depth above the panel sprite, so anything else laid over the button
// needs a depth of at least two more to clear its caption.
GameObject* textButton(const std::string& name, GameObject* parent, const std::string& text, const widgets::Place& at) {
    UISprite* s = sprite(name, parent, hud_atlas::kPanel, at);
    s->setType(engine::UISpriteType::Sliced);
    s->gameObject()->addComponent<engine::UIButton>();
    widgets::label("label", s->gameObject(), text, 30, {.depth = at.depth + 1});
    return s->gameObject();
}

engine::UILabel* text(const std::string& name, GameObject* parent, const std::string& content, int size,
                      const widgets::Place& at) {
    return widgets::label(name, parent, content, size, at);
}

// --- the driving and action buttons -----------------------------------------------------------

enum class Group { always, touch, tilt };

// Offsets count from the row's screen point, positive to the right and up: btn_brake_large sits
// 110 in from the left edge and 90 below its middle. A kind may occur in both steering groups, as
// backward and nos do, but the names differ because the anchor objects are named after them as
// well.
const struct ButtonRow {
    const char* name;
    Kind kind;
    bool large;
    const char* picture;
    Group group;
    ScreenPoint from;
    widgets::Place at;
} kButtons[] = {
    // Throttle, in either scheme (the car layer needs it outside races).
    {"btn_forward", Kind::forward, false, "gas", Group::always, kBottomRight, {.x = -100, .y = 100, .w = 150, .h = 150, .depth = 5}},
    // Touch steering: arrows bottom left, brake, handbrake and boost by the throttle.
    {"btn_left", Kind::left, false, "left", Group::touch, kBottomLeft, {.x = 95, .y = 95, .w = 150, .h = 150, .depth = 5}},
    {"btn_right", Kind::right, false, "right", Group::touch, kBottomLeft, {.x = 265, .y = 95, .w = 150, .h = 150, .depth = 5}},
    {"btn_brake", Kind::backward, false, "brake", Group::touch, kBottomRight, {.x = -265, .y = 90, .w = 130, .h = 130, .depth = 5}},
    {"btn_handbrake", Kind::handbrake, false, "handbrake", Group::touch, kBottomRight, {.x = -265, .y = 235, .w = 110, .h = 110, .depth = 5}},
    {"btn_nos", Kind::nos, false, "nos", Group::touch, kBottomRight, {.x = -100, .y = 255, .w = 120, .h = 120, .depth = 5}},
    // Tilt steering: the thumbs rest at the sides; the large buttons also take game pads.
    {"btn_handbrake_tilt", Kind::handbrake_tilt, false, "handbrake", Group::tilt, kBottomLeft, {.x = 430, .y = 90, .w = 130, .h = 130, .depth = 5}},
    {"btn_brake_large", Kind::backward, true, "brake", Group::tilt, kLeft, {.x = 110, .y = -90, .w = 170, .h = 170, .depth = 5}},
    {"btn_nos_large", Kind::nos, true, "nos", Group::tilt, kRight, {.x = -110, .y = -90, .w = 170, .h = 170, .depth = 5}},
    // The top bar.
    {"btn_pause", Kind::changecontrols, false, "pause", Group::always, kTopLeft, {.x = 320, .y = -60, .w = 90, .h = 90, .depth = 5}},
    {"btn_reset", Kind::reset, false, "reset", Group::always, kTopRight, {.x = -340, .y = -60, .w = 90, .h = 90, .depth = 5}},
    {"btn_camera", Kind::camera, false, "camera", Group::always, kTopRight, {.x = -440, .y = -60, .w = 90, .h = 90, .depth = 5}},
};

struct Groups {
    GameObject* always;
    GameObject* touch;
    GameObject* tilt;
};

// Each button gets an anchor of its own inside its group. The anchor follows the root, while the
// group is its parent, so switching a group off hides its buttons without touching their
// placement.
void buildButtons(GameObject* root, const Groups& groups) {
    for (const ButtonRow& row : kButtons) {
        GameObject* group = row.group == Group::touch ? groups.touch : row.group == Group::tilt ? groups.tilt : groups.always;
        GameObject* anchor = corner(std::string(row.name) + "_at", group, root, row.from);
        GameObject* button = pictureButton(row.name, anchor, row.picture, row.at);
        auto* handler = button->addComponent<mobileHUD_handler>();
        handler->curButton = row.kind;
        handler->largeButton = row.large;
    }
    // The return dialog's button, beside pause.
    GameObject* at = corner("btn_levelend_at", groups.always, root, kTopLeft);
    // Pause is at x 320 and this one at 210; with both 90 wide, that leaves a gap of 20. Unlike
    // the table's buttons it has no handler kind and reports its click to the screen manager by
    // name.
    GameObject* levelEnd = pictureButton("btn_levelend", at, "garage", {.x = 210, .y = -60, .w = 90, .h = 90, .depth = 5});
    engine::UIEventListener::get(levelEnd)->onClick = [](GameObject*) { Screen_Manager::ProcessClick("btn_levelend"); };
}

// --- the flash lines and race labels ------------------------------------------------------------

void buildLabels(GameObject* hud, GameObject* root, Instructor& director) {
    GameObject* top = corner("flash_lines", hud, root, kTop);
    // Pointers to members let one loop fill three separate Instructor fields; a new line needs a
    // field there and a row here.
    const struct {
        engine::Handle<engine::UILabel> Instructor::*line;
        const char* name;
        float y;
        int size;
    } lines[] = {
        {&Instructor::line1, "line1", -130, 44},
        {&Instructor::line2, "line2", -180, 34},
        {&Instructor::line3, "line3", -222, 30},
    };
    for (const auto& l : lines) {
        engine::UILabel* label = text(l.name, top, "", l.size, {.y = l.y, .depth = 8});
        // The label starts empty and hidden, and the director holds the handle through which it
        // can be filled and shown.
        label->gameObject()->setActive(false);
        director.*l.line = label;
    }

    GameObject* topLeft = corner("race_labels", hud, root, kTopLeft);
    director.lapLabel = text("lap", topLeft, "", 32, {.x = 110, .y = -150, .depth = 8});
    director.posLabel = text("pos", topLeft, "", 32, {.x = 110, .y = -195, .depth = 8});
    director.lapLabel->gameObject()->setActive(false);
    director.posLabel->gameObject()->setActive(false);

    // The drift label slides in from the right and out to the left on its left anchor.
    engine::UILabel* drift = text("drift", hud, "", 36, {.depth = 8});
    drift->setPivot(engine::UIPivot::Left);
    // A relative 1.4 starts the label beyond the right edge: on a root 1280 wide its left side is
    // at 1792, 512 past the screen. No right anchor is set here, so the left one alone decides the
    // horizontal place, and the left pivot makes that the start of the text.
    drift->leftAnchor.set(root, 1.4f, 0);
    // Bottom and top both hang from the root's upper edge, which gives a strip 50 high, from 240
    // to 290 below it.
    drift->bottomAnchor.set(root, 1, -290);
    drift->topAnchor.set(root, 1, -240);
    drift->gameObject()->setActive(false);
    director.driftLabel = drift;

    GameObject* bottom = corner("gauge_labels", hud, root, kBottom);
    // The gauge frame is centred at 200 and 36 high, so it ends at 218; the distance text at 240
    // clears it, and the boost caption stands to the left of the frame.
    director.distanceLabel = text("distance", bottom, "", 24, {.y = 240, .depth = 8});
    director.NOSLabel = text("nos_label", bottom, "[9FE8FF]NOS[-]", 24, {.x = -230, .y = 200, .depth = 8});
    director.distanceLabel->gameObject()->setActive(false);
    director.NOSLabel->gameObject()->setActive(false);
}

// --- the boost gauge, the speed dial and the boost button -----------------------------------------

void buildGauges(GameObject* hud, GameObject* root, Instructor& director) {
    GameObject* bottom = corner("gauges", hud, root, kBottom);
    // Above the band the opponent markers sit in (60 to 160 up).
    UISprite* frame = sprite("fuel_gauge", bottom, hud_atlas::kGaugeFrame, {.y = 200, .w = 380, .h = 36, .depth = 6});
    frame->setType(engine::UISpriteType::Sliced);
    director.fuelSpriteBG = frame;
    // The two bars have the same size and place, with the blue one a depth higher. Orange shows
    // just where this bar is filled further: at 0.6 against 0.4 for the blue one, a stretch of
    // about 71 of the 356 units. The frame leaves a margin of 12 at the sides and 9 above and
    // below.
    director.fuelSpriteBack = filled("fuel_spent", frame->gameObject(), hud_atlas::kGaugeFill,
                                     {.w = 356, .h = 18, .depth = 7}, engine::UIFillDirection::Horizontal,
                                     Color(1.0f, 0.55f, 0.15f, 1));
    director.fuelSpriteReal = filled("fuel", frame->gameObject(), hud_atlas::kGaugeFill, {.w = 356, .h = 18, .depth = 8},
                                     engine::UIFillDirection::Horizontal, Color(0.3f, 0.85f, 1.0f, 1));
    director.fuelSpriteBack->setFillAmount(0.1f);
    director.fuelSpriteReal->setFillAmount(0.1f);
    // Both bars are children of the frame, so this one switch hides the complete gauge.
    frame->gameObject()->setActive(false);

    UISprite* dialBack = sprite("speedometer", bottom, hud_atlas::kDialBack, {.y = 78, .w = 130, .h = 130, .depth = 6});
    auto* speed = dialBack->gameObject()->addComponent<Speedometer>();
    speed->rotateyWidget = filled("dial", dialBack->gameObject(), hud_atlas::kDialArc, {.w = 130, .h = 130, .depth = 7},
                                  engine::UIFillDirection::Radial360, Color(1, 1, 1, 1));
    // The arc starts from the component's own minVal instead of a number repeated here, so the
    // picture and the component agree before the first update.
    speed->rotateyWidget->setFillAmount(speed->minVal);
    speed->myLabel = text("speed", dialBack->gameObject(), "0.0km/h", 24, {.y = -6, .depth = 8});

    // Lights up by thirds of the tank during a race; a tap boosts.
    UISprite* ring = sprite("btn_nos_gauge", bottom, hud_atlas::nosRings()[0], {.x = 150, .y = 78, .w = 96, .h = 96, .depth = 6});
    // The ring is a plain sprite, not a pictureButton, so it needs its collider added by hand to
    // receive taps.
    ring->gameObject()->addComponent<engine::UIBoxCollider>();
    auto* nos = ring->gameObject()->addComponent<NosButton>();
    // The ring and number sprites start with element 0 of the same lists the component receives.
    // Both lists must therefore hold at least one name, and their order has to run from empty to
    // full, since element 0 of the rings is the unlit one.
    nos->ringStrings = hud_atlas::nosRings();
    nos->numberStrings = hud_atlas::nosNumbers();
    nos->ringSprite = ring;
    nos->numberSprite = sprite("number", ring->gameObject(), hud_atlas::nosNumbers()[0], {.w = 30, .h = 40, .depth = 7});
}

// --- the minimap ---------------------------------------------------------------------------------------

void buildMinimap(GameObject* hud, GameObject* root) {
    GameObject* at = corner("minimap_at", hud, root, kTopRight);
    GameObject* map = widgets::node(kMinimap, at);
    // The rim is 240 across, so a centre 150 from the top and right edges leaves 30 clear on both
    // sides.
    map->transform()->setLocalPosition({-150, -150, 0});
    sprite("shadow", map, hud_atlas::kMapShadow, {.w = 240, .h = 240, .depth = 1});
    // 200 units across: one unit is ZoomLevel metres, as for the icons.
    GameObject* disc = widgets::node("minimap_texture", map);
    auto* picture = disc->addComponent<MinimapTexture>();
    picture->setDimensions(200, 200);
    picture->setDepth(2);
    GameObject* icons = widgets::node("icons", map);
    // Depths layer the map: shadow 1, picture 2, marker icons 3, rim 4, player's arrow 5. Icons
    // near the edge thus slide under the rim, while the arrow stays on top.
    sprite("rim", map, hud_atlas::kRim, {.w = 240, .h = 240, .depth = 4});

    // One icon, copied for every marker; it stays switched off itself.
    UISprite* icon = sprite("icon_template", map, "Default", {.w = 30, .h = 30, .depth = 3});
    icon->gameObject()->setActive(false);

    auto* manager = map->addComponent<MinimapManager>();
    // The names are copied in the enumeration's own order, and the atlas draws its marker sprites
    // under the same names, so neither list can be changed alone.
    for (const char* name : MinimapManager::markerSpriteEnumNames()) manager->MarkerSpriteNames.emplace_back(name);
    manager->IconTemplate = icon->gameObject();
    manager->MinimapContainer = icons;

    // The arrow shares the container handed to the manager for its icons, so both are placed in
    // the same coordinates about the map's centre.
    UISprite* arrow = sprite("player_arrow", icons, hud_atlas::kArrow, {.w = 34, .h = 34, .depth = 5});
    arrow->gameObject()->addComponent<PlayerMinimapIcon>();

    // A tap on the map switches its look; the prop is only the place to tap.
    GameObject* hit = widgets::node("btn_minimap", map);
    hit->addComponent<engine::UIWidget>()->setDimensions(200, 200);
    hit->addComponent<engine::UIBoxCollider>();
    hit->addComponent<UIProp>();
    engine::UIEventListener::get(hit)->onClick = [](GameObject*) { Screen_Manager::ProcessClick("global_minimap"); };

    // The click handlers outlive this function and may outlive the manager. They hold a handle and
    // look it up at each click, so a tap after the manager is gone does nothing, where a raw
    // pointer would dangle.
    engine::Handle<MinimapManager> zoomed(manager);
    const struct {
        const char* name;
        const char* picture;
        float y;
        void (MinimapManager::*zoom)();
    } zooms[] = {{"btn_zoom_in", "zoom_in", -60, &MinimapManager::ZoomIn}, {"btn_zoom_out", "zoom_out", -130, &MinimapManager::ZoomOut}};
    // Stacked by the map's lower left, clear of the rim.
    for (const auto& z : zooms) {
        GameObject* b = pictureButton(z.name, map, z.picture, {.x = -142, .y = z.y, .w = 60, .h = 60, .depth = 5});
        // The zoom method is copied into the lambda because the table it comes from is a local
        // that ends with this function.
        engine::UIEventListener::get(b)->onClick = [zoomed, zoom = z.zoom](GameObject*) {
            if (MinimapManager* m = zoomed.get()) (m->*zoom)();
        };
    }
}

// --- the pause panel ----------------------------------------------------------------------------------

GameObject* buildPausePanel(GameObject* hud, GameObject* root) {
    GameObject* pause = widgets::node(kPausePanel, hud);
    // The shade takes every press, so the driving buttons under it rest.
    engine::UITexture* shade = widgets::rect("shade", pause, Color(0, 0, 0, 0.6f), {.w = 1280, .h = 720, .depth = 40});
    shade->setAnchor(root, UIAnchorSides{});
    shade->gameObject()->addComponent<engine::UIBoxCollider>();

    engine::UILabel* title = text("title", pause, "[FFFFFF]PAUSED[-]", 56, {.depth = 42});
    // The sides are anchored half way across with 200 either way, and between 170 and 90 below the
    // top, giving a box of 400 by 80 that stays centred near the upper edge.
    title->setAnchor(root, {.left = {0.5f, -200}, .bottom = {1, -170}, .right = {0.5f, 200}, .top = {1, -90}});
    title->gameObject()->addComponent<NGUIScroller>();

    GameObject* column = corner("pause_buttons", pause, root, kCentre);
    // Rows are 90 apart and 74 high, leaving gaps of 16. Together they span 254, from 127 above
    // the centre to 127 below, which is the height of the garage button beside them; changing a
    // row means changing that too.
    const struct {
        const char* name;
        const char* text;
        Kind kind;
        float y;
    } buttons[] = {
        {"btn_resume", "Resume", Kind::changecontrols, 90},
        {"btn_retry", "Retry", Kind::retry, 0},
        {"btn_exit", "Race select", Kind::exit, -90},
    };
    for (const auto& b : buttons)
        textButton(b.name, column, b.text, {.x = -170, .y = b.y, .w = 300, .h = 74, .depth = 43})
            ->addComponent<mobileHUD_handler>()
            ->curButton = b.kind;
    // Below the rest, clear of the options panel it opens, so the same button closes it.
    GameObject* options = textButton("btn_options", column, "Options", {.y = -285, .w = 300, .h = 74, .depth = 43});
    options->addComponent<mobileHUD_handler>()->curButton = Kind::options;
    // The root's own button target shows and hides the gameplay options panel.
    if (Rooter* rooter = root->getComponent<Rooter>())
        options->getComponent<engine::UIButton>()->onClick.emplace_back(rooter, "OpenCloseOptions");

    // To the garage, on a carousel of the catalogue's vehicles.
    GameObject* garage = textButton("btn_garage", column, "", {.x = 170, .y = 0, .w = 300, .h = 254, .depth = 43});
    text("caption", garage, "[FFFFFF]Garage[-]", 30, {.y = -95, .depth = 46});
    GameObject* window = widgets::node("cars", garage);
    auto* clip = window->addComponent<engine::UIPanel>();
    // The window is a panel of its own, one above the HUD's, so the vehicle pictures are drawn
    // over the button's background and can be clipped separately from it.
    clip->setDepth(PanelDepth::hud + 1);
    clip->clipping = engine::UIPanelClipping::Clip;
    // Centre and size of the visible area: x from -140 to 140 and y from -70 to 110. The second
    // car waits at x 250 and is 96 wide, so its left side at 202 is outside and it stays unseen
    // until it is moved in.
    clip->baseClipRegion = engine::Vector4(0, 20, 280, 180);
    const std::vector<std::string> cars = hud_atlas::carIcons();
    auto* carousel = garage->addComponent<UnlockAnimationButton>();
    carousel->carSprites = cars;
    // The size checks keep the first two entries from being read when the catalogue holds fewer
    // vehicles than that.
    carousel->sprite_1 = sprite("car_front", window, cars.empty() ? "" : cars[0], {.y = 20, .w = 96, .h = 144, .depth = 44});
    carousel->sprite_2 = sprite("car_behind", window, cars.size() > 1 ? cars[1] : "", {.x = 250, .y = 20, .w = 96, .h = 144, .depth = 44});
    engine::UIEventListener::get(garage)->onClick = [](GameObject*) {
        // The pause is lifted before the director is asked to set the car. The director is looked
        // up at click time, and if there is none the click still ends the pause.
        FrameTicker::doPause(false);
        if (Instructor* director = Instructor::self.get()) director->setCar(VehicleManager::selectedVehicle());
    };
    pause->setActive(false);
    return pause;
}

// --- hints -----------------------------------------------------------------------------------------------

void buildHints(GameObject* hud, GameObject* root, Instructor& director) {
    GameObject* centre = corner("hints", hud, root, kCentre);
    // Each hint exists in two wordings, one per steering scheme, stored in separate Instructor
    // fields. Both stand at the same place, so showing the two together would print one over the
    // other.
    const struct {
        engine::Handle<GameObject> Instructor::*tilt;
        engine::Handle<GameObject> Instructor::*touch;
        const char* name;
        const char* tiltText;
        const char* touchText;
    } hints[] = {
        {&Instructor::rotateHin, &Instructor::rotateHint_Touch, "hint_rotate", "TILT TO STEER", "USE THE ARROWS TO STEER"},
        {&Instructor::boostText, &Instructor::boostText_Touch, "hint_boost", "TAP THE RIGHT SIDE TO BOOST", "TAP THE FLAME TO BOOST"},
        {&Instructor::boostText2, &Instructor::boostText2_Touch, "hint_boost2", "BOOST AGAIN FOR A DOUBLE BOOST",
         "TAP THE FLAME AGAIN FOR A DOUBLE BOOST"},
        {&Instructor::driftText, &Instructor::driftText_Touch, "hint_drift", "HOLD THE LEFT SIDE IN A TURN TO DRIFT",
         "HOLD THE BRAKE IN A TURN TO DRIFT"},
        {&Instructor::driftText2, &Instructor::driftText2_Touch, "hint_drift2", "DRIFT AGAIN!", "DRIFT AGAIN!"},
    };
    for (const auto& h : hints) {
        const std::string base = h.name;
        engine::UILabel* tilt = text(base + "_tilt", centre, std::string("[FFE066]") + h.tiltText + "[-]", 38, {.y = 110, .depth = 9});
        engine::UILabel* touch = text(base + "_touch", centre, std::string("[FFE066]") + h.touchText + "[-]", 38, {.y = 110, .depth = 9});
        tilt->gameObject()->setActive(false);
        touch->gameObject()->setActive(false);
        director.*h.tilt = tilt->gameObject();
        director.*h.touch = touch->gameObject();
    }

    // The first-play hint, pointing at the pause button until the level select opens.
    GameObject* at = corner("first_play_hint", hud, root, kTopLeft);
    engine::UILabel* words = text("words", at, "[FFE066]Pause and options[-]", 26, {.x = 545, .y = -60, .depth = 9});
    // Pause ends at x 365 and this arrow, 52 wide about 415, begins at 389, so it sits between the
    // button and the words.
    UISprite* pointer = sprite("pointer", at, hud_atlas::kHintArrow, {.x = 415, .y = -60, .w = 52, .h = 52, .depth = 9});
    auto* bounce = pointer->gameObject()->addComponent<SinBounceUI>();
    // With the position left alone, the pointer pulses in size by 0.1 and keeps its distance from
    // the button.
    bounce->doPosition = false;
    bounce->scaleAmplitude = 0.1f;
    auto* flasher = at->addComponent<UIFLasher>();
    flasher->alphaBit = words;
    flasher->blinkyBit = pointer;
}

// --- race overlays and opponent markers ----------------------------------------------------------------------

void buildOverlays(GameObject* hud, GameObject* root) {
    // The first colour tints the vignette, whose middle is clear, so its alpha is the strength at
    // the screen's edges: 0.7 for boost, nothing in the centre. The second goes to the component
    // as randomColor. Smash is the one row with instantOn set.
    const struct {
        const char* name;
        OverlayHandler::OverlayType type;
        Color on;
        Color pulse;
        bool instant;
    } overlays[] = {
        {"overlay_boost", OverlayHandler::OverlayType::boost, Color(0.2f, 0.75f, 1.0f, 0.7f), Color(0.05f, 0.15f, 0.25f, 0.0f), false},
        {"overlay_drift_road", OverlayHandler::OverlayType::driftOffroad, Color(1.0f, 0.6f, 0.1f, 0.6f), Color(0.2f, 0.1f, 0.0f, 0.0f), false},
        {"overlay_drift_dirt", OverlayHandler::OverlayType::driftRoad, Color(0.55f, 0.38f, 0.18f, 0.6f), Color(0.1f, 0.06f, 0.0f, 0.0f), false},
        {"overlay_smash", OverlayHandler::OverlayType::smash, Color(0.95f, 0.1f, 0.1f, 0.7f), Color(0.3f, 0.0f, 0.0f, 0.0f), true},
        {"overlay_highlight", OverlayHandler::OverlayType::highlight, Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0, 0, 0, 0), false},
    };
    for (const auto& o : overlays) {
        // Depth 0 keeps the overlays behind the HUD's other widgets built here, whose depths begin
        // at 1, so labels and buttons stay readable through a tint.
        engine::UITexture* texture = widgets::rect(o.name, hud, o.on, {.w = 1280, .h = 720, .depth = 0});
        texture->setTexture(hud_atlas::vignette());
        texture->setAnchor(root, UIAnchorSides{});
        auto* overlay = texture->gameObject()->addComponent<OverlayHandler>();
        overlay->myType = o.type;
        overlay->randomColor = o.pulse;
        overlay->instantOn = o.instant;
    }
}

void buildOpponentMarkers(GameObject* hud, Instructor& director) {
    for (int k = 0; k < 6; ++k) {
        UISprite* marker = sprite("opponent_marker_" + std::to_string(k), hud, hud_atlas::kOpponentMarker,
                                  {.w = 48, .h = 40, .depth = 7});
        auto* follow = marker->gameObject()->addComponent<UIFollowTarget>();
        // The follower has no target yet, so it starts disabled, and its sprite hidden.
        follow->setEnabled(false);
        marker->gameObject()->setActive(false);
        // Sprite and follower are appended in the same pass, so one index in both lists means the
        // same marker; adding to one list alone would break that pairing.
        director.markerSprites.emplace_back(marker);
        director.anchorSprites.emplace_back(follow);
    }
}

// --- tilt steering ----------------------------------------------------------------------------------------------

// Sideways reading (g) to steering. The desktop's emulated tilt rolls to
// 0.57 at most, so every curve is full by then; higher sensitivities get
// there sooner. The dead zone (0.14) reads as 0 before a curve is asked.
const struct {
    std::optional<engine::AnimationCurve> TiltQuat::*curve;
    float fullAt;
} kSteerCurves[] = {
    {&TiltQuat::steerCurveLow, 0.57f},
    {&TiltQuat::steerCurveMed, 0.45f},
    {&TiltQuat::steerCurveHigh, 0.35f},
};

// The component sits directly under the HUD, outside the tilt button group, so hiding those
// buttons does not switch it off. Its read-out belongs to the debug node, which therefore has to
// be built before this is called.
void buildTilt(GameObject* hud, GameObject* debug) {
    // A plain object: tilt steering needs no widget.
    GameObject* holder = GameObject::create("tilt_steering", hud->transform());
    auto* tilt = holder->addComponent<TiltQuat>();
    for (const auto& c : kSteerCurves) tilt->*c.curve = engine::AnimationCurve::easeInOut(0.0f, 0.0f, c.fullAt, 1.0f);
    tilt->dbg_TextMesh = text("tilt_readout", debug, "", 18, {.x = -420, .y = 120, .depth = 9});
}

// --- debug read-outs and hidden parts -------------------------------------------------------------------------------

GameObject* buildDebug(GameObject* hud, GameObject* root, Instructor& director) {
    GameObject* debug = corner(kDebugNode, hud, root, kCentre);
    const struct {
        const char* name;
        Kind kind;
        float x, y;
    } readouts[] = {
        {"debug_bar", Kind::debugBar, -500, -40},
        {"debug_large", Kind::debugLarge, 0, 0},
        {"debug_speed", Kind::speedometer, -500, -140},
    };
    for (const auto& r : readouts)
        text(r.name, debug, "", 20, {.x = r.x, .y = r.y, .depth = 9})->gameObject()->addComponent<mobileHUD_handler>()->curButton = r.kind;
    // The director takes the object here, not the label, unlike the text fields filled by
    // buildLabels.
    director.fips = text("fips", debug, "", 20, {.x = -560, .y = 320, .depth = 9})->gameObject();
    // The parent alone is switched off and the read-outs stay active themselves, so turning this
    // one node on brings them up together.
    debug->setActive(false);

    // Vehicle buttons the HUD keeps hidden.
    GameObject* row = corner("car_buttons", hud, root, kBottom);
    const std::vector<std::string> cars = hud_atlas::carIcons();
    // The loop runs over the director's slots, not the catalogue, so every slot gets an object
    // even when there are fewer vehicles. Places start at -280 and step by 80: slot 3 is at -40,
    // and the width of 48 leaves gaps of 32. Object names count from 1, slots from 0.
    for (size_t i = 0; i < director.carButton.size(); ++i) {
        UISprite* b = sprite("carButton" + std::to_string(i + 1), row, i < cars.size() ? cars[i] : "",
                             {.x = -280.0f + 80.0f * static_cast<float>(i), .y = 300, .w = 48, .h = 72, .depth = 5});
        b->gameObject()->setActive(false);
        director.carButton[i] = b->gameObject();
    }
    return debug;
}

void buildHealthBar(GameObject* hud, GameObject* root) {
    GameObject* at = corner("health_at", hud, root, kTopLeft);
    GameObject* bar = widgets::node("healthbar", at);
    bar->transform()->setLocalPosition({80, -100, 0});
    // Back and fill have the same size and place, the fill one depth higher, so the back shows
    // where the progress bar shortens the fill.
    auto* back = widgets::rect("back", bar, Color(0.1f, 0.1f, 0.12f, 0.8f), {.w = 120, .h = 12, .depth = 6});
    auto* fill = widgets::rect("fill", bar, Color(0.35f, 0.9f, 0.35f, 1), {.w = 120, .h = 12, .depth = 7});
    auto* progress = bar->addComponent<engine::UIProgressBar>();
    progress->backgroundWidget = back;
    progress->foregroundWidget = fill;
    bar->addComponent<mobileHUD_handler>()->curButton = Kind::healthbar;
}

}  // namespace

// The root must exist and be the object the screen is laid out on, since the anchors refer to it;
// a Rooter on it is optional.
GameObject* buildHud(GameObject* root) {
    GameObject* hud = widgets::panel(kPanelName, root, PanelDepth::hud);
    // Built switched off, so nothing on it wakes before every reference is set.
    hud->setActive(false);
    auto* director = hud->addComponent<Instructor>();
    Rooter* rooter = root->getComponent<Rooter>();

    buildOverlays(hud, root);
    GameObject* controls = widgets::node("controls", hud);
    // The order here must match the fields of Groups: always, touch, tilt. Swapping two would put
    // buttons under the wrong steering scheme without any error.
    Groups groups{widgets::node("always", controls), widgets::node(kTouchControls, controls), widgets::node(kTiltControls, controls)};
    buildButtons(root, groups);
    buildLabels(hud, root, *director);
    buildGauges(hud, root, *director);
    buildMinimap(hud, root);
    buildOpponentMarkers(hud, *director);
    buildHints(hud, root, *director);
    buildHealthBar(hud, root);
    mission_hud::buildMissionHud(hud, root);
    GameObject* debug = buildDebug(hud, root, *director);
    buildTilt(hud, debug);
    // The panel is already switched off when it arrives here; the list gives the director the
    // handle to it.
    director->hideyStuff.emplace_back(buildPausePanel(hud, root));
    director->touchOnlyObjects.emplace_back(groups.touch);
    director->buttonsUI.emplace_back(controls);
    // Without a Rooter the HUD is still built, but both steering groups then stay as active as
    // they were created, since nothing here switches either off.
    if (rooter) {
        rooter->touchControl = groups.touch;
        rooter->tiltControls.emplace_back(groups.tilt);
    }
    return hud;
}

}  // namespace hud_layout
