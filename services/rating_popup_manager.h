#pragma once
// RatingPopupManager: the five-star rating popup and every link from the
// game to a store: this game's rating page and store page and the
// publisher's page of more games, each chosen by the store the build targets
// (CrossPlatformManager). A store without a link, or a link the system
// refuses to open, gets a toast telling the player where to search instead.
//
// The popup: stars "1" to "5", submit once a star is chosen, skip after 5 s
// of game time. Four or five stars on a Google Play build go on to the
// store's in-app review, prepared while the popup is open; the player waits
// under a "Hold on!" click lock. Any failure of the review falls back to the
// rating page, and never leaves the lock up: a request that failed before
// the player accepted sends the accept straight to the rating page, one
// that fails while the player waits releases the lock.

#include <array>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/services/in_app_review.h"
#include "engine/ui/ui_widget.h"

class RatingPopupManager : public engine::ComponentOf<RatingPopupManager> {
public:
    static engine::Handle<RatingPopupManager> instance;

    // Scene data: the popup, its stars left to right (each object named by its
    // star count) and its two buttons.
    engine::Handle<engine::GameObject> ratingScreenObj;
    std::array<engine::Handle<engine::UIWidget>, 5> starSprites;
    engine::Handle<engine::GameObject> submitRatingButton;
    engine::Handle<engine::GameObject> skipRatingButton;

    // Scene settings: the publisher's pages (empty: not known to this build).
    std::string googlePlayDevUrl;
    std::string samsungDevUrl;
    std::string uptodownAppUrl;
    std::string uptodownDevUrl;

    bool activeRatingIsRepeat = false;
    int activeSelectedRateStars = 0;
    bool isVisible() const { return isVisible_; }

    // Review preparation (Google Play builds).
    std::shared_ptr<engine::ReviewInfo> androidReviewInfo;
    bool isAndroidReviewPromptReadyToShow = false;
    bool isWaitingToShowAndroidRatePrompt = false;

    // The popup. A popup missing from the scene is never shown (logged).
    void ShowScreen(bool isRepeat);
    void HideScreen();
    // A star's action: its object's name is its star count.
    void SetStarLevelObj(engine::GameObject* obj);
    // Stars up to the count yellow, the rest white; 0 to 5.
    void SetStarLevel(int selectedStars);
    void SubmitRating();
    // The skip button's action.
    void RateLater();
    void StartReviewFlow();
    void RequestAndroidInAppReviewFlow();

    // This game's rating page on the active store, or the search toast.
    void OpenRateLinkURL();
    // This game's page on the active store, or a search toast.
    void OpenAppStorePage();
    // The publisher's page of more games on the active store, or empty.
    std::string GetMoreGamesURL() const;
    void OpenMoreGamesLink();

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() { instance.reset(); }

private:
    void OpenRateLink();
    std::string appLink() const;
    std::string starsValue(const char* suffix) const;
    void ReviewRequestDone(std::shared_ptr<engine::ReviewInfo> info, engine::ReviewErrorCode error);
    void LaunchReview();
    void ReviewLaunchDone(engine::ReviewErrorCode error);
    void releaseLock();

    bool isVisible_ = false;
    // The last review request failed: an accept goes straight to the rating page.
    bool reviewRequestFailed_ = false;
    // The "Hold on!" lock this popup pushed, 0 for none.
    int lockToken_ = 0;
};
