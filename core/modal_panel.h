#pragma once
// How the game's screen panels stack, and what makes one of them modal.
//
// PanelDepth: the depth of every panel of the widget tree, top first. The
// widget system draws panels and hit-tests pointer input in panel-depth
// order, so this one table is both the order the player sees and the order
// clicks follow: a panel never takes its depth from anywhere else.
//
// ModalPanel: put on a panel's object (ModalPanel::install) to make the panel
// modal: while it is on, pointer input never reaches anything beneath it.
// It spans the screen with an invisible catcher behind the panel's own
// widgets, so a press anywhere outside the panel's buttons lands on the
// catcher and goes nowhere, whatever lies under it (another dialog, a menu,
// the HUD). The panel must sit above what it covers, by PanelDepth.
// Per frame, while the panel is on: one anchor update and one more collider
// in the hit test.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace PanelDepth {
inline constexpr int toastLine = 100;
inline constexpr int advertStandIn = 95;
inline constexpr int clickLock = 90;
inline constexpr int quitDialog = 85;
inline constexpr int rewardPrompt = 80;
// Every other panel, in no order the rules above depend on.
inline constexpr int consentScreen = 78;
inline constexpr int ratingPopup = 77;
inline constexpr int messageBox = 75;
inline constexpr int endOfLives = 72;
inline constexpr int returnDialog = 70;
inline constexpr int loadingPanel = 50;
inline constexpr int loadingMenu = 45;
inline constexpr int menus = 30;
inline constexpr int hudText = 20;
inline constexpr int hud = 10;
}  // namespace PanelDepth

class ModalPanel : public engine::ComponentOf<ModalPanel> {
public:
    // Widget depth of the catcher: below every widget the panel holds, so its
    // own buttons are still hit first.
    static constexpr int kCatcherDepth = -10000;

    // Makes `panel` modal at once (the catcher exists when this returns) and
    // gives it `depth`, one of PanelDepth. A second call only sets the depth.
    static ModalPanel* install(engine::GameObject* panel, int depth);

    // The screen-wide object that swallows presses.
    engine::GameObject* catcher() const { return catcher_.get(); }

    void awake() override { ensureCatcher(); }

private:
    void ensureCatcher();

    engine::Handle<engine::GameObject> catcher_;
};
