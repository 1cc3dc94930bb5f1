/*
 * Builds the first scene and registers it as index 0. One pass creates the widget root with its
 * panels, the next creates the manager object with its services and sound, and the publisher
 * panels are added last to the same root. The two halves meet in Rooter, whose handles are filled
 * with the finished panels before any manager exists. Both the widget root and the manager object
 * are marked to survive scene loads. The order matters throughout, because later steps look up or
 * use objects made by earlier ones.
 */
#include "content/src/scene_main.h"

#include <string>

#include "content/src/cross_promotion.h"
#include "content/src/hud/hud_layout.h"
#include "content/src/hud/stunt_panels.h"
#include "world/mission_manager.h"
#include "content/src/menus/menus.h"
#include "content/src/menus/screens.h"
#include "content/src/vehicles/vehicle_hud.h"
#include "content/src/menus/settings_layouts.h"
#include "content/src/publisher_panels.h"
#include "content/src/service_settings.h"
#include "content/src/widget_builders.h"
#include "core/backscreen.h"
#include "core/frame_ticker.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/modal_panel.h"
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
#include "menus/quib_manager.h"
#include "services/ad_handler.h"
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

// One clip per category, generated at build time under these names.
const struct {
    // Pointer to the SoundHandler field a row fills, so a new sound needs only a new row here and
    // the loop in buildSound stays as it is.
    SoundHandler::Clips SoundHandler::*category;
    const char* clip;
} kSoundClips[] = {
    {&SoundHandler::clip_hey, "clips/hey"},
    {&SoundHandler::clip_letsgo, "clips/letsgo"},
    {&SoundHandler::clip_ouch, "clips/ouch"},
    {&SoundHandler::clip_thanks, "clips/thanks"},
    {&SoundHandler::clip_toobad, "clips/toobad"},
    {&SoundHandler::clip_woo, "clips/woo"},
    {&SoundHandler::clip_doitnow, "clips/police_doitnow"},
    {&SoundHandler::clip_garbled, "clips/police_garbled"},
    {&SoundHandler::clip_pthanks, "clips/police_thanks"},
    {&SoundHandler::clip_popcone, "clips/popcone"},
    {&SoundHandler::clip_alarm, "clips/alarmbell"},
    {&SoundHandler::clip_weap_oil, "clips/weap_oil"},
    {&SoundHandler::clip_weap_missile, "clips/weap_missile"},
    {&SoundHandler::clip_weap_stopsign, "clips/weap_stopsign"},
    {&SoundHandler::clip_weap_cannon, "clips/weap_cannon"},
    {&SoundHandler::clip_weap_rocket, "clips/weap_rocket"},
    {&SoundHandler::clip_nos, "clips/nos"},
    {&SoundHandler::clip_morenos, "clips/morenos"},
    {&SoundHandler::clip_smash, "clips/smash"},
    {&SoundHandler::clip_buffer, "music/cruise"},
};

// Puts the voice clips and the music on two separate children of the manager object, so both live
// as long as it does, and the music's volume and filter leave the voice object alone.
void buildSound(GameObject* managers) {
    GameObject* voices = GameObject::create("SoundHandler", managers->transform());
    auto* sound = voices->addComponent<SoundHandler>();
    // The inner braces make a list of one clip, replacing whatever the category held. A category
    // with several variants would need more entries in that list.
    for (const auto& row : kSoundClips) sound->*row.category = {engine::AudioClips::load(row.clip)};

    GameObject* music = GameObject::create("Choons", managers->transform());
    auto* source = music->addComponent<engine::AudioSource>();
    // The source is given no clip here, only settings; Choons holds the garage and game tracks, so
    // starting by itself would have nothing to play.
    source->setPlayOnAwake(false);
    source->setLoop(true);
    source->setVolume(0.5f);
    // Not exempt from the listener pause: pausing and the end-of-lives screen hold all audio.
    auto* filter = music->addComponent<engine::AudioLowPassFilter>();
    // The cutoff is set in advance while the filter stays off, so music sounds unfiltered until
    // something enables it, and enabling it then needs no further setup.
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

// The whole screen, whatever its aspect.
const engine::UIAnchorSides kFullScreen{};

// Returns the background object, which carries the UIButton, so callers can add their own click
// component to the same object. The label sits one depth above the background, and the background
// at 2 clears a dialog's box at 1.
GameObject* button(const std::string& name, GameObject* parent, const std::string& text, float x, float y) {
    engine::UITexture* back = rect(name, parent, kButton, {.x = x, .y = y, .w = 220, .h = 64, .depth = 2});
    back->gameObject()->addComponent<engine::UIButton>();
    label("label", back->gameObject(), text, 28, {.depth = 3});
    return back->gameObject();
}

// The background is opaque, unlike the dialogs' shade, so nothing of a half-built scene shows
// through. It is anchored to the root and not left at 1280 by 720, which would leave edges bare on
// wider screens.
GameObject* buildLoadingPanel(GameObject* root) {
    GameObject* p = panel("Loading_Panel", root, PanelDepth::loadingPanel);
    rect("background", p, Color(0.05f, 0.06f, 0.1f, 1.0f), {.w = 1280, .h = 720})->setAnchor(root, kFullScreen);
    label("title", p, "[FFFFFF]Loading...[-]", 40, {.y = 60, .depth = 2});
    GameObject* bar = GameObject::create("bar", p->transform());
    // The bar is a bare object, not made by a widget helper, so it is given the UI layer by hand.
    bar->setLayer(widgets::kUiLayer);
    bar->transform()->setLocalPosition({0, -40, 0});
    // Track and fill share one size and position, and the higher depth draws the fill over the
    // track. The slider needs both set before its value is, and starts at 0 so the bar doesn't
    // open full.
    auto* track = rect("track", bar, kTrack, {.w = 640, .h = 28, .depth = 1});
    auto* fill = rect("fill", bar, kFill, {.w = 640, .h = 28, .depth = 2});
    auto* slider = bar->addComponent<engine::UISlider>();
    slider->backgroundWidget = track;
    slider->foregroundWidget = fill;
    slider->setValue(0.0f);
    bar->addComponent<LoadingScroller>();
    return p;
}

// A modal dialog: a shade over the whole screen, a box and a question; what
// lies under it takes no presses while it is up.
struct Dialog {
    const char* panel;
    // Used twice by dialog(): as the panel's own depth and as the depth handed to ModalPanel, so
    // the two can't drift apart.
    int depth;
    float boxW, boxH;
    const char* question;
    int questionSize;
    float questionY;
};

// Builds only the common frame; callers add their buttons to the returned panel. Inside it the
// shade takes the default depth, the box 1 and the question 3, so anything added needs a depth
// above 1 to show over the box.
GameObject* dialog(GameObject* root, const Dialog& d) {
    GameObject* p = panel(d.panel, root, d.depth);
    ModalPanel::install(p, d.depth);
    rect("shade", p, kDim, {.w = 1280, .h = 720})->setAnchor(root, kFullScreen);
    rect("box", p, kBox, {.w = d.boxW, .h = d.boxH, .depth = 1});
    label("question", p, d.question, d.questionSize, {.y = d.questionY, .depth = 3});
    return p;
}

GameObject* buildQuitDialog(GameObject* root) {
    GameObject* p = dialog(root, {"BackScreen_Panel", PanelDepth::quitDialog, 760, 360,
                                  "Do you want to quit the game?", 34, 100});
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
    // Every button gets its own Backscreen_Handler, and the kind stored in it is what tells the
    // three apart when clicked.
    for (const auto& b : buttons) button(b.name, p, b.text, b.x, -80)->addComponent<Backscreen_Handler>()->button = b.kind;
    // The next three adverts of slot 1, the ones the garage does not show.
    const struct {
        const char* name;
        int offset;
        float x;
    } adverts[] = {{"ias_slot1_offset1", 1, -250}, {"ias_slot1_offset2", 2, 0}, {"ias_slot1_offset3", 3, 250}};
    // The adverts fill the band between question and buttons: 100 high around y 15 they reach from
    // -35 to 65, while the buttons, 64 high around -80, end at -48. A taller advert would soon
    // overlap the buttons.
    for (const auto& a : adverts) crossPromotionView(a.name, p, 1, a.offset, {.x = a.x, .y = 15, .w = 200, .h = 100, .depth = 3});
    return p;
}

GameObject* buildConfirmLevelEnd(GameObject* root) {
    GameObject* p = dialog(root, {"ConfirmLevelEnd_Panel", PanelDepth::returnDialog, 640, 300,
                                  "Leave the level and return to the garage?", 30, 80});
    // Each button names the manager action its click sends.
    const struct {
        const char* name;
        const char* text;
        float x;
        // The action is plain text, so the compiler can't catch a misspelling; renaming the action
        // means changing this table too.
        const char* action;
    } buttons[] = {
        {"btn_confirm", "Garage", -140, "GotoGarage"},
        {"btn_cancel", "Keep driving", 140, "CloseLevelEnd"},
    };
    for (const auto& b : buttons) button(b.name, p, b.text, b.x, -70)->addComponent<Click_Handler>()->onClick = {b.action};
    return p;
}

// The garage's cross-promotion slots 1 and 2 (the next advert of each), in
// its lower corners.
void garageAdverts(GameObject* garage, GameObject* root) {
    const struct {
        const char* name;
        int slot;
        // Each side pairs a fraction of the root's size with an offset. Slot 1 runs from 0+24 to
        // 0+344, which is 320 wide, and slot 2 from the right edge -344 to -24, also 320; both go
        // from 24 to 184 in height. These spans match the 320 by 160 passed to the view, so change
        // them together.
        engine::UIAnchorSides corner;
    } slots[] = {
        {"ias_slot1", 1, {.left = {0, 24}, .bottom = {0, 24}, .right = {0, 344}, .top = {0, 184}}},
        {"ias_slot2", 2, {.left = {1, -344}, .bottom = {0, 24}, .right = {1, -24}, .top = {0, 184}}},
    };
    for (const auto& s : slots)
        crossPromotionView(s.name, garage, s.slot, 0, {.w = 320, .h = 160, .depth = 2})
            ->getComponent<engine::UITexture>()
            ->setAnchor(root, s.corner);
}

// All menus hang under the one object buildMenus returns, and each builder adds to it.
void buildScreens(GameObject* root) {
    GameObject* menus = buildMenus(root);
    buildFrontEndScreens(menus, root);
    buildDetectMenu(menus, root);
    buildSettingsMenu(menus, root);
    // Looked up by name and used without a check, so a menu called quib_purchase must already hang
    // directly under menus at this point.
    GameObject* garage = menus->transform()->find("quib_purchase")->gameObject();
    hangDebugPresses(garage);
    garageAdverts(garage, root);
    addFreeCashButton(garage, root);
    // Must stay last: it gathers the child menus, so one added after this call would not be among
    // them.
    menus->getComponent<QuibManager>()->collectChildMenus();
}

GameObject* buildUi() {
    GameObject* root = GameObject::create("UI Root");
    root->setLayer(widgets::kUiLayer);
    engine::Object::dontDestroyOnLoad(root);
    // Matches the 720 height the full-screen rectangles are written for, so sizes and positions in
    // this file are in units of a 720-high screen.
    root->addComponent<engine::UIRoot>()->manualHeight = 720;
    root->addComponent<engine::UICamera>();
    auto* rooter = root->addComponent<Rooter>();

    // The panels the core shows and hides through the game manager, all built switched off.
    const struct {
        // The Rooter handle that receives the panel built by the same row.
        engine::Handle<GameObject> Rooter::*slot;
        GameObject* (*build)(GameObject* root);
    } panels[] = {
        {&Rooter::Loading_Prefab, buildLoadingPanel},
        {&Rooter::BackScreen_Prefab, buildQuitDialog},
        {&Rooter::ConfirmLevelEnd_Prefab, buildConfirmLevelEnd},
        {&Rooter::MobileHUD_Prefab, hud_layout::buildHud},
        {&Rooter::BonusText_Prefab, stunt_panels::buildBonusText},
        {&Rooter::ComboText_Prefab, stunt_panels::buildComboText},
    };
    // Building and switching off are separate loops because the step between them needs the HUD
    // handle filled, and adds its parts while the HUD is still active.
    for (const auto& row : panels) rooter->*row.slot = row.build(root);
    vehicle_hud::buildHudParts(root, rooter->MobileHUD_Prefab.get(), *rooter);
    for (const auto& row : panels) (rooter->*row.slot)->setActive(false);
    // These builders are outside the table, so the loop above doesn't switch their objects off;
    // their starting state is their own concern.
    buildOptionsPanel(root);
    buildDebugTools(root);
    buildScreens(root);
    buildToastLine(root);
    return root;
}

// The managers of the first scene, in the order they wake.
template <class... Managers>
void addManagers(GameObject* object) {
    (object->addComponent<Managers>(), ...);
}

void buildManagers() {
    GameObject* managers = GameObject::create("_Managers");
    engine::Object::dontDestroyOnLoad(managers);
    // The fold over the comma operator adds the components strictly from left to right, so the
    // order of this list is the order of creation.
    addManagers<StateManager, FrameTicker, Screen_Manager, Backscreen_Manager, PoolManager, LevelManager,
                PersonalisationManager, RatingPopupManager, ClickLockManager>(managers);
    // The advert objects, kept across loads by their own marker.
    GameObject* adverts = GameObject::create("AdMob");
    adverts->addComponent<AdInitialiser>();
    adverts->addComponent<AdMob_Manager>(advertPlatformData());
    adverts->addComponent<AdHandler>();
    // The publisher services: analytics (with messaging), the store, then
    // cross-promotion, which waits for the store to be known.
    managers->addComponent<FirebaseManager>();
    managers->addComponent<CrossPlatformManager>(serviceSettings().store);
    auto* ias = managers->addComponent<IAS_Manager>();
    // Assigned after addComponent has returned, so code running inside that call can't see the
    // server lists yet; the same holds for the two flags set on the game manager.
    ias->feedServers = serviceSettings().feedServers;
    ias->imageHosts = serviceSettings().imageHosts;
    buildSound(managers);
    // The mission registry: the city's missions register with it as they start.
    managers->addComponent<MissionManager>();
    // Last: its start shows the loading menu, with every other manager in
    // place. The stunt records and the combo line show beside the HUD.
    auto* gm = managers->addComponent<GameManager>();
    gm->stuntsEnabled = true;
    gm->combosEnabled = true;
}

}  // namespace

// Must run before the scene is loaded. The asset folder is filled in only when empty, so a runner
// that wants another one has to set it before this call or the default is taken.
void registerSceneMain() {
    // The generated clips sit in the build's asset folder unless the runner chose another.
    if (engine::Paths::assetDir().empty()) engine::Paths::setAssetDir(CITYDRIVE_ASSET_DIR);
    engine::SceneManager::registerScene("scene_Main", 0, [] {
        // The widgets come first because the game manager's start shows the loading menu, which
        // has to exist by then.
        GameObject* root = buildUi();
        buildManagers();
        buildPublisherPanels(root);
    });
}
