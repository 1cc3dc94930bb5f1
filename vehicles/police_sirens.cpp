/*
 * Blinks a vehicle's lens flares from one countdown per light, and lets a HUD button switch them
 * together with the siren sound. On start the countdowns are matched to the lights, and the
 * component of a vehicle not driven by the computer registers itself in the shared Instance. The
 * button and the static enabling call reach the sirens through that handle and do nothing while it
 * is empty.
 */
#include "vehicles/police_sirens.h"

#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "vehicles/motorcycle_controller.h"

engine::Handle<policeSirens> policeSirens::Instance;

// Picks the row by id and the column by the light's group: pattern 5, light 3 falls in group 1 and
// gives 0.15.
float policeSirens::patternValue(int id, int index) {
    // Lights 0 and 1, 2 to 4, 5 and later.
    const int group = index < 2 ? 0 : index < 5 ? 1 : 2;
    static const float patterns[6][3] = {
        {0.2f, 0.2f, 0.2f}, {0.15f, 0.15f, 0.15f}, {0.0f, 0.35f, 0.35f},
        {0.0f, 0.35f, 0.35f}, {0.0f, 0.15f, 0.25f}, {0.0f, 0.25f, 0.5f},
    };
    // Keeps the table read in bounds; the default vehicleID of 0 lands here too.
    if (id < 1 || id > 6) id = 1;
    return patterns[id - 1][group];
}

void policeSirens::start() {
    if (!GameManager::Instance) {
        setEnabled(false);
        return;
    }
    quibp_enabled = startEnabled;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(transform());
    if (vehicle && !vehicle->isAI) Instance = this;
    if (vehicleID < 1 || vehicleID > 6)
        engine::Log::warning("policeSirens: vehicleID " + std::to_string(vehicleID) +
                             " has no blink pattern; pattern 1 is used");
    // update() skips blinking unless both lists have the same length, and loadTimers() walks this
    // one, so it is sized first.
    SirenTimer.assign(Sirens.size(), SirenTiming());
    loadTimers();
    if (engine::AudioSource* audio = sirenAudio.get()) {
        if (GameManager::playerInGame() && startEnabled) {
            audio->playDelayed(1.0f);
        } else {
            audio->stop();
            // ToggleSirens() enables the source again before it plays.
            audio->setEnabled(false);
        }
    }
    switchLights(quibp_enabled);
}

void policeSirens::loadTimers() {
    for (size_t i = 0; i < SirenTimer.size(); ++i) {
        SirenTimer[i].setEnabled(true);
        SirenTimer[i].setTimer(patternValue(vehicleID, static_cast<int>(i)));
    }
}

// Switches the flares themselves; the blink only changes their brightness.
void policeSirens::switchLights(bool on) {
    for (const auto& light : Sirens)
        if (engine::LensFlare* flare = light.get()) flare->setEnabled(on);
}

void policeSirens::update() {
    if (!quibp_enabled || Sirens.empty() || SirenTimer.size() != Sirens.size()) return;
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < Sirens.size(); ++i) {
        SirenTiming& timing = SirenTimer[i];
        if (timing.enabled()) timing.setTimer(timing.timer() - dt);
        // Each light toggles once per cycle, so on and off take two cycles. No pattern gives an
        // earlier light a longer time than the last one, so all have toggled before the reload.
        if (timing.timer() <= 0.0f && timing.enabled()) {
            timing.setEnabled(false);
            // The last light sets the period: it restarts the cycle.
            if (i + 1 == Sirens.size()) loadTimers();
            if (engine::LensFlare* flare = Sirens[i].get()) flare->brightness = flare->brightness > 0.0f ? 0.0f : brightness;
        }
    }
}

void policeSirens::onDisable() {
    // Another vehicle's registration is left alone.
    if (Instance.get() == this) Instance.reset();
}

void policeSirens::ToggleSirens() {
    quibp_enabled = !quibp_enabled;
    switchLights(quibp_enabled);
    if (engine::AudioSource* audio = sirenAudio.get()) {
        audio->setEnabled(quibp_enabled);
        if (quibp_enabled) audio->play();
    }
}

void policeSirens::enableIfNotEnabledLol() {
    if (policeSirens* sirens = Instance.get())
        if (!sirens->quibp_enabled) sirens->ToggleSirens();
}

sirenButton::sirenButton() { onMessage("onPress", &sirenButton::onPressMessage); }

void sirenButton::awake() { spritey = getComponent<engine::UISprite>(); }

void sirenButton::onPressMessage(const engine::MessageArg& arg) { OnPress(arg.as<bool>(false)); }

void sirenButton::OnPress(bool pressed) {
    if (!pressed) return;
    if (policeSirens* sirens = policeSirens::Instance.get()) sirens->ToggleSirens();
}

void sirenButton::lateUpdate() {
    engine::UISprite* sprite = spritey.get();
    if (!sprite) return;
    const float alpha = policeSirens::Instance ? 1.0f : 0.0f;
    // Checked every frame because Instance can appear or vanish during play.
    if (sprite->alpha() != alpha) sprite->setAlpha(alpha);
}
