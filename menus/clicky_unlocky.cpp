/*
 * Keeps a grid or garage button in step with what the player has unlocked. doUpdate redraws both
 * kinds. A vehicle button calls it from start, while a level button gets its first call from
 * outside or from its menu's pop-up, and fixedUpdate repeats it from then on.
 */
#include "menus/clicky_unlocky.h"

#include <string>

#include "menus/menu_helpers.h"
#include "core/level_manager.h"
#include "core/tt.h"
#include "engine/scene/game_object.h"
#include "menus/quib_purchase.h"
#include "races/race_handler.h"
#include "vehicles/vehicle_manager.h"

namespace {

// "01" .. "16": two digits, as the grid and the race intro number levels.
using menu_helpers::twoDigits;

using menu_helpers::setActive;

}  // namespace

engine::UIWidget* ClickyUnlocky::getWidget() {
    if (!myWidget) myWidget = getComponent<engine::UIWidget>();
    // Looked up again on later calls while no race has been found, so one failed lookup does not
    // settle it.
    if (isLevelButton && !myRace) myRace = LevelManager::raceForLevel(myCarID);
    return myWidget.get();
}

void ClickyUnlocky::doUpdate(bool inHideStars, const engine::TexturePtr& inTexture) {
    doneInitialUpdate = true;
    if (!isLevelButton) {
        const bool locked = !VehicleManager::isVehicleUnlocked(myCarID);
        setActive(subObject, locked);
        return;
    }
    RaceHandler* race = myRace.get();
    // A level without a race counts as locked, so its number is red; index 0 reads "01".
    const bool unlocked = race && LevelManager::isLevelUnlocked(race);
    if (engine::UILabel* label = levelText.get()) {
        const std::string number = twoDigits(myCarID + 1);
        label->setText(unlocked ? number : TT::red(number));
    }
    // The periodic refresh passes no texture and false, which leaves the picture and any hidden
    // stars as they are.
    if (inTexture)
        if (engine::UITexture* picture = switchableTexture.get()) picture->setTexture(inTexture);
    if (inHideStars) hideStars();
}

void ClickyUnlocky::hideStars() {
    for (size_t i = 0; i < onStars.size(); ++i) {
        setActive(onStars[i], false);
        if (i < offStars.size()) setActive(offStars[i], false);
    }
    setActive(subObject, false);
}

void ClickyUnlocky::start() {
    getWidget();
    if (!isLevelButton) doUpdate(false, nullptr);
}

void ClickyUnlocky::fixedUpdate() {
    if (!doneInitialUpdate) return;
    if (overCount == 0) doUpdate(false, nullptr);
    overCount = (overCount + 1) % kRefreshSteps;
}

void ClickyUnlocky::parentPoppedUp() {
    if (engine::UIWidget* widget = getWidget()) widget->updateAnchors();
    if (!doneInitialUpdate) doUpdate(false, nullptr);
    if (!isLevelButton && myCarID == Quib_Purchase::currentCarID) Quib_Purchase::pendingSelection = true;
}

void ClickyUnlocky::parentPoppingDown(bool /*forced*/) {
    if (engine::UIWidget* widget = getWidget()) widget->updateAnchors();
}
