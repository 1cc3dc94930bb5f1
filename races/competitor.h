#pragma once
// Competitor: the race component of one race car, added by the track when it
// spawns the racers (Motorcycle_Controller::makeCompetitor), never placed in
// a scene. Racer 0 is the player's vehicle, 1..5 the opponents.
//
// Every racer keeps its progress along the track's waypoints (progress
// number = lap × L + waypoint index, L the track's highest waypoint index),
// registers its travelled distance with the director every physics step,
// notices its own finish and reports crashes. The computer drives the
// opponents always and the player's car during the intro and after its
// finish (competitor_driving.cpp); opponents are rubber-banded to the player,
// and the player's racer stages crash cinematics, restore blinking, takedown
// slow motion and the lessons of the first race (competitor_effects.cpp);
// lost or stuck racers are put back on the track (competitor_recovery.cpp).
//
// It ticks while the director has a last race (RaceManager::lastRace), also
// behind the result screen; the pause and the quit dialog stop it through the
// time scale. Physics step, in order: steering limits, nearPlayer,
// doControls, updateFlasing, updateCinematic, updateOffset,
// calculatePositionAndElasticity, updateUnstick, the far opponent's sound and
// wheels, the distance registered, timeSinceUntick. Frame: dumpPeakVelocity,
// then for the player's racer updateSlowTime and updateTutorial.
//
// Per-step work allocates nothing except the finish messages.
// Timers hold -1 while off.

#include <array>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "races/race_waypoint.h"

class CarHud;
class CObject;
class Motorcycle_Controller;
class VehicleAudio;
namespace engine {
class Collider;
class Renderer;
}

class Competitor : public engine::ComponentOf<Competitor> {
public:
    static constexpr int kSlots = 6;

    // --- identity and progress ----------------------------------------------------------
    int myID = 0;
    int myCharacter = 0;
    engine::Handle<Motorcycle_Controller> myController;
    engine::Handle<CarHud> myHud;
    int currentID = -1;
    int targetID = 0;
    engine::Handle<RaceWaypoint> currentWaypoint, nextWaypoint, futureWaypoint;
    float m_SteeringErrorFactor = 0.25f;
    bool m_finishedRace = false;
    bool m_AIEnabled = false;
    float originalMotorPerformance = 0.0f;
    bool racingModified = false;
    float percentFinished = 0.0f;
    static float playerPercentFinished;

    // --- driving (competitor_driving.cpp) ---------------------------------------------------
    float WantedAngle = 0.0f;  // turns, positive right
    float WantedSpeed = 0.0f;
    float WantedHandbrake = 0.0f;
    float WantedBrake = 0.0f;
    bool obstacleLeft = false, obstacleRight = false, obstacleFrontLeft = false, obstacleFrontRight = false,
         obstacleFront = false, obstacleBehindLeft = false, obstacleBehindRight = false, obstacleBehind = false;
    bool itsPlayer = false;
    bool nav_sideVehicleIsAhead = false;
    bool nav_leftTurnIsForPickup = false, nav_rightTurnIsForPickup = false;
    bool nav_isAvoiding = false, nav_lastAvoiding = false;
    int ffc = 0;
    engine::Vector3 lastPosition;
    bool isReversing = false;
    float reverseTime = -1.0f;
    float timeSinceReverse = -1.0f;
    float noMoveTime = 0.0f;
    engine::Vector3 lastNoMovePosition;
    float lastRestoredTime = -1.0f;
    bool doneIntroBoost = false;
    bool switchedPlayerControls = false;
    engine::Handle<CObject> myReservedObject;
    bool nearPlayer = true;
    std::vector<engine::Handle<engine::Renderer>> hideyBits;
    engine::Handle<VehicleAudio> vehicleAudio;
    // The player's racer's view of racer k in entry k: turns, squared metres, transform.
    std::array<float, kSlots> cachedVehicleAngles{};
    std::array<float, kSlots> cachedVehicleDistances{};
    std::array<engine::Handle<engine::Transform>, kSlots> cachedVehicleTransforms;
    float m_AI_avoidance_check_forward_distance = 6.0f;  // F, m
    float m_AI_avoidance_check_side_distance = 5.0f;     // S, m
    float m_AI_bonus_check_radius = 24.0f;
    float m_AI_bonus_check_side_distance = 7.0f;

    // --- recovery (competitor_recovery.cpp) -----------------------------------------------
    bool isUnsticking = false;
    float unstickDropTime = 0.0f;
    engine::Handle<RaceWaypoint> unstickRestorationPoint;
    engine::Vector3 angles_placed_for_chain;
    float timeSinceUntick = 0.0f;
    float m_UnstickHeight = 2.0f;
    engine::Vector3 lastSafeVelocity, lastSafeAngular, lastSafePosition;
    engine::Quaternion lastSafeRotation;

    // --- rubber band, cinematics, slow motion, lessons (competitor_effects.cpp) ----------------
    float myOffset = 0.0f;
    int raceType = 0;
    float lastOffsetUpdateTime = -1.0f;
    float elastic_AI_multiplier = 1.0f;
    float cinematicTimer = -1.0f;
    float flashTimer = -1.0f;
    std::vector<engine::Handle<engine::Renderer>> flashCache;
    bool showRenderers = true;
    bool isSlowing = false, isReturning = false;
    bool wasTakedown = false;
    float timeScale = 1.0f, timeTarg = 1.0f;
    float timeSinceLastTutorial = 0.0f;
    float curWaiter = 0.0f;
    float brakingFrameCount1 = 0.0f, brakingFrameCount2 = 0.0f;

    Competitor();

    // --- state read by others -------------------------------------------------------------------
    bool isFlashing() const { return flashTimer > -1.0f; }
    bool doingCinematic() const { return cinematicTimer > -1.0f; }
    bool doingTimeeffects() const { return isSlowing || isReturning; }
    bool doingTakedown() const { return wasTakedown && doingTimeeffects(); }
    bool doShowMarkers() const;
    int currentLap() const;
    bool isPlayerVehicle() const;

    // --- progress ---------------------------------------------------------------------------------
    void init(int inID, int inCharacter);
    void findNextWaypoint(bool isInitialising, bool inRecalcCurrentIndex);
    void setWaypoint(int inIndex, float errorFactor, RaceWaypoint::WaypointLocation locType);
    void recalcFutureWaypoint(int id, float errorFactor, RaceWaypoint::WaypointLocation locType);
    int wrapWaypoint(int inPoint) const;
    float percentToNextWaypoint() const;
    float weightedDistance() const;
    void ProcessTriggers(engine::Collider* obj, bool stay);
    void finishRace();
    void AIOutro();
    void notifyBreakage(bool OOB);

    // --- driving --------------------------------------------------------------------------------------
    void doControls();
    void updateVehicleValues();
    void launchCurrentWeapon(bool isAI);
    float relativeAngleToPoint(engine::Vector3 inPoint) const;

    // --- recovery -------------------------------------------------------------------------------------
    void doUnstick(bool inGotoWaypoint, bool doTheJingleThing);
    RaceWaypoint* findUnclaimedWaypoint(int startIndex, int inCount);
    void updateUnstick();
    void dumpPeakVelocity();

    // --- rubber band, cinematics, slow motion, lessons ----------------------------------------------------
    void updatePercent();
    void updateOffset();
    void calculatePositionAndElasticity();
    void doCinematic();
    void updateCinematic();
    void endCinematic();
    void doFlash();
    void updateFlasing();
    void stopFlash();
    void populateFlashCache(engine::Transform* inTransform);
    void doTakedown(const engine::Collision& coll);
    void doSlowTime(bool inWasTakedown);
    void updateSlowTime();
    void updateTutorial();
    void boosted();
    void doubleBoosted();
    void doubleBraked(bool state);

    // --- engine callbacks ----------------------------------------------------------------------------------
    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter(engine::Collider* other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static void resetStatics();

private:
    void steeringLimits();
    void updateNearPlayer();
    void followNearPlayer();
    void cacheOtherRacers();
    void scanOthers();
    void stuckCheck(bool holding, engine::Vector3 aimA);
    void reachForPickups();
    bool ready() const;
    // The last time a wrong way was handled; a wrong way that cannot be put
    // right would otherwise flash and cost a life every step.
    float lastWrongWayTime_ = -1.0f;
};
