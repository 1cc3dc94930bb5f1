#include "core/modal_panel.h"

#include "engine/scene/transform.h"
#include "engine/ui/ui_box_collider.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

ModalPanel* ModalPanel::install(engine::GameObject* panel, int depth) {
    if (!panel) return nullptr;
    auto* ui = panel->getComponent<engine::UIPanel>();
    if (!ui) ui = panel->addComponent<engine::UIPanel>();
    ui->setDepth(depth);
    auto* modal = panel->getComponent<ModalPanel>();
    if (!modal) modal = panel->addComponent<ModalPanel>();
    // Built here, not only when the object first turns on: panels are built
    // switched off, and a modal panel must block from its first frame on.
    modal->ensureCatcher();
    return modal;
}

void ModalPanel::ensureCatcher() {
    if (catcher_ || !gameObject()) return;
    engine::GameObject* object = engine::GameObject::create("modal_catcher", transform());
    object->setLayer(gameObject()->layer());
    // A plain widget draws nothing; it only gives the collider its rectangle.
    auto* widget = object->addComponent<engine::UIWidget>();
    widget->setDepth(kCatcherDepth);
    // The design screen, until the anchors below stretch it over the real one.
    widget->setDimensions(1280, 720);
    if (auto* root = gameObject()->getComponentInParent<engine::UIRoot>()) {
        widget->setAnchor(root->gameObject(), 0, 0, 0, 0);
        // A menu pops up from a scale near 0: re-anchored every frame, the
        // catcher spans the screen through the whole animation, not only at its end.
        widget->anchorEveryFrame = true;
    }
    object->addComponent<engine::UIBoxCollider>();
    catcher_ = object;
}
