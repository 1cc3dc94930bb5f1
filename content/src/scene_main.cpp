#include "content/src/scene_main.h"

#include <string>

#include "content/src/cross_promotion.h"
#include "content/src/menus/menus.h"
#include "content/src/service_settings.h"
#include "content/src/widget_builders.h"
#include "core/backscreen.h"
#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/pool_manager.h"
#include "core/rooter.h"
#include "core/screen_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_low_pass_filter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/paths.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_texture.h"
#include "menus/quib_detect.h"
#include "menus/quib_eval.h"
#include "menus/quib_manager.h"
#include "menus/quib_mission_start.h"
#include "menus/quib_purchase.h"
#include "menus/quib_select.h"
#include "services/admob_manager.h"
#include "services/click_lock_manager.h"
#include "services/cross_platform_manager.h"
#include "services/firebase_manager.h"
#include "services/ias_manager.h"
#include "services/personalisation_manager.h"
#include "services/rating_popup_manager.h"

using engine::Color;
using engine::GameObject;
using widgets::label;
using widgets::panel;
using widgets::rect;

namespace {

// --- sound ---------------------------------------------------------------------

SoundHandler::Clips clips(std::initializer_list<const char*> names) {
    SoundHandler::Clips out;
    for (const char* name : names) out.push_back(engine::AudioClips::load(name));
    return out;
}

void buildSound(GameObject* managers) {
    GameObject* voices = GameObject::create("SoundHandler", managers->transform());
    auto* sound = voices->addComponent<SoundHandler>();
    sound->clip_hey = clips({"clips/hey"});
    sound->clip_letsgo = clips({"clips/letsgo"});
    sound->clip_ouch = clips({"clips/ouch"});
    sound->clip_thanks = clips({"clips/thanks"});
    sound->clip_toobad = clips({"clips/toobad"});
    sound->clip_woo = clips({"clips/woo"});
    sound->clip_doitnow = clips({"clips/police_doitnow"});
    sound->clip_garbled = clips({"clips/police_garbled"});
    sound->clip_pthanks = clips({"clips/police_thanks"});
    sound->clip_popcone = clips({"clips/popcone"});
    sound->clip_alarm = clips({"clips/alarmbell"});
    sound->clip_weap_oil = clips({"clips/weap_oil"});
    sound->clip_weap_missile = clips({"clips/weap_missile"});
    sound->clip_weap_stopsign = clips({"clips/weap_stopsign"});
    sound->clip_weap_cannon = clips({"clips/weap_cannon"});
    sound->clip_weap_rocket = clips({"clips/weap_rocket"});
    sound->clip_nos = clips({"clips/nos"});
    sound->clip_morenos = clips({"clips/morenos"});
    sound->clip_smash = clips({"clips/smash"});
    sound->clip_buffer = clips({"music/cruise"});

    GameObject* music = GameObject::create("Choons", managers->transform());
    auto* source = music->addComponent<engine::AudioSource>();
    source->setPlayOnAwake(false);
    source->setLoop(true);
    source->setVolume(0.5f);
    // Not exempt from the listener pause: pausing and the end-of-lives screen hold all audio.
    auto* filter = music->addComponent<engine::AudioLowPassFilter>();
    filter->setCutoffFrequency(1200.0f);
    filter->setEnabled(false);
    auto* choons = music->addComponent<Choons>();
    choons->clipGarage = engine::AudioClips::load("music/garage");
    choons->clipGame = engine::AudioClips::load("music/race");
}

// --- widgets -------------------------------------------------------------------

const Color kDim(0.0f, 0.0f, 0.0f, 0.72f);
const Color kBox(0.12f, 0.14f, 0.2f, 0.95f);
const Color kButton(0.25f, 0.45f, 0.8f, 1.0f);
const Color kTrack(0.2f, 0.2f, 0.2f, 1.0f);
const Color kFill(0.95f, 0.75f, 0.2f, 1.0f);

// A full-screen shade behind a dialog.
void shade(GameObject* parent, GameObject* root) {
    auto* dim = rect("shade", parent, kDim, 1280, 720, 0, 0, 0);
    dim->setAnchor(root, 0, 0, 0, 0);
}

GameObject* button(const std::string& name, GameObject* parent, const std::string& text, float x, float y) {
    engine::UITexture* back = rect(name, parent, kButton, 220, 64, x, y, 2);
    back->gameObject()->addComponent<engine::UIButton>();
    label("label", back->gameObject(), text, 28, 0, 0, 3);
    return back->gameObject();
}

GameObject* buildLoadingPanel(GameObject* root) {
    GameObject* p = panel("Loading_Panel", root, 50);
    auto* back = rect("background", p, Color(0.05f, 0.06f, 0.1f, 1.0f), 1280, 720, 0, 0, 0);
    back->setAnchor(root, 0, 0, 0, 0);
    label("title", p, "[FFFFFF]Loading...[-]", 40, 0, 60, 2);
    GameObject* bar = GameObject::create("bar", p->transform());
    bar->setLayer(widgets::kUiLayer);
    bar->transform()->setLocalPosition({0, -40, 0});
    auto* track = rect("track", bar, kTrack, 640, 28, 0, 0, 1);
    auto* fill = rect("fill", bar, kFill, 640, 28, 0, 0, 2);
    auto* slider = bar->addComponent<engine::UISlider>();
    slider->backgroundWidget = track;
    slider->foregroundWidget = fill;
    slider->setValue(0.0f);
    bar->addComponent<LoadingScroller>();
    return p;
}

GameObject* buildQuitDialog(GameObject* root) {
    GameObject* p = panel("BackScreen_Panel", root, 80);
    shade(p, root);
    rect("box", p, kBox, 760, 360, 0, 0, 1);
    label("question", p, "Do you want to quit the game?", 34, 0, 100, 3);
    const struct {
        const char* name;
        const char* text;
        float x;
        Backscreen_Handler::buttons kind;
    } buttons[] = {
        {"btn_no", "Back to game", -250, Backscreen_Handler::buttons::no},
        {"btn_yes", "Quit", 0, Backscreen_Handler::buttons::yes},
        {"btn_rate", "Rate us", 250, Backscreen_Handler::buttons::rate},
    };
    for (const auto& b : buttons) button(b.name, p, b.text, b.x, -80)->addComponent<Backscreen_Handler>()->button = b.kind;
    // The next three adverts of slot 1, the ones the garage does not show.
    const struct {
        const char* name;
        int offset;
        float x;
    } adverts[] = {{"ias_slot1_offset1", 1, -250}, {"ias_slot1_offset2", 2, 0}, {"ias_slot1_offset3", 3, 250}};
    for (const auto& a : adverts) crossPromotionView(a.name, p, 1, a.offset, 200, 100, a.x, 15, 3);
    return p;
}

GameObject* buildConfirmLevelEnd(GameObject* root) {
    GameObject* p = panel("ConfirmLevelEnd_Panel", root, 70);
    shade(p, root);
    rect("box", p, kBox, 640, 300, 0, 0, 1);
    label("question", p, "Leave the level and return to the garage?", 30, 0, 80, 3);
    button("btn_confirm", p, "Garage", -140, -70)->addComponent<Click_Handler>()->onClick = {"GotoGarage"};
    button("btn_cancel", p, "Keep driving", 140, -70)->addComponent<Click_Handler>()->onClick = {"CloseLevelEnd"};
    return p;
}

GameObject* buildHud(GameObject* root) {
    GameObject* p = panel("MobileHUD_Panel", root, 10);
    auto* top = label("status", p, "[FFFFFF]DRIVE[-]", 30, 0, 320, 1);
    top->setAnchor(root, 0.5f, -60, 1.0f, -60, 0.5f, 60, 1.0f, -20);
    GameObject* levelEnd = button("btn_levelend", p, "Garage", 0, 0);
    levelEnd->getComponent<engine::UITexture>()->setAnchor(root, 1.0f, -240, 1.0f, -84, 1.0f, -20, 1.0f, -20);
    // The touch HUD wires its own buttons; this one asks for the return dialog.
    engine::UIEventListener::get(levelEnd)->onClick = [](GameObject*) { Screen_Manager::ProcessClick("btn_levelend"); };
    return p;
}

// The screens the core opens, as plain titled menus until their own layouts
// are built: the garage, level select, race intro, result and device test.
template <class Screen>
void placeholderScreen(GameObject* menus, GameObject* root, const char* name, const char* title) {
    GameObject* menu = GameObject::create(name, menus->transform());
    menu->setLayer(widgets::kUiLayer);
    menu->addComponent<engine::UIPanel>()->setDepth(30);
    label("title", menu, title, 34, 0, 300, 1)->setAnchor(root, 0.5f, -200, 1.0f, -70, 0.5f, 200, 1.0f, -20);
    menu->addComponent<Screen>();
    menu->setActive(false);
}

// The garage's cross-promotion slots 1 and 2 (the next advert of each), in
// its lower corners.
void garageAdverts(GameObject* garage, GameObject* root) {
    const struct {
        const char* name;
        int slot;
        float relX, left, right;
    } slots[] = {{"ias_slot1", 1, 0.0f, 24, 344}, {"ias_slot2", 2, 1.0f, -344, -24}};
    for (const auto& s : slots) {
        GameObject* view = crossPromotionView(s.name, garage, s.slot, 0, 320, 160, 0, 0, 2);
        view->getComponent<engine::UITexture>()->setAnchor(root, s.relX, s.left, 0.0f, 24, s.relX, s.right, 0.0f, 184);
    }
}

void buildScreens(GameObject* root) {
    GameObject* menus = buildMenus(root);
    placeholderScreen<Quib_Purchase>(menus, root, "quib_purchase", "[FFFFFF]Garage[-]");
    garageAdverts(menus->transform()->find("quib_purchase")->gameObject(), root);
    placeholderScreen<Quib_Select>(menus, root, "quib_select", "[FFFFFF]Choose a race[-]");
    placeholderScreen<Quib_MissionStart>(menus, root, "quib_missionstart", "[FFFFFF]Get ready[-]");
    placeholderScreen<Quib_Eval>(menus, root, "quib_eval", "[FFFFFF]Results[-]");
    placeholderScreen<Quib_Detect>(menus, root, "quib_detect", "[FFFFFF]Device test[-]");
    menus->getComponent<QuibManager>()->collectChildMenus();
}

void buildUi() {
    GameObject* root = GameObject::create("UI Root");
    root->setLayer(widgets::kUiLayer);
    engine::Object::dontDestroyOnLoad(root);
    root->addComponent<engine::UIRoot>()->manualHeight = 720;
    root->addComponent<engine::UICamera>();
    auto* rooter = root->addComponent<Rooter>();

    GameObject* loading = buildLoadingPanel(root);
    GameObject* quit = buildQuitDialog(root);
    GameObject* levelEnd = buildConfirmLevelEnd(root);
    GameObject* hud = buildHud(root);
    GameObject* bonus = panel("BonusText_Panel", root, 20);
    label("text", bonus, "", 26, 0, 200, 1);
    GameObject* combo = panel("ComboText_Panel", root, 20);
    label("text", combo, "", 26, 0, 160, 1);

    rooter->Loading_Prefab = loading;
    rooter->BackScreen_Prefab = quit;
    rooter->ConfirmLevelEnd_Prefab = levelEnd;
    rooter->MobileHUD_Prefab = hud;
    rooter->BonusText_Prefab = bonus;
    rooter->ComboText_Prefab = combo;
    for (GameObject* p : {loading, quit, levelEnd, hud, bonus, combo}) p->setActive(false);
    buildScreens(root);
    buildToastLine(root);
}

void buildManagers() {
    GameObject* managers = GameObject::create("_Managers");
    engine::Object::dontDestroyOnLoad(managers);
    managers->addComponent<StateManager>();
    managers->addComponent<FrameTicker>();
    managers->addComponent<Screen_Manager>();
    managers->addComponent<Backscreen_Manager>();
    managers->addComponent<PoolManager>();
    managers->addComponent<LevelManager>();
    managers->addComponent<AdMob_Manager>();
    managers->addComponent<PersonalisationManager>();
    managers->addComponent<RatingPopupManager>();
    managers->addComponent<ClickLockManager>();
    // The publisher services: analytics (with messaging), the store, then
    // cross-promotion, which waits for the store to be known.
    managers->addComponent<FirebaseManager>();
    managers->addComponent<CrossPlatformManager>(serviceSettings().store);
    auto* ias = managers->addComponent<IAS_Manager>();
    ias->feedServers = serviceSettings().feedServers;
    ias->imageHosts = serviceSettings().imageHosts;
    buildSound(managers);
    // Last: its start shows the loading menu, with every other manager in place.
    managers->addComponent<GameManager>();
}

}  // namespace

void registerSceneMain() {
    // The generated clips sit in the build's asset folder unless the runner chose another.
    if (engine::Paths::assetDir().empty()) engine::Paths::setAssetDir(CITYDRIVE_ASSET_DIR);
    engine::SceneManager::registerScene("scene_Main", 0, [] {
        buildUi();
        buildManagers();
    });
}
