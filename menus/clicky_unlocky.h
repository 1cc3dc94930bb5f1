#pragma once
// ClickyUnlocky: one button of the race select's grid (a level) or of the
// garage's vehicle strip (a vehicle). A level button shows the level's
// number, red while the race is locked, its picture and its four stars; a
// vehicle button shows a lock overlay while the catalogue's progress rules
// keep the vehicle locked. Each refreshes itself every 50 physics steps once
// it has been drawn the first time, so an unlock shows without a reopen.

#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_base.h"

class RaceHandler;

class ClickyUnlocky : public engine::ComponentOf<ClickyUnlocky, QuibBase> {
public:
    // Physics steps between refreshes.
    static constexpr int kRefreshSteps = 50;

    bool isLevelButton = true;
    // The level index, or the vehicle id.
    int myCarID = 0;
    // Vehicle button: the lock overlay. Hidden by hideStars on any button.
    engine::Handle<engine::GameObject> subObject;
    // The four earned and not-earned star images.
    std::vector<engine::Handle<engine::GameObject>> onStars, offStars;
    // Extra icons; hidden on every clone of the grid's template.
    std::vector<engine::Handle<engine::GameObject>> icons;
    engine::Handle<engine::UILabel> levelText;
    engine::Handle<engine::UITexture> switchableTexture;
    engine::Handle<engine::UIWidget> myWidget;
    engine::Handle<RaceHandler> myRace;
    bool doneInitialUpdate = false;
    // 0..kRefreshSteps - 1.
    int overCount = 0;

    engine::UIWidget* getWidget();
    // Refreshes the lock state (and the number and picture of a level); a
    // given texture replaces the picture; inHideStars hides the stars.
    void doUpdate(bool inHideStars, const engine::TexturePtr& inTexture);
    void hideStars();

    void start() override;
    void fixedUpdate() override;
    void parentPoppedUp() override;
    void parentPoppingDown(bool forced) override;
};
