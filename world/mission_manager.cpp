/*
 * Keeps the list of registered missions and takes one of them at a time through a run.
 * MissionStarted checks that a start is allowed, then prepares markers, route, camera, car and end
 * object before the mission itself begins. MissionEnded unwinds this in a fixed order and clears
 * currentMission near its end. That handle is the state everything else depends on: it blocks a
 * second start, and the notify calls do nothing for a mission while it is empty.
 */
#include "world/mission_manager.h"

#include <algorithm>

#include "core/sound_handler.h"
#include "engine/core/log.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "hud/minimap_manager.h"
#include "hud/player_gps_handler.h"
#include "menus/quib_eval.h"
#include "menus/quib_mission_start.h"
#include "races/race_manager.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_object_manager.h"
#include "world/c_start_player.h"
#include "world/mission_handler.h"
#include "world/mission_log.h"
#include "world/mission_starter.h"

using engine::Vector3;
using Sounds = SoundHandler::Sounds;

engine::Handle<MissionManager> MissionManager::self;
std::vector<engine::Handle<MissionHandler>> MissionManager::missionList;
engine::Handle<MissionHandler> MissionManager::currentMission;
engine::Handle<MissionHandler> MissionManager::lastMission;

void MissionManager::awake() {
    if (self) return;
    self = this;
    ClearMissions();
}

void MissionManager::update() {
    // Instances other than self do no work, so the clock is not judged more than once per frame.
    if (self.get() != this) return;
    // Nothing else asks for the time left, so the Time bonus is judged here.
    if (MissionHandler* mission = currentMission.get(); mission && mission->underWay()) mission->getTimeLeft();
}

void MissionManager::ClearMissions() {
    if (MinimapManager* map = MinimapManager::Instance.get()) map->ClearAllMarkers();
    // Handles can already be empty, so each is tested. The list is emptied only after the loop,
    // since the iterators walk it.
    for (auto it = missionList.rbegin(); it != missionList.rend(); ++it)
        if (MissionHandler* mission = it->get()) engine::Object::destroy(mission->gameObject());
    missionList.clear();
    currentMission.reset();
}

void MissionManager::RegisterMission(MissionHandler* mission) {
    if (!mission) return;
    const engine::Handle<MissionHandler> handle(mission);
    // A second registration is logged and dropped before init, so a mission is not initialised
    // twice or given two places in the list.
    if (std::find(missionList.begin(), missionList.end(), handle) != missionList.end()) {
        engine::Log::error("MissionManager::RegisterMission- Duplicate Mission " + mission->gameObject()->name());
        return;
    }
    missionList.push_back(handle);
    mission->init();
}

// A start clears the markers and stops there, leaving the givers off the map during the run. An
// end clears them and then asks every registered mission to add its own again. With both flags
// false nothing happens.
void MissionManager::UpdateMissions(bool missionStarted, bool missionEnded) {
    MinimapManager* map = MinimapManager::Instance.get();
    if ((missionStarted || missionEnded) && map) map->ClearAllMarkers();
    if (!missionEnded) return;
    for (const auto& h : missionList)
        if (MissionHandler* mission = h.get()) mission->addMarker();
}

// Always returns false, so MissionStarted can log the reason and leave in a single statement.
bool MissionManager::refuse(const std::string& reason) {
    engine::Log::warning("MissionManager::MissionStarted- refused: " + reason);
    return false;
}

// All refusals come before the first change, so a refused start leaves traffic, camera, car and
// the running mission as they were.
bool MissionManager::MissionStarted(MissionHandler* mission, bool isRetry) {
    // A second start would strand the running mission's cars; a race owns
    // the player's car; without a player vehicle there is nothing to drive.
    if (!mission) return refuse("no mission");
    if (currentMission) return refuse("mission " + currentMission->gameObject()->name() + " is running");
    if (RaceManager::currentRace) return refuse("a race is running");
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!player) return refuse("no player vehicle");
    if (!mission->canRun()) return refuse(mission->gameObject()->name() + " cannot run: " + mission->setupProblem);

    CObjectManager::ResetTraffic();
    currentMission = mission;
    lastMission = mission;
    // The counterpart of a race start clearing lastMission: the mission is now the last thing
    // started.
    RaceManager::lastRace.reset();
    UpdateMissions(true, false);
    if (PlayerGPSHandler* route = PlayerGPSHandler::self.get()) route->beginMission(mission);
    else mission_log::once("route", "MissionManager: no route guidance; missions run without a route line");

    engine::Transform* car = player->transform();
    if (CamSmoothFollow* camera = CamSmoothFollow::self.get()) {
        camera->transform()->setPosition(car->position() - car->forward() * 10.0f + Vector3::up * 4.0f);
        camera->transform()->lookAt(car);
    } else {
        mission_log::once("camera", "MissionManager: no follow camera; the mission start keeps the view");
    }
    // Gives a rolling start of 5 units per second along the car's heading and stops any spin left
    // from before. A car without a body skips this.
    if (engine::Rigidbody* body = player->body.get()) {
        body->setVelocity(car->forward() * 5.0f);
        body->setAngularVelocity(Vector3::zero);
    }
    player->nativeRestore();

    if (engine::GameObject* end = mission->endObject.get()) {
        engine::Transform* t = end->transform();
        // The first start records where the end object stands, and later starts put it back there,
        // so a retry begins from the same layout even if a run moved it. Detaching it first stops
        // it from following whatever it was attached to.
        if (!mission->hasCachedEndPoints) {
            mission->cachedEndPos = t->position();
            mission->cachedEndEulers = t->eulerAngles();
            mission->hasCachedEndPoints = true;
        } else {
            t->setParent(nullptr);
            t->setPosition(mission->cachedEndPos);
            t->setEulerAngles(mission->cachedEndEulers);
        }
    }
    mission->setupChase(isRetry);
    Quib_MissionStart::show();
    mission->begin();
    // Points the starter at this mission and its giver, because its icons and health bars are
    // drawn for that pair. A retry need not come from the giver currently on offer.
    MissionStarter::SetCurrent(mission->person.get(), mission);
    if (self) SoundHandler::playClip(mission->playBell ? Sounds::alarmbell : Sounds::police_garbled);
    return true;
}

void MissionManager::MissionEnded(MissionHandler* mission, bool wasCancelled) {
    // This form can't express a failed run; callers that need one use the Outcome overload.
    MissionEnded(mission, wasCancelled ? Outcome::cancelled : Outcome::completed);
}

void MissionManager::MissionEnded(MissionHandler* mission, Outcome outcome) {
    MissionHandler* running = currentMission.get();
    // Only the running mission ends: a late call for another (or none) must
    // not end it or open a result screen.
    if (!running || running != mission) return;
    running->repatriateSubs();
    // At most one of the two flags is true, and both false means the run was completed.
    running->end(outcome == Outcome::cancelled, outcome == Outcome::failed);
    if (MissionStarter* hud = MissionStarter::self.get()) hud->hideGO();
    Quib_Eval::show();
    if (PlayerGPSHandler* route = PlayerGPSHandler::self.get()) route->endMission(running);
    UpdateMissions(false, true);
    // Cleared only after the mission, route and markers have been wound up. Until then a call to
    // MissionStarted is refused because a mission still counts as running.
    currentMission.reset();
    if (self) {
        // A failed run sounds the same as a cancelled one. The taxi and police switches are
        // independent, so both clips can play.
        const bool won = outcome == Outcome::completed;
        if (self->doTaxiSounds) SoundHandler::playClip(won ? Sounds::thanks : Sounds::toobad);
        if (self->doPoliceSounds) SoundHandler::playClip(won ? Sounds::police_thanks : Sounds::police_doitnow);
    }
}

void MissionManager::cancelMission() {
    if (MissionHandler* mission = currentMission.get()) MissionEnded(mission, Outcome::cancelled);
}

void MissionManager::notifyHello() {
    if (MissionHandler* mission = currentMission.get()) mission->notifyHello();
}

void MissionManager::notifyFlip() {
    if (MissionHandler* mission = currentMission.get()) mission->notifyFlip();
}

bool MissionManager::notifyHit(Motorcycle_Controller* ownController, const engine::Collision& inCollision) {
    MissionHandler* mission = currentMission.get();
    // With no mission running there is nothing to veto the hit, so it counts.
    return mission ? mission->notifyHit(ownController, inCollision) : true;
}

void MissionManager::notifyDamage() {
    if (MissionHandler* mission = currentMission.get()) mission->notifyDamage();
}

void MissionManager::notifyBigJump() {
    if (MissionHandler* mission = currentMission.get()) mission->notifyBigJump();
}

// Unlike ClearMissions, this only drops the handles and destroys no mission objects. It also
// forgets lastMission and the warnings already logged.
void MissionManager::resetStatics() {
    self.reset();
    missionList.clear();
    currentMission.reset();
    lastMission.reset();
    mission_log::resetStatics();
}
