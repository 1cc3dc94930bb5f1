#pragma once
// Instructor: the HUD director, on the HUD template the screen manager shows
// while the player drives. It owns
//   - the three flash lines every subsystem posts player messages on (flash):
//     the newest on line 1, the one before on line 2, the one before that on
//     line 3 faded; all three go together 3.14 s of unscaled time after the
//     newest, so they also run out while the game is frozen;
//   - the race labels (lap, position, the sliding drift length), up to five
//     opponent markers over race cars close behind, and the boost gauge with
//     a trailing fill showing fuel just spent; refreshed only during a race
//     or when forced (forceCheck);
//   - the lesson hints of the first race and the objects shown only while
//     the game is paused;
//   - the lifetime odometer (distanceDriven, "distance_driven"), which gates
//     the vehicles unlocked by distance.
//
// Every widget is a reference the template sets; any may be missing (one log
// line at start names them) and is then skipped. Widget state is written
// only when it changes.

#include <array>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine
class UIFollowTarget;

class Instructor : public engine::ComponentOf<Instructor> {
public:
    // --- class-wide -------------------------------------------------------------
    static engine::Handle<Instructor> self;
    // The odometer has not been read from the store yet this run.
    static bool loadOriginalDistanceValue;
    // Game time of the last throttled odometer write.
    static float lastSaveTime;
    // A full refresh is due at the next UpdateUI.
    static bool forceTick;
    // The last flash was an opponent's "finished" message; every flash clears it.
    static bool lastWasFinishedMessage;

    // --- widgets (set on the template) ------------------------------------------------
    engine::Handle<engine::UILabel> line1, line2, line3;
    engine::Handle<engine::UILabel> lapLabel, posLabel, driftLabel, distanceLabel, NOSLabel;
    // The gauge background is also what is shown, hidden and rolled with tilt.
    engine::Handle<engine::UISprite> fuelSpriteBG, fuelSpriteReal, fuelSpriteBack;
    // By competitor id; entries 1..5 are the opponent markers.
    std::vector<engine::Handle<engine::UISprite>> markerSprites;
    std::vector<engine::Handle<UIFollowTarget>> anchorSprites;
    std::vector<engine::Handle<engine::GameObject>> hideyStuff;
    std::vector<engine::Handle<engine::GameObject>> touchOnlyObjects;
    std::vector<engine::Handle<engine::GameObject>> buttonsUI;
    // Lesson hints, each as a tilt and a touch variant.
    engine::Handle<engine::GameObject> rotateHin, rotateHint_Touch;
    engine::Handle<engine::GameObject> boostText, boostText_Touch;
    engine::Handle<engine::GameObject> boostText2, boostText2_Touch;
    engine::Handle<engine::GameObject> driftText, driftText_Touch;
    engine::Handle<engine::GameObject> driftText2, driftText2_Touch;
    // carButton1 .. carButton8, kept hidden.
    std::array<engine::Handle<engine::GameObject>, 8> carButton;
    // The frame-rate label, kept hidden.
    engine::Handle<engine::GameObject> fips;

    // --- state ---------------------------------------------------------------------------
    float displayTime = 3.14f;  // s a flash stays up
    float currentTime = 0.0f;   // s left on the flash lines
    std::string string1, string2, string3;
    engine::Vector3 lastPos;  // the player's position last frame; zero = none yet
    float lastDistance = 0.0f;
    float lastLap = -1.0f, lastPlace = -1.0f;
    bool lastDoHide = false;
    bool lastDrifting = false, lastDriftLabel = false;
    // The drift label's left anchor, as a fraction of the screen's width.
    float driftTarget = 0.0f, driftActual = 0.0f;
    float driftSpeed = 2.0f, crawlSpeed = 1.0f;  // per second, proportional
    engine::Vector3 lastDriftPos;
    float totalDriftLength = 0.0f;  // m
    float lastDriftTime = 0.0f;     // game time
    float fuelConsumptionTime = 0.0f;  // the trailing fill holds until this game time
    float exampleCounter = 0.0f;
    bool showingHideyStuff = false;

    // --- operations ------------------------------------------------------------------------
    // One player message; nothing without an instance (lastWasFinishedMessage
    // is cleared either way). An empty or blank text only pushes the older
    // lines down. `init` posts without showing or restarting the timer.
    static void flash(const std::string& text, bool init);
    // The form with an unlock flag; unlock messages get no priority.
    static void flash(const std::string& inString, bool init, bool isUnlock);
    // A full refresh at once.
    static void forceCheck();
    // Boost fuel was spent: the gauge's trailing fill holds for a second.
    void fuelConsumed(float inVal);
    void hideHideyStuff();
    void showHideyStuff();

    // Metres, lifetime; "distance_driven" is read on first use in a run.
    static float distanceDriven();
    static void setDistanceDriven(float metres);
    // Writes the odometer at most every 10 s of game time.
    static void saveDistanceDriven();
    // Writes it now (leaving play, quitting, losing focus), ahead of the store's own save.
    static void flushDistanceDriven();

    // The garage's take-this-vehicle: an unlocked vehicle (or any, with
    // continueAnyway) is selected and play begins; a locked one does nothing.
    static void tryCar(int inCar, bool continueAnyway);

    // Button targets.
    void setCar(int inVal);
    void ToggleGameButtons(bool active);
    void hideyOnClick();

    // The refresh: hide condition, flash timer, odometer, race labels, markers, gauge.
    void UpdateUI();

    Instructor();
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onApplicationFocus(bool hasFocus) override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

    static void resetStatics();

private:
    void flashStep(const std::string& text, bool init);
    bool hideCondition() const;
    void lessonHints();
    void hideAllHints();
    void updateOdometer();
    void updateDrift(bool force, bool hide);
    void updateLap(bool force, bool hide);
    void updatePosition(bool force, bool hide);
    void updateMarkers(bool hide);
    void updateGauge(bool hide);
    void reportMissingReferences() const;

    static float distance_;
};
