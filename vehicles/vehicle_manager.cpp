/*
 * Answers questions about the vehicle catalogue, keeps the player's money and choice in the
 * preferences, and spawns vehicles. Most queries by id go through vehicleAt, which turns a bad id
 * or an absent catalogue into null, and the callers turn null into locked, an error text or a
 * fallback. Unlock checks and their texts read the same progress counters, so a change to one
 * kind's rule needs the matching text changed. The catalogue is reached through the static self
 * handle, which awake sets.
 */
#include "vehicles/vehicle_manager.h"

#include <cstdint>
#include <limits>

#include "core/level_manager.h"
#include "core/rooter.h"
#include "core/tt.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "hud/instructor.h"
#include "races/race_manager.h"
#include "vehicles/bike_control.h"
#include "vehicles/motorcycle_controller.h"
#include "world/collecty_coin.h"
#include "world/object_hide.h"

engine::Handle<VehicleManager> VehicleManager::self;
bool VehicleManager::queryWarning = false;

namespace {

using UNLOCKTYPE = Motorcycle_Controller::UNLOCKTYPE;

const char* const kNotLoaded = "Vehicle Manager Not Loaded";
const char* const kIdError = "Vehicle identification error.";

// Narrows to int by stopping at the limits: 2147483647 plus 1 stays 2147483647 instead of turning
// negative.
int saturated(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The numbers are the coin groups passed to getNumCollectedCoins; vehicleUnlockString passes the
// same ones as literals, so the two must agree. Kinds not opened by packages give -1.
int packageGroup(UNLOCKTYPE kind) {
    switch (kind) {
        case UNLOCKTYPE::NOS: return 0;
        case UNLOCKTYPE::NOSBLUE: return 1;
        case UNLOCKTYPE::NOSRED: return 2;
        case UNLOCKTYPE::NOSGREEN: return 3;
        case UNLOCKTYPE::NOSBLACK: return 4;
        default: return -1;
    }
}

// The colour word brings its own spaces on both sides. Leaving out the colour markup, value 5 with
// the word " blue " and 2 collected reads "Collect 5 blue packages to unlock. (2/5)".
std::string packagesText(int value, int group, const std::string& colourWord) {
    return "Collect " + TT::blue(value) + colourWord + "packages to unlock. (" +
           TT::blue(CollectyCoin::getNumCollectedCoins(group)) + "/" + TT::blue(value) + ")";
}

}  // namespace

// --- money ---------------------------------------------------------------------------------

int VehicleManager::PlayerMoney() { return engine::PlayerPrefs::getInt("pMoney", 0); }

void VehicleManager::ChangePlayerMoney(int value, bool add) {
    // Held in 64 bits so that the sum or difference cannot overflow before saturated narrows it.
    const int64_t money = PlayerMoney();
    engine::PlayerPrefs::setInt("pMoney", saturated(add ? money + value : money - value));
    if (Rooter* root = Rooter::Instance.get()) root->UpdateMoneyLabels();
}

// --- selection -------------------------------------------------------------------------------

int VehicleManager::selectedVehicle() { return engine::PlayerPrefs::getInt("cached_vehicle_id", 0); }

// The id is stored without a range check; vehicleAt checks it when it is used. The race manager is
// told only once it is initialised, and the preferences are saved at once.
void VehicleManager::setSelectedVehicle(int id) {
    if (RaceManager::initialised) RaceManager::setPlayerCharacter(id);
    engine::PlayerPrefs::setInt("cached_vehicle_id", id);
    engine::Log::log("selvehicle");
    engine::PlayerPrefs::save();
}

// --- unlock rules -------------------------------------------------------------------------------

const Motorcycle_Controller* VehicleManager::vehicleAt(int inCar) {
    VehicleManager* catalogue = self.get();
    // No catalogue gives null without the log line, which is kept for ids outside a list that
    // exists.
    if (!catalogue) return nullptr;
    // An id in range can still give null, when its handle no longer refers to a vehicle, so
    // callers must test the result either way.
    if (inCar >= 0 && inCar < static_cast<int>(catalogue->availableVehicles.size()))
        return catalogue->availableVehicles[static_cast<size_t>(inCar)].get();
    if (!queryWarning) {
        queryWarning = true;
        engine::Log::error("Querying Vehicle with out of bounds ID");
    }
    return nullptr;
}

bool VehicleManager::isVehicleUnlocked(int inCar) {
    // Outside the list nothing can be unlocked: there is no vehicle to drive.
    return self && isVehicleUnlocked(vehicleAt(inCar), -1);
}

bool VehicleManager::isVehicleUnlocked(const Motorcycle_Controller* inController, int inVal) {
    if (!inController) return false;
    const int needed = inController->myUnlockValue;
    // Since -1 is the marker for "use the progress", it cannot be passed as a real amount to
    // compare.
    if (inVal != -1) return inVal >= needed;
    switch (inController->myUnlockType) {
        case UNLOCKTYPE::ALWAYS:
        case UNLOCKTYPE::MONEY:
        case UNLOCKTYPE::REWARD: return true;
        // Compared in 64 bits, so a long distance does not overflow an int.
        case UNLOCKTYPE::DISTANCE: return static_cast<int64_t>(Instructor::distanceDriven()) >= needed;
        case UNLOCKTYPE::NOS:
        case UNLOCKTYPE::NOSBLUE:
        case UNLOCKTYPE::NOSRED:
        case UNLOCKTYPE::NOSGREEN:
        case UNLOCKTYPE::NOSBLACK:
            return CollectyCoin::getNumCollectedCoins(packageGroup(inController->myUnlockType)) >= needed;
        case UNLOCKTYPE::STARS: return LevelManager::refreshRaceStars() >= needed;
    }
    // Reached only by a kind that has no case above; such a vehicle stays locked unless its unlock
    // value is negative.
    return needed < 0;
}

std::string VehicleManager::vehicleUnlockString(int inCar) {
    if (!self) return kNotLoaded;
    return vehicleUnlockString(vehicleAt(inCar));
}

std::string VehicleManager::vehicleUnlockString(const Motorcycle_Controller* inController) {
    if (!inController) return kIdError;
    const int v = inController->myUnlockValue;
    switch (inController->myUnlockType) {
        case UNLOCKTYPE::ALWAYS: return "This one's a freebie!";
        case UNLOCKTYPE::DISTANCE: {
            // The distance is counted in metres and shown in kilometres: 1234 driven towards 5000
            // reads "(1.23/5)".
            std::string driven = engine::toString(Instructor::distanceDriven() / 1000.0f, "#.##");
            // "#.##" writes nothing for zero, which would read "(/5)".
            if (driven.empty()) driven = "0";
            return "Drive " + TT::blue(v / 1000) + "km to unlock! (" + TT::blue(driven) + "/" + TT::blue(v / 1000) + ")";
        }
        case UNLOCKTYPE::NOS: return packagesText(v, 0, TT::yellow(" "));
        case UNLOCKTYPE::NOSBLUE: return packagesText(v, 1, TT::realBlue(" blue "));
        case UNLOCKTYPE::NOSGREEN: return packagesText(v, 3, TT::green(" green "));
        case UNLOCKTYPE::NOSRED: return packagesText(v, 2, TT::red(" red "));
        case UNLOCKTYPE::NOSBLACK: return packagesText(v, 4, TT::black(" BLACK "));
        case UNLOCKTYPE::STARS:
            return "Earn " + TT::blue(v) + TT::yellow(v == 1 ? " star" : " stars") + ":star: to unlock. (" +
                   TT::blue(LevelManager::refreshRaceStars()) + "/" + TT::blue(v) + ")";
        // These kinds have no progress to report, so the text is empty rather than an error.
        case UNLOCKTYPE::MONEY:
        case UNLOCKTYPE::REWARD: return "";
    }
    return "No such vehicle";
}

std::string VehicleManager::vehiclePriceString(int inCar) {
    if (!self) return kNotLoaded;
    const Motorcycle_Controller* vehicle = vehicleAt(inCar);
    // A value of 12500 is written as 12,500.
    return vehicle ? engine::toString(vehicle->myUnlockValue, "N0") : "";
}

// --- spawning ------------------------------------------------------------------------------------

engine::GameObject* VehicleManager::spawnAndEnableCar(const Motorcycle_Controller* inTemplate, bool doEnable) {
    return inTemplate ? spawnAndEnableCar(inTemplate->gameObject(), doEnable) : nullptr;
}

// The other overload ends here too. A null template or a failed copy gives null, which callers
// must expect.
engine::GameObject* VehicleManager::spawnAndEnableCar(const engine::GameObject* inTemplate, bool /*doEnable*/) {
    if (!inTemplate) return nullptr;
    engine::GameObject* copy = engine::Object::instantiate(inTemplate);
    if (!copy) return nullptr;
    if (auto* marker = copy->getComponent<ObjectHide>()) {
        marker->setEnabled(false);
        // Destroyed immediately, not at the end of the frame, so the marker is already gone when
        // the copy is set active below.
        engine::Object::destroyImmediate(marker);
    }
    copy->setActive(true);
    return copy;
}

// Picks the vehicle first and removes the old one after that, so an empty catalogue leaves the
// current player vehicle in place.
engine::GameObject* VehicleManager::testSpawn() {
    VehicleManager* catalogue = self.get();
    if (!catalogue || catalogue->availableVehicles.empty()) {
        engine::Log::warning("VehicleManager: no vehicles to spawn");
        return nullptr;
    }
    const int wanted = selectedVehicle();
    const Motorcycle_Controller* vehicle = vehicleAt(wanted);
    if (!vehicle) {
        engine::Log::warning("VehicleManager: vehicle " + std::to_string(wanted) + " is not in the catalogue; vehicle 0 is spawned");
    } else if (vehicle->isBike && !vehicle->getComponent<BikeControl>()) {
        engine::Log::warning("vehicle " + std::to_string(wanted) + " cannot be driven yet");
        vehicle = nullptr;
    }
    if (!vehicle) vehicle = catalogue->availableVehicles.front().get();
    // One player vehicle: the one driven before goes first.
    if (Motorcycle_Controller* old = Motorcycle_Controller::playerCar()) {
        engine::Object::destroyImmediate(old->gameObject());
        // Clears the static handle along with the object it referred to, before the new vehicle is
        // made.
        Motorcycle_Controller::_playerCar.reset();
    }
    return spawnAndEnableCar(vehicle, true);
}

// Clearing queryWarning lets the next bad id be logged again. Until another awake sets self,
// lookups find no catalogue.
void VehicleManager::resetStatics() {
    self.reset();
    queryWarning = false;
}
