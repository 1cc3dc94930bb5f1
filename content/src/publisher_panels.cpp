/*
 * Builds the advert, reward, consent, rating and click-lock panels in code, together with the
 * advert unit table and the garage's free-cash button. Each panel builder creates a modal panel,
 * adds its widgets, hands them to the manager or component that runs the panel, and leaves the
 * panel switched off. The consent, rating and click-lock managers are looked up while building, so
 * they must exist by then; otherwise their panel is built but not connected. Button actions hold
 * handles and check them at the press, so a press after the target is gone does nothing.
 */
#include "content/src/publisher_panels.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/src/advert_stand_in.h"
#include "content/src/widget_builders.h"
#include "core/modal_panel.h"
#include "core/rooter.h"
#include "engine/render/texture.h"
#include "engine/scene/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/services/platform_services.h"
#include "engine/services/scripted_advert_network.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "services/ad_handler.h"
#include "services/click_lock_manager.h"
#include "services/personalisation_manager.h"
#include "services/rating_popup_manager.h"
#include "vehicles/health_system.h"

using engine::Color;
using engine::GameObject;
using widgets::label;
using widgets::node;
using widgets::panel;
using widgets::rect;

namespace {

const Color kShade(0.0f, 0.0f, 0.0f, 0.72f);
const Color kBox(0.12f, 0.14f, 0.2f, 0.97f);
const Color kAction(0.25f, 0.45f, 0.8f, 1.0f);
const Color kQuiet(0.3f, 0.32f, 0.38f, 1.0f);
const Color kAdvertBlack(0.02f, 0.02f, 0.035f, 1.0f);
const Color kMuted(0.65f, 0.68f, 0.75f, 1.0f);
const Color kHighlight(1.0f, 0.86f, 0.3f, 1.0f);

// The backdrops are anchored with these sides to the root and not to their own panel.
const engine::UIAnchorSides kFullScreen{};

// Texts that come from the game, drawn as written (no colour tags).
engine::UILabel* text(const std::string& name, GameObject* parent, const std::string& words, int size,
                      const widgets::Place& at, Color color = Color::white, float wrapWidth = 0.0f) {
    // With a positive wrap width the label keeps that width and grows in height as the words need.
    // The default of 0 leaves the label's usual overflow in place.
    engine::UILabel* l = label(name, parent, words, size, at);
    l->setSupportEncoding(false);
    l->setColor(color);
    if (wrapWidth > 0.0f) {
        l->setOverflow(engine::UILabelOverflow::ResizeHeight);
        l->setWidth(wrapWidth);
    }
    return l;
}

// The caption sits one depth above its background so that it is drawn over it. Its object name
// "caption" is relied on elsewhere: the consent screen finds the labels of its buttons by it. The
// button does nothing until the caller gives it an action.
GameObject* button(const std::string& name, GameObject* parent, Color color, const std::string& caption,
                   const widgets::Place& at, int captionSize = 28) {
    engine::UITexture* back = rect(name, parent, color, at);
    back->gameObject()->addComponent<engine::UIButton>();
    text("caption", back->gameObject(), caption, captionSize, {.depth = at.depth + 1});
    return back->gameObject();
}

// Assigns the listener's action instead of adding to it, so a second call for the same object
// replaces the first.
void onClick(GameObject* b, std::function<void(GameObject*)> action) {
    engine::UIEventListener::get(b)->onClick = std::move(action);
}

// A modal panel: nothing beneath it takes a press while it is up.
GameObject* modal(const char* name, GameObject* root, int depth) {
    GameObject* p = panel(name, root, depth);
    ModalPanel::install(p, depth);
    return p;
}

// A five-pointed star, white on clear, for the rating popup's tinted stars.
engine::Texture2DPtr starTexture() {
    // The outline has ten corners 36 degrees apart, starting straight up, with radius 0.48 for the
    // points and 0.2 for the notches between them. The coordinates run from -0.5 to 0.5 around the
    // centre, so the points stay just inside the texture.
    constexpr int n = 64;
    constexpr float kPi = 3.14159265f;
    std::vector<float> xs, ys;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2 + float(i) * kPi / 5;
        const float r = i % 2 == 0 ? 0.48f : 0.2f;
        xs.push_back(r * std::cos(a));
        ys.push_back(r * std::sin(a));
    }
    std::vector<engine::Color32> pixels;
    pixels.reserve(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Tests the middle of the pixel: column 0 gives -0.492 and column 63 gives 0.492,
            // which keeps the sampling symmetrical about the centre.
            const float px = (float(x) + 0.5f) / n - 0.5f, py = (float(y) + 0.5f) / n - 0.5f;
            bool inside = false;
            // Even-odd test: each edge that crosses the pixel's height to its right flips the
            // flag, and an odd number of crossings means inside. The index j trails i by one and
            // starts at the last corner, which closes the outline. The first condition holds only
            // when the two heights differ, so the division after it can't be by zero.
            for (size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++)
                if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
                    inside = !inside;
            // Pixels outside stay white with zero alpha, so smoothing at the edges blends white
            // with white and leaves no dark rim on a tinted star.
            pixels.push_back(engine::Color32{255, 255, 255, inside ? uint8_t(255) : uint8_t(0)});
        }
    auto texture = std::make_shared<engine::Texture2D>(n, n, std::move(pixels));
    texture->name = "star";
    return texture;
}

// --- the advert stand-in --------------------------------------------------------------------

void buildAdvertStandIn(GameObject* root) {
    GameObject* p = modal("AdvertStandIn_Panel", root, PanelDepth::advertStandIn);
    rect("screen", p, kAdvertBlack, {.w = 1280, .h = 720})->setAnchor(root, kFullScreen);
    text("title", p, "ADVERT (local stand-in)", 52, {.y = 110, .depth = 2});
    engine::UILabel* unit = text("unit", p, "", 26, {.y = 30, .depth = 2}, kMuted);
    engine::UILabel* countdown = text("countdown", p, "", 34, {.y = -60, .depth = 2}, kHighlight);
    GameObject* close = button("btn_advert_close", p, kQuiet, "Close", {.w = 180, .h = 64, .depth = 3});
    // Each side is a fraction of the root plus an offset in units. From 200 to 20 left of the
    // right edge is 180 wide, and from 84 to 20 below the top is 64 high, the same size as the
    // button was given, so the Close button stays in the top right corner at any screen shape.
    close->getComponent<engine::UITexture>()->setAnchor(
        root, {.left = {1, -200}, .bottom = {1, -84}, .right = {1, -20}, .top = {1, -20}});

    // The component sits on the panel itself and receives the two labels, which are created empty
    // and have no words until something fills them in.
    auto* standIn = p->addComponent<AdvertStandInPanel>();
    standIn->unitLabel = unit;
    standIn->countdownLabel = countdown;
    const engine::Handle<AdvertStandInPanel> handle(standIn);
    onClick(close, [handle](GameObject*) {
        if (handle) handle->Close();
    });
    // Only the stand-in network needs a face: a real SDK draws its own adverts.
    if (auto* network = dynamic_cast<engine::ScriptedAdvertNetwork*>(&engine::PlatformServices::adverts()))
        network->setShowPresenter(AdvertStandInPanel::presenterFor(standIn));
    p->setActive(false);
}

// --- the reward prompt ----------------------------------------------------------------------

void buildRewardPrompt(GameObject* root) {
    GameObject* p = modal("RewardPrompt_Panel", root, PanelDepth::rewardPrompt);
    rect("shade", p, kShade, {.w = 1280, .h = 720})->setAnchor(root, kFullScreen);
    rect("box", p, kBox, {.w = 760, .h = 320, .depth = 1});
    // Wrapping at 660 in a box 760 wide leaves a margin of 50 on either side, however long the
    // message is.
    engine::UILabel* message = text("text", p, "", 30, {.y = 50, .depth = 2}, Color::white, 660);
    GameObject* ok = button("btn_reward_ok", p, kAction, "OK", {.y = -90, .w = 200, .h = 64, .depth = 2});

    // On the root, not the panel: it must hear the advert's close while the prompt is hidden.
    auto* rewards = node("RewardHandler", root)->addComponent<RewardHandler>();
    // The panel and its label are handed over explicitly, because the handler's node stands beside
    // the panel and not above it.
    rewards->prompGo = p;
    rewards->prompText = message;
    // The HUD's lives, built (switched off) before the prompt.
    rewards->healthSystem = root->getComponentInChildren<HealthSystem>(true);
    const engine::Handle<RewardHandler> handle(rewards);
    onClick(ok, [handle](GameObject*) {
        if (handle) handle->CloseWindowAndGetReward();
    });
    p->setActive(false);
}

// --- the consent screen ---------------------------------------------------------------------

void buildConsentScreen(GameObject* root) {
    // May be null. The screen is still built in that case, with the ordinary action colour in
    // place of the manager's, but its buttons get no actions.
    PersonalisationManager* consent = PersonalisationManager::instance.get();
    GameObject* p = modal("AdPersonalisation_Panel", root, PanelDepth::consentScreen);
    rect("background", p, Color(0.06f, 0.08f, 0.13f, 1.0f), {.w = 1280, .h = 720})->setAnchor(root, kFullScreen);
    text("title", p, "Adverts and your privacy", 42, {.y = 270, .depth = 2});
    engine::UILabel* explanation =
        text("explanation", p,
             engine::Application::identity().productName +
                 " is free because of adverts. With your permission, our advertising partners may use data about "
                 "your device to choose adverts that suit you. Without it you still see adverts, just not "
                 "personalised ones.",
             26, {.y = 170, .depth = 2}, kMuted, 900);

    // The caption, row and toggle are grouped under one node so that the preferences can be shown
    // and hidden apart from the rest of the screen. Their positions count from this node, which is
    // 20 above the centre.
    GameObject* settings = node("preferences", p);
    settings->transform()->setLocalPosition({0, 20, 0});
    rect("row", settings, kBox, {.w = 700, .h = 90, .depth = 1});
    text("caption", settings, "Personalised adverts", 28, {.x = -130, .depth = 2});
    GameObject* toggle = rect("btn_consent_toggle", settings, kQuiet, {.x = 230, .w = 120, .h = 56, .depth = 2})->gameObject();
    toggle->addComponent<engine::UIButton>();
    // The toggle is 120 wide, so a bubble 48 wide at x = 30 covers 6 to 54, in the right half. It
    // starts there in the enabled colour; the mirrored place would be x = -30.
    engine::UITexture* bubble = rect("bubble", toggle, consent ? consent->enabledColor : kAction,
                                     {.x = 30, .w = 48, .h = 48, .depth = 3});

    // The same choice of colour as for the bubble, so the continue button and the toggle agree
    // from the start.
    const Color start = consent ? consent->enabledColor : kAction;
    GameObject* proceed = button("btn_consent_continue", p, start, PersonalisationManager::kContinuePersonalised,
                                 {.x = 180, .y = -220, .w = 420, .h = 110, .depth = 2});
    GameObject* manage = button("btn_consent_manage", p, kQuiet, PersonalisationManager::kManagePreferences,
                                {.x = -250, .y = -220, .w = 300, .h = 110, .depth = 2});

    if (consent) {
        consent->personalisationScreen = p;
        consent->personalisationSettings = settings;
        consent->personalisationBubbleSprite = bubble;
        consent->continueButtonBackground = proceed->getComponent<engine::UITexture>();
        // The background and the label are stored separately because they are different objects:
        // the button's texture and the child that button() names "caption". Renaming that child
        // means changing the lookups here as well.
        consent->continueButtonLabel = proceed->transform()->find("caption")->gameObject()->getComponent<engine::UILabel>();
        consent->managePreferencesButtonLabel =
            manage->transform()->find("caption")->gameObject()->getComponent<engine::UILabel>();
        consent->explanationLabel = explanation;
        consent->managePreferencesButton = manage;
        const engine::Handle<PersonalisationManager> handle(consent);
        onClick(proceed, [handle](GameObject*) {
            if (handle) handle->OnContinueButtonClicked();
        });
        onClick(manage, [handle](GameObject*) {
            if (handle) handle->OnManagePreferencesClicked();
        });
        onClick(toggle, [handle](GameObject*) {
            if (handle) handle->OnPreferenceToggled();
        });
    }
    // The continue button's colour is the toggle's state: its press tint goes to its caption.
    proceed->getComponent<engine::UIButton>()->tweenTarget = proceed->transform()->find("caption")->gameObject();
    // Hidden separately from the panel, so switching the panel on shows the screen without the
    // preferences row.
    settings->setActive(false);
    p->setActive(false);
}

// --- the rating popup -----------------------------------------------------------------------

void buildRatingPopup(GameObject* root) {
    RatingPopupManager* rating = RatingPopupManager::instance.get();
    GameObject* p = modal("RatingPopup_Panel", root, PanelDepth::ratingPopup);
    rect("shade", p, kShade, {.w = 1280, .h = 720})->setAnchor(root, kFullScreen);
    rect("box", p, kBox, {.w = 720, .h = 430, .depth = 1});
    text("title", p, "Enjoying " + engine::Application::identity().productName + "?", 38, {.y = 150, .depth = 2});
    text("question", p, "Tap a star to rate the game", 26, {.y = 95, .depth = 2}, kMuted);

    const engine::Texture2DPtr star = starTexture();
    // Made from a pointer that may be null. The click actions below are attached either way and do
    // nothing when the handle is empty.
    const engine::Handle<RatingPopupManager> handle(rating);
    // The five stars are centred on the box: (i - 2) * 110 gives x from -220 to 220, and a width
    // of 96 leaves gaps of 14. The objects are named "1" to "5", and the click passes on the
    // pressed object itself, so the one action serves all the stars. Keep the names in step with
    // the order.
    for (int i = 0; i < 5; ++i) {
        engine::UITexture* s = rect(std::to_string(i + 1), p, Color::white,
                                    {.x = float(i - 2) * 110.0f, .y = 10, .w = 96, .h = 96, .depth = 2});
        s->setTexture(star);
        // With no duration the button's own colour change is immediate and not a fade.
        s->gameObject()->addComponent<engine::UIButton>()->duration = 0.0f;
        onClick(s->gameObject(), [handle](GameObject* sender) {
            if (handle) handle->SetStarLevelObj(sender);
        });
        // The array counts from 0 while the names count from 1, so the star named "1" is entry 0.
        if (rating) rating->starSprites[size_t(i)] = s;
    }
    GameObject* submit = button("btn_rate_submit", p, kAction, "Submit", {.x = 150, .y = -140, .w = 220, .h = 64, .depth = 2});
    GameObject* later = button("btn_rate_later", p, kQuiet, "Not now", {.x = -150, .y = -140, .w = 220, .h = 64, .depth = 2});
    onClick(submit, [handle](GameObject*) {
        if (handle) handle->SubmitRating();
    });
    onClick(later, [handle](GameObject*) {
        if (handle) handle->RateLater();
    });
    // Gives the manager the panel and both buttons, which it needs because the buttons are hidden
    // on their own below.
    if (rating) {
        rating->ratingScreenObj = p;
        rating->submitRatingButton = submit;
        rating->skipRatingButton = later;
    }
    // Submit and "Not now" are switched off in addition to the panel. Showing the panel brings up
    // only the title, the question and the stars; each button has to be switched on by itself.
    submit->setActive(false);
    later->setActive(false);
    p->setActive(false);
}

// --- the click lock -------------------------------------------------------------------------

void buildClickLock(GameObject* root) {
    GameObject* p = modal("ClickLock_Panel", root, PanelDepth::clickLock);
    engine::UITexture* background = rect("background", p, Color(0.02f, 0.03f, 0.06f, 0.8f), {.w = 1280, .h = 720});
    background->setAnchor(root, kFullScreen);
    engine::UILabel* message = text("text", p, "", 44, {.y = 30, .depth = 2});
    // A node of its own for the skip button, so the lock can be up with its message while the
    // button is hidden.
    GameObject* overlay = node("skip_overlay", p);
    // This button gets no click action here, unlike the others; the ClickLockBtnHandler component
    // is added to it instead.
    button("btn_clicklock_skip", overlay, kQuiet, "Skip", {.y = -200, .w = 200, .h = 64, .depth = 3})
        ->addComponent<ClickLockBtnHandler>();
    if (ClickLockManager* lock = ClickLockManager::Instance.get()) {
        lock->container = p;
        lock->centerText = message;
        lock->skipOverlay = overlay;
        lock->background = background;
    }
    // The overlay stays off when the panel is switched on, so showing the lock does not show the
    // skip button by itself.
    overlay->setActive(false);
    p->setActive(false);
}

}  // namespace

// Only the Android entry is filled in; the rest of the returned data keeps its defaults. The
// rewarded list has two ids, the high floor ahead of the default one, and the rewarded
// interstitial list has just one.
AdMob_Manager::PlatformData advertPlatformData() {
    AdMob_Manager::PlatformAdData android;
    // The stand-in network fills any unit id; these name what they stand for.
    android.rewardFloorData = {{{"standin/rewarded/floor_high", "standin/rewarded/floor_default"}}};
    android.rewardedInterstitialFloorData = {{{"standin/rewarded_interstitial/floor_default"}}};
    AdMob_Manager::PlatformData data;
    data.AndroidAdData = android;
    return data;
}

// The root must already hold the HUD, since the reward prompt searches it for the lives. The
// panels get their stacking from their PanelDepth values, not from the order of these calls.
void buildPublisherPanels(GameObject* uiRoot) {
    buildAdvertStandIn(uiRoot);
    buildRewardPrompt(uiRoot);
    buildConsentScreen(uiRoot);
    buildRatingPopup(uiRoot);
    buildClickLock(uiRoot);
}

// The button is a child of the garage menu, so it shows and hides with it, but it is anchored to
// the UI root, so its place follows the screen's top right corner. The offsets give 240 - 20 = 220
// wide and 188 - 124 = 64 high, matching the size passed in.
void addFreeCashButton(GameObject* garageMenu, GameObject* uiRoot) {
    GameObject* b = button("Ad_FreeCash_btn", garageMenu, Color(0.2f, 0.62f, 0.3f, 1.0f), "Free cash",
                           {.w = 220, .h = 64, .depth = 3});
    // Under the settings button, in the corner the garage keeps for its own buttons.
    b->getComponent<engine::UITexture>()->setAnchor(
        uiRoot, {.left = {1, -240}, .bottom = {1, -188}, .right = {1, -20}, .top = {1, -124}});
    // The advert handler is looked up at each press and not when the button is built, so it may be
    // created later. A press while there is none does nothing.
    onClick(b, [](GameObject* sender) {
        if (AdHandler* adverts = AdHandler::self.get()) adverts->OnClickReward(sender);
    });
}
