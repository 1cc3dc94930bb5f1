// The rating popup: stars and buttons, where a submitted rating leads on each
// store, and the in-app review's failures, which must never strand the
// player under the "Hold on!" lock.

#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/services/in_app_review.h"
#include "engine/services/platform_services.h"
#include "engine/services/toasts.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_texture.h"
#include "services/click_lock_manager.h"
#include "services/cross_platform_manager.h"
#include "services/firebase_manager.h"
#include "services/rating_popup_manager.h"
#include "tests/services/game_services_fixture.h"

using engine::ReviewErrorCode;

namespace {

// Green is 235/255 and blue 4/255, written out to float precision because the star colours are
// compared with this value directly.
const engine::Color kYellow(1.0f, 0.92156863f, 0.015686275f, 1.0f);

// Each test calls start() first, since the pointers are null until then. After restart() they
// belong to the previous world, and another start() has to set them again.
class RatingPopupTest : public GameServicesTest {
protected:
    RatingPopupManager* rating = nullptr;
    ClickLockManager* lock = nullptr;
    engine::ScriptedInAppReview* review = nullptr;
    engine::GameObject* popup = nullptr;
    // A member of the fixture, so restart() does not empty it; a test that runs several cases
    // clears it before each.
    std::vector<std::string> toasts;

    // The managers as the boot scene has them, for a build targeting `store`.
    void start(AndroidStore store) {
        auto r = std::make_unique<engine::ScriptedInAppReview>();
        // Ownership moves to the platform services below, so the plain pointer is taken first; the
        // tests script results and count calls through it.
        review = r.get();
        // With a manual clock a store answer comes due only when a test advances it, so a test can
        // act while a request or launch is still pending.
        review->callbackThread().setManualClock(true);
        engine::PlatformServices::setInAppReview(std::move(r));
        engine::PlatformServices::urlOpener().setAllowedHosts({"play.google.com"});
        engine::Toasts::setPresenter([this](const std::string& text, float) { toasts.push_back(text); });

        engine::GameObject* managers = engine::GameObject::create("_Managers");
        managers->addComponent<FirebaseManager>();
        managers->addComponent<CrossPlatformManager>(store);
        rating = managers->addComponent<RatingPopupManager>();
        lock = managers->addComponent<ClickLockManager>();
        lock->container = engine::GameObject::create("ClickLock_Panel");
        lock->container->setActive(false);

        popup = engine::GameObject::create("RatingPopup_Panel");
        // The object's name is the rating it stands for, and SetStarLevelObj reads it: index 0
        // holds star "1", index 4 holds star "5".
        for (int i = 0; i < 5; ++i) {
            engine::GameObject* star = engine::GameObject::create(std::to_string(i + 1), popup->transform());
            rating->starSprites[size_t(i)] = star->addComponent<engine::UITexture>();
            star->addComponent<engine::UIButton>();
        }
        rating->submitRatingButton = engine::GameObject::create("btn_rate_submit", popup->transform());
        rating->skipRatingButton = engine::GameObject::create("btn_rate_later", popup->transform());
        rating->submitRatingButton->setActive(false);
        rating->skipRatingButton->setActive(false);
        // The panel, stars and buttons are all linked and hidden before the first frame runs, so
        // the manager never gets a frame with half its links.
        rating->ratingScreenObj = popup;
        popup->setActive(false);
        frame();
        // The analytics check is finished by hand once the managers have had a frame. Two more
        // frames pass before a test acts, so that its events are recorded.
        analytics().finishDependencyCheck();
        frames(2);
    }

    // The store's answers (request, then launch) come due, and reach the game.
    void storeAnswers() {
        // Advancing by zero releases only answers that are already due; one delayed by 1000 ms
        // needs its own advance first. The wait lets the callback thread finish, and the frame
        // then hands the result to the game.
        review->callbackThread().advance(std::chrono::milliseconds(0));
        review->callbackThread().waitIdle();
        frame();
    }

    // Takes the path of a player's tap: choose the star, then submit. The star must be 1 to 5,
    // because the child is looked up by name and used without a null check.
    void rate(int stars) {
        rating->SetStarLevelObj(popup->transform()->find(std::to_string(stars))->gameObject());
        rating->SubmitRating();
    }

    // Flattens the events to "name=value" strings in the order they were logged, so a test can
    // compare the whole sequence. A parameter that is not a string would make std::get throw.
    std::vector<std::string> ratingEvents() {
        std::vector<std::string> out;
        for (const auto& e : analytics().events())
            if (e.name == "rating_popup")
                for (const auto& p : e.parameters) out.push_back(p.name + "=" + std::get<std::string>(p.value));
        return out;
    }

    std::string rateLink() const {
        return "https://play.google.com/store/apps/details?id=" + engine::Application::identity().identifier;
    }
    // Holds only addresses that were really opened; a refused one shows up in the log instead.
    std::vector<std::string> opened() const { return engine::PlatformServices::urlOpener().opened(); }
};

}  // namespace

TEST_F(RatingPopupTest, StarsColourUpToTheChoiceAndTheButtonsComeWhenTheyMay) {
    start(AndroidStore::GooglePlay);
    rating->ShowScreen(false);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(rating->isVisible());
    EXPECT_FALSE(rating->submitRatingButton->activeSelf());

    rating->SetStarLevelObj(popup->transform()->find("5")->gameObject());
    EXPECT_TRUE(rating->submitRatingButton->activeSelf());
    // Going down from 5 to 2 proves that stars 3 to 5 turn white again, which a first choice of 2
    // would not show.
    rating->SetStarLevelObj(popup->transform()->find("2")->gameObject());
    for (int i = 0; i < 5; ++i) {
        engine::UIWidget* star = rating->starSprites[size_t(i)].get();
        const engine::Color want = i < 2 ? kYellow : engine::Color::white;
        EXPECT_EQ(star->color(), want) << "star " << i + 1;
        // The button keeps colours of its own for its states, so they must follow the star's
        // colour or a hover would bring the old one back.
        EXPECT_EQ(star->getComponent<engine::UIButton>()->defaultColor(), want) << "star " << i + 1;
        EXPECT_EQ(star->getComponent<engine::UIButton>()->hover, want) << "star " << i + 1;
    }
    EXPECT_EQ(rating->activeSelectedRateStars, 2);

    // Anything but a star from 1 to 5 is refused; a count is kept within 0 to 5.
    rating->SetStarLevelObj(engine::GameObject::create("6"));
    // This name is no number at all, while "6" is one but out of range. Both are refused with a
    // log line, and the earlier choice of 2 stands.
    rating->SetStarLevelObj(engine::GameObject::create("btn_rate_submit"));
    EXPECT_EQ(rating->activeSelectedRateStars, 2);
    EXPECT_EQ(log().count("is not a star from 1 to 5; ignored"), 2u);
    // A direct count is clamped instead of refused: 9 becomes 5 and -3 becomes 0. At 0 nothing is
    // chosen, so the submit button hides again.
    rating->SetStarLevel(9);
    EXPECT_EQ(rating->activeSelectedRateStars, 5);
    rating->SetStarLevel(-3);
    EXPECT_EQ(rating->activeSelectedRateStars, 0);
    EXPECT_FALSE(rating->submitRatingButton->activeSelf());

    // The skip after 5 s of game time, and it declines.
    for (int i = 0; i < 290; ++i) frame();
    // No frame has run since the popup opened, so 290 frames are about 4.8 s and the 20 that
    // follow make about 5.2 s, either side of the 5 s wait.
    EXPECT_FALSE(rating->skipRatingButton->activeSelf());
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(rating->skipRatingButton->activeSelf());
    rating->SetStarLevel(1);
    rating->RateLater();
    EXPECT_FALSE(popup->activeSelf());
    // Declining logs the chosen star count but no rating_submit event, which belongs to
    // SubmitRating alone.
    EXPECT_EQ(ratingEvents(), std::vector<std::string>{"open_gplay_rate=1_stars_decline"});
}

TEST_F(RatingPopupTest, ASubmittedRatingLeadsWhereTheStoreAllows) {
    struct Case {
        const char* what;
        AndroidStore store;
        int stars;
        std::vector<std::string> events;
        std::vector<std::string> toasts;
        std::vector<std::string> opened;
    } cases[] = {
        {"three stars", AndroidStore::GooglePlay, 3, {"rating_submit=3_stars"}, {"Rating submitted successfully!"}, {}},
        {"four stars on Google Play: the in-app review", AndroidStore::GooglePlay, 4,
         {"rating_submit=4_stars", "open_gplay_rate=4_stars_accept"}, {"Thanks for your City Drive feedback!"}, {}},
        // The desktop opens no "amzn://" address: the player is told where to rate instead.
        {"four stars on Amazon: its rating link at once", AndroidStore::AmazonAppStore, 4,
         {"rating_submit=4_stars", "open_gplay_rate=4_stars_accept"},
         {"Search City Drive on the Amazon App Store to leave a rating!\nYour ratings help us out a lot!"}, {}},
    };
    for (const Case& c : cases) {
        restart();
        toasts.clear();
        start(c.store);
        rating->ShowScreen(false);
        // Lets the review request be answered before the player rates, so accepting can go
        // straight to the launch.
        storeAnswers();
        rate(c.stars);
        EXPECT_FALSE(popup->activeSelf()) << c.what;
        if (c.store == AndroidStore::GooglePlay && c.stars > 3) {
            // The store's review runs under the lock; its end releases it.
            EXPECT_TRUE(lock->container->activeSelf()) << c.what;
            EXPECT_EQ(lock->activeClickLocks().back().centerTextString, "Hold on!") << c.what;
            // This second round delivers the launch's answer. Without it the lock would still be
            // up at the count of zero below.
            storeAnswers();
            EXPECT_EQ(review->launchCalls(), 1) << c.what;
        }
        if (c.store == AndroidStore::AmazonAppStore) {
            EXPECT_TRUE(log().contains("Refused to open URL \"amzn://apps/android?p=com.tamber.citydrive\"")) << c.what;
        }
        EXPECT_EQ(ratingEvents(), c.events) << c.what;
        EXPECT_EQ(toasts, c.toasts) << c.what;
        EXPECT_EQ(opened(), c.opened) << c.what;
        EXPECT_EQ(lock->activeClickLockCount(), 0) << c.what;
    }
    // The manager here is the one from the last case, so this link depends on the Amazon case
    // staying at the end of the table.
    EXPECT_EQ(rating->GetMoreGamesURL(), "amzn://apps/android?p=com.tamber.citydrive&showAll=1");
}

TEST_F(RatingPopupTest, AReviewThatFailsNeverLeavesThePlayerUnderTheLock) {
    // The request fails while the popup is open: nothing opens over it; the
    // accept then goes straight to the rating page, with no lock.
    start(AndroidStore::GooglePlay);
    // Set before the popup is shown, because showing it is what leads to the request.
    review->setRequestResult(ReviewErrorCode::PlayStoreNotFound);
    // Passing true marks a repeat showing, which puts "repeat_" in front of the star count in both
    // events below.
    rating->ShowScreen(true);
    storeAnswers();
    EXPECT_TRUE(log().contains("PlayStoreNotFound"));
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(popup->activeSelf());
    rate(5);
    EXPECT_EQ(opened(), std::vector<std::string>{rateLink()});
    EXPECT_EQ(lock->activeClickLockCount(), 0);
    EXPECT_EQ(ratingEvents(), (std::vector<std::string>{"rating_submit=repeat_5_stars",
                                                        "open_gplay_rate=repeat_5_stars_accept"}));

    // The player accepts before the request answers; it fails: the lock goes,
    // the rating page opens.
    restart();
    start(AndroidStore::GooglePlay);
    review->setRequestResult(ReviewErrorCode::ErrorRequestingFlow, std::chrono::milliseconds(1000));
    rating->ShowScreen(false);
    // No storeAnswers() comes before this, so the request is still pending for 1000 ms and the
    // accept has to wait under the lock.
    rate(4);
    EXPECT_TRUE(rating->isWaitingToShowAndroidRatePrompt);
    EXPECT_EQ(lock->activeClickLockCount(), 1);
    // Makes the delayed failure due; storeAnswers() then waits for the callback and runs the frame
    // in which the game handles it.
    review->callbackThread().advance(std::chrono::milliseconds(1000));
    storeAnswers();
    EXPECT_EQ(lock->activeClickLockCount(), 0);
    EXPECT_EQ(opened(), std::vector<std::string>{rateLink()});

    // The launch fails: the rating page, and the lock goes. Another lock
    // pushed meanwhile stays: the review only removes its own.
    restart();
    start(AndroidStore::GooglePlay);
    // Only the launch is scripted to fail. The request succeeds at once, so the accept below
    // reaches the launch and waits there.
    review->setLaunchResult(ReviewErrorCode::ErrorLaunchingFlow, std::chrono::milliseconds(1000));
    rating->ShowScreen(false);
    storeAnswers();
    rate(4);
    // Pushed after the review's own lock, so it is the newest. A review that simply removed the
    // latest lock would take this one and leave its own behind.
    lock->ShowClickLock("Someone else's wait");
    review->callbackThread().advance(std::chrono::milliseconds(1000));
    storeAnswers();
    EXPECT_TRUE(log().contains("ErrorLaunchingFlow"));
    EXPECT_EQ(opened(), std::vector<std::string>{rateLink()});
    // An ASSERT, because the next line indexes the first lock and must not run on an empty list.
    ASSERT_EQ(lock->activeClickLockCount(), 1);
    EXPECT_EQ(lock->activeClickLocks()[0].centerTextString, "Someone else's wait");
}

TEST_F(RatingPopupTest, WithoutAPopupInTheSceneNothingWaitsBehindIt) {
    start(AndroidStore::GooglePlay);
    // Cleared after start(), which links the popup. With nothing to show, ShowScreen must not ask
    // the store for a review either, hence the request count of zero.
    rating->ratingScreenObj = nullptr;
    rating->ShowScreen(false);
    EXPECT_FALSE(rating->isVisible());
    EXPECT_EQ(review->requestCalls(), 0);
    EXPECT_TRUE(log().contains("RatingPopupManager: no rating popup in the scene"));
}
