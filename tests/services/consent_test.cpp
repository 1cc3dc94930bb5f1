// The advert-consent screen: its toggle and preferences section, and the
// answer it stores, at once, with or without an advertising manager.

#include "engine/core/preferences.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "services/admob_manager.h"
#include "services/personalisation_manager.h"
#include "tests/services/game_services_fixture.h"

namespace {

using PM = PersonalisationManager;

// The pointers are null until build runs, and after a restart they still refer to the previous
// scene, so build must be called first and again after each restart.
class ConsentTest : public GameServicesTest {
protected:
    PersonalisationManager* consent = nullptr;
    engine::UILabel* continueLabel = nullptr;
    engine::UILabel* manageLabel = nullptr;
    engine::UITexture* bubble = nullptr;
    engine::UITexture* continueBack = nullptr;

    // Builds a small consent screen and wires it into the manager by pointer, which is why two
    // labels can both be named "caption". The screen and its preferences section start inactive,
    // so shown() is false until a test opens the screen.
    void build(bool withAdverts) {
        engine::GameObject* managers = engine::GameObject::create("_Managers");
        if (withAdverts) managers->addComponent<AdMob_Manager>();
        consent = managers->addComponent<PersonalisationManager>();
        engine::GameObject* screen = engine::GameObject::create("AdPersonalisation_Panel");
        consent->personalisationScreen = screen;
        consent->personalisationSettings = engine::GameObject::create("preferences", screen->transform());
        bubble = engine::GameObject::create("bubble", screen->transform())->addComponent<engine::UITexture>();
        continueBack = engine::GameObject::create("btn_consent_continue", screen->transform())->addComponent<engine::UITexture>();
        continueLabel = engine::GameObject::create("caption", continueBack->transform())->addComponent<engine::UILabel>();
        manageLabel = engine::GameObject::create("caption", screen->transform())->addComponent<engine::UILabel>();
        consent->personalisationBubbleSprite = bubble;
        consent->continueButtonBackground = continueBack;
        consent->continueButtonLabel = continueLabel;
        consent->managePreferencesButtonLabel = manageLabel;
        consent->personalisationSettings->setActive(false);
        screen->setActive(false);
        // The frame runs only once the fields are set, so the manager never gets a frame with a
        // half-wired screen.
        frame();
    }
    bool shown() const { return consent->personalisationScreen->activeSelf(); }
};

}  // namespace

// The screen opens with personalisation on, so the first toggle declines and the second returns to
// the starting state.
TEST_F(ConsentTest, TheToggleAndTheSectionSwitchTheirTextsAndColours) {
    build(true);
    consent->ShowAdPersonalisationScreen();
    EXPECT_TRUE(shown());
    EXPECT_TRUE(consent->IsPersonalisationEnabled());
    consent->OnPreferenceToggled();
    EXPECT_FALSE(consent->IsPersonalisationEnabled());
    EXPECT_EQ(continueLabel->text(), "DECLINE & CONTINUE\nUNPERSONALISED");
    EXPECT_EQ(bubble->color(), consent->disabledColor);
    EXPECT_EQ(continueBack->color(), consent->disabledColor);
    consent->OnPreferenceToggled();
    EXPECT_EQ(continueLabel->text(), "CONTINUE\nPERSONALISED");
    // The bubble is compared with literal numbers, so a change of its shade fails here, while the
    // button follows whatever enabledColor holds.
    EXPECT_EQ(bubble->color(), engine::Color(0.1294f, 0.7647f, 0.0823f, 1.0f));
    EXPECT_EQ(continueBack->color(), consent->enabledColor);

    consent->OnManagePreferencesClicked();
    EXPECT_TRUE(consent->personalisationSettings->activeSelf());
    EXPECT_EQ(manageLabel->text(), "CLOSE\nPREFERENCES");
    consent->OnManagePreferencesClicked();
    EXPECT_FALSE(consent->personalisationSettings->activeSelf());
    EXPECT_EQ(manageLabel->text(), "MANAGE\nPREFERENCES");

    // This platform never asks for tracking: every answer comes at once.
    std::vector<PM::TrackingAuthStatus> answers;
    // The callback holds a reference to a local vector, so the event must not be raised after this
    // test body ends. Comparing whole vectors also proves that one request gives exactly one
    // answer.
    PM::OnAuthRequestComplete.subscribe([&answers](PM::TrackingAuthStatus s) { answers.push_back(s); });
    consent->RequestTrackingAuth();
    EXPECT_EQ(answers, std::vector<PM::TrackingAuthStatus>{PM::TrackingAuthStatus::NOT_DETERMINED});
    EXPECT_FALSE(consent->DoesSystemHandleTrackingAuth());
}

TEST_F(ConsentTest, ContinueStoresTheAnswerAtOnceAndADeclineWithdrawsAGrant) {
    struct Case {
        const char* what;
        bool withAdverts;
        bool toggleOff;
        int stored;
    } cases[] = {
        {"continue, personalised", true, false, 1},
        {"decline after an earlier grant", true, true, 0},
        {"continue with no advertising manager", false, false, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from a player who once granted, so a decline must undo it.
        engine::PlayerPrefs::setInt("personalisation_granted", 1);
        // restart keeps the store, so without this write the third case would begin with the 0
        // left by the decline in the second.
        engine::PlayerPrefs::save();
        build(c.withAdverts);
        consent->ShowAdPersonalisationScreen();
        // The toggle starts on, so one press turns it off: the second case goes from a stored 1 to
        // 0.
        if (c.toggleOff) consent->OnPreferenceToggled();
        consent->OnContinueButtonClicked();
        EXPECT_FALSE(shown()) << c.what;
        // The instance may be read only when build added the advertising manager; the case without
        // one is checked by its log line instead, and must still store 1.
        if (c.withAdverts) {
            EXPECT_EQ(AdMob_Manager::instance->isGrantedPersonalisation, c.stored == 1) << c.what;
        } else {
            EXPECT_TRUE(log().contains("PersonalisationManager: no advertising manager; personalised adverts granted"))
                << c.what;
        }
        // On disk at once: a crash now must not ask again, nor forget a decline.
        EXPECT_EQ(storedIntAfterCrash("personalisation_granted", -1), c.stored) << c.what;
        // A restart also begins a new log capture, so a line found in one case cannot come from an
        // earlier one.
        restart();
    }
}

// The panel is removed after build has wired it. Showing and hiding are both called without it,
// yet together they must log the missing screen exactly once.
TEST_F(ConsentTest, WithoutItsPanelTheScreenIsNeverShown) {
    build(true);
    consent->personalisationScreen = nullptr;
    consent->ShowAdPersonalisationScreen();
    consent->HideAdPersonalisationScreen();
    EXPECT_EQ(log().count("PersonalisationManager: no consent screen in the scene"), 1u);
}
