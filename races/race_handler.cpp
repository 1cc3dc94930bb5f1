/*
 * Runs one race on its track: it places the vehicles on the start positions, answers waypoint
 * searches, awards and stores the stars and switches the track's scenery. setup clears the
 * previous field and spawns a new one with the player in slot 0; begin notes the stars already
 * held, and end turns the player's place and the bonus counts into new ones. Waypoints register
 * themselves from RaceWaypoint::start, and racers then find them through getClosestWaypoint.
 * spawnedCars keeps an entry even for a failed slot, so an index there is also the competitor
 * number. Stars are stored in the player preferences, with four members as their cache.
 */
#include "races/race_handler.h"

#include <algorithm>

#include "core/level_manager.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "menus/quib_detect.h"
#include "races/competitor.h"
#include "races/race_manager.h"
#include "races/race_scenery.h"
#include "vehicles/bike_control.h"
#include "vehicles/monitor_joint.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

using engine::Vector3;

namespace {

const char* yesNo(bool v) { return v ? "True" : "False"; }

// The catalogue vehicle a player's racer is spawned as: the selected one (the
// tutorial race: the last one); one that cannot be driven yet, or an id
// outside the list, gives vehicle 0, as free play does.
const Motorcycle_Controller* playerTemplate(const VehicleManager& catalogue) {
    const auto& vehicles = catalogue.availableVehicles;
    if (vehicles.empty()) return nullptr;
    // With 12 vehicles the first race asks for index 11. The selected id is not trusted to fit the
    // list, hence the range check below.
    const int wanted = RaceManager::isFirstRace ? static_cast<int>(vehicles.size()) - 1 : VehicleManager::selectedVehicle();
    const Motorcycle_Controller* v =
        wanted >= 0 && wanted < static_cast<int>(vehicles.size()) ? vehicles[static_cast<size_t>(wanted)].get() : nullptr;
    if (v && v->isBike && !v->getComponent<BikeControl>()) v = nullptr;
    return v ? v : vehicles.front().get();
}

}  // namespace

// --- the race ---------------------------------------------------------------------------------------

engine::GameObject* RaceHandler::spawnSlot(int slot, int character) {
    VehicleManager* catalogue = VehicleManager::self.get();
    if (slot == 0) {
        // A car the player already has is taken into the race rather than spawning a second one.
        // setup calls deSpawn first, which forgets a car left over from the previous field.
        if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar()) return car->gameObject();
        return catalogue ? VehicleManager::spawnAndEnableCar(playerTemplate(*catalogue), true) : nullptr;
    }
    if (!catalogue || catalogue->opponentVehicles.empty()) return nullptr;
    const int n = static_cast<int>(catalogue->opponentVehicles.size());
    // Wraps any character number into the list. C++ keeps the sign of a remainder, so with 4
    // vehicles -1 gives -1, then 3 after adding 4; 6 gives 2.
    const int entry = ((character % n) + n) % n;
    return VehicleManager::spawnAndEnableCar(catalogue->opponentVehicles[static_cast<size_t>(entry)].get(), true);
}

// Slot 0 belongs to the player. The result is null before a setup, and also when the player's
// vehicle could not be spawned or has been destroyed.
Competitor* RaceHandler::playerRacer() const {
    if (spawnedCars.empty()) return nullptr;
    Motorcycle_Controller* mc = spawnedCars.front().get();
    return mc ? mc->competitor.get() : nullptr;
}

void RaceHandler::setup(bool /*isRetrying*/) {
    setTriggers(true, false);
    // Claims left by racers that were still hanging when the last race stopped would otherwise
    // block those waypoints.
    unClaimWaypoints();
    deSpawn();
    myState = RaceState::INIT;
    numAirtimeBoosts = numDriftBoosts = numNosBoosts = numTakedowns = 0;
    // MAX_LAPS is shared by all races, so end puts the usual number back.
    if (customLaps) RaceManager::MAX_LAPS = lapsCount;

    const int starts = static_cast<int>(startPositions.size());
    if (starts > RaceManager::MAX_COMPETITORS)
        engine::Log::warning("RaceHandler " + myName + ": " + std::to_string(starts) + " start positions; only the first " +
                             std::to_string(RaceManager::MAX_COMPETITORS) + " are raced");
    VehicleManager* catalogue = VehicleManager::self.get();
    if (starts > 1 && (!catalogue || catalogue->opponentVehicles.empty()))
        engine::Log::warning("RaceHandler " + myName + ": no opponent vehicles; the player races alone");

    const int count = std::min(starts, RaceManager::MAX_COMPETITORS);
    for (int i = 0; i < count; ++i) {
        const int c = RaceManager::getCharacterForCompetitor(i);
        engine::GameObject* object = spawnSlot(i, c);
        Motorcycle_Controller* mc = object ? object->getComponent<Motorcycle_Controller>() : nullptr;
        engine::GameObject* start = startPositions[static_cast<size_t>(i)].get();
        if (!mc || !start) {
            engine::Log::error("NULL MC GENERATION ON ITER " + std::to_string(i) + " CHAR " + std::to_string(c));
            if (object && !mc) engine::Object::destroy(object);
            // The empty entry keeps the numbering: if slot 2 fails, slot 3 still lands at index 3,
            // and index 0 is never taken by an opponent.
            spawnedCars.emplace_back();
            continue;
        }
        spawnedCars.emplace_back(mc);

        // Raised a little so the vehicle settles onto the ground instead of starting inside it.
        const Vector3 position = start->transform()->position() + Vector3::up * 0.2f;
        const engine::Quaternion rotation = start->transform()->rotation();
        object->transform()->setPositionAndRotation(position, rotation);
        engine::Rigidbody* rb = object->getComponent<engine::Rigidbody>();
        // The body gets the pose too, and any spin is cleared, since a car taken over from the
        // player may still be moving.
        if (rb) {
            rb->setPosition(position);
            rb->setRotation(rotation);
            rb->setAngularVelocity(Vector3::zero);
        }

        // Must come before the next line, which reads the competitor from the controller.
        mc->makeCompetitor(i, c);
        if (Competitor* racer = mc->competitor.get()) racer->m_AIEnabled = true;
        // In the first race the opponents are created but left inactive. updateUnstick passes over
        // inactive vehicles, so they cannot keep the player on the hook.
        object->setActive(i == 0 || !RaceManager::isFirstRace);
        mc->setInitialArrowConditions();
        // A forward vector has length 1, so each vehicle starts rolling at 1 m/s, and whatever
        // speed it had before is replaced.
        if (rb) rb->setVelocity(object->transform()->forward());
        if (i > 0) {
            mc->isAI = true;
            mc->isInTeam = true;
            mc->isPlayerTeam = false;
            if (BikeControl* bike = object->getComponent<BikeControl>()) bike->isAI = true;
            // The prefix also reaches isCarName in the collision code: "car1" alone is not
            // matched, but "XXX_car1" contains "_car" and is.
            object->setName("XXX_" + object->name());
        }
    }
}

void RaceHandler::begin() {
    if (!introPostarget) engine::Log::log("Set campostarget");
    // Must come before setTriggers: cull measures distances to every active trigger in the scene,
    // and those of another track would keep the wrong scenery visible.
    RaceManager::hideOtherTriggers();
    setTriggers(true, false);
    myState = RaceState::INIT;
    didBreakage = false;
    // The stars held before the race are kept apart from those earned in it, so that getStarStates
    // can report both.
    star1StartState = getStar(0);
    star2StartState = getStar(1);
    star3StartState = getStar(2);
    star4StartState = getStar(3);
    star1EndState = star2EndState = star3EndState = star4EndState = false;
}

// Awards stars by place, then the bonus star, and clears up loose parts. Places count from 0, so
// the winner has p = 0.
void RaceHandler::end(bool wasCancelled) {
    int p = RaceManager::getPositionForCompetitor(0);
    if (wasCancelled) {
        star1EndState = star2EndState = star3EndState = star4EndState = false;
        // A cancelled race counts as last place. With four or more competitors that is at least 3,
        // beyond the last star index of 2, so nothing is earned.
        p = RaceManager::MAX_COMPETITORS - 1;
    }
    // First place earns stars 1 to 3, second 2 and 3, third 3; any of them opens the next race.
    bool* endStates[] = {&star1EndState, &star2EndState, &star3EndState};
    for (int star = 0; star < 3; ++star) {
        if (p > star) continue;
        // Stars are only ever switched on here, so a worse result later does not take one away.
        setStar(star, true);
        *endStates[star] = true;
        LevelManager::setLevelUnlocked(raceNumber + 1, 1);
    }
    if (!wasCancelled) {
        // The counts the player is told: five of a kind, two takedowns.
        bool bonus = false;
        switch (myBonusType) {
            case BONUSTYPE::NOCRASH: bonus = !didBreakage; break;
            case BONUSTYPE::AIRTIMEx5: bonus = numAirtimeBoosts >= 5; break;
            case BONUSTYPE::DRIFTx5: bonus = numDriftBoosts >= 5; break;
            case BONUSTYPE::NOSBOOSTx5: bonus = numNosBoosts >= 5; break;
            case BONUSTYPE::TAKEDOWNSx2: bonus = numTakedowns >= 2; break;
        }
        // The fourth star does not depend on the place: the last racer can earn it too, though it
        // does not open the next race.
        if (bonus) {
            setStar(3, true);
            star4EndState = true;
        }
    }
    // Searches the whole scene for parts with a MonitorJoint, not just those of this race's
    // vehicles.
    auto parts = engine::Object::findObjectsOfType<MonitorJoint>();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) engine::Object::destroy((*it)->gameObject());
    // Undoes the override from setup; a following race without its own lap count would otherwise
    // inherit this one's.
    if (customLaps) RaceManager::MAX_LAPS = 3;
}

void RaceHandler::deSpawn() {
    // setup calls this after switching its triggers on, so they are off again when the new field
    // is spawned; begin switches them back on.
    setTriggers(false, false);
    for (auto it = spawnedCars.rbegin(); it != spawnedCars.rend(); ++it) {
        Motorcycle_Controller* car = it->get();
        // A vehicle may already have been destroyed elsewhere, and failed slots are empty from the
        // start.
        if (!car) continue;
        // Destroys wait for the frame's end: a race set up again in this frame
        // must not take the doomed car for the player's.
        if (car == Motorcycle_Controller::playerCar()) Motorcycle_Controller::_playerCar.reset();
        engine::Object::destroy(car->gameObject());
    }
    spawnedCars.clear();
    myState = RaceState::INIT;
}

void RaceHandler::refreshStart() { startTime = engine::Time::time(); }

// --- waypoints -----------------------------------------------------------------------------------------

void RaceHandler::RegisterWaypoint(RaceWaypoint* inPoint) {
    // Null and repeated waypoints are refused with an error. A duplicate would be measured twice
    // in every search.
    if (!inPoint) {
        engine::Log::error("WaypointManager.RegisterWaypoint(): Recieved null Waypoint");
        return;
    }
    for (const auto& w : _waypointList)
        if (w.get() == inPoint) {
            engine::Log::error("WaypointManager.RegisterWaypoint(): Attempt to register duplicate waypoint");
            return;
        }
    _waypointList.emplace_back(inPoint);
    // Taking the maximum makes the order in which waypoints start unimportant.
    _highestLevelIndex = std::max(_highestLevelIndex, inPoint->m_Index);
}

void RaceHandler::unClaimWaypoints() {
    for (const auto& w : _waypointList)
        if (RaceWaypoint* p = w.get()) p->m_isClaimed = false;
}

// Returns the nearest waypoint that fits the wanted index and location, or null when none does. An
// index of -1 accepts any index, and loc_either accepts any location.
RaceWaypoint* RaceHandler::getClosestWaypoint(Vector3 inPosition, int inIndex, float inChanceOfError,
                                              RaceWaypoint::WaypointLocation inPreferedLocation) const {
    using Loc = RaceWaypoint::WaypointLocation;
    // The flag limits the warning to one per handler; racers search so often that it would flood
    // the log.
    if (_waypointList.empty() && !warnedNoWaypoints_) {
        engine::Log::warning("RaceHandler " + myName + ": the track has no waypoints; racers drive straight on");
        warnedNoWaypoints_ = true;
    }
    RaceWaypoint* best = nullptr;
    float bestDistance = 0.0f;
    bool passedOver = false;
    for (const auto& w : _waypointList) {
        RaceWaypoint* p = w.get();
        if (!p) continue;
        if (inPreferedLocation != Loc::loc_either && p->m_Location != inPreferedLocation) continue;
        if (inIndex != -1 && p->m_Index != inIndex) continue;
        const Vector3 d = p->transform()->position() - inPosition;
        // Height counts four times, so sixteen times once squared: a waypoint 3 m straight above
        // scores 144 and loses to one 10 m away on the level, which scores 100. This keeps racers
        // on their own deck where the track crosses itself.
        const float dy = 4.0f * d.y;
        const float distance = d.x * d.x + dy * dy + d.z * d.z;
        // On equal distances the waypoint registered earlier stays.
        if (best && !(distance < bestDistance)) continue;
        // Lets a racer make a mistake and skip a better waypoint. A chance of 0 turns the draw
        // off, as the put-back search does, and so does asking for a particular location.
        if (inPreferedLocation == Loc::loc_either && !passedOver && inChanceOfError > 0.0f &&
            engine::Random::value() < inChanceOfError) {
            // Passed over once; every later replacement is taken.
            passedOver = true;
            continue;
        }
        best = p;
        bestDistance = distance;
    }
    return best;
}

// --- stars and bonus ---------------------------------------------------------------------------------------

std::string RaceHandler::starKey(int star) const { return "race_" + myName + "_starx_" + std::to_string(star); }

// Returns a reference so that setStar can write through it. Indexes count from 0, and anything
// outside 1 to 3 lands on the first star.
bool& RaceHandler::cachedStar(int inStar) {
    switch (inStar) {
        case 1: return star2;
        case 2: return star3;
        case 3: return star4;
        default: return star1;
    }
}

// Reloads all four stars whichever one is asked for, so a single call fills the cache. A missing
// key reads as 0, a star not earned.
bool RaceHandler::getStar(int inStar) {
    bool* stars[] = {&star1, &star2, &star3, &star4};
    for (int s = 0; s < 4; ++s) *stars[s] = engine::PlayerPrefs::getInt(starKey(s), 0) > 0;
    return cachedStar(inStar);
}

// Saves all four stars from the cache, so the cache must have been loaded first: stars still at
// their default would overwrite earned ones in the preferences. The getStar calls in begin take
// care of that.
void RaceHandler::setStar(int inStar, bool inVal) {
    cachedStar(inStar) = inVal;
    const bool stars[] = {star1, star2, star3, star4};
    for (int s = 0; s < 4; ++s) engine::PlayerPrefs::setInt(starKey(s), stars[s] ? 1 : 0);
    engine::PlayerPrefs::save();
}

RaceHandler::StarStates RaceHandler::getStarStates() {
    engine::Log::log(std::string("S1startend ") + yesNo(star1) + " " + yesNo(star1StartState) + " " +
                     yesNo(star1EndState));
    // The rows are the stars held now, those held when the race began and those earned in this
    // race; the columns are stars 1 to 4.
    return {{{star1, star2, star3, star4},
             {star1StartState, star2StartState, star3StartState, star4StartState},
             {star1EndState, star2EndState, star3EndState, star4EndState}}};
}

// The counts in these texts are written out by hand and must agree with the limits tested in end.
std::string RaceHandler::stringForBonusType(BONUSTYPE inType) {
    switch (inType) {
        case BONUSTYPE::NOCRASH: return "Bonus: [ffff60]No Crashes[-].";
        case BONUSTYPE::AIRTIMEx5: return "Bonus: [ffff60]5x[-] airtime boost.";
        case BONUSTYPE::DRIFTx5: return "Bonus: Drift [ffff60]5[-] times.";
        case BONUSTYPE::NOSBOOSTx5: return "Bonus: Collect + Use [ffff60]5x NOS[-]";
        case BONUSTYPE::TAKEDOWNSx2: return "Bonus: [ffff60]2x[-] takedowns.";
    }
    // Reached only by a value outside the enumeration, for instance one cast from a bad number.
    return "unknown bonus type!";
}

// The shorter wording of the same goals, with the same counts to keep in step.
std::string RaceHandler::miniStringForBonusType(BONUSTYPE inType) {
    switch (inType) {
        case BONUSTYPE::NOCRASH: return "No major crashes.";
        case BONUSTYPE::AIRTIMEx5: return "Airtime Boost [ffff60]5x[-]";
        case BONUSTYPE::DRIFTx5: return "Drift Boost [ffff60]5x[-]";
        case BONUSTYPE::NOSBOOSTx5: return "NOS boost [ffff60]5x[-]";
        case BONUSTYPE::TAKEDOWNSx2: return "Takedowns [ffff60]2x[-]";
    }
    return "unknown bonus type!";
}

// --- scenery -------------------------------------------------------------------------------------------------

bool RaceHandler::triggersOn() const {
    // Reads the object's own switch, so the answer does not depend on whether the track above it
    // is active. Only direct children are searched, and a track without such a child counts as
    // off.
    for (engine::Transform* child : transform()->children())
        if (child->gameObject()->name() == "sub_triggers") return child->gameObject()->activeSelf();
    return false;
}

// The triggers have to be active before cull runs, because cull looks them up in the scene.
// Switching off brings back what was culled, so the next track does not start with holes in its
// scenery.
void RaceHandler::setTriggers(bool inVal, bool forceAll) {
    for (engine::Transform* child : transform()->children())
        if (child->gameObject()->name() == "sub_triggers") child->gameObject()->setActive(inVal);
    if (engine::GameObject* bits = levelBits.get()) {
        bits->setActive(inVal);
        if (RaceSelectorManager* scenery = RaceSelectorManager::self.get()) scenery->enableFor(raceNumber, forceAll);
    }
    if (inVal && doCull) cull(forceAll);
    if (!inVal) showCulled();
}

// Hides ground pieces and road markers that are too far from all triggers of this track.
void RaceHandler::cull(bool forceAll) {
    // Switched on just after every other track went off: the active triggers are this track's.
    std::vector<Vector3> triggers;
    for (RaceWaypointTrigger* t : engine::Object::findObjectsOfType<RaceWaypointTrigger>())
        triggers.push_back(t->transform()->position());
    // With forceAll or at quality level 0 nothing is hidden, and the pass shows every renderer it
    // meets.
    const bool applies = !forceAll && Quib_Detect::qualityLevel != 0;
    const float limit = occludeDistance * occludeDistance;
    auto decide = [&](engine::GameObject* object) {
        engine::Renderer* renderer = object->getComponent<engine::Renderer>();
        if (!renderer) return;
        bool show = !applies;
        if (!show) {
            // Distance is measured from the centre of the bounds, so a large piece can be hidden
            // although its edge reaches closer than the limit.
            const Vector3 centre = renderer->bounds().center;
            for (const Vector3& t : triggers)
                if ((centre - t).sqrMagnitude() < limit) {
                    show = true;
                    break;
                }
        }
        if (show) {
            renderer->setEnabled(true);
        } else if (renderer->enabled()) {
            // Only renderers that were on are switched off and noted, so showCulled does not
            // reveal something that was hidden for another reason.
            renderer->setEnabled(false);
            culled_.emplace_back(renderer);
        }
    };
    for (GroundCulling* g : engine::Object::findObjectsOfType<GroundCulling>()) decide(g->gameObject());
    for (RoadMarker* r : engine::Object::findObjectsOfType<RoadMarker>()) decide(r->gameObject());
}

// Entries whose object has since been destroyed are skipped. Clearing the list keeps a later call
// from switching on renderers that were hidden in the meantime by other code.
void RaceHandler::showCulled() {
    for (const auto& r : culled_)
        if (engine::Renderer* renderer = r.get()) renderer->setEnabled(true);
    culled_.clear();
}

// --- waypoint start ------------------------------------------------------------------------------------------

void RaceWaypoint::start() {
    // The marker's renderer is switched off as the waypoint starts, so it does not show during
    // play. A waypoint with no track stays in the scene but is in no list, so no search finds it.
    if (auto* renderer = getComponent<engine::Renderer>()) renderer->setEnabled(false);
    if (RaceHandler* track = myParent.get())
        track->RegisterWaypoint(this);
    else
        engine::Log::warning("RaceWaypoint " + gameObject()->name() + " has no track; it is not raced");
}
