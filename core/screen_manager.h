#pragma once
// Moves the player between the game's places (boot hand-off, loading, garage,
// level select, play) and carries out the global menu actions, the button
// strings beginning "global_".

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Screen_Manager : public engine::ComponentOf<Screen_Manager> {
public:
    static engine::Handle<Screen_Manager> Instance;
    // The city was loaded as the stunt city (the only way it is loaded).
    static bool currentlyStunt;
    // Seconds of the intro hand-off; counted down by the physics step per
    // frame while the world is not frozen.
    static float debugTimer;

    bool firstTime = true;
    // Seconds of the countdown after play is first entered (2.8); -1 when it is
    // over or play has not begun. The level select ends it.
    float loadInFrames = -1.0f;

    Screen_Manager();

    void GotoGame();
    void GotoLoading(bool isStunt);
    void GotoMainMenu();
    void GotoGarage();
    void GotoLevelSelect(bool doControls);
    void ShowHud(bool reloadHud, bool sendCarToCam);
    // Closes the confirm-level-end dialog without leaving the level.
    void CloseLevelEnd();

    static void ProcessClick(const std::string& inString);
    void buttonPressed(const std::string& inString);

    void awake() override;
    void update() override;

    static void resetStatics();

private:
    void openLevelSelect() { GotoLevelSelect(false); }
    engine::Routine showSkyAtEndOfFrame();
};
