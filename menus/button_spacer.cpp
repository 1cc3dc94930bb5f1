/*
 * Builds a grid of level buttons out of a single template. forceStart() keeps the template as slot
 * 0, clones it for each further level, offsets the clone's anchors by its cell and then hands it
 * its index and picture. allButtons and allclickies are filled in step, so one index means the
 * same slot in both; reFixButtons() later walks the widgets to apply their anchors again.
 */
#include "menus/button_spacer.h"

#include <string>

#include "core/level_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "menus/clicky_unlocky.h"
#include "menus/quib_button.h"

namespace {

// The template's anchor side moved by `shift` widget units.
void shifted(engine::UIAnchor& side, const engine::UIAnchor& from, float shift) {
    side = from;
    // A side the template leaves unanchored is copied as it is, since an offset has nothing to
    // relate to.
    if (side.isSet()) side.absolute = from.absolute + shift;
}

}  // namespace

void ButtonSpacer::forceStart() {
    ClickyUnlocky* first = initialButton.get();
    if (!first) return;
    engine::UIWidget* templateWidget = first->getWidget();
    allButtons.clear();
    allclickies.clear();
    allButtons.emplace_back(templateWidget);
    allclickies.emplace_back(first);

    engine::GameObject* original = first->gameObject();
    engine::Transform* parent = original->transform()->parent();
    for (int i = 1; i < LevelManager::maxLevels; ++i) {
        engine::GameObject* clone = engine::Object::instantiate(original, parent, false);
        clone->transform()->setLocalPosition(original->transform()->localPosition());
        clone->transform()->setLocalScale(original->transform()->localScale());
        auto* widget = clone->getComponent<engine::UIWidget>();
        auto* clicky = clone->getComponent<ClickyUnlocky>();
        if (auto* button = clone->getComponent<QuibButton>()) button->myInt = i;
        // Entries are added even when a component is missing, which keeps list positions equal to
        // slot numbers.
        allButtons.emplace_back(widget);
        allclickies.emplace_back(clicky);
        if (widget && templateWidget) {
            // Left and right share one shift, and so do top and bottom, so the clone keeps the
            // template's size. The vertical shift is subtracted: a cell row of 2 with a spacing of
            // 100 moves it by -200.
            const float dx = static_cast<float>(xCellForIndex(i) * vxSpacing);
            const float dy = static_cast<float>(yCellForIndex(i) * vySpacing);
            shifted(widget->leftAnchor, templateWidget->leftAnchor, dx);
            shifted(widget->rightAnchor, templateWidget->rightAnchor, dx);
            shifted(widget->topAnchor, templateWidget->topAnchor, -dy);
            shifted(widget->bottomAnchor, templateWidget->bottomAnchor, -dy);
            widget->updateAnchors();
        }
        clone->setName("vs" + std::to_string(i));
        if (!clicky) continue;
        // Icons are switched off before doUpdate().
        for (const auto& icon : clicky->icons)
            if (icon) icon->setActive(false);
        clicky->myCarID = i;
        clicky->myRace.reset();
        clicky->getWidget();
        // Slots beyond the end of levelTextures get a null picture: with 5 textures, that is slot
        // 5 onwards.
        const engine::TexturePtr picture =
            i < static_cast<int>(levelTextures.size()) ? levelTextures[static_cast<size_t>(i)] : nullptr;
        clicky->doUpdate(true, picture);
    }
    // The template is updated last, so the clones were copied from it before this call changed
    // anything.
    first->doUpdate(true, nullptr);
}

void ButtonSpacer::reFixButtons() {
    // A slot's widget may be null, if its clone had none, or gone by now.
    for (const auto& widget : allButtons)
        if (widget) widget->updateAnchors();
}
