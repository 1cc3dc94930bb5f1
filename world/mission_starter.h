#pragma once
// MissionStarter: the mission part of the HUD. While the player drives
// freely it offers the mission of the giver it last heard from: within 80 m
// and in view a preview with the mission's four stars, "Pull over to
// begin!" and an arrow toward the giver; inside the giver's pull-over
// trigger the start prompt with "Completed: n/4". Stopping there (below
// 1 m/s for 1 s), pressing the prompt or Return starts the mission. While a
// mission runs it shows the contraband state icons or the fleeing cars'
// health bars, and the GO label after a start.
//
// Givers write the offered mission (SetCurrent) each tick while no mission
// runs; MissionManager::MissionStarted writes the started one. Nothing
// clears them: the result screen's retry must restart lastMission, not this.
//
// The offer stands only in free play: the world ticking, a player vehicle,
// no race, mission, intro or result screen.

#include <array>
#include <string>
#include <vector>

#include "engine/math/animation_curve.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class CStartPlayer;
class MissionHandler;
namespace engine {
class UILabel;
class UIProgressBar;
class UISprite;
}  // namespace engine

class MissionStarter : public engine::ComponentOf<MissionStarter> {
public:
    // Speed below which the player counts as stopped at a giver, and for how long.
    static constexpr float kStoppedSpeed = 1.0f;  // m/s
    static constexpr float kStoppedTime = 1.0f;   // s
    // The GO label's clock runs at twice game time and hides it at 5.
    static constexpr float kGoHideTime = 5.0f;

    // --- scene data -------------------------------------------------------------------
    engine::Handle<engine::GameObject> gotContraSprite, teamieGotContraSprite, otherTeamGotContraSprite,
        getContraSprite;
    engine::Handle<engine::GameObject> enemyHealthSprites, enemyHealthSprites2;
    engine::Handle<engine::UIProgressBar> enemyHealthBar, enemyHealthBar2;
    std::vector<engine::Handle<engine::GameObject>> blinkySprites;
    float xblinkySpriteBlinkSize = 1.2f;
    engine::Handle<engine::GameObject> startObject, previewObject, cancelObject;
    engine::Handle<engine::UISprite> previewSprite;
    engine::Handle<engine::UISprite> dotObject;
    engine::Handle<engine::GameObject> arrowObject;
    std::array<engine::Handle<engine::GameObject>, 4> sub_star_on, sub_star_off;
    engine::Handle<engine::UILabel> infoLabel;
    engine::AnimationCurve superPosition;
    engine::Handle<engine::UILabel> goSprite;
    engine::AnimationCurve goXCurve, goYCurve, goZCurve;
    float goTimer = -1.0f;
    bool miniRefresh = false, lastInBox = false, lastFareVisible = false;
    // Seconds the player has stood still in the pull-over trigger.
    float stoppedTime = 0.0f;

    // --- class-wide --------------------------------------------------------------------
    // The in-game offer is on: givers get markers, prompts and the pull-over start.
    static bool disableIngameInteraction;
    static engine::Handle<MissionStarter> self;
    static engine::Handle<MissionHandler> _currentMission;
    static engine::Handle<CStartPlayer> targetPerson;
    static MissionHandler* currentMisison();

    MissionStarter();
    void start() override;
    void update() override;
    void onDestroy() override;

    static void SetCurrent(CStartPlayer* giver, MissionHandler* mission);
    // "Mission Started!" and the GO label.
    void showGO();
    void hideGO();
    void buttonPressed(const std::string& text);
    void refreshUIElements() { miniRefresh = true; }
    static void checkActive(engine::GameObject* object, bool value);

    // Whether the offered mission may start now (free play, the player in
    // the giver's trigger), and starting it: MissionStarted, then GO.
    bool canStartOffered() const;
    bool startOffered();

    static void resetStatics();

private:
    bool started_ = false;
    // The prompt's press arrives from the widget's click.
    void onPromptPressed();
    bool updateIcons(MissionHandler* mission, bool evalUp);
    void updateGO(float dt);
    void updatePrompt(MissionHandler* mission, CStartPlayer* giver);
    void placePreview(CStartPlayer* giver);
    void updatePullOver(float dt);
};
