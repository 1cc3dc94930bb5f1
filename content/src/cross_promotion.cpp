/*
 * Builds two small pieces of interface from widgets: a clickable advert view driven by
 * IAS_Handler, and a one-line message strip driven by ToastLine. Both functions create the objects
 * under the given parent, fill in the component's fields and return the object that carries the
 * component.
 */
#include "content/src/cross_promotion.h"

#include "content/src/widget_builders.h"
#include "core/modal_panel.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "services/ias_handler.h"
#include "services/toast_line.h"

engine::GameObject* crossPromotionView(const std::string& name, engine::GameObject* parent, int slot, int offset,
                                       const widgets::Place& at) {
    // Invisible until an advert is assigned (the view then turns it white).
    engine::UITexture* texture = widgets::rect(name, parent, engine::Color(1, 1, 1, 0), at);
    engine::GameObject* view = texture->gameObject();
    view->addComponent<engine::UIBoxCollider>();
    auto* handler = view->addComponent<IAS_Handler>();
    handler->jsonFileId = 0;
    handler->adTypeId = slot;
    handler->adOffset = offset;
    return view;
}

engine::GameObject* buildToastLine(engine::GameObject* uiRoot) {
    engine::GameObject* panel = widgets::panel("Toast_Panel", uiRoot, PanelDepth::toastLine);
    // The size agrees with the anchors below: 380 either side of the centre makes 760, and 40 to
    // 96 makes 56. Change both together.
    engine::UITexture* strip = widgets::rect("strip", panel, engine::Color(0.05f, 0.05f, 0.08f, 0.88f), {.w = 760, .h = 56});
    // Between the garage's advert corners, clear of the bottom edge.
    strip->setAnchor(uiRoot, {.left = {0.5f, -380}, .bottom = {0, 40}, .right = {0.5f, 380}, .top = {0, 96}});
    engine::UILabel* text = widgets::label("text", strip->gameObject(), "", 26, {.depth = 1});
    text->setSupportEncoding(false);
    text->setColor(engine::Color::white);
    auto* line = panel->addComponent<ToastLine>();
    line->strip = strip->gameObject();
    line->text = text;
    // Only the strip, with the text under it, starts hidden; the panel that carries ToastLine
    // stays active.
    strip->gameObject()->setActive(false);
    return panel;
}
