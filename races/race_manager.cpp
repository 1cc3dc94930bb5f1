/*
 * Takes a race from start to finish through static state shared by its callers. startRace records
 * the track, rebuilds the per-slot registries and then drives the track through setup and begin;
 * raceEnded winds this down and, for a restart, feeds lastRace back into startRace. Distances are
 * written slot by slot, recalculatePositions turns them into places, and the getters read the
 * result, so places are only as fresh as the last recalculation. Scene objects are reached through
 * handles that are tested before use, so an absent HUD, camera or car skips its step.
 */
#include "races/race_manager.h"

#include <cmath>
#include <utility>

#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/rooter.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "hud/instructor.h"
#include "hud/minimap_manager.h"
#include "menus/quib_eval.h"
#include "menus/quib_mission_start.h"
#include "races/competitor.h"
#include "races/race_math.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"
#include "world/c_object_manager.h"
#include "world/mission_manager.h"

engine::Handle<RaceManager> RaceManager::self;
engine::Handle<RaceHandler> RaceManager::currentRace;
engine::Handle<RaceHandler> RaceManager::lastRace;
bool RaceManager::IsRaceStarted = false;
bool RaceManager::isTutorial = false;
bool RaceManager::isFirstRace = true;
bool RaceManager::doingRotateExample = false, RaceManager::doingBoostExample = false,
     RaceManager::doingBoostExample2 = false, RaceManager::doingDriftExample = false,
     RaceManager::doingDriftExample2 = false;
bool RaceManager::doneRotateExample = false, RaceManager::doneBoostExample = false,
     RaceManager::doneBoostExample2 = false, RaceManager::doneDriftExample = false,
     RaceManager::doneDriftExample2 = false;
bool RaceManager::initialised = false;
int RaceManager::MAX_LAPS = 3;
int RaceManager::numUniqueLevels = 8;
std::array<int, RaceManager::MAX_COMPETITORS> RaceManager::_character_for_competitor{0, 1, 2, 3, 4, 5};
std::array<int, RaceManager::MAX_COMPETITORS> RaceManager::_position_for_competitor{0, 1, 2, 3, 4, 5};
std::array<float, RaceManager::MAX_COMPETITORS> RaceManager::_distance_for_competitor{0, 1, 2, 3, 4, 5};

namespace {

void clearMarkers() {
    if (MinimapManager* map = MinimapManager::Instance.get()) map->ClearAllMarkers();
}

// Reads wrap instead of failing: 7 gives slot 1 and -1 gives slot 5, so the result is a valid
// registry index.
int slotOf(int competitor) { return race_math::wrapWaypoint(competitor, RaceManager::MAX_COMPETITORS); }

}  // namespace

void RaceManager::awake() {
    // The first instance keeps the role; a later one leaves here, before it could clear the race
    // in progress.
    if (self) return;
    self = this;
    clearMarkers();
    currentRace.reset();
}

// --- races ----------------------------------------------------------------------------------------

void RaceManager::startRace(RaceHandler* inRace) {
    // Tested before anything is touched, so a null track leaves the current race and its markers
    // as they were. A restart whose lastRace is gone also ends here.
    if (!inRace) {
        engine::Log::warning("RaceManager: startRace without a track; nothing started");
        return;
    }
    CObjectManager::ResetTraffic();
    currentRace = inRace;
    lastRace = inRace;
    // The result screen's retry then restarts this race, not a mission.
    MissionManager::lastMission.reset();
    // Must come before setup, so that whatever reads the registries while the grid is made sees
    // this race's line-up and not the previous one.
    setPlayerCharacter(0);
    clearMarkers();
    if (Instructor* hud = Instructor::self.get()) hud->hideHideyStuff();
    if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar()) {
        if (engine::Rigidbody* rb = car->body.get()) {
            // Linear and angular motion are separate; clearing only one would leave the car
            // spinning or sliding.
            rb->setVelocity(engine::Vector3::zero);
            rb->setAngularVelocity(engine::Vector3::zero);
        }
    } else {
        // A missing car is only logged, and the start carries on without it.
        engine::Log::log("RaceManager: Waiting for player car to spawn...");
    }
    inRace->setup(false);
    Quib_MissionStart::show();
    // Without its target the track logs at its begin and the flight is skipped.
    if (engine::GameObject* shot = inRace->introPostarget.get()) CamSmoothFollow::doIntro(shot, shot);
    inRace->begin();
    GameManager::setPlayerInGame(true);
    GameManager::setPlayerInGarage(false);
    if (HealthSystem* lives = HealthSystem::Instance.get()) {
        lives->UpdateLabels();
        lives->SaveLastPlayerHealth();
    }
}

void RaceManager::cancelRace(bool restarting) {
    if (!currentRace) return;
    // The null track is enough, because raceEnded works on currentRace.
    raceEnded(nullptr, true, restarting);
    if (Rooter* root = Rooter::Instance.get())
        if (engine::GameObject* hud = root->MobileHUD_Prefab.get()) hud->setActive(false);
}

void RaceManager::raceEnded(RaceHandler* /*inRace*/, bool wasCancelled, bool restarting) {
    // A racer behind a cancelled race's result screen may still finish: with
    // no race current that finish ends nothing.
    RaceHandler* race = currentRace.get();
    if (!race) return;
    IsRaceStarted = false;
    if (CameraSwitch* cameras = CameraSwitch::Instance.get()) cameras->gotoMenuCamera();
    // The player's racer is told before deSpawn gets a chance to remove the grid.
    if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar())
        if (Competitor* racer = car->competitor.get()) racer->AIOutro();
    race->end(wasCancelled);
    // A restart clears the old grid now, since startRace runs setup again below. Otherwise the
    // racers stay in place behind the result screen.
    if (restarting)
        race->deSpawn();
    else
        Quib_Eval::show();
    clearMarkers();
    // Cleared after end and deSpawn, which can still look the race up, and before startRace, which
    // sets it again; the other way round the restarted race would be wiped. lastRace is kept so
    // that there is something to restart.
    currentRace.reset();
    if (restarting) startRace(lastRace.get());
}

void RaceManager::hideOtherTriggers() {
    LevelManager::numRaces();  // builds the lookup on first use
    for (const auto& track : LevelManager::sortedRaces)
        if (RaceHandler* t = track.get()) t->setTriggers(false, false);
}

bool RaceManager::midRace() {
    RaceHandler* race = currentRace.get();
    // A track that already reports PLAYING still does not count while its intro is showing.
    return race && race->myState == RaceHandler::RaceState::PLAYING && !Quib_MissionStart::doingIntro;
}

// Differs from midRace only in accepting OUTRO. As the track never enters that state, both give
// the same answer.
bool RaceManager::midOrOutro() {
    RaceHandler* race = currentRace.get();
    return race &&
           (race->myState == RaceHandler::RaceState::PLAYING || race->myState == RaceHandler::RaceState::OUTRO) &&
           !Quib_MissionStart::doingIntro;
}

// --- registries ------------------------------------------------------------------------------------

void RaceManager::setPlayerCharacter(int /*inID*/) {
    // Starting from the identity means each character appears once, and the swaps below preserve
    // that.
    for (int i = 0; i < MAX_COMPETITORS; ++i) {
        _character_for_competitor[i] = i;
        _position_for_competitor[i] = i;
        _distance_for_competitor[i] = static_cast<float>(i);
    }
    const int s = VehicleManager::selectedVehicle();
    // Within 0..5 the selected vehicle trades places with slot 0: selecting 3 gives 3,1,2,0,4,5. A
    // bonus vehicle such as 7 has no slot to trade with, so it replaces character 0, which then
    // sits this race out: 7,1,2,3,4,5.
    if (s >= 0 && s < MAX_COMPETITORS)
        std::swap(_character_for_competitor[static_cast<size_t>(s)], _character_for_competitor[0]);
    else
        _character_for_competitor[0] = s;
    // Slot 1 is drawn a third of the time, slots 2..5 a sixth each; never slot 0.
    auto drawSlot = [] {
        // A random value of 0.5 gives trunc(2.0) = 2, so slot 3. Truncation goes towards zero, so
        // values below a third mostly land on 0 and give slot 1; exactly 0 gives -1, which the
        // clamp lifts from slot 0 to slot 1.
        const int slot = 1 + static_cast<int>(std::trunc(6.0f * engine::Random::value() - 1.0f));
        return engine::mathf::clamp(slot, 1, MAX_COMPETITORS - 1);
    };
    // Shuffles the opponents by swapping pairs, so no character is lost or doubled. Drawing the
    // same slot twice changes nothing.
    for (int k = 0; k < 20; ++k) {
        const int a = drawSlot(), b = drawSlot();
        std::swap(_character_for_competitor[static_cast<size_t>(a)], _character_for_competitor[static_cast<size_t>(b)]);
    }
    initialised = true;
}

// The answer is never the selected vehicle. With 5 selected, a slot holding 5 answers
// wrapWaypoint(6, 6) = 0; the registry itself stays unchanged.
int RaceManager::getCharacterForCompetitor(int inCompetitor) {
    const int c = _character_for_competitor[static_cast<size_t>(slotOf(inCompetitor))];
    if (c == VehicleManager::selectedVehicle()) return race_math::wrapWaypoint(c + 1, MAX_COMPETITORS);
    return c;
}

// Unlike the reads, writes do not wrap, so a stray id cannot overwrite another racer's distance.
void RaceManager::registerDistanceForCompetitor(int inCompetitor, float inDistance) {
    if (inCompetitor < 0 || inCompetitor >= MAX_COMPETITORS) return;
    _distance_for_competitor[static_cast<size_t>(inCompetitor)] = inDistance;
}

// Registering a distance does not move anyone; places change when this runs, so call it once the
// distances are in.
void RaceManager::recalculatePositions() {
    race_math::positionsFromDistances(_distance_for_competitor, _position_for_competitor);
}

int RaceManager::getPositionForCompetitor(int inCompetitor) {
    // Has to precede slotOf, which would wrap -1 to slot 5 and return that racer's actual place.
    if (inCompetitor < 0) return MAX_COMPETITORS - 1;
    return _position_for_competitor[static_cast<size_t>(slotOf(inCompetitor))];
}

// Places count from zero, so 2 reads "3rd". Both range checks must stay ahead of the table lookup.
std::string RaceManager::stringFromPosition(int inVal) {
    static const char* const kPlaces[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
    if (inVal < 0) return "Error -1!";
    if (inVal > 7) return "1st";
    return kPlaces[inVal];
}

// --- the tutorial race ---------------------------------------------------------------------------------

void RaceManager::clearTutorial() {
    // Makes every lesson available again. The doing flags and isTutorial keep their values, so a
    // lesson on screen is not cut short here.
    isFirstRace = true;
    doneRotateExample = doneBoostExample = doneBoostExample2 = doneDriftExample = doneDriftExample2 = false;
}

bool RaceManager::doingTutorialEffect() {
    return doingRotateExample || doingBoostExample || doingBoostExample2 || doingDriftExample || doingDriftExample2;
}

// Mirrors the initial values at the top, so a new static needs adding in both places. Clearing
// self matters most: while it is set, awake refuses a new instance.
void RaceManager::resetStatics() {
    self.reset();
    currentRace.reset();
    lastRace.reset();
    IsRaceStarted = false;
    isTutorial = false;
    isFirstRace = true;
    doingRotateExample = doingBoostExample = doingBoostExample2 = doingDriftExample = doingDriftExample2 = false;
    doneRotateExample = doneBoostExample = doneBoostExample2 = doneDriftExample = doneDriftExample2 = false;
    initialised = false;
    MAX_LAPS = 3;
    numUniqueLevels = 8;
    for (int i = 0; i < MAX_COMPETITORS; ++i) {
        _character_for_competitor[i] = i;
        _position_for_competitor[i] = i;
        _distance_for_competitor[i] = static_cast<float>(i);
    }
}
