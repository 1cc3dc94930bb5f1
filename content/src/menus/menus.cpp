#include "content/src/menus/menus.h"

#include "content/src/widget_builders.h"
#include "core/modal_panel.h"

#include <string>

#include "engine/math/color.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_box_collider.h"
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

struct BoxButton {
    QuibButton* button;
    engine::UILabel* caption;
};

BoxButton boxButton(const std::string& name, GameObject* parent, const std::string& action, Color color,
                    const std::string& caption, float x, float y) {
    engine::UITexture* back = rect(name, parent, color, 200, 60, x, y, 3);
    back->gameObject()->addComponent<engine::UIButton>();
    auto* qb = back->gameObject()->addComponent<QuibButton>();
    qb->myString = action;
    return {qb, label("lbl_" + action, back->gameObject(), caption, 28, 0, 0, 4)};
}

}  // namespace

GameObject* buildLoadingMenu(GameObject* manager, GameObject* uiRoot) {
    GameObject* menu = menuRoot("quib_loading", manager, PanelDepth::loadingMenu);
    auto* back = rect("background", menu, kBootBack, 1280, 720, 0, 0, 0);
    if (uiRoot) back->setAnchor(uiRoot, 0, 0, 0, 0);
    label("title", menu, "[FFFFFF]City Drive[-]", 56, 0, 60, 2);
    label("status", menu, "[DFC960]Loading...[-]", 30, 0, -40, 2);
    menu->addComponent<Quib_Loading>();
    menu->setActive(false);
    return menu;
}

GameObject* buildMessageBox(GameObject* manager, GameObject* uiRoot) {
    GameObject* menu = menuRoot("quib_messagebox", manager, PanelDepth::messageBox);
    ModalPanel::install(menu, PanelDepth::messageBox);
    // The menu framework widens its "clickguard" shade as the box pops up.
    engine::UITexture* shade = rect("clickguard", menu, kShade, 1280, 720, 0, 0, 0);
    if (uiRoot) shade->setAnchor(uiRoot, 0, 0, 0, 0);

    engine::UITexture* frame = rect("box", menu, kBox, 640, 360, 0, 0, 1);
    GameObject* f = frame->gameObject();
    auto* box = menu->addComponent<Quib_MessageBox>();
    box->title = label("title", f, "", 36, 0, 130, 2);
    box->body = label("body", f, "", 26, 0, 30, 2);
    BoxButton ok = boxButton("btn_ok", f, "ok", kOk, "OK", 0, -110);
    BoxButton no = boxButton("btn_no", f, "no", kNo, "No", -130, -110);
    BoxButton yes = boxButton("btn_yes", f, "yes", kYes, "Yes", 130, -110);
    box->btn_ok = ok.button;
    box->lbl_ok = ok.caption;
    box->btn_no = no.button;
    box->lbl_no = no.caption;
    box->btn_yes = yes.button;
    box->lbl_yes = yes.caption;
    menu->setActive(false);
    return menu;
}

GameObject* buildMenus(GameObject* uiRoot) {
    GameObject* holder = uiRoot ? node("QuibManager", uiRoot) : GameObject::create("QuibManager");
    auto* manager = holder->addComponent<QuibManager>();
    buildLoadingMenu(holder, uiRoot);
    buildMessageBox(holder, uiRoot);
    manager->collectChildMenus();
    return holder;
}
