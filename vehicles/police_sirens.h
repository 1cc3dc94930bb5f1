#pragma once
// The light bar and siren of a police vehicle (policeSirens, one timer record
// per light, SirenTiming), and the HUD button that switches the player's
// sirens (sirenButton). The blink pattern is chosen by vehicleID (1..6); an id
// outside that range takes pattern 1 with one log line, since without a
// pattern every light would toggle every frame.

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/lens_flare.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_sprite.h"

class SirenTiming {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    float timer() const { return timer_; }
    void setTimer(float seconds) { timer_ = seconds; }

private:
    bool enabled_ = false;
    float timer_ = 0.0f;  // s until the light toggles
};

class policeSirens : public engine::ComponentOf<policeSirens> {
public:
    // The sirens of the player's vehicle; none when it has none.
    static engine::Handle<policeSirens> Instance;

    bool quibp_enabled = true;
    int vehicleID = 0;
    float brightness = 0.5f;
    std::vector<engine::Handle<engine::LensFlare>> Sirens;
    std::vector<SirenTiming> SirenTimer;
    engine::Handle<engine::AudioSource> sirenAudio;
    bool startEnabled = false;

    // The timer value of light `index` in pattern `id` (1..6).
    static float patternValue(int id, int index);

    void ToggleSirens();
    static void enableIfNotEnabledLol();

    void start() override;
    void update() override;
    void onDisable() override;

    static void resetStatics() { Instance.reset(); }

private:
    void loadTimers();
    void switchLights(bool on);
};

class sirenButton : public engine::ComponentOf<sirenButton> {
public:
    engine::Handle<engine::UISprite> spritey;

    sirenButton();
    void awake() override;
    void lateUpdate() override;
    void OnPress(bool pressed);

private:
    void onPressMessage(const engine::MessageArg& arg);
};
