/*
 * Carries one mission from its map marker to its stored stars. The component itself only waits to
 * register and then switches off; the rest is driven by calls from outside. A run needs setupChase
 * first, which spawns the cars and aims the targets, then begin, which loads the stars and clears
 * the flags. During the run the notify methods set flags that cost a bonus, and finish reports the
 * outcome to MissionManager once. end() turns the flags into stars, merges them with those held
 * and stores the set as one number.
 */
#include "world/mission_handler.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/strings.h"
#include "core/game_manager.h"
#include "core/sound_handler.h"
#include "core/state_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "hud/instructor.h"
#include "hud/minimap_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/cam_smooth_follow.h"
#include "vehicles/camera_switch.h"
#include "vehicles/car_main.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/police_sirens.h"
#include "vehicles/vehicle_damage.h"
#include "vehicles/vehicle_manager.h"
#include "world/c_start_player.h"
#include "world/collecty_coin.h"
#include "world/mission_drivers.h"
#include "world/mission_log.h"
#include "world/mission_manager.h"
#include "world/mission_starter.h"
#include "world/mission_target.h"

using engine::GameObject;
using engine::Vector3;
using Sounds = SoundHandler::Sounds;

namespace {

// Accepts null and leaves an object alone that is already in the wanted state, so callers can set
// parts without knowing whether they exist or how they stand.
void setActive(GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->setActive(on);
}

void setActive(const engine::Handle<GameObject>& object, bool on) { setActive(object.get(), on); }

GameObject* objectOf(const engine::Handle<MissionTarget>& target) { return target ? target->gameObject() : nullptr; }

void flash(const std::string& line) { Instructor::flash(line, false); }

void flashLines(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) flash(line);
}

// A copy spawned this frame has not started yet and has not looked up its body.
engine::Rigidbody* bodyOf(Motorcycle_Controller* vehicle) {
    return vehicle->body ? vehicle->body.get() : vehicle->getComponent<engine::Rigidbody>();
}

// Places a vehicle at a start place, body and transform together.
void placeAt(Motorcycle_Controller* vehicle, const engine::Transform* place) {
    engine::Transform* t = vehicle->transform();
    t->setPositionAndRotation(place->position(), place->rotation());
    // The body is written as well, so physics and scene agree on the pose at once and the car does
    // not carry on from where it stood before.
    if (engine::Rigidbody* body = bodyOf(vehicle)) {
        body->setPosition(place->position());
        body->setRotation(place->rotation());
    }
}

// The taxi and police voices of a mission event: the registry's flags
// choose; without a registry no mission sound plays.
void eventSounds(Sounds taxi, Sounds police) {
    if (!MissionManager::self) return;
    if (MissionManager::self->doTaxiSounds) SoundHandler::playClip(taxi);
    if (MissionManager::self->doPoliceSounds) SoundHandler::playClip(police);
}

Sounds coinFlip(Sounds heads, Sounds tails) { return engine::Random::value() > 0.5f ? heads : tails; }

int countStars(const MissionHandler::Stars& stars) {
    return static_cast<int>(std::count(stars.begin(), stars.end(), true));
}

// The exact star sets of the stored completion, by value.
constexpr MissionHandler::Stars kCompletionStars[MissionHandler::kCompletionTypes] = {
    {false, false, false, false}, {true, false, false, false}, {true, true, false, false},
    {true, false, true, false},   {true, true, true, false},   {true, true, true, true},
    {true, false, false, true},   {true, true, false, true},   {true, false, true, true},
};

}  // namespace

// --- class-wide ---------------------------------------------------------------------------

const std::string& MissionHandler::playerTeamName() {
    // Built on the first call rather than at program start, so it does not depend on the order in
    // which the statics of other files are set up.
    static const std::string name = TT::realBlue("Smugglers");
    return name;
}

const std::string& MissionHandler::otherTeamName() {
    static const std::string name = TT::red("Police");
    return name;
}

// Writes out in either case, so a caller that ignores the result still gets a valid set. 3 gives
// stars 1 and 3, 6 gives stars 1 and 4, and -1 or a number past the table gives none and returns
// false.
bool MissionHandler::starsForCompletion(int completion, Stars& out) {
    if (completion < 0 || completion >= kCompletionTypes) {
        out = Stars{};
        return false;
    }
    out = kCompletionStars[completion];
    return true;
}

MissionHandler::CompletionTypes MissionHandler::completionForStars(const Stars& held) {
    // Without star 1 nothing was completed, whatever else is set.
    if (!held[0]) return CompletionTypes::NoStars;
    // The rows with star 1 cover every combination of the other three, so a set that gets here
    // finds its row: stars 1, 3 and 4 together give 8.
    for (int i = 0; i < kCompletionTypes; ++i)
        if (kCompletionStars[i] == held) return static_cast<CompletionTypes>(i);
    return CompletionTypes::NoStars;
}

// --- scene set-up and registration ----------------------------------------------------------

void MissionHandler::findChildren() {
    engine::Transform* self = transform();
    // Looks at direct children only, and a later match replaces an earlier one. Three names must
    // match exactly, while the giver and the passenger are found by a part of the name; a name
    // holding both parts is taken for a giver.
    for (int i = 0; i < self->childCount(); ++i) {
        GameObject* child = self->getChild(i)->gameObject();
        const std::string& name = child->name();
        if (name == "sub_triggers") {
            subTriggers = child;
            child->setActive(true);
        } else if (name == "endpoint") {
            endObject = child;
        } else if (name == "startpoint") {
            playerStartObject = child;
        } else if (name.find("personpoint") != std::string::npos) {
            if (auto* giver = child->getComponent<CStartPlayer>()) person = giver;
        } else if (name.find("carperson") != std::string::npos) {
            carPerson = child;
        }
    }
}

// The resting state before and after a run. The passenger is left to the callers, because end()
// also has to take it out of the car.
void MissionHandler::hideParts() {
    setActive(endObject, false);
    setActive(playerStartObject, true);
    setActive(objectOf(playerTarget), false);
    setActive(objectOf(aiTarget), false);
    setActive(dummy_contra, false);
    setActive(dummy_dropoff_friendly, false);
    setActive(dummy_dropoff_other, false);
}

// Keeps the first problem found; an empty setupProblem means the mission is fit to run. The order
// matters, as starts_friendly[0] is read only once the list is known to have an entry. setupChase
// relies on the pickup test when it uses pickup_locations[0] unchecked. Outside a chase each side
// needs a drop-off per pickup: 3 pickups with 2 friendly drop-offs are refused.
void MissionHandler::checkSetup() {
    auto missing = [](const std::vector<engine::Handle<GameObject>>& places) {
        return std::any_of(places.begin(), places.end(), [](const auto& h) { return !h; });
    };
    const size_t p = pickup_locations.size();
    if (!person) setupProblem = "no giver";
    else if (!playerTarget || !aiTarget) setupProblem = "no targets";
    else if (p == 0 || missing(pickup_locations)) setupProblem = "no pickup places";
    else if (starts_friendly.empty() || !starts_friendly[0]) setupProblem = "no start for the player";
    else if (chaseMode && starts_other.empty()) setupProblem = "a chase without other-team starts";
    else if (!chaseMode && (dropoffs_friendly.size() < p || dropoffs_others.size() < p || missing(dropoffs_friendly) ||
                            missing(dropoffs_others)))
        setupProblem = "fewer drop-offs than pickup places";
    if (!setupProblem.empty()) engine::Log::error("MissionHandler " + gameObject()->name() + ": " + setupProblem);
}

void MissionHandler::start() {
    // Comes first, since the giver and the end point that the following steps use are found here.
    findChildren();
    if (CStartPlayer* giver = person.get()) giver->myMission = this;
    hideParts();
    setActive(carPerson, false);
    checkSetup();
}

void MissionHandler::lateUpdate() {
    if (registered) return;
    if (!canRun()) {
        // Never registered: it stays out of the registry, its giver offers nothing.
        setEnabled(false);
        return;
    }
    // Tries again each frame until the game ticks and both managers exist. Staying enabled serves
    // only this wait, so the component switches itself off once it is registered.
    if (!StateManager::shouldThingsTick() || !MissionManager::self || !MinimapManager::Instance) return;
    registered = true;
    MissionManager::RegisterMission(this);
    setEnabled(false);
}

// --- markers and stars ------------------------------------------------------------------------

void MissionHandler::addMarker() {
    if (MissionStarter::disableIngameInteraction) return;
    MinimapManager* map = MinimapManager::Instance.get();
    CStartPlayer* giver = person.get();
    if (!map || !giver) return;
    // This call also reloads the stars from storage, so the marker shows the latest result.
    const auto sprite = static_cast<MinimapManager::MarkerSprites>(getMarkerSprite());
    const auto type = MinimapManager::MarkerType::ng_tex_4star_fourstar;
    lastMarkerId = map->CreateMarker(type, giver->transform()->position());
    if (GameObject* end = endObject.get())
        if (auto* trigger = end->getComponent<TriggerUp>()) {
            // The end trigger keeps its own copy of the id, because lastMarkerId moves on with the
            // next marker made.
            trigger->myMarkerId = lastMarkerId;
            trigger->myMarkerType = type;
        }
    map->SetMarkerAlwaysVisible(type, lastMarkerId, true);
    map->SetMarkerRotateAwayOffScreen(type, lastMarkerId, true);
    map->SetMarkerSprite(type, lastMarkerId, sprite);
    map->SetMarkerOffScreenSprite(type, lastMarkerId, sprite);
}

void MissionHandler::addOtherMarker(bool /*justUpdate*/) {
    MinimapManager* map = MinimapManager::Instance.get();
    GameObject* end = endObject.get();
    if (!map || !end) return;
    // The same type as the giver's marker, so clearing that type in updateMarkers covers both
    // kinds.
    const auto type = MinimapManager::MarkerType::ng_tex_4star_fourstar;
    lastMarkerId = map->CreateMarker(type, end->transform()->position());
    map->SetMarkerAlwaysVisible(type, lastMarkerId, true);
    map->SetMarkerSprite(type, lastMarkerId, MinimapManager::MarkerSprites::icon_garage_flag_PSD);
    map->SetMarkerOffScreenSprite(type, lastMarkerId, MinimapManager::MarkerSprites::icon_garage_flag_PSD);
    map->SetMarkerColor(type, lastMarkerId, engine::Color(0.88f, 0.88f, 0.88f, 1.0f));
}

MissionHandler::CompletionTypes MissionHandler::currentCompletion() {
    if (completionDirty) {
        // A mission never stored reads as 0, the set without stars. The number is cast unchecked;
        // getMarkerSprite tests it against the table before it is used as a star set.
        completionCache = static_cast<CompletionTypes>(engine::PlayerPrefs::getInt("mission_" + myName, 0));
        completionDirty = false;
    }
    return completionCache;
}

void MissionHandler::setCurrentCompletion(CompletionTypes value) {
    completionCache = value;
    // Makes the next currentCompletion read the number back from the preferences instead of using
    // the cached one.
    completionDirty = true;
    engine::PlayerPrefs::setInt("mission_" + myName, static_cast<int>(value));
    engine::PlayerPrefs::save();
}

// Does more than pick a sprite: it loads stars from the stored completion and recounts them. begin
// and numStars call it for that effect and ignore the result.
int MissionHandler::getMarkerSprite() {
    const int stored = static_cast<int>(currentCompletion());
    if (!starsForCompletion(stored, stars) && !reportedBadCompletion_) {
        reportedBadCompletion_ = true;
        engine::Log::warning("MissionHandler " + gameObject()->name() + ": stored completion " + std::to_string(stored) +
                             " of \"mission_" + myName + "\" is not a star set; read as none");
    }
    _numStars = countStars(stars);
    _numStarsDirty = true;
    using Sprite = MinimapManager::MarkerSprites;
    // Only stars 1 and 4 decide. Star 1 alone and stars 1 to 3 both show the three-star sprite,
    // while stars 1 and 4 without the others show the four-star one.
    const Sprite sprite = !stars[0]  ? Sprite::ng_tex_4star_nostar
                          : stars[3] ? Sprite::ng_tex_4star_fourstar
                                     : Sprite::ng_tex_4star_threestar;
    return static_cast<int>(sprite);
}

int MissionHandler::numStars() {
    if (_numStarsDirty) {
        getMarkerSprite();
        // Lowered after the call, because getMarkerSprite raises the flag itself; the other way
        // round, each query would reload the stars.
        _numStarsDirty = false;
    }
    return _numStars;
}

void MissionHandler::setNumStars(int value) {
    _numStars = value;
    _numStarsDirty = true;
}

void MissionHandler::setCurrentState(MissionState state) {
    _currentState = state;
    // The time is renewed even when the state is set to the value it already has.
    lastStateChangeTime = engine::Time::time();
}

// Restarts the clock that both getTimeLeft and the grace period in notifyFlip count from.
void MissionHandler::refreshStart() { _startTime = engine::Time::time(); }

// --- run set-up -------------------------------------------------------------------------------

void MissionHandler::setupChase(bool isRetry) {
    playerScore = enemyScore = numWins = 0;
    setCurrentState(MissionState::state_intro);
    if (chaseMode) {
        setActive(dummy_contra, false);
    } else {
        if (GameObject* package = dummy_contra.get()) {
            package->setActive(true);
            package->transform()->setPosition(pickup_locations[0]->transform()->position());
        }
        setActive(dummy_dropoff_friendly, false);
        setActive(dummy_dropoff_other, false);
    }
    policeSirens::enableIfNotEnabledLol();
    // Must come before the camera, marker and target steps: they read the car lists filled here,
    // and getFirstAICar would give null or a car of the run before.
    spawnStuff(isRetry);

    if (CameraSwitch* rig = CameraSwitch::Instance.get()) {
        if (!rig->onSecondCamera()) rig->doCameraSwitch(false);
    } else {
        mission_log::once("camera rig", "MissionHandler: no camera rig; the intro keeps the current view");
    }
    // The intro looks from a fixed place or follows the first car of the other team. With neither,
    // the view stays as it is.
    if (introFixedCamera) {
        if (camPosTarget) CamSmoothFollow::doIntro(camPosTarget.get(), camPosTarget.get());
        else mission_log::once("intro camera", "MissionHandler " + gameObject()->name() + ": no intro camera place");
    } else if (Motorcycle_Controller* first = getFirstAICar()) {
        first->sendToCamera(false);
        CamSmoothFollow::rigidBodyOverride = bodyOf(first);
    }
    updateMarkers();
    // A chase hangs the player's target on a moving car and leaves the other team's target as it
    // is. A contraband race sends both teams to the same first pickup.
    if (chaseMode) {
        if (Motorcycle_Controller* first = getFirstAICar())
            if (playerTarget) playerTarget->setTarget(first->transform(), false, false);
    } else {
        engine::Transform* pickup = pickup_locations[0]->transform();
        if (playerTarget) playerTarget->setTarget(pickup, false, true);
        if (aiTarget) aiTarget->setTarget(pickup, false, true);
    }
    // After the targets are aimed, so that the drivers plan a route to the new place and not to
    // the old one.
    updateTargets();
    for (const auto* target : {&playerTarget, &aiTarget}) {
        MissionTarget* t = target->get();
        if (!t) continue;
        // Both targets are switched on in either mode, since hideParts turned them off. Their
        // renderers show in a contraband race only; in a chase the target sits on the car to be
        // caught.
        t->gameObject()->setActive(true);
        for (engine::Renderer* renderer : t->gameObject()->getComponentsInChildren<engine::Renderer>(true))
            renderer->setEnabled(!chaseMode);
    }
    if (GameManager* gm = GameManager::Instance.get()) gm->hideAllPrefabs();
}

void MissionHandler::spawnStuff(bool isRetry) {
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!isRetry) {
        if (player) {
            player->isInTeam = true;
            player->isPlayerTeam = true;
        }
        // Has to run before the lists are cleared below, as it finds the old cars through them.
        deSpawn();
    }
    if (player)
        if (VehicleDamage* damage = player->_vDamage.get()) damage->Repair();
    friendlies.clear();
    others.clear();
    for (size_t i = 0; i < starts_friendly.size(); ++i) {
        const GameObject* place = starts_friendly[i].get();
        // The first place belongs to the player's own car, which is moved there and not copied:
        // with three places, two copies are spawned. deSpawn leaves out entry 0 to match.
        Motorcycle_Controller* vehicle = i == 0 ? player : spawnVehicle(true);
        if (!vehicle || !place) continue;
        friendlies.emplace_back(vehicle);
        placeAt(vehicle, place->transform());
        mission_drivers::driveFor(vehicle, playerTarget.get());
        vehicle->gameObject()->setActive(true);
        vehicle->setInitialArrowConditions();
        // The forward vector has length 1, so the car sets off at one unit per second. It is read
        // after placeAt, which gives the car its new heading, and it also replaces any speed the
        // player's car brought along.
        if (engine::Rigidbody* body = bodyOf(vehicle)) body->setVelocity(vehicle->transform()->forward());
    }
    for (const auto& start : starts_other) {
        const GameObject* place = start.get();
        Motorcycle_Controller* vehicle = place ? spawnVehicle(false) : nullptr;
        if (!vehicle) continue;
        others.emplace_back(vehicle);
        placeAt(vehicle, place->transform());
        mission_drivers::driveFor(vehicle, aiTarget.get());
        vehicle->gameObject()->setActive(true);
        vehicle->setInitialArrowConditions();
    }
}

// Gives a computer-driven copy of the vehicle the player has selected, not yet placed or aimed, or
// null when there is nothing to copy; spawnStuff then leaves that start place empty.
Motorcycle_Controller* MissionHandler::spawnVehicle(bool isFriendly) {
    VehicleManager* catalogue = VehicleManager::self.get();
    if (!catalogue || catalogue->availableVehicles.empty()) {
        mission_log::once("catalogue", "MissionHandler: no vehicle catalogue; the mission spawns no cars");
        return nullptr;
    }
    const int wanted = VehicleManager::selectedVehicle();
    const Motorcycle_Controller* model = VehicleManager::vehicleAt(wanted);
    if (!model) {
        engine::Log::warning("MissionHandler: vehicle " + std::to_string(wanted) +
                             " is not in the catalogue; mission cars copy vehicle 0");
        model = catalogue->availableVehicles[0].get();
    }
    GameObject* copy = VehicleManager::spawnAndEnableCar(model, false);
    auto* vehicle = copy ? copy->getComponent<Motorcycle_Controller>() : nullptr;
    if (!vehicle) return nullptr;
    // Before the copy's start step, so it never takes the player's place.
    if (CarMain* layer = copy->getComponent<CarMain>()) layer->setEnabled(false);
    // The role has to be set before the car is given a target: driveFor, replan and stopDriving
    // ignore a vehicle whose isAI is false.
    vehicle->isAI = true;
    vehicle->isInTeam = true;
    vehicle->isPlayerTeam = isFriendly;
    if (BikeControl* bike = copy->getComponent<BikeControl>()) bike->isAI = true;
    // Only the other team's cars in a chase count as fleeing and get the lower top speed; in a
    // contraband race both teams keep the full one.
    mission_drivers::makeMissionCar(vehicle, isFriendly, chaseMode && !isFriendly);
    copy->setName((isFriendly ? "xF_" : "xO_") + copy->name());
    return vehicle;
}

void MissionHandler::deSpawn() {
    if (MissionStarter* hud = MissionStarter::self.get()) hud->hideGO();
    // Stops short of entry 0, the player's own car: a list of three destroys entries 2 and 1, and
    // an empty list ends at once. The loop over the other team goes down to 0. Destroying at once
    // means the old cars are gone before new ones are put at the same places.
    for (size_t i = friendlies.size(); i-- > 1;)
        if (Motorcycle_Controller* car = friendlies[i].get()) engine::Object::destroyImmediate(car->gameObject());
    for (size_t i = others.size(); i-- > 0;)
        if (Motorcycle_Controller* car = others[i].get()) engine::Object::destroyImmediate(car->gameObject());
    friendlies.clear();
    others.clear();
}

void MissionHandler::updateMarkers() {
    if (MinimapManager* map = MinimapManager::Instance.get())
        map->ClearMarkers(MinimapManager::MarkerType::ng_tex_4star_fourstar);
    // The isAI test leaves out the player's car, which shares this list with its computer-driven
    // team mates.
    for (const auto& h : friendlies)
        if (Motorcycle_Controller* car = h.get(); car && car->isAI) car->addMarker(true);
    for (const auto& h : others)
        if (Motorcycle_Controller* car = h.get()) car->addMarker(false);
}

// Needed after a target has been moved, to make the drivers of both teams plan again. The player's
// car has no route to renew and is skipped.
void MissionHandler::updateTargets() {
    for (const auto& h : friendlies)
        if (Motorcycle_Controller* car = h.get(); car && car->isAI) mission_drivers::replan(car);
    for (const auto& h : others)
        if (Motorcycle_Controller* car = h.get()) mission_drivers::replan(car);
}

void MissionHandler::repatriateSubs() {
    if (GameObject* end = endObject.get()) end->transform()->setParent(transform());
}

void MissionHandler::setGiverBodies(bool visible) {
    // Takes in the givers of all missions, inactive ones included, not only this mission's own.
    for (CStartPlayer* giver : engine::Object::findObjectsOfType<CStartPlayer>(true)) {
        engine::Transform* t = giver->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            GameObject* child = t->getChild(i)->gameObject();
            if (!engine::strings::equalsIgnoreCase(child->name(), "visualbit")) continue;
            for (engine::Renderer* renderer : child->getComponentsInChildren<engine::Renderer>(true))
                renderer->setEnabled(visible);
            // A hidden giver's colliders are turned into triggers, so cars drive through where the
            // body stood; showing the giver makes them solid again.
            for (engine::Collider* collider : child->getComponentsInChildren<engine::Collider>(true))
                collider->setIsTrigger(!visible);
        }
    }
}

void MissionHandler::begin() {
    // Loads what earlier runs earned, so that starsStart can keep it for comparison while end()
    // adds to stars.
    getMarkerSprite();
    starsStart = stars;
    starsEnd = Stars{};
    _numStarsDirty = true;
    numStars();
    carArrivedLate = carGotFlipped = othersFinishedFirst = carEnteredFinish = false;
    flipMessageShown_ = safetyMessageShown_ = false;
    lastRunFailed = false;
    _startTime = engine::Time::time();

    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    const bool convertible = player && player->isConvertible;
    // The passenger needs a convertible with a first seat to sit in; otherwise it stays where it
    // is.
    if (GameObject* passenger = carPerson.get(); passenger && convertible && !player->seats.empty() && player->seats[0]) {
        engine::Transform* seat = player->seats[0].get();
        passenger->transform()->setPosition(seat->position());
        passenger->transform()->setParent(seat);
        // Follows the change of parent, because the rotation is relative to the seat: the
        // passenger then faces the way the seat does.
        passenger->transform()->setLocalRotation(engine::Quaternion::identity());
    }
    setGiverBodies(false);
    setActive(carPerson, convertible);
    // The fleeing or chasing cars of the other team, not the givers.
    flashLines({"", "", "Catch the " + TT::blue(others.size() == 1 ? "Target" : "Targets") + "!"});
}

void MissionHandler::end(bool wasCancelled, bool failed) {
    hideParts();
    if (GameObject* passenger = carPerson.get()) {
        passenger->setActive(false);
        // Left under the seat, the passenger would go on travelling with the player's car after
        // the run.
        passenger->transform()->setParent(transform());
    }
    setCurrentState(MissionState::state_ended);
    setGiverBodies(true);
    lastRunFailed = failed;
    // A cancelled or failed run earns nothing and costs nothing: stars is not touched, and the set
    // already held is stored again below.
    if (wasCancelled || failed) {
        starsEnd = Stars{};
    } else {
        // In order: finished, in time, not flipped, no civilian hit. A late run that is otherwise
        // faultless earns stars 1, 3 and 4; merged with stars 1 and 2 from before, that makes all
        // four, stored as 5.
        starsEnd = {true, !carArrivedLate, !carGotFlipped, !othersFinishedFirst};
        for (size_t i = 0; i < stars.size(); ++i) stars[i] = stars[i] || starsEnd[i];
    }
    // The exact set held, so a restart reads back what was earned.
    setCurrentCompletion(completionForStars(stars));
    _numStarsDirty = true;
    CollectyCoin::cacheDirty = true;
    if (failed) flashLines({"", otherTeamName() + " won!", "Mission " + TT::red("failed!")});
}

void MissionHandler::finish(bool failed) {
    if (carEnteredFinish) return;
    // Set before the report, so a second catch or a drive through the end point cannot report the
    // same run twice. begin clears it for the next run.
    carEnteredFinish = true;
    MissionManager::MissionEnded(this, failed ? MissionManager::Outcome::failed : MissionManager::Outcome::completed);
}

// --- queries ---------------------------------------------------------------------------------------

Motorcycle_Controller* MissionHandler::getFirstAICar() const { return others.size() > 0 ? others[0].get() : nullptr; }

Motorcycle_Controller* MissionHandler::getSecondAICar() const { return others.size() > 1 ? others[1].get() : nullptr; }

engine::Transform* MissionHandler::getChaseWaypoint(int inPoint) const {
    const int count = static_cast<int>(pickup_locations.size());
    if (count == 0) return nullptr;
    // Wraps in both directions. The added count is for negative numbers, whose remainder is
    // negative in C++: with 5 places, -1 gives 4 and 7 gives 2.
    const int index = ((inPoint % count) + count) % count;
    GameObject* place = pickup_locations[static_cast<size_t>(index)].get();
    return place ? place->transform() : nullptr;
}

// More than a query: the first call that finds the time used up costs the time bonus. With 60 s
// allowed and a start at 100, a call at 130 gives 30, while one at 170 reports the loss and gives
// 0.
float MissionHandler::getTimeLeft() {
    float left = allotedTime - (engine::Time::time() - _startTime);
    if (left < 0.0f) {
        notifyTimeRanOut();
        left = 0.0f;
    }
    preFinishTime = left;
    return left;
}

int MissionHandler::modWins() const {
    const int p = pickupCount();
    // Starts over after each full round of pickups: 7 wins with 3 places give 1. The test keeps a
    // mission without pickups from dividing by zero.
    return p > 0 ? numWins % p : 0;
}

Motorcycle_Controller* MissionHandler::bearer() const { return temp_bearer.get(); }

// --- events -------------------------------------------------------------------------------------------

bool MissionHandler::notifyHit(Motorcycle_Controller* ownController, const engine::Collision& inCollision) {
    engine::Collider* collider = inCollision.collider;
    if (!ownController || !collider || !collider->gameObject()) return false;
    if (!underWay()) return false;
    Motorcycle_Controller* other = Motorcycle_Controller::getMCFromParent(collider->gameObject());

    // A civilian: a traffic car, which carries a vehicle component of its own.
    if (other && !ownController->isAI && mission_drivers::isTrafficCar(other)) {
        notifyOthersFinishedFirst();
        return true;
    }
    // Ramming counts in a chase only: a contraband race is won by delivering.
    if (!chaseMode || !other || other->isAI || !ownController->isAI) return false;

    // Kept to tell the hit that brings the catch from later ones. With 5 health left and 8 damage
    // the value goes from 5 to -3, which is a catch; the next ram starts at 0 and flashes nothing.
    // The damage is the relative speed times the rate for a bike or a car.
    const float before = ownController->carHealth;
    const float rate = ownController->isBike ? kBikeRamDamage : kCarRamDamage;
    ownController->carHealth -= inCollision.relativeVelocity.magnitude() * rate;
    if (before > 0.0f && ownController->carHealth <= 0.0f) {
        engine::Log::log("Triggered - " + gameObject()->name());
        Motorcycle_Controller* first = getFirstAICar();
        Motorcycle_Controller* second = getSecondAICar();
        // A missing first car counts as caught and a missing second one as not free, so a chase
        // after a single car does not wait for another.
        const bool firstCaught = !first || first->carHealth <= 0.0f;
        const bool secondFree = second && second->carHealth > 0.0f;
        // Each catch flashes its own line; "Now catch" only while the other runs.
        if (ownController == first) {
            first->disableAI();
            mission_drivers::stopDriving(first);
            if (secondFree) {
                // The player's target moves on to the car still running, which until now had no
                // mark of its own.
                if (playerTarget) playerTarget->setTarget(second->transform(), false, false);
                flashLines({"Blue Caught!", "Now catch Red!"});
            } else if (second) {
                flash("Blue Caught!");
            }
        } else if (ownController == second) {
            // No new target is needed here: if the first car is still free, the player's target
            // has been on it since setupChase.
            second->disableAI();
            mission_drivers::stopDriving(second);
            if (!firstCaught) flashLines({"Red Caught!", "Now catch Blue!"});
            else flash("Red Caught!");
        }
    }
    if (ownController->carHealth <= 0.0f) {
        // Brought back to 0 so that damage does not pile up below it. This part runs on each ram
        // of a caught car, and finish ignores the repeats.
        ownController->carHealth = 0.0f;
        auto free = [](const Motorcycle_Controller* car) { return car && car->carHealth > 0.0f; };
        if (!free(getFirstAICar()) && !free(getSecondAICar())) finish(false);
    }
    return true;
}

void MissionHandler::notifyTimeRanOut() {
    // The flag is both the lost star and the guard: getTimeLeft calls this on each query once the
    // time is up, and the sound and lines must come only once.
    if (carArrivedLate) return;
    carArrivedLate = true;
    const bool taxi = MissionManager::self && MissionManager::self->doTaxiSounds;
    // eventSounds plays the first clip only with taxi sounds on, so without them no random number
    // is drawn for it.
    eventSounds(taxi ? coinFlip(Sounds::ouch, Sounds::toobad) : Sounds::toobad, Sounds::police_garbled);
    flashLines({TT::blue(""), TT::blue("Too slow!"), "Time Bonus " + TT::red("lost!")});
}

void MissionHandler::notifyFlip() {
    // The start's own restore reports a flip; only a run under way can lose the bonus.
    if (!underWay() || engine::Time::time() < _startTime + kFlipGrace) return;
    carGotFlipped = true;
    // The star is lost by now in any case; this only keeps further flips from repeating the sound
    // and the message.
    if (flipMessageShown_) return;
    flipMessageShown_ = true;
    const bool taxi = MissionManager::self && MissionManager::self->doTaxiSounds;
    eventSounds(taxi ? coinFlip(Sounds::ouch, Sounds::toobad) : Sounds::toobad, Sounds::police_garbled);
    flashLines({"", TT::blue("Wrecked it!"), "No-Damage Bonus " + TT::red("lost!")});
}

// Called by notifyHit when the player's car touches a traffic car. Whatever its name says, the
// flag stands for the safety bonus, the fourth star.
void MissionHandler::notifyOthersFinishedFirst() {
    if (!underWay()) return;
    othersFinishedFirst = true;
    if (safetyMessageShown_) return;
    safetyMessageShown_ = true;
    flashLines({"", TT::blue("Hit a civilian!"), "Safety Bonus " + TT::red("lost!")});
}

void MissionHandler::notifyDamage() { eventSounds(Sounds::ouch, Sounds::police_garbled); }

void MissionHandler::notifyBigJump() { eventSounds(Sounds::woo, Sounds::police_garbled); }

void MissionHandler::notifyHello() { eventSounds(Sounds::hey, Sounds::police_garbled); }

// The mission's own trigger takes the same path as a direct call to endPointEntered, so both pass
// the same tests.
void MissionHandler::onTriggerEnter(engine::Collider* other) { endPointEntered(other); }

void MissionHandler::endPointEntered(engine::Collider* collider) {
    // An end point counts only for the mission now running. The last test saves the vehicle
    // look-up once the run has been reported.
    if (!collider || MissionManager::currentMission.get() != this || carEnteredFinish) return;
    // Only the player's own vehicle finishes: a mission car or traffic
    // driving through must not end the run for the player.
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(collider->gameObject());
    if (!vehicle || vehicle != Motorcycle_Controller::playerCar() || vehicle->isAI) return;
    finish(false);
}
