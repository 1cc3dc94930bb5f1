/*
 * Builds lookup tables from the spawner's child points, creates cars from them once, and then
 * answers position queries from the tables. lateUpdate drives the work: gatherPoints fills the
 * lists, shouldSpawn picks points, and spawnAt builds and configures each car. The queries are
 * static and go through the class-wide tables, so they need no spawner object at hand. The tables
 * of one kind are parallel, by group and ID or by child order, so they must be filled and cleared
 * together.
 */
#include "races/simple_traffic_spawner.h"

#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "races/ai_handler.h"
#include "races/simple_traffic_point.h"
#include "world/c_vehicle.h"

using engine::Vector3;

engine::Handle<SimpleTrafficSpawner> SimpleTrafficSpawner::self;
std::vector<std::vector<engine::Handle<SimpleTrafficPoint>>> SimpleTrafficSpawner::pointList;
std::vector<engine::Handle<SimpleTrafficPoint>> SimpleTrafficSpawner::simplePointList;
std::vector<int> SimpleTrafficSpawner::loopMax;
std::vector<std::vector<Vector3>> SimpleTrafficSpawner::pointPositions_;
std::vector<Vector3> SimpleTrafficSpawner::simplePositions_;
std::vector<bool> SimpleTrafficSpawner::brokenLoops_;

namespace {

// The % operator keeps the sign of the dividend, so -1 % 4 is -1; adding the divisor gives 3, a
// usable index.
int positiveMod(int value, int divisor) {
    const int m = value % divisor;
    return m < 0 ? m + divisor : m;
}

}  // namespace

// --- queries ---------------------------------------------------------------------

int SimpleTrafficSpawner::waypointSlot(int inGroup, int inPoint) {
    // One range check covers all per-group tables, since gatherPoints sizes them alike.
    if (!self || inGroup < 0 || inGroup >= static_cast<int>(loopMax.size())) return -1;
    // With n = 5 the cycle is 0 to 3: point 4 maps to 0, 5 to 1 and -1 to 3. An empty group gives
    // index 0, which the size check below turns into -1.
    const int n = loopMax[static_cast<size_t>(inGroup)];
    // The last point closes the loop; a one-point loop has only index 0.
    const int index = n >= 2 ? positiveMod(inPoint, n - 1) : 0;
    const auto& slots = pointList[static_cast<size_t>(inGroup)];
    if (index >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(index)]) return -1;
    return index;
}

Vector3 SimpleTrafficSpawner::posForWaypoint(int inGroup, int inPoint) {
    const int slot = waypointSlot(inGroup, inPoint);
    return slot < 0 ? Vector3::zero : pointPositions_[static_cast<size_t>(inGroup)][static_cast<size_t>(slot)];
}

bool SimpleTrafficSpawner::holdsWaypoint(int inGroup, int inPoint) { return waypointSlot(inGroup, inPoint) >= 0; }

// The caller's recurseCount sets the remaining redraws. From 0, ten near draws raise it to 10 and
// the eleventh draw is returned whatever its distance; a caller passing 10 or more gets the first
// draw. The limit ends the loop even when every point lies near originalPos.
Vector3 SimpleTrafficSpawner::GetRandomWaypoint(Vector3 originalPos, int recurseCount) {
    if (!self || simplePositions_.empty()) return Vector3::zero;
    // Bounded: a draw near originalPos is redrawn at most ten times in all.
    for (;;) {
        const int pick = engine::Random::range(0, static_cast<int>(simplePositions_.size()));
        const Vector3 candidate = simplePositions_[static_cast<size_t>(pick)];
        if ((candidate - originalPos).sqrMagnitude() < 100.0f && recurseCount <= 9) {
            ++recurseCount;
            continue;
        }
        return candidate;
    }
}

bool SimpleTrafficSpawner::loopBroken(int inGroup) {
    return inGroup >= 0 && inGroup < static_cast<int>(brokenLoops_.size()) && brokenLoops_[static_cast<size_t>(inGroup)];
}

// --- spawning --------------------------------------------------------------------

void SimpleTrafficSpawner::lateUpdate() {
    // Until the player is in the game nothing is marked as done, so the pass is tried again on
    // later frames.
    if (!GameManager::Instance || !GameManager::playerInGame()) return;
    if (tickedOnce) {
        gameObject()->setActive(false);
        return;
    }
    tickedOnce = true;
    self = this;
    gatherPoints();
    // Comes after gatherPoints, so position queries work even when there is no template to spawn
    // from.
    if (!templatesUsable()) return;
    // Runs over the list rather than the children, because spawnAt can move a point out from under
    // the spawner. Entries emptied by gatherPoints are passed over, yet still use up their index.
    for (size_t i = 0; i < simplePointList.size(); ++i) {
        SimpleTrafficPoint* point = simplePointList[i].get();
        if (point && shouldSpawn(*point)) spawnAt(*point, static_cast<int>(i));
    }
}

// Works in two passes, because an ID can only be judged once the size of its loop is known. The
// first counts the points and adds one empty slot for each; the second puts every point in the
// slot of its ID. The fraction of maxGroups is dropped, so 20.0 accepts groups 0 to 19, and zero
// or less accepts none.
void SimpleTrafficSpawner::gatherPoints() {
    const int groups = maxGroups > 0.0f ? static_cast<int>(maxGroups) : 0;
    pointList.assign(static_cast<size_t>(groups), {});
    pointPositions_.assign(static_cast<size_t>(groups), {});
    loopMax.assign(static_cast<size_t>(groups), 0);
    brokenLoops_.assign(static_cast<size_t>(groups), false);
    simplePointList.clear();
    simplePositions_.clear();

    for (engine::Transform* child : transform()->children()) {
        auto* point = child->gameObject()->getComponent<SimpleTrafficPoint>();
        if (!point) {
            engine::Log::warning("SimpleTrafficSpawner: child " + child->gameObject()->name() +
                                 " has no SimpleTrafficPoint; skipped");
            continue;
        }
        const int g = point->loopGroup;
        if (g < 0 || g >= groups) {
            engine::Log::warning("SimpleTrafficSpawner: point " + child->gameObject()->name() + " is in loop group " +
                                 std::to_string(g) + ", outside 0.." + std::to_string(groups - 1) + "; skipped");
            continue;
        }
        point->_transform = child;
        ++loopMax[static_cast<size_t>(g)];
        simplePointList.emplace_back(point);
        simplePositions_.push_back(child->position());
        pointList[static_cast<size_t>(g)].emplace_back();
        pointPositions_[static_cast<size_t>(g)].push_back(Vector3::zero);
    }

    // Each point goes to slot ID of its loop; the IDs of a loop of n points
    // must be exactly 0 .. n - 1.
    for (size_t i = 0; i < simplePointList.size(); ++i) {
        SimpleTrafficPoint& point = *simplePointList[i];
        const size_t g = static_cast<size_t>(point.loopGroup);
        const int n = loopMax[g];
        auto& slots = pointList[g];
        std::string fault;
        // These two tests also catch gaps: n distinct IDs within 0 to n - 1 must fill every slot.
        // For IDs 0, 1 and 3, n is 3, so 3 is out of range and slot 2 stays empty.
        if (point.ID < 0 || point.ID >= n)
            fault = "ID " + std::to_string(point.ID) + " outside 0.." + std::to_string(n - 1);
        else if (slots[static_cast<size_t>(point.ID)])
            fault = "ID " + std::to_string(point.ID) + " taken twice";
        if (!fault.empty()) {
            engine::Log::warning("SimpleTrafficSpawner: loop " + std::to_string(g) + " point " +
                                 point.gameObject()->name() + ": " + fault + "; skipped");
            brokenLoops_[g] = true;
            // Emptied, not erased, so that index i still matches simplePositions_. The position
            // stays there and can still be drawn by GetRandomWaypoint.
            simplePointList[i] = {};
            continue;
        }
        slots[static_cast<size_t>(point.ID)] = &point;
        pointPositions_[g][static_cast<size_t>(point.ID)] = simplePositions_[i];
    }
    // Starts at 1 because parked cars in group 0 follow no loop; a bad ID there costs only its own
    // point.
    for (size_t g = 1; g < loopMax.size(); ++g) {
        if (loopMax[g] == 1) {
            engine::Log::warning("SimpleTrafficSpawner: driving loop " + std::to_string(g) +
                                 " has one point; a loop needs two, so no car drives it");
            brokenLoops_[g] = true;
        } else if (brokenLoops_[g]) {
            engine::Log::warning("SimpleTrafficSpawner: driving loop " + std::to_string(g) +
                                 " is broken; no car drives it");
        }
    }
}

bool SimpleTrafficSpawner::shouldSpawn(const SimpleTrafficPoint& point) {
    // Test mode decides alone: the broken-loop check, spawn type and children are not consulted.
    if (testMode) return point.loopGroup == testGroup && point.ID == testNode;
    const bool parkedGroup = point.loopGroup == 0;
    if (!parkedGroup && loopBroken(point.loopGroup)) return false;
    bool spawns = parkedGroup;
    if (!parkedGroup) {
        switch (point.spawnType) {
            case SimpleTrafficPoint::SpawnType::ALWAYS_SPAWN: spawns = true; break;
            case SimpleTrafficPoint::SpawnType::NEVER_SPAWN: spawns = false; break;
            case SimpleTrafficPoint::SpawnType::USE_CHANCE: spawns = engine::Random::value() <= point.spawnChance; break;
        }
    }
    // A point with children gets a car even under NEVER_SPAWN or after a failed draw, since
    // spawnAt attaches such a point to its car. A broken driving loop has already returned false
    // above.
    return spawns || point.transform()->childCount() > 0;
}

bool SimpleTrafficSpawner::templatesUsable() const {
    if (templateList.empty()) {
        engine::Log::warning("SimpleTrafficSpawner: no traffic templates; no traffic spawns");
        return false;
    }
    return true;
}

// Created on first use and shared by all cars. It is separate from the spawner, which lateUpdate
// switches off a frame later.
engine::Transform* SimpleTrafficSpawner::parentiser() {
    if (!_parentiser) {
        engine::GameObject* parent = engine::GameObject::create(kParentName);
        parent->transform()->setPositionAndRotation(Vector3::zero, engine::Quaternion::identity());
        _parentiser = parent->transform();
    }
    return _parentiser.get();
}

void SimpleTrafficSpawner::spawnAt(SimpleTrafficPoint& point, int index) {
    // Templates are dealt out in turn by list index: with 3 templates, point 7 gets template 1.
    // Points that spawn nothing still take their turn, so a failed draw does not change the model
    // of later cars.
    const size_t slot = static_cast<size_t>(index) % templateList.size();
    const engine::GameObject* original = templateList[slot].get();
    if (!original) {
        engine::Log::warning("SimpleTrafficSpawner: traffic template " + std::to_string(slot) +
                             " is missing; no car at point " + std::to_string(index));
        return;
    }
    engine::Transform* at = point.transform();
    engine::GameObject* car =
        engine::Object::instantiate(original, at->position() + at->up() * kSpawnLift, at->rotation());
    auto* vehicle = car->getComponent<CVehicle>();
    auto* driver = car->getComponent<AIHandler>();
    if (!vehicle || !driver) {
        engine::Log::warning("SimpleTrafficSpawner: traffic template " + original->name() +
                             " lacks an AIHandler or a CVehicle; its copy is removed");
        // The copy already exists in the scene, so it must be removed before returning or it would
        // stay behind without a driver or vehicle.
        engine::Object::destroyImmediate(car);
        return;
    }
    // The body variant and parked flag are written before the component is enabled, so they are in
    // place when it starts to run.
    vehicle->forceMeshID = point.overrideSpawnType;
    vehicle->parked = point.loopGroup == 0;
    vehicle->setEnabled(true);
    // The stored ID is not wrapped. A car at the closing point of a 5-point loop holds 4, which
    // posForWaypoint reads as point 0.
    driver->currentWaypoint = driver->initialWaypoint = point.ID;
    driver->currentGroup = point.loopGroup;
    // TEMPLATE leaves the flag as the copied template set it.
    if (point.drivingStyle != SimpleTrafficPoint::DrivingStyle::TEMPLATE)
        driver->aggressiveDriving = point.drivingStyle == SimpleTrafficPoint::DrivingStyle::AGGRESSIVE;
    car->setName(kSpawnPrefix + std::to_string(index));
    car->transform()->setParent(parentiser(), true);
    // The same child test as in shouldSpawn. The point leaves the spawner here, which is why
    // queries use recorded positions.
    if (at->childCount() > 0) at->setParent(car->transform(), true);
}

// Clears every table along with self, so no query can pair an old loop size with an emptied list.
void SimpleTrafficSpawner::resetStatics() {
    self.reset();
    pointList.clear();
    simplePointList.clear();
    loopMax.clear();
    pointPositions_.clear();
    simplePositions_.clear();
    brokenLoops_.clear();
}
