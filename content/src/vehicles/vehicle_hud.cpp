/*
 * Builds the lives counter and the end-of-lives screen, then hands both to a HealthSystem placed
 * on the HUD. Control later comes back through the three button callbacks, which look up their
 * service at click time and do nothing with it if its instance is null. The same hidden screen
 * object is shared by HealthSystem and the Rooter.
 */
#include "content/src/vehicles/vehicle_hud.h"

#include <functional>
#include <string>

#include "content/src/widget_builders.h"
#include "core/frame_ticker.h"
#include "core/modal_panel.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "hud/driving_keys.h"
#include "menus/quib_menu.h"
#include "services/ad_handler.h"
#include "vehicles/health_system.h"

using engine::Color;
using engine::GameObject;

namespace vehicle_hud {

namespace {

const Color kButton(0.25f, 0.45f, 0.8f, 1.0f);
const Color kBox(0.12f, 0.14f, 0.2f, 0.95f);

// The text is a child of the backing rectangle at offset 0, 0, so it stays centred. Depths stack
// upwards: shade 10, box 11, button 12, text 13.
GameObject* button(const std::string& name, GameObject* parent, const std::string& text, float x, float y,
                   std::function<void(GameObject*)> onClick) {
    engine::UITexture* back = widgets::rect(name, parent, kButton, 240, 64, x, y, 12);
    back->gameObject()->addComponent<engine::UIButton>();
    widgets::label("label", back->gameObject(), text, 26, 0, 0, 13);
    engine::UIEventListener::get(back->gameObject())->onClick = std::move(onClick);
    return back->gameObject();
}

// What the HUD's exit button does: unpause, leave the end-of-lives state and
// go to the level select; the end-of-lives screen closes on the way out.
void exitToLevelSelect() {
    // The pause and end-of-lives flags are cleared even when there is no screen manager to switch
    // screens.
    FrameTicker::doPause(false);
    FrameTicker::doEndLive(false);
    HealthSystem::CloseRepairScreen();
    if (Screen_Manager* screens = Screen_Manager::Instance.get()) screens->GotoLevelSelect(false);
}

GameObject* buildEndOfLivesScreen(GameObject* root) {
    GameObject* screen = widgets::panel("HealthEnd_Panel", root, PanelDepth::endOfLives);
    // Modal: the game is paused behind it, and only its own buttons lead on.
    ModalPanel::install(screen, PanelDepth::endOfLives);
    engine::UITexture* shade = widgets::rect("shade", screen, Color(0, 0, 0, 0.72f), 1280, 720, 0, 0, 10);
    shade->setAnchor(root, 0, 0, 0, 0);
    widgets::rect("box", screen, kBox, 820, 380, 0, 0, 11);
    widgets::label("title", screen, "[FFFFFF]Out of lives![-]", 40, 0, 120, 13);
    // Created empty; buildHudParts finds this label by the name "offer" and dereferences the
    // result, so the two names must change together.
    widgets::label("offer", screen, "", 28, 0, 50, 13);
    button("btn_repair", screen, "Repair", -270, -90, [](GameObject*) {
        if (HealthSystem* lives = HealthSystem::Instance.get()) lives->PressRepair();
    });
    button("Ad_FreeLife_btn", screen, "Watch advert", 0, -90, [](GameObject* b) {
        if (AdHandler* adverts = AdHandler::self.get()) adverts->OnClickReward(b);
    });
    button("btn_exit", screen, "Exit", 270, -90, [](GameObject*) { exitToLevelSelect(); });
    screen->setActive(false);
    return screen;
}

}  // namespace

void buildHudParts(GameObject* root, GameObject* hud, Rooter& rooter) {
    // Each anchor pair is a fraction of the root plus a pixel offset, in the order left, bottom,
    // right, top: x runs from 20 to 140 and y from 60 to 20 below the top edge, a box of 120 by
    // 40.
    engine::UILabel* lives = widgets::label("lives", hud, "x10", 30, 0, 0, 1);
    // Top left, over the car's health bar; the options are on the pause panel.
    lives->setAnchor(root, 0.0f, 20, 1.0f, -60, 0.0f, 140, 1.0f, -20);
    GameObject* screen = buildEndOfLivesScreen(root);
    auto* health = hud->addComponent<HealthSystem>();
    health->healthCount = lives;
    health->healthEndScreen = screen;
    health->moneyValueEndScreen = screen->transform()->find("offer")->gameObject()->getComponent<engine::UILabel>();
    rooter.healthScreen = screen;
    hud->addComponent<DrivingKeys>();
}

}  // namespace vehicle_hud
