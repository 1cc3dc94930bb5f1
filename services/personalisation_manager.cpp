/*
 * Runs the consent panel for personalised adverts and records the player's answer. The toggle
 * changes only a flag in memory and the look of the panel; the choice is stored when the continue
 * button passes that flag to StorePersonalisation. Scene references may be unset, so each is
 * tested before use.
 */
#include "services/personalisation_manager.h"

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "services/admob_manager.h"
#include "services/jar_loader.h"

engine::Handle<PersonalisationManager> PersonalisationManager::instance;
ServiceEvent<PersonalisationManager::TrackingAuthStatus> PersonalisationManager::OnAuthRequestComplete;

void PersonalisationManager::ShowAdPersonalisationScreen() {
    // Logged because the player would otherwise go unasked with no trace; hiding a missing screen
    // needs no such warning.
    if (!personalisationScreen) {
        engine::Log::warning("PersonalisationManager: no consent screen in the scene");
        return;
    }
    personalisationScreen->setActive(true);
}

void PersonalisationManager::HideAdPersonalisationScreen() {
    if (personalisationScreen) personalisationScreen->setActive(false);
}

// The flag flips first, so colour and label show the new state: from enabled, one press gives
// disabledColor and the decline text. Missing widgets are skipped, but the flag still changes.
void PersonalisationManager::OnPreferenceToggled() {
    isPersonalisationEnabled = !isPersonalisationEnabled;
    const engine::Color color = isPersonalisationEnabled ? enabledColor : disabledColor;
    if (personalisationBubbleSprite) personalisationBubbleSprite->setColor(color);
    if (continueButtonBackground) continueButtonBackground->setColor(color);
    if (continueButtonLabel)
        continueButtonLabel->setText(isPersonalisationEnabled ? kContinuePersonalised : kDeclineUnpersonalised);
}

// Folds the settings section in or out; the consent flag is untouched.
void PersonalisationManager::OnManagePreferencesClicked() {
    isManagePreferencesOpen = !isManagePreferencesOpen;
    if (personalisationSettings) personalisationSettings->setActive(isManagePreferencesOpen);
    if (managePreferencesButtonLabel)
        managePreferencesButtonLabel->setText(isManagePreferencesOpen ? kClosePreferences : kManagePreferences);
}

void PersonalisationManager::OnContinueButtonClicked() {
    HideAdPersonalisationScreen();
    // No tracking prompt on this platform: the answer is the toggle. A
    // decline is stored as well, so an earlier grant cannot outlive it; the
    // panel still returns next run, as only a grant keeps it away.
    StorePersonalisation(isPersonalisationEnabled);
}

// With an advertising manager present the answer goes to it alone, and the early return skips the
// direct write below.
void PersonalisationManager::StorePersonalisation(bool granted) {
    if (AdMob_Manager* adverts = AdMob_Manager::instance.get()) {
        adverts->SetPersonalisationGranted(granted);
        return;
    }
    engine::PlayerPrefs::setInt("personalisation_granted", granted ? 1 : 0);
    // Saved at once, since no manager has taken the answer and the store holds its only lasting
    // copy.
    engine::PlayerPrefs::save();
    engine::Log::warning(std::string("PersonalisationManager: no advertising manager; personalised adverts ") +
                         (granted ? "granted" : "declined") + " in the store only");
}

// Does nothing without a plugin, as OpenSettingApp has no fallback.
void PersonalisationManager::OpenSettingsApp() { JarLoader::OpenSettingApp(); }

int PersonalisationManager::GetMajorDeviceVersion() const { return 0; }
