/*
 * Keeps each package's collected flag in the preferences and derives the class-wide counts from
 * those flags. A package registers when it wakes and builds its model from the stored flag; a
 * trigger or a carrying zombie then leads to collect, which stores the flag, raises the group's
 * count, marks the cache dirty and rebuilds the model or knocks the zombie out. The next read of a
 * collected count walks the live packages and missions again and writes the results back to the
 * preferences. Scene totals are cached separately and are not affected by a collection.
 */
#include "world/collecty_coin.h"

#include <algorithm>
#include <unordered_set>

#include "core/pool_manager.h"
#include "core/screen_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "hud/instructor.h"
#include "vehicles/motorcycle_controller.h"
#include "world/c_zombie.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"
#include "world/puff.h"

using engine::Log;
using engine::PlayerPrefs;

bool CollectyCoin::checkedAllCoins = false;
int CollectyCoin::_numCoinsCache = 0, CollectyCoin::_numCoinsCache1 = 0, CollectyCoin::_numCoinsCache2 = 0,
    CollectyCoin::_numCoinsCache3 = 0, CollectyCoin::_numCoinsCache4 = 0;
int CollectyCoin::_numCoinsONLYCache = 0, CollectyCoin::_numCoinsONLYCache1 = 0, CollectyCoin::_numCoinsONLYCache2 = 0,
    CollectyCoin::_numCoinsONLYCache3 = 0, CollectyCoin::_numCoinsONLYCache4 = 0;
int CollectyCoin::_numMissionsCache = 0;
// Starts dirty so that the first read counts the scene instead of returning the zeros above.
bool CollectyCoin::cacheDirty = true;
int CollectyCoin::cachedVal = 0, CollectyCoin::cachedVal1 = 0, CollectyCoin::cachedVal2 = 0, CollectyCoin::cachedVal3 = 0,
    CollectyCoin::cachedVal4 = 0, CollectyCoin::cachedVal6 = 0;
engine::Handle<engine::Transform> CollectyCoin::_nosParent;
std::array<std::string, CollectyCoin::kGroups> CollectyCoin::typeNames = {"Packages", "Blue Packages", "Red Packages",
                                                                          "Green Packages", "Black Stars"};
bool CollectyCoin::updatedNames = false;
// Starts below the first value of sceneLoads_, 0, so an empty first scene is reported as well.
int CollectyCoin::reportedNoPackages_ = -1;
int CollectyCoin::sceneLoads_ = 0;
int CollectyCoin::sceneListener_ = 0;

namespace {

// Every package component alive, in the order they woke.
std::vector<engine::Handle<CollectyCoin>>& registry() {
    static std::vector<engine::Handle<CollectyCoin>> all;
    return all;
}

// The group a stored or scene value counts under.
int countedGroup(int group) { return group >= 1 && group <= 4 ? group : 0; }

}  // namespace

// --- the cache fields by group ---------------------------------------------------------------

int& CollectyCoin::totalOf(int group, bool coinsOnly) {
    switch (group) {
        case 1: return coinsOnly ? _numCoinsONLYCache1 : _numCoinsCache1;
        case 2: return coinsOnly ? _numCoinsONLYCache2 : _numCoinsCache2;
        case 3: return coinsOnly ? _numCoinsONLYCache3 : _numCoinsCache3;
        case 4: return coinsOnly ? _numCoinsONLYCache4 : _numCoinsCache4;
        default: return coinsOnly ? _numCoinsONLYCache : _numCoinsCache;
    }
}

int& CollectyCoin::collectedOf(int group) {
    switch (group) {
        case 1: return cachedVal1;
        case 2: return cachedVal2;
        case 3: return cachedVal3;
        case 4: return cachedVal4;
        case kMissionGroup: return cachedVal6;
        default: return cachedVal;
    }
}

// Drops the handles of destroyed packages first, since nothing unregisters a package when it goes.
// The result holds plain pointers, so use it at once and don't keep it.
std::vector<CollectyCoin*> CollectyCoin::livePackages() {
    auto& all = registry();
    std::erase_if(all, [](const engine::Handle<CollectyCoin>& h) { return !h; });
    std::vector<CollectyCoin*> out;
    out.reserve(all.size());
    for (const auto& h : all) out.push_back(h.get());
    return out;
}

// --- counts ---------------------------------------------------------------------------------------

int CollectyCoin::getNumCollectedCoins(int inGroup) {
    if (cacheDirty) {
        cachedVal = cachedVal1 = cachedVal2 = cachedVal3 = cachedVal4 = cachedVal6 = 0;
        // Reads the stored flag rather than alreadyCollected, which is not filled in until
        // despawnRespawn has run. Packages sharing a name share the flag, so one collection counts
        // for each of them.
        for (CollectyCoin* coin : livePackages())
            if (PlayerPrefs::getInt(coin->storeKey(), 0) > 0) ++collectedOf(countedGroup(coin->myGroup));
        for (const auto& mission : MissionManager::registeredMissions()) {
            if (!mission) continue;
            const int stars = mission->numStars();
            // Every star counts towards group 0, while group 6 counts just the missions with
            // exactly four. Two missions with 4 and 2 stars add 6 to group 0 and 1 to group 6.
            cachedVal += stars;
            if (stars == 4) ++cachedVal6;
        }
        // A group 0 count of zero writes nothing, so a scene without packages or missions leaves
        // the stored counts as they were instead of replacing them with zeros.
        if (cachedVal > 0) {
            for (int g : {0, 1, 2, 3, 4, kMissionGroup}) setHighestNosCache(g, collectedOf(g));
        }
        cacheDirty = false;
    }
    // With group 0 at zero, all six counts are replaced by the stored ones, not just the group
    // asked for. This happens on each call while group 0 stays at zero, even if the cache is not
    // dirty.
    if (cachedVal == 0) getHighestNosCache(0);
    return collectedOf(inGroup >= 1 && inGroup <= 4 ? inGroup : (inGroup == kMissionGroup ? kMissionGroup : 0));
}

void CollectyCoin::countTotals() {
    checkedAllCoins = true;
    for (int g = 0; g < kGroups; ++g) totalOf(g, false) = totalOf(g, true) = 0;
    _numMissionsCache = 0;

    // One snapshot serves both the count and the test for an empty scene below.
    const std::vector<CollectyCoin*> packages = livePackages();
    std::unordered_set<std::string> names;
    for (CollectyCoin* coin : packages) {
        const int g = coin->group();
        ++totalOf(g, false);
        ++totalOf(g, true);
        if (coin->myName == "unset")
            Log::log("Packages: a package has no name (\"unset\"); it shares its stored state with every other unnamed one");
        else if (!names.insert(coin->myName).second)
            Log::log("Packages: the name \"" + coin->myName + "\" is used by more than one package");
    }
    if (packages.empty()) {
        // Reported once per scene; the next call counts again, so a scene
        // that places its packages later still gets its totals.
        if (sceneListener_ == 0)
            sceneListener_ = engine::SceneManager::addSceneLoadedListener([](const engine::Scene&) { ++sceneLoads_; });
        if (reportedNoPackages_ != sceneLoads_) {
            reportedNoPackages_ = sceneLoads_;
            Log::error("Stopping coin check...(coins)");
        }
    }
    // A scene without missions is no fault: missions add nothing then.
    for (const auto& mission : MissionManager::registeredMissions())
        if (mission) ++_numMissionsCache;
    // Only the group 0 total with missions gets this share; the coins-only total stays as counted.
    // With 30 plain packages and 5 missions, getNumCoins(0, false) gives 50 and getNumCoins(0,
    // true) gives 30.
    _numCoinsCache += 4 * _numMissionsCache;
}

int CollectyCoin::getNumCoins(int inGroup, bool coinsOnly) {
    // The flag alone is not enough, as countTotals sets it even when it finds nothing. The zero
    // test makes later calls count again until group 0 has a total.
    if (!checkedAllCoins || _numCoinsCache == 0) countTotals();
    if (inGroup >= 1 && inGroup <= 4) return totalOf(inGroup, coinsOnly);
    if (inGroup == kMissionGroup) return _numMissionsCache;
    return totalOf(0, coinsOnly);
}

std::string CollectyCoin::nosCacheKey(int inGroup) {
    switch (inGroup) {
        case 1: case 2: case 3: case 4: case kMissionGroup: return "highest_nos_cache" + std::to_string(inGroup);
        default: return "highest_nos_cache";
    }
}

void CollectyCoin::setHighestNosCache(int inGroup, int inVal) {
    PlayerPrefs::setInt(nosCacheKey(inGroup), inVal);
    Log::log("SHNC");
    PlayerPrefs::save();
}

int CollectyCoin::getHighestNosCache(int inGroup) {
    // A count below 0 is no count the game ever wrote: it reads as none collected.
    for (int g : {0, 1, 2, 3, 4, kMissionGroup}) collectedOf(g) = std::max(0, PlayerPrefs::getInt(nosCacheKey(g), 0));
    return collectedOf(inGroup >= 1 && inGroup <= 4 ? inGroup : (inGroup == kMissionGroup ? kMissionGroup : 0));
}

// Stores one more than the current count, 8 after 7 for instance, then marks the cache dirty so
// that the next read recounts from the packages' own flags.
void CollectyCoin::addCoin(int inGroup) {
    const int n = getNumCollectedCoins(inGroup) + 1;
    setHighestNosCache(inGroup, n);
    dirtyCache();
}

void CollectyCoin::updateNames() {
    // Without this guard a second call would pass already coloured names through TT again. Group 0
    // keeps its plain name.
    if (updatedNames) return;
    updatedNames = true;
    typeNames[1] = TT::realBlue(typeNames[1]);
    typeNames[2] = TT::red(typeNames[2]);
    typeNames[3] = TT::green(typeNames[3]);
    typeNames[4] = TT::white(typeNames[4]);
}

engine::Transform* CollectyCoin::nosParent() {
    if (!_nosParent) {
        engine::GameObject* holder = engine::GameObject::create(kHolderName);
        holder->transform()->setPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity());
        _nosParent = holder->transform();
    }
    return _nosParent.get();
}

// --- one package ------------------------------------------------------------------------------------

int CollectyCoin::group() {
    if (myGroup >= 0 && myGroup < kGroups) return myGroup;
    if (!reportedGroup_) {
        reportedGroup_ = true;
        Log::log("Package " + myName + ": group " + std::to_string(myGroup) + " is not 0 to 4; it counts as group 0");
    }
    return 0;
}

engine::Vector3 CollectyCoin::modelPosition() const { return transform()->position() + engine::Vector3::up; }

// Registers before start, so the package is counted even when it never builds a model.
void CollectyCoin::awake() { registry().emplace_back(this); }

void CollectyCoin::start() {
    // Otherwise nothing is shown and alreadyCollected keeps its initial value until something else
    // calls despawnRespawn.
    if (Screen_Manager::currentlyStunt) despawnRespawn();
}

// Safe to repeat: the old object goes back to its pool and both handles are cleared before a new
// one is made. If the pool yields nothing, the package stays without a model.
void CollectyCoin::despawnRespawn() {
    alreadyCollected = PlayerPrefs::getInt(storeKey(), 0) > 0;
    if (subObject) PoolManager::unMake(subObject.get());
    subObject.reset();
    myZombie.reset();
    // Uses the checked group, so a red package asks for "package_2_new" and one with group 9 falls
    // back to the "package_0" models.
    const std::string pool = "package_" + std::to_string(group());

    if (spawnZombie) {
        // A carrier comes from the "_new" pool even when its package is already collected; the
        // setKnockout call further down accounts for that state.
        engine::GameObject* made = PoolManager::make(pool + "_new");
        if (!made) return;  // the pool manager logged it
        CZombie* zombie = made->getComponent<CZombie>();
        if (zombie) {
            made->transform()->setParent(nosParent(), true);
            made->transform()->setPosition(modelPosition());
            subObject = made;
            // Only the zombie hands the package over from now on.
            if (auto* own = getComponent<engine::Collider>()) {
                own->setEnabled(false);
                engine::Object::destroy(own);
            }
            setEnabled(false);
            zombie->myGroup = group();
            made->setName("Zombie_Group_" + std::to_string(group()) + "_woo!");
            // This link back lets the zombie reach collect on this package, which works although
            // the component has just been disabled.
            zombie->triggerObject = this;
            myZombie = zombie;
            if (alreadyCollected) zombie->setKnockout(false);
            return;
        }
        // Without a zombie nobody could hand the package over, and the
        // progress it holds would be lost: it stays a plain package.
        PoolManager::unMake(made);
        if (!reportedNoZombie_) {
            reportedNoZombie_ = true;
            Log::log("Package " + myName + ": \"" + pool + "_new\" carries no zombie; it is collected as a plain package");
        }
    }

    engine::GameObject* made = PoolManager::make(pool + (alreadyCollected ? "_collected" : "_new"));
    if (!made) return;
    made->transform()->setParent(nosParent(), true);
    made->transform()->setPosition(modelPosition());
    made->transform()->setLocalRotation(engine::Quaternion::identity());
    subObject = made;
}

void CollectyCoin::onTriggerEnter(engine::Collider* other) {
    if (!other || other->name() != "CollidersBox") return;
    collect(other);
}

void CollectyCoin::collect(engine::Collider* c) {
    // Nothing can be collected while a mission is running.
    if (MissionManager::currentMission || !c) return;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(c->transform());
    if (!vehicle) return;
    // Traffic and racers would earn the player progress they never drove for.
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (vehicle != player || vehicle->isAI) return;
    updateNames();

    // Remembered here because the flag is overwritten below, and the later steps must tell a first
    // collection from a repeat.
    const bool collectedBefore = alreadyCollected;
    const int g = group();
    // A plain package that was already collected stays silent. A coloured one goes on and flashes
    // its group's count again, without adding to it.
    if ((collectedBefore && g == 0) || !player) return;

    alreadyCollected = true;
    // Must come before the counts are read below: the recount looks at this stored flag, and
    // despawnRespawn picks the collected model by it.
    PlayerPrefs::setInt(storeKey(), 1);
    PlayerPrefs::save();
    Log::log("CC_Trig");

    CZombie* zombie = myZombie.get();
    if (!collectedBefore) {
        addCoin(g);
        Puff::makeManyPuffs(transform()->position(), false);
        Instructor::forceCheck();
        if (zombie) Puff::makeManyPuffs(zombie->transform()->position() + engine::Vector3(0, 0.5f, 0), true);
        // A carrying zombie is knocked out where it stands below; rebuilding
        // it here, inside its own collision callback, would hand it back to
        // its pool and knock out a fresh one at the world's origin.
        else despawnRespawn();
    }

    Instructor::flash(" ", false);
    Instructor::flash(" " + typeNames[static_cast<size_t>(g)] + ":", false);
    // addCoin has marked the cache dirty, so this read recounts and includes the package just
    // taken. The third of 20 blue packages shows 3 of 20.
    Instructor::flash("  " + TT::blue(getNumCollectedCoins(g)) + TT::white(" of ") + TT::blue(getNumCoins(g, true)), false);

    if (!collectedBefore && zombie) zombie->setKnockout(true);
}

void CollectyCoin::resetStatics() {
    checkedAllCoins = false;
    for (int g = 0; g < kGroups; ++g) totalOf(g, false) = totalOf(g, true) = 0;
    _numMissionsCache = 0;
    cacheDirty = true;
    cachedVal = cachedVal1 = cachedVal2 = cachedVal3 = cachedVal4 = cachedVal6 = 0;
    _nosParent.reset();
    // Goes together with updatedNames: clearing the flag alone would make the next updateNames
    // colour the coloured names again.
    typeNames = {"Packages", "Blue Packages", "Red Packages", "Green Packages", "Black Stars"};
    updatedNames = false;
    // Packages register only in awake, so one still alive at this point is no longer counted
    // afterwards.
    registry().clear();
    reportedNoPackages_ = -1;
    sceneLoads_ = 0;
    // The scene manager's own reset drops the listener; a stale one only counts loads.
    sceneListener_ = 0;
}
