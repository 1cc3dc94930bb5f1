#pragma once
// PersonalisationManager: the full-screen panel that asks whether adverts may
// be personalised. The game core shows it after the city has loaded while
// the advertising manager has no grant. One toggle (on at the start of every
// run) and one continue button: continuing with the toggle on grants
// personalised adverts, with it off declines them. Either answer is stored
// and saved at once, and a decline also withdraws an earlier grant; only a
// grant keeps the panel away in later runs.
//
// On this platform the system never asks for tracking authorisation, so the
// tracking calls answer at once.

#include <string>

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"
#include "services/service_event.h"

class PersonalisationManager : public engine::ComponentOf<PersonalisationManager> {
public:
    enum class TrackingAuthStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

    static constexpr const char* kContinuePersonalised = "CONTINUE\nPERSONALISED";
    static constexpr const char* kDeclineUnpersonalised = "DECLINE & CONTINUE\nUNPERSONALISED";
    static constexpr const char* kClosePreferences = "CLOSE\nPREFERENCES";
    static constexpr const char* kManagePreferences = "MANAGE\nPREFERENCES";

    static engine::Handle<PersonalisationManager> instance;

    // Scene data: the panel, its preferences section and the widgets coloured
    // or relabelled by the player's choices.
    engine::Handle<engine::GameObject> personalisationScreen;
    engine::Handle<engine::GameObject> personalisationSettings;
    engine::Handle<engine::UIWidget> personalisationBubbleSprite;
    engine::Handle<engine::UIWidget> continueButtonBackground;
    engine::Handle<engine::UILabel> continueButtonLabel;
    engine::Handle<engine::UILabel> managePreferencesButtonLabel;
    engine::Handle<engine::UILabel> explanationLabel;
    engine::Handle<engine::GameObject> managePreferencesButton;

    engine::Color enabledColor{0.1294f, 0.7647f, 0.0823f, 1.0f};
    engine::Color disabledColor{0.7647f, 0.1307f, 0.0823f, 1.0f};

    static ServiceEvent<TrackingAuthStatus> OnAuthRequestComplete;

    void ShowAdPersonalisationScreen();
    void HideAdPersonalisationScreen();
    bool IsPersonalisationEnabled() const { return isPersonalisationEnabled; }
    bool IsManagePreferencesOpen() const { return isManagePreferencesOpen; }

    // The panel's buttons.
    void OnContinueButtonClicked();
    void OnManagePreferencesClicked();
    void OnPreferenceToggled();
    // The system's settings page of this game (no button carries it).
    void OpenSettingsApp();

    TrackingAuthStatus GetAuthStatus() const { return TrackingAuthStatus::NOT_DETERMINED; }
    bool DoesSystemHandleTrackingAuth() const { return false; }
    void RequestTrackingAuth() { OnAuthRequestComplete.raise(TrackingAuthStatus::NOT_DETERMINED); }

    void awake() override {
        if (!instance) instance = this;
    }

    static void resetStatics() {
        instance.reset();
        OnAuthRequestComplete.clear();
    }

private:
    // The device's Android API level; 0 where there is none.
    int GetMajorDeviceVersion() const;
    void StorePersonalisation(bool granted);

    bool isManagePreferencesOpen = false;
    bool isPersonalisationEnabled = true;
};
