#pragma once
// MissionHandler: one mission placed in the city. Its object carries named
// children: the giver ("personpoint", a CStartPlayer), the end point
// ("endpoint"), the start point ("startpoint"), the passenger figure
// ("carperson") and the trigger group ("sub_triggers"). Two kinds, by
// chaseMode: a chase (ram the one or two fleeing cars of the other team
// until their health runs out) and a contraband race between the player's
// team and the police over P pickups (mission_handler_contraband.cpp).
//
// Lifecycle: the scene set-up at start hides the mission's parts; the first
// late frame step in which the game ticks with a registry and a minimap
// registers it (MissionManager) and stops its frame steps. A run is
// MissionManager::MissionStarted -> setupChase -> begin, then the intro's
// play button moves it to state_get_contraband, and end() closes it.
//
// Stars: 1 completed, 2 Time bonus (allotedTime), 3 No-Damage bonus (no
// flip from 5 s after the start), 4 Safety bonus (no civilian hit, the
// other team not first). They are stored under "mission_" + myName as the
// exact set held (CompletionTypes, 0..8) and a held star is never lost: a
// cancelled or failed run rewrites what was held.
//
// A mission whose scene data cannot run (no giver, no targets, no pickup
// places, fewer drop-offs than pickups, a chase without other-team starts,
// no player start) says "MissionHandler <name>: " + why once and is never
// registered or started.

#include <array>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class CStartPlayer;
class MissionTarget;
class Motorcycle_Controller;
namespace engine {
class Collider;
class Collision;
class Transform;
}  // namespace engine

class MissionHandler : public engine::ComponentOf<MissionHandler> {
public:
    enum class MissionState {
        state_disabled = 0,
        state_intro = 1,
        state_ended = 2,
        state_get_contraband = 3,
        state_got_contraband = 4,
        state_delivered = 5,  // no rule sets it
    };

    // The stored completion: the exact set of stars held. 0..5 keep their
    // first meaning; 6..8 are the sets with the Safety star that 0..5 lack.
    enum class CompletionTypes {
        NoStars = 0,      // none
        OneStar = 1,      // 1
        TwoStar = 2,      // 1, 2
        OtherTwoStar = 3, // 1, 3
        ThreeStar = 4,    // 1, 2, 3
        FourStar = 5,     // 1, 2, 3, 4
        SafeOneStar = 6,  // 1, 4
        SafeTwoStar = 7,  // 1, 2, 4
        SafeOtherTwoStar = 8,  // 1, 3, 4
    };
    static constexpr int kCompletionTypes = 9;
    using Stars = std::array<bool, 4>;
    // [held now, held when the run began, earned in this run].
    using StarStates = std::array<Stars, 3>;

    // The star set a completion stands for; false (and no stars) for a value
    // outside 0..8.
    static bool starsForCompletion(int completion, Stars& stars);
    static CompletionTypes completionForStars(const Stars& stars);

    // Seconds after the start during which flips cost nothing (the start's
    // own restore counts as one).
    static constexpr float kFlipGrace = 5.0f;
    // Health lost per m/s of ramming speed.
    static constexpr float kBikeRamDamage = 0.064f, kCarRamDamage = 0.024f;

    // --- scene data -----------------------------------------------------------------
    std::string missionTitle = "Training";
    std::string missionText = " 2 bikes just hit the diamond store ";
    int missionNumber = 0;
    bool playBell = false;
    std::string myName = "unset";
    float allotedTime = 100.0f;  // s for the Time bonus
    bool chaseMode = true;
    int levelPrize = 1000;  // paid by the result screen for a run that ended
    std::vector<engine::Handle<engine::GameObject>> starts_friendly;  // [0]: the player's vehicle
    std::vector<engine::Handle<engine::GameObject>> starts_other;
    std::vector<engine::Handle<engine::GameObject>> pickup_locations;  // also the chase waypoints
    std::vector<engine::Handle<engine::GameObject>> dropoffs_friendly, dropoffs_others;
    engine::Handle<MissionTarget> playerTarget, aiTarget;
    engine::Handle<engine::GameObject> dummy_contra, dummy_dropoff_friendly, dummy_dropoff_other;
    engine::Handle<engine::GameObject> camPosTarget;
    bool introFixedCamera = false;

    // --- run-time -----------------------------------------------------------------------
    float lastStateChangeTime = 0.0f, lastSnagTime = 0.0f;
    float _startTime = 0.0f;
    int numWins = 0, playerScore = 0, enemyScore = 0;
    std::vector<engine::Handle<Motorcycle_Controller>> friendlies, others;
    engine::Handle<Motorcycle_Controller> temp_bearer;
    bool registered = false;
    engine::Handle<engine::GameObject> endObject, playerStartObject, carPerson;
    engine::Handle<CStartPlayer> person;
    engine::Handle<engine::GameObject> subTriggers;
    bool hasCachedEndPoints = false;
    engine::Vector3 cachedEndPos, cachedEndEulers;
    int lastMarkerId = -1;
    Stars stars{}, starsStart{}, starsEnd{};
    bool carArrivedLate = false, carGotFlipped = false, othersFinishedFirst = false, carEnteredFinish = false;
    float preFinishTime = 0.0f;
    // How the last run ended (the result screen reads it).
    bool lastRunFailed = false;
    // Why the scene data cannot run; empty when it can.
    std::string setupProblem;

    // Class-wide team names, in their colours.
    static const std::string& playerTeamName();
    static const std::string& otherTeamName();

    // --- engine steps ---------------------------------------------------------------------
    void start() override;
    void lateUpdate() override;
    void onTriggerEnter(engine::Collider* other) override;

    // --- registry -------------------------------------------------------------------------
    void init() { addMarker(); }
    void addMarker();
    void addOtherMarker(bool justUpdate);
    // Loads the held stars from the stored completion and counts them.
    int getMarkerSprite();
    int numStars();
    void setNumStars(int value);
    CompletionTypes currentCompletion();
    void setCurrentCompletion(CompletionTypes value);
    StarStates getStarStates() const { return {stars, starsStart, starsEnd}; }

    MissionState currentState() const { return _currentState; }
    // Also stamps lastStateChangeTime.
    void setCurrentState(MissionState state);
    bool underWay() const {
        return _currentState == MissionState::state_get_contraband || _currentState == MissionState::state_got_contraband;
    }
    void refreshStart();

    // --- the run -----------------------------------------------------------------------------
    // Whether the scene data can run (setupProblem says why not).
    bool canRun() const { return setupProblem.empty(); }
    void setupChase(bool isRetry);
    void begin();
    void end(bool wasCancelled) { end(wasCancelled, false); }
    // failed: the other team won; nothing earned, the stored value kept.
    void end(bool wasCancelled, bool failed);
    void deSpawn();
    void spawnStuff(bool isRetry);
    Motorcycle_Controller* spawnVehicle(bool isFriendly);
    void updateMarkers();
    void updateTargets();
    void repatriateSubs();

    Motorcycle_Controller* getFirstAICar() const;
    Motorcycle_Controller* getSecondAICar() const;
    // Pickup place inPoint modulo their number; none without any.
    engine::Transform* getChaseWaypoint(int inPoint) const;
    // allotedTime less the time since the start, at least 0; below 0 the
    // Time bonus is lost.
    float getTimeLeft();
    int modWins() const;
    int maxScore() const { return static_cast<int>(dropoffs_friendly.size()); }
    Motorcycle_Controller* bearer() const;
    // Pickup places: the winning score and the modulus of the place index.
    int pickupCount() const { return static_cast<int>(pickup_locations.size()); }

    // --- events --------------------------------------------------------------------------------
    bool notifyHit(Motorcycle_Controller* ownController, const engine::Collision& inCollision);
    void notifyFlip();
    void notifyDamage();
    void notifyBigJump();
    void notifyHello();
    void notifyTimeRanOut();
    void notifyOthersFinishedFirst();
    void notifyHitTraffic() { notifyOthersFinishedFirst(); }
    // Contraband: pickup, steal, recovery and delivery (mission_handler_contraband.cpp).
    void teamHitTarget(MissionTarget* target, Motorcycle_Controller* vehicle);
    // The end point (or a trigger of the mission object) was entered.
    void endPointEntered(engine::Collider* collider);

private:
    MissionState _currentState = MissionState::state_disabled;
    int _numStars = 0;
    bool _numStarsDirty = true;
    CompletionTypes completionCache = CompletionTypes::NoStars;
    bool completionDirty = true;
    // The messages of each bonus loss show once per run.
    bool flipMessageShown_ = false, safetyMessageShown_ = false;
    bool reportedBadCompletion_ = false;

    void findChildren();
    void hideParts();
    void checkSetup();
    void setGiverBodies(bool visible);
    void scoreDelivery(bool playerTeamScored);
    void finish(bool failed);
};
