/*
 * Shows the star popup, then turns the player's answer into a toast, a store link or an in-app
 * review. ShowScreen requests the review while the player is still choosing; four or five stars
 * pass from SubmitRating through OpenRateLink to StartReviewFlow. That either launches the
 * prepared review or sets a waiting flag, which ReviewRequestDone acts on when the answer comes.
 * Answers from the review service reach the flags, the review info and the lock token through the
 * main thread queue. The link methods at the end pick an address by active store and share one
 * toast fallback.
 */
#include "services/rating_popup_manager.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/scene/application.h"
#include "engine/services/platform_services.h"
#include "engine/ui/ui_button.h"
#include "services/click_lock_manager.h"
#include "services/cross_platform_manager.h"
#include "services/firebase_analytics_manager.h"
#include "services/jar_loader.h"

engine::Handle<RatingPopupManager> RatingPopupManager::instance;

namespace {

const engine::Color kChosenStar(1.0f, 0.92156863f, 0.015686275f, 1.0f);

// A missing link, or one the system will not open ("amzn://" on a desktop, a
// host off the allow list), leaves the player a toast saying where to look.
void openOrTell(const std::string& link, const std::string& toast) {
    // The empty test comes first, so the opener is never handed an empty link.
    if (!link.empty() && engine::PlatformServices::urlOpener().openUrl(link)) return;
    JarLoader::DisplayToastMessage(toast);
}

std::string storeName() { return CrossPlatformManager::GetCleanStoreName(true); }
const std::string& productName() { return engine::Application::identity().productName; }

bool onGooglePlay() { return CrossPlatformManager::GetActiveStore() == StoreKind::GooglePlay; }

}  // namespace

// --- the popup -----------------------------------------------------------------------------------

void RatingPopupManager::ShowScreen(bool isRepeat) {
    if (!ratingScreenObj) {
        engine::Log::warning("RatingPopupManager: no rating popup in the scene");
        return;
    }
    isVisible_ = true;
    activeRatingIsRepeat = isRepeat;
    ratingScreenObj->setActive(true);
    // Clears the stars left from an earlier showing; a count of zero also hides the submit button.
    SetStarLevel(0);
    RequestAndroidInAppReviewFlow();
    // The routine holds a handle to the button and tests it again after the wait, because the
    // button may be gone by then.
    const engine::Handle<engine::GameObject> skip = skipRatingButton;
    startRoutine([skip]() -> engine::Routine {
        co_await engine::waitSeconds(5.0f);
        if (skip) skip->setActive(true);
    });
}

void RatingPopupManager::HideScreen() {
    if (ratingScreenObj) ratingScreenObj->setActive(false);
    isVisible_ = false;
}

void RatingPopupManager::SetStarLevelObj(engine::GameObject* obj) {
    int stars = 0;
    // The order matters: the object is tested before its name is read, and the range only once the
    // name has parsed. An object named "6" is refused here, though SetStarLevel would clamp it to
    // 5.
    if (!obj || !engine::tryParseInt(obj->name(), stars) || stars < 1 || stars > 5) {
        engine::Log::warning("RatingPopupManager: \"" + (obj ? obj->name() : std::string()) +
                             "\" is not a star from 1 to 5; ignored");
        return;
    }
    SetStarLevel(stars);
}

void RatingPopupManager::SetStarLevel(int selectedStars) {
    selectedStars = selectedStars < 0 ? 0 : (selectedStars > 5 ? 5 : selectedStars);
    for (size_t i = 0; i < starSprites.size(); ++i) {
        engine::UIWidget* star = starSprites[i].get();
        if (!star) continue;
        // Indexes start at 0, so a count of 3 colours stars 0, 1 and 2 yellow and leaves 3 and 4
        // white.
        const engine::Color color = int(i) < selectedStars ? kChosenStar : engine::Color::white;
        star->setColor(color);
        if (auto* button = star->getComponent<engine::UIButton>()) {
            // The button keeps colours of its own, so its default and hover colours must follow
            // the star's, or a state change could paint the old choice back.
            button->setDefaultColor(color);
            button->hover = color;
            button->setState(engine::UIButton::State::Normal, true);
        }
    }
    if (submitRatingButton) submitRatingButton->setActive(selectedStars > 0);
    activeSelectedRateStars = selectedStars;
}

std::string RatingPopupManager::starsValue(const char* suffix) const {
    // A repeat popup with 4 stars and "_stars" gives "repeat_4_stars"; a first popup gives
    // "4_stars".
    return (activeRatingIsRepeat ? "repeat_" : "") + std::to_string(activeSelectedRateStars) + suffix;
}

void RatingPopupManager::SubmitRating() {
    FirebaseAnalyticsManager::LogEvent("rating_popup", "rating_submit", starsValue("_stars"));
    // One to three stars end here with a toast and open no store page or review.
    if (activeSelectedRateStars > 3) {
        OpenRateLink();
        return;
    }
    JarLoader::DisplayToastMessage("Rating submitted successfully!");
    HideScreen();
}

void RatingPopupManager::OpenRateLink() {
    FirebaseAnalyticsManager::LogEvent("rating_popup", "open_gplay_rate", starsValue("_stars_accept"));
    HideScreen();
    StartReviewFlow();
}

void RatingPopupManager::RateLater() {
    FirebaseAnalyticsManager::LogEvent("rating_popup", "open_gplay_rate", starsValue("_stars_decline"));
    HideScreen();
}

// --- the store's in-app review -------------------------------------------------------------------

void RatingPopupManager::StartReviewFlow() {
    // The failure flag is set when the request failed before the accept; no answer is pending
    // then, so waiting under a lock would never end.
    if (!onGooglePlay() || reviewRequestFailed_) {
        // Without a review to wait for, no lock: straight to the rating page.
        OpenRateLinkURL();
        return;
    }
    if (ClickLockManager* lock = ClickLockManager::Instance.get()) {
        // Any lock still held is released before its token is overwritten, since without the token
        // it could not be hidden.
        releaseLock();
        lockToken_ = lock->ShowClickLock("Hold on!", true, false, false, false, false);
    }
    // The accept and the review info can come in either order. Whichever comes second launches the
    // review: this method if the info is ready, ReviewRequestDone if the player is already
    // waiting.
    if (isAndroidReviewPromptReadyToShow)
        LaunchReview();
    else
        isWaitingToShowAndroidRatePrompt = true;
}

void RatingPopupManager::RequestAndroidInAppReviewFlow() {
    if (!onGooglePlay()) return;
    // A failure counts for one request only, so a later popup gets another try at the review.
    reviewRequestFailed_ = false;
    // The answer may come after this component is destroyed, so the callbacks carry a handle and
    // look it up again once on the main thread.
    const engine::Handle<RatingPopupManager> self(this);
    engine::PlatformServices::inAppReview().requestReviewFlow(
        [self](std::shared_ptr<engine::ReviewInfo> info, engine::ReviewErrorCode error) {
            engine::MainThreadQueue::post([self, info, error] {
                if (RatingPopupManager* m = self.get()) m->ReviewRequestDone(info, error);
            });
        });
}

void RatingPopupManager::ReviewRequestDone(std::shared_ptr<engine::ReviewInfo> info, engine::ReviewErrorCode error) {
    if (error != engine::ReviewErrorCode::NoError) {
        engine::Log::error(engine::reviewErrorName(error));
        if (isWaitingToShowAndroidRatePrompt) {
            // The player accepted and waits under the lock: release it, rate on the page.
            isWaitingToShowAndroidRatePrompt = false;
            releaseLock();
            OpenRateLinkURL();
        } else {
            // Not while the popup may still be open: the accept opens the page.
            reviewRequestFailed_ = true;
        }
        return;
    }
    androidReviewInfo = std::move(info);
    if (isWaitingToShowAndroidRatePrompt)
        LaunchReview();
    else
        isAndroidReviewPromptReadyToShow = true;
}

void RatingPopupManager::LaunchReview() {
    // Cleared before the launch, so that the answer to a later request does not launch a review
    // the player has not accepted.
    isWaitingToShowAndroidRatePrompt = false;
    const engine::Handle<RatingPopupManager> self(this);
    engine::PlatformServices::inAppReview().launchReviewFlow(androidReviewInfo, [self](engine::ReviewErrorCode error) {
        engine::MainThreadQueue::post([self, error] {
            if (RatingPopupManager* m = self.get()) m->ReviewLaunchDone(error);
        });
    });
}

void RatingPopupManager::ReviewLaunchDone(engine::ReviewErrorCode error) {
    // The info serves one launch, failed or not. It is dropped together with the ready flag, so
    // the next launch depends on a new request.
    androidReviewInfo.reset();
    isAndroidReviewPromptReadyToShow = false;
    if (error != engine::ReviewErrorCode::NoError) {
        engine::Log::error(engine::reviewErrorName(error));
        OpenRateLinkURL();
    } else {
        JarLoader::DisplayToastMessage("Thanks for your " + productName() + " feedback!");
    }
    releaseLock();
}

void RatingPopupManager::releaseLock() {
    // Zero means no lock is held, which makes repeated calls harmless. The token is cleared even
    // when the lock manager is gone.
    if (lockToken_ != 0)
        if (ClickLockManager* lock = ClickLockManager::Instance.get()) lock->HideClickLock(lockToken_);
    lockToken_ = 0;
}

// --- store links ---------------------------------------------------------------------------------

std::string RatingPopupManager::appLink() const {
    const std::string& id = engine::Application::identity().identifier;
    // An unlisted store gives an empty string, which openOrTell answers with the toast. Uptodown's
    // address comes from the scene settings, not from the identifier, and may be empty with the
    // same result.
    switch (CrossPlatformManager::GetActiveStore()) {
        case StoreKind::GooglePlay: return "https://play.google.com/store/apps/details?id=" + id;
        case StoreKind::AmazonAppStore: return "amzn://apps/android?p=" + id;
        case StoreKind::DistributionPortal:
            switch (CrossPlatformManager::GetActiveUDPStore()) {
                case UDPStore::SAMSUNGGALAXYSTORE: return "samsungapps://AppRating/" + id;
                case UDPStore::UPTODOWN: return uptodownAppUrl;
                default: return {};
            }
        default: return {};
    }
}

void RatingPopupManager::OpenRateLinkURL() {
    openOrTell(appLink(), "Search " + productName() + " on the " + storeName() +
                              " to leave a rating!\nYour ratings help us out a lot!");
}

void RatingPopupManager::OpenAppStorePage() {
    openOrTell(appLink(), "Search " + productName() + " on the " + storeName() + " to visit our game page!");
}

std::string RatingPopupManager::GetMoreGamesURL() const {
    const std::string& id = engine::Application::identity().identifier;
    switch (CrossPlatformManager::GetActiveStore()) {
        case StoreKind::GooglePlay: return googlePlayDevUrl;
        // The one address built here, from this game's identifier; the other stores use scene
        // settings.
        case StoreKind::AmazonAppStore: return "amzn://apps/android?p=" + id + "&showAll=1";
        case StoreKind::DistributionPortal:
            switch (CrossPlatformManager::GetActiveUDPStore()) {
                case UDPStore::SAMSUNGGALAXYSTORE: return samsungDevUrl;
                case UDPStore::UPTODOWN: return uptodownDevUrl;
                default: return {};
            }
        default: return {};
    }
}

void RatingPopupManager::OpenMoreGamesLink() {
    // The toast names the company instead of the product, as the player is looking for the
    // publisher's other games.
    openOrTell(GetMoreGamesURL(), "Search " + engine::Application::identity().companyName + " on the " + storeName() +
                                      " to find more of our games!");
}
