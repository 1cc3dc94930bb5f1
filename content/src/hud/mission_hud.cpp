/*
 * Builds the node that carries a MissionStarter and hands that component its widgets through its
 * fields. The widgets hang from three zero-sized groups anchored to the root at the top middle,
 * the right and the centre, so positions inside a group are offsets from its point. The icons,
 * health bars, offer card, start button, dot, arrow and GO label are left inactive, and nothing
 * here switches them on. The start button carries its own press handler, which calls back into the
 * current MissionStarter.
 */
#include "content/src/hud/mission_hud.h"

#include "content/src/hud/hud_atlas.h"
#include "content/src/widget_builders.h"
#include "engine/math/color.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_delegate.h"
#include "engine/ui/ui_follow_target.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_widget.h"
#include "hud/minimap_manager.h"
#include "world/mission_starter.h"

namespace mission_hud {

namespace {

using engine::Color;
using engine::GameObject;
using engine::UISprite;
using Sprite = MinimapManager::MarkerSprites;

// The enum's value is the index into the name table, so both must keep the same order.
const char* spriteName(Sprite s) { return MinimapManager::markerSpriteEnumNames()[static_cast<size_t>(s)]; }

// A point of the screen (rx, ry of its width and height) moved by dx, dy
// pixels; the anchor places it, so the offset lives in the anchor.
GameObject* pinned(const std::string& name, GameObject* parent, GameObject* root, float rx, float ry, float dx = 0,
                   float dy = 0) {
    GameObject* o = widgets::node(name, parent);
    auto* w = o->addComponent<engine::UIWidget>();
    w->setDimensions(0, 0);
    // Left and right get the same anchor point, and so do bottom and top, which shrinks the widget
    // to a single point for its children to sit around. With rx 1, ry 0.5, dx -420 and dy 40 that
    // point is 420 pixels in from the right edge and 40 above mid-height.
    w->setAnchor(root, engine::UIAnchorSides{{rx, dx}, {ry, dy}, {rx, dx}, {ry, dy}});
    return o;
}

UISprite* picture(const std::string& name, GameObject* parent, const std::string& sprite, const widgets::Place& at,
                  Color tint = Color::white) {
    GameObject* o = widgets::node(name, parent);
    o->transform()->setLocalPosition({at.x, at.y, 0});
    auto* s = o->addComponent<UISprite>();
    s->setAtlas(hud_atlas::atlas());
    s->setSpriteName(sprite);
    s->setDimensions(at.w, at.h);
    s->setDepth(at.depth);
    s->setColor(tint);
    return s;
}

// The package icons of a contraband race, all in one place at the top
// between the corner buttons, above the flash lines: one shows at a time.
void buildPackageIcons(GameObject* top, MissionStarter& hud) {
    const struct {
        const char* name;
        Sprite sprite;
        Color tint;
        engine::Handle<GameObject> MissionStarter::*slot;
    } icons[] = {
        {"contra_you", Sprite::ng_tex_car_contraband, Color(0.45f, 0.45f, 1.0f, 1), &MissionStarter::gotContraSprite},
        {"contra_partner", Sprite::ng_tex_car_team, Color::white, &MissionStarter::teamieGotContraSprite},
        {"contra_police", Sprite::ng_tex_car_other, Color::white, &MissionStarter::otherTeamGotContraSprite},
        {"contra_waiting", Sprite::icon_garage_flag_PSD, Color::white, &MissionStarter::getContraSprite},
    };
    for (const auto& icon : icons) {
        UISprite* s = picture(icon.name, top, spriteName(icon.sprite), {.y = -60, .w = 84, .h = 84, .depth = 12},
                              icon.tint);
        s->gameObject()->setActive(false);
        // The slot is a pointer to a member, and `.` binds tighter than `.*`, so this sets the
        // MissionStarter field named in the table row.
        hud.*icon.slot = s->gameObject();
        hud.blinkySprites.emplace_back(s->gameObject());
    }
}

// The fleeing cars' health in a chase: blue on the left, red on the right.
void buildHealthBars(GameObject* top, MissionStarter& hud) {
    const struct {
        const char* name;
        const char* title;
        float x;
        Color titleColour;
        engine::Handle<GameObject> MissionStarter::*holder;
        engine::Handle<engine::UIProgressBar> MissionStarter::*bar;
    } bars[] = {
        {"enemy_health_blue", "Blue", -85, Color(0.45f, 0.55f, 1.0f, 1), &MissionStarter::enemyHealthSprites,
         &MissionStarter::enemyHealthBar},
        {"enemy_health_red", "Red", 85, Color(1.0f, 0.4f, 0.35f, 1), &MissionStarter::enemyHealthSprites2,
         &MissionStarter::enemyHealthBar2},
    };
    for (const auto& b : bars) {
        GameObject* holder = widgets::node(b.name, top);
        // Each bar is 140 wide and centred 85 from the middle, so blue covers -155 to -15 and red
        // 15 to 155, with 30 pixels between them.
        holder->transform()->setLocalPosition({b.x, -70, 0});
        engine::UILabel* title = widgets::label("title", holder, b.title, 24, {.y = 20, .depth = 13});
        title->setColor(b.titleColour);
        auto* back = widgets::rect("back", holder, Color(0.1f, 0.1f, 0.12f, 0.85f), {.w = 140, .h = 16, .depth = 12});
        // Same size and place as the back, so depth 13 against 12 is what puts the fill on top.
        auto* fill = widgets::rect("fill", holder, Color::white, {.w = 140, .h = 16, .depth = 13});
        auto* progress = holder->addComponent<engine::UIProgressBar>();
        progress->backgroundWidget = back;
        progress->foregroundWidget = fill;
        holder->setActive(false);
        hud.*b.holder = holder;
        hud.*b.bar = progress;
        // The holder is listed rather than the bar, so switching it takes the title and both
        // rectangles along.
        hud.blinkySprites.emplace_back(holder);
    }
}

// The giver's offer: a card with the mission's four stars and its text,
// and the start button under it.
void buildOffer(GameObject* side, MissionStarter& hud) {
    UISprite* card = picture("mission_preview", side, hud_atlas::kPanel, {.w = 300, .h = 150, .depth = 10},
                             Color(0.08f, 0.1f, 0.16f, 0.85f));
    card->setType(engine::UISpriteType::Sliced);
    GameObject* preview = card->gameObject();
    hud.previewObject = preview;
    hud.previewSprite = card;
    for (int i = 0; i < 4; ++i) {
        // Four stars 60 apart, centred on the card: -90, -30, 30 and 90. At 48 wide they leave 12
        // pixels between neighbours.
        const float x = -90.0f + 60.0f * static_cast<float>(i);
        hud.sub_star_on[static_cast<size_t>(i)] =
            picture("star_on_" + std::to_string(i), preview, spriteName(Sprite::ng_tex_4star_fourstar),
                    {.x = x, .y = 30, .w = 48, .h = 48, .depth = 11})
                ->gameObject();
        // Shares its lit twin's place, size and depth, so the active flags have to decide which
        // one is seen; both start active under the inactive card.
        hud.sub_star_off[static_cast<size_t>(i)] =
            picture("star_off_" + std::to_string(i), preview, spriteName(Sprite::ng_tex_4star_nostar),
                    {.x = x, .y = 30, .w = 48, .h = 48, .depth = 11})
                ->gameObject();
    }
    hud.infoLabel = widgets::label("mission_info", preview, "Pull over to begin!", 26, {.y = -30, .depth = 11});
    preview->setActive(false);

    // A sibling of the card, not a child, so hiding the card leaves the button as it was and each
    // needs its own setActive.
    UISprite* start = picture("btn_mission_start", side, hud_atlas::kPanel, {.y = -120, .w = 220, .h = 70, .depth = 10},
                              Color(0.25f, 0.7f, 0.3f, 1));
    start->setType(engine::UISpriteType::Sliced);
    start->gameObject()->addComponent<engine::UIButton>();
    widgets::label("label", start->gameObject(), "START", 32, {.depth = 11});
    // The starter is looked up through self at the press instead of being captured, so the handler
    // holds no pointer to the object built here. With no starter the press does nothing.
    engine::UIEventListener::get(start->gameObject())->onClick = [](GameObject*) {
        if (MissionStarter* starter = MissionStarter::self.get()) starter->startOffered();
    };
    start->gameObject()->setActive(false);
    hud.startObject = start->gameObject();
}

}  // namespace

void buildMissionHud(GameObject* hud, GameObject* root) {
    GameObject* node = widgets::node(kNodeName, hud);
    auto* starter = node->addComponent<MissionStarter>();

    // The group sits on the screen's top edge, so its children use negative y to come down into
    // view.
    GameObject* top = pinned("mission_top", node, root, 0.5f, 1.0f);
    buildPackageIcons(top, *starter);
    buildHealthBars(top, *starter);

    // Right of centre, clear of the boost and throttle buttons at the edge.
    GameObject* side = pinned("mission_offer", node, root, 1.0f, 0.5f, -420.0f, 40.0f);
    buildOffer(side, *starter);

    // The dot rides on the giver; the arrow by the screen's centre points at it.
    GameObject* centre = pinned("mission_centre", node, root, 0.5f, 0.5f);
    UISprite* dot = picture("mission_dot", centre, spriteName(Sprite::ng_tex_4star_fourstar),
                            {.w = 44, .h = 44, .depth = 9});
    auto* follow = dot->gameObject()->addComponent<engine::UIFollowTarget>();
    follow->hideOffScreen = true;
    dot->gameObject()->setActive(false);
    starter->dotObject = dot;
    UISprite* arrow = picture("mission_arrow", centre, hud_atlas::kHintArrow, {.y = 140, .w = 90, .h = 90, .depth = 9},
                              Color(1.0f, 0.85f, 0.3f, 1));
    arrow->gameObject()->setActive(false);
    starter->arrowObject = arrow->gameObject();

    // Centred 20 pixels below the arrow and so overlapping it; depth 14 against 9 draws the label
    // on top when both show.
    engine::UILabel* go = widgets::label("mission_go", centre, "GO!", 120, {.y = 120, .depth = 14});
    go->setColor(Color(1.0f, 0.9f, 0.35f, 1));
    go->gameObject()->setActive(false);
    starter->goSprite = go;
}

}  // namespace mission_hud
