/*
 * Builds the menu manager's object and, beneath it, the loading menu and the message box. Each
 * menu is a panel with its visuals as children and a component on the root; the message box's
 * component also receives handles to its labels and buttons. Both menus are left inactive.
 * buildMenus creates them first and then has the manager collect its children.
 */
#include "content/src/menus/menus.h"

#include "content/src/widget_builders.h"
#include "core/modal_panel.h"

#include <string>

#include "engine/math/color.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_texture.h"
#include "menus/quib_button.h"
#include "menus/quib_loading.h"
#include "menus/quib_manager.h"
#include "menus/quib_message_box.h"

using engine::Color;
using engine::GameObject;
using widgets::label;
using widgets::node;
using widgets::rect;

namespace {

const Color kBootBack(0.04f, 0.05f, 0.09f, 1.0f);
const Color kShade(0.0f, 0.0f, 0.0f, 0.6f);
const Color kBox(0.12f, 0.14f, 0.2f, 0.96f);
const Color kNo(0.7f, 0.25f, 0.25f, 1.0f);
const Color kYes(0.25f, 0.6f, 0.3f, 1.0f);
const Color kOk(0.25f, 0.45f, 0.8f, 1.0f);

// A menu root: a panel whose scale the framework animates.
GameObject* menuRoot(const std::string& name, GameObject* manager, int depth) {
    return widgets::panel(name, manager, depth);
}

// The message box's buttons: an OK box shows the middle one, a yes/no box the two beside it.
const struct {
    const char* action;
    Color color;
    const char* caption;
    float x;
    engine::Handle<QuibButton> Quib_MessageBox::*button;
    engine::Handle<engine::UILabel> Quib_MessageBox::*label;
} kBoxButtons[] = {
    {"ok", kOk, "OK", 0, &Quib_MessageBox::btn_ok, &Quib_MessageBox::lbl_ok},
    {"no", kNo, "No", -130, &Quib_MessageBox::btn_no, &Quib_MessageBox::lbl_no},
    {"yes", kYes, "Yes", 130, &Quib_MessageBox::btn_yes, &Quib_MessageBox::lbl_yes},
};

}  // namespace

GameObject* buildLoadingMenu(GameObject* manager, GameObject* uiRoot) {
    GameObject* menu = menuRoot("quib_loading", manager, PanelDepth::loadingMenu);
    auto* back = rect("background", menu, kBootBack, {.w = 1280, .h = 720});
    // With a widget root the shade is anchored to it; without one it keeps the fixed 1280 by 720
    // size.
    if (uiRoot) back->setAnchor(uiRoot, engine::UIAnchorSides{});
    label("title", menu, "[FFFFFF]City Drive[-]", 56, {.y = 60, .depth = 2});
    label("status", menu, "[DFC960]Loading...[-]", 30, {.y = -40, .depth = 2});
    menu->addComponent<Quib_Loading>();
    menu->setActive(false);
    return menu;
}

GameObject* buildMessageBox(GameObject* manager, GameObject* uiRoot) {
    GameObject* menu = menuRoot("quib_messagebox", manager, PanelDepth::messageBox);
    ModalPanel::install(menu, PanelDepth::messageBox);
    // The menu framework widens its "clickguard" shade as the box pops up.
    engine::UITexture* shade = rect("clickguard", menu, kShade, {.w = 1280, .h = 720});
    if (uiRoot) shade->setAnchor(uiRoot, engine::UIAnchorSides{});

    // The title, body and buttons are children of this frame, so their offsets are from its centre
    // and they move with it.
    GameObject* frame = rect("box", menu, kBox, {.w = 640, .h = 360, .depth = 1})->gameObject();
    auto* box = menu->addComponent<Quib_MessageBox>();
    box->title = label("title", frame, "", 36, {.y = 130, .depth = 2});
    box->body = label("body", frame, "", 26, {.y = 30, .depth = 2});
    for (const auto& b : kBoxButtons) {
        const std::string action = b.action;
        engine::UITexture* back =
            rect("btn_" + action, frame, b.color, {.x = b.x, .y = -110, .w = 200, .h = 60, .depth = 3});
        back->gameObject()->addComponent<engine::UIButton>();
        auto* button = back->gameObject()->addComponent<QuibButton>();
        // The same action word names the button's objects and is the string the button carries, so
        // changing it in the table changes both.
        button->myString = action;
        box->*b.button = button;
        // Parented to the button's own object, so hiding or moving the button takes its caption
        // along; depth 4 puts it over the button's face at 3.
        box->*b.label = label("lbl_" + action, back->gameObject(), b.caption, 28, {.depth = 4});
    }
    menu->setActive(false);
    return menu;
}

GameObject* buildMenus(GameObject* uiRoot) {
    // Without a widget root the manager becomes an object of its own, and the menus are still
    // built under it.
    GameObject* holder = uiRoot ? node("QuibManager", uiRoot) : GameObject::create("QuibManager");
    auto* manager = holder->addComponent<QuibManager>();
    buildLoadingMenu(holder, uiRoot);
    buildMessageBox(holder, uiRoot);
    // Must follow both builders: a menu added after this call is not in the list it gathers.
    manager->collectChildMenus();
    return holder;
}
