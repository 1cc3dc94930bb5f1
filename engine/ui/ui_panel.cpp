/*
 * Registers enabled panels and works out their clip region and inherited alpha. Enabling adds a
 * panel to a static list, while disabling or destroying it removes the pointer so that none
 * dangles. The list is in enabling order, not depth order.
 */
#include "engine/ui/ui_panel.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/ui_widget.h"

namespace engine {

namespace {
std::vector<UIPanel*>& panels() {
    static std::vector<UIPanel*> p;
    return p;
}
int& panelCounter() {
    static int n = 0;
    return n;
}
}  // namespace

Vector4 UIPanel::finalClipRegion() const {
    return {baseClipRegion.x + clipOffset.x, baseClipRegion.y + clipOffset.y, baseClipRegion.z, baseClipRegion.w};
}

float UIPanel::finalAlpha() const {
    float a = alpha_;
    if (UIWidget* w = gameObject()->getComponent<UIWidget>()) a *= w->alpha();
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (UIWidget* w = go->getComponent<UIWidget>()) a *= w->alpha();
        // Uses the parent's own alpha, since finalAlpha would count shared ancestors twice.
        if (UIPanel* p = go->getComponent<UIPanel>()) a *= p->alpha();
    }
    return a;
}

const std::vector<UIPanel*>& UIPanel::list() { return panels(); }

void UIPanel::resetStatics() {
    panels().clear();
    panelCounter() = 0;
}

void UIPanel::onEnable() {
    // Renewed on each enable, so a re-enabled panel counts as the latest.
    enableOrder_ = ++panelCounter();
    if (std::find(panels().begin(), panels().end(), this) == panels().end()) panels().push_back(this);
}

void UIPanel::onDisable() { std::erase(panels(), this); }

UIPanel::~UIPanel() { std::erase(panels(), this); }

}  // namespace engine
