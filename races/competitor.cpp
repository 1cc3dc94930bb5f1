// The racer's identity and progress: waypoints and laps, the travelled
// distance it registers, its finish, its crash report, and the order of its
// per-step and per-frame work.

#include "races/competitor.h"

#include <string>

#include "engine/core/strings.h"
#include "core/frame_ticker.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "hud/car_hud.h"
#include "hud/instructor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "races/race_math.h"
#include "vehicles/bike_control.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"

using engine::Vector3;
using Loc = RaceWaypoint::WaypointLocation;

float Competitor::playerPercentFinished = 0.0f;

Competitor::Competitor() {
    cachedVehicleAngles.fill(-1.0f);
    cachedVehicleDistances.fill(-1.0f);
}

// --- state read by others ---------------------------------------------------------------------

bool Competitor::doShowMarkers() const {
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race || race->myState != RaceHandler::RaceState::PLAYING) return false;
    return !doingTimeeffects() && !doingCinematic() && !isReversing;
}

int Competitor::currentLap() const {
    RaceHandler* race = RaceManager::lastRace.get();
    return race_math::lapOf(currentID, race ? race->highestWaypointIndex() : 0);
}

bool Competitor::isPlayerVehicle() const {
    Motorcycle_Controller* mc = myController.get();
    return mc && !mc->isAI && myID == 0;
}

int Competitor::wrapWaypoint(int inPoint) const {
    RaceHandler* race = RaceManager::lastRace.get();
    return race_math::wrapWaypoint(inPoint, race ? race->highestWaypointIndex() : 0);
}

// --- progress -------------------------------------------------------------------------------------

void Competitor::init(int inID, int inCharacter) {
    FrameTicker::tutorialTarg = FrameTicker::defaultScale;
    myID = inID;
    myCharacter = inCharacter;
    myController = getComponent<Motorcycle_Controller>();
    Motorcycle_Controller* mc = myController.get();
    myHud = mc ? mc->hudObject : engine::Handle<CarHud>();
    // A vehicle raced again starts its new race unfinished and at rest.
    m_finishedRace = false;
    cinematicTimer = flashTimer = -1.0f;
    isSlowing = isReturning = isUnsticking = false;
    updateOffset();

    currentID = -1;
    targetID = 0;
    switchedPlayerControls = false;
    currentWaypoint.reset();
    nextWaypoint.reset();
    futureWaypoint.reset();
    if (RaceHandler* race = RaceManager::currentRace.get())
        currentWaypoint = race->getClosestWaypoint(transform()->position(), 0, 0.0f, Loc::loc_either);
    findNextWaypoint(false, false);

    VehicleController* car = mc ? mc->_vControl.get() : nullptr;
    if (!racingModified && mc) {
        racingModified = true;
        if (car) originalMotorPerformance = car->maxDriveForce;
        if (BikeControl* bike = mc->_bikeControl.get()) originalMotorPerformance = bike->bikeSetting.bikePower;
    }
    cachedVehicleAngles.fill(-1.0f);
    cachedVehicleDistances.fill(-1.0f);
    for (auto& t : cachedVehicleTransforms) t.reset();
    if (RaceManager::isFirstRace && mc) mc->setBoostFuel(0.0f);

    hideyBits.clear();
    if (car)
        for (size_t i = 0; i < car->wheels.size() && i < 4; ++i)
            if (engine::Transform* wheel = car->wheels[i].wheelTransform.get())
                if (auto* r = wheel->gameObject()->getComponentInChildren<engine::Renderer>(true)) hideyBits.emplace_back(r);
    vehicleAudio = getComponent<VehicleAudio>();
    if (isPlayerVehicle()) playerPercentFinished = 0.0f;

    // The motion guard's safe pose starts where the racer stands, not at the origin.
    if (engine::Rigidbody* rb = mc ? mc->body.get() : getComponent<engine::Rigidbody>()) {
        lastSafePosition = rb->position();
        lastSafeRotation = rb->rotation();
        lastSafeVelocity = rb->velocity();
        lastSafeAngular = rb->angularVelocity();
    } else {
        lastSafePosition = transform()->position();
        lastSafeRotation = transform()->rotation();
    }
}

void Competitor::findNextWaypoint(bool /*isInitialising*/, bool inRecalcCurrentIndex) {
    float e = m_SteeringErrorFactor;
    // The first waypoints are taken exactly.
    if (currentID <= 4 && currentLap() == 0) e = 0.0f;
    if (obstacleLeft || obstacleRight || obstacleFrontLeft || obstacleFrontRight) e = 0.0f;
    Loc lane = Loc::loc_either;
    if (obstacleFrontRight || obstacleRight || obstacleBehindRight) lane = Loc::loc_left;
    if (obstacleFrontLeft || obstacleLeft || obstacleBehindLeft) lane = Loc::loc_right;
    setWaypoint(inRecalcCurrentIndex ? currentID : targetID, e, lane);
    if (!m_finishedRace && currentLap() == RaceManager::MAX_LAPS) finishRace();
}

void Competitor::setWaypoint(int inIndex, float errorFactor, Loc locType) {
    currentID = inIndex;
    targetID = inIndex + 1;
    if (nextWaypoint) currentWaypoint = nextWaypoint;
    RaceHandler* race = RaceManager::lastRace.get();
    nextWaypoint = race ? race->getClosestWaypoint(transform()->position(), wrapWaypoint(targetID), errorFactor, locType)
                        : nullptr;
    recalcFutureWaypoint(targetID + 1, errorFactor, locType);
}

void Competitor::recalcFutureWaypoint(int id, float errorFactor, Loc locType) {
    RaceHandler* race = RaceManager::lastRace.get();
    futureWaypoint =
        race ? race->getClosestWaypoint(transform()->position(), wrapWaypoint(id), errorFactor, locType) : nullptr;
}

float Competitor::percentToNextWaypoint() const {
    RaceWaypoint* next = nextWaypoint.get();
    RaceWaypoint* current = currentWaypoint.get();
    if (!next || !current) return 0.0f;
    const Vector3 n = next->transform()->position();
    return race_math::shareToNext((transform()->position() - n).sqrMagnitude(),
                                  (current->transform()->position() - n).sqrMagnitude());
}

float Competitor::weightedDistance() const {
    if (!nextWaypoint) return 0.0f;
    return static_cast<float>(currentID) + percentToNextWaypoint();
}

void Competitor::ProcessTriggers(engine::Collider* obj, bool /*stay*/) {
    if (!obj) return;
    engine::GameObject* volume = obj->gameObject();
    if (volume->name() == "BorderTrigger" && volume->activeInHierarchy()) notifyBreakage(false);
    if (!engine::strings::startsWith(volume->name(), "x_race_")) return;
    // Only the trigger of the index driven to counts: a racer advances one waypoint at a time.
    if (auto* trigger = volume->getComponent<RaceWaypointTrigger>())
        if (trigger->myIndex == wrapWaypoint(targetID)) findNextWaypoint(false, false);
}

void Competitor::finishRace() {
    if (m_finishedRace) return;
    m_finishedRace = true;
    RaceHandler* race = RaceManager::lastRace.get();
    const int L = race ? race->highestWaypointIndex() : 0;
    // The places are ranked in the player's step only: rank them again with
    // this racer at the line, or one that passed another since would finish
    // in its old place, and the result and its stars would disagree with the
    // order the racers end up in.
    RaceManager::registerDistanceForCompetitor(myID, weightedDistance());
    RaceManager::recalculatePositions();
    const int p = RaceManager::getPositionForCompetitor(myID);
    // A finished racer's distance passes every racer still running, and the
    // finishers keep their finishing order: the first gains 600 laps, the next 500.
    currentID += L * (RaceManager::MAX_COMPETITORS - p) * 100;
    setWaypoint(currentID, 0.0f, Loc::loc_either);
    // Ranked at once, so a racer finishing in the same step finishes behind.
    RaceManager::registerDistanceForCompetitor(myID, weightedDistance());
    RaceManager::recalculatePositions();

    if (isPlayerVehicle()) {
        Instructor::flash("", false);
        Instructor::flash("", false);
        Instructor::flash("You finished " + TT::green(RaceManager::stringFromPosition(p)), false);
        isSlowing = isReturning = false;
        endCinematic();
        Instructor::saveDistanceDriven();
        RaceManager::raceEnded(RaceManager::currentRace.get(), RaceManager::isFirstRace, false);
    } else {
        if (!Instructor::lastWasFinishedMessage)
            for (int i = 0; i < 3; ++i) Instructor::flash(" ", false);
        Instructor::flash("Player " + TT::blue(myID + 1) + " finished!", false);
        Instructor::lastWasFinishedMessage = true;
    }
    AIOutro();
}

void Competitor::AIOutro() {
    if (!isPlayerVehicle()) return;
    m_AIEnabled = true;
    if (Motorcycle_Controller* mc = myController.get())
        if (CarMain* layer = mc->_carMain.get()) layer->setEnabled(false);
}

void Competitor::notifyBreakage(bool /*OOB*/) {
    // One crash, one report: not while blinking or tumbling, nor in the 4 s
    // after a put-back (or after the racer was spawned).
    if (isFlashing() || doingCinematic() || timeSinceUntick <= 4.0f) return;
    doCinematic();
    if (isPlayerVehicle() && !m_finishedRace)
        if (RaceHandler* race = RaceManager::lastRace.get()) race->notifyBreakage();
}

// --- engine callbacks -----------------------------------------------------------------------------------

void Competitor::fixedUpdate() {
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race) return;
    const bool opponent = !isPlayerVehicle();
    steeringLimits();
    if (opponent) updateNearPlayer();
    doControls();
    updateFlasing();
    updateCinematic();
    updateOffset();
    calculatePositionAndElasticity();
    updateUnstick();
    if (opponent) followNearPlayer();
    RaceManager::registerDistanceForCompetitor(myID, weightedDistance());
    timeSinceUntick += engine::Time::fixedDeltaTime();
}

void Competitor::update() {
    if (!RaceManager::lastRace) return;
    dumpPeakVelocity();
    if (isPlayerVehicle()) {
        updateSlowTime();
        updateTutorial();
    }
}

void Competitor::onTriggerEnter(engine::Collider* other) {
    if (!RaceManager::lastRace) return;
    ProcessTriggers(other, false);
}

void Competitor::resetStatics() { playerPercentFinished = 0.0f; }
