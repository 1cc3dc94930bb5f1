#pragma once
// ButtonSpacer: builds the race select's grid once from its template button
// (which is also level 0): one clone per level, two per column left to right
// (even levels on the top row, odd ones below), each anchored like the
// template and moved by whole cells.

#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_widget.h"

class ClickyUnlocky;

class ButtonSpacer : public engine::ComponentOf<ButtonSpacer> {
public:
    engine::Handle<ClickyUnlocky> initialButton;
    // Widget units between columns and between rows.
    int vxSpacing = 200, vySpacing = 200;
    // Index = level.
    std::vector<engine::Handle<engine::UIWidget>> allButtons;
    std::vector<engine::Handle<ClickyUnlocky>> allclickies;
    // Picture per level index (a missing one keeps the template's).
    std::vector<engine::TexturePtr> levelTextures;

    // Builds the grid of LevelManager::maxLevels buttons.
    void forceStart();
    // Re-apply the anchors of every grid button.
    void reFixButtons();
    void unFixButtons() { reFixButtons(); }

    static int xCellForIndex(int i) { return i / 2; }
    static int yCellForIndex(int i) { return i % 2; }
};
