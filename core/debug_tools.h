#pragma once
// The testers' debug panel and its helpers: DebugMenu opens the panel after
// repeated presses of the garage title; DebugHandler answers the panel's
// buttons; ClearSettings and DebugClear wipe every stored preference and quit
// (at once, or 5 s of real time after the click, so a paused game quits
// too); HUDFPS shows the frame rate; DontDestroyOnLoad keeps its object
// across scene loads.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"

class DebugMenu : public engine::ComponentOf<DebugMenu> {
public:
    // The debug panel.
    engine::Handle<engine::GameObject> debugGo;
    // Presses so far; never reset.
    int currentPress = 0;

    DebugMenu();
    void start() override;
    // Once the presses exceed the build's count, every further one shows the panel.
    void PressDebug();
    void HideDebug();

private:
    int pressCount_ = 0;
};

class DebugHandler : public engine::ComponentOf<DebugHandler> {
public:
    DebugHandler();
    // "clear_settings", "unlock_all", "add_distance", "sub_distance".
    void buttonPressed(const std::string& inString);
};

// The wipe switch: once set, the next frame wipes the store and quits.
class ClearSettings : public engine::ComponentOf<ClearSettings> {
public:
    static bool forceClear;
    void update() override;
    static void resetStatics() { forceClear = false; }
};

// Shared by both wipes: the console shown over hidden cameras, then the store
// wiped for good (nothing written afterwards reaches the disk).
void wipeStoredProgress();

// "Wipe and quit": wipes, removes the UI panels and quits 5 s later.
class DebugClear : public engine::ComponentOf<DebugClear> {
public:
    static constexpr float kCountdownStart = 4.0f;
    // -1 while no countdown runs.
    float ticking = -1.0f;

    DebugClear();
    void OnClick();
};

// Counts real time down to the quit on an object of its own that survives
// scene loads, so neither the pause nor a closed panel can stop it.
class QuitCountdown : public engine::ComponentOf<QuitCountdown> {
public:
    // Seconds left, counted down to -1.
    float ticking = DebugClear::kCountdownStart;
    void update() override;
};

class HUDFPS : public engine::ComponentOf<HUDFPS> {
public:
    float updateInterval = 0.5f;
    // Count physics steps instead of frames.
    bool fixedMode = false;
    int maxLength = 5;
    // Newest first.
    std::vector<std::string> vals;

    void start() override;
    void update() override;
    void fixedUpdate() override;

private:
    void step(float dt);
    engine::Handle<engine::UILabel> label_;
    float timeLeft_ = 0.0f;
    float accum_ = 0.0f;
    int frames_ = 0;
};

class DontDestroyOnLoad : public engine::ComponentOf<DontDestroyOnLoad> {
public:
    void awake() override { engine::Object::dontDestroyOnLoad(gameObject()); }
};
