#include "races/race_handler.h"

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "races/race_manager.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

namespace {
const char* yesNo(bool b) { return b ? "True" : "False"; }
}  // namespace

void RaceWaypoint::start() {
    if (RaceHandler* track = myParent.get()) track->RegisterWaypoint(this);
}

void RaceHandler::setup(bool /*isRetrying*/) {
    myState = RaceState::INIT;
    engine::GameObject* car = nullptr;
    if (Motorcycle_Controller* player = Motorcycle_Controller::playerCar()) car = player->gameObject();
    if (!car) car = VehicleManager::testSpawn();
    engine::GameObject* start = startPositions.empty() ? nullptr : startPositions.front().get();
    if (!car || !start) return;
    const engine::Vector3 at = start->transform()->position() + engine::Vector3(0.0f, 0.2f, 0.0f);
    car->transform()->setPositionAndRotation(at, start->transform()->rotation());
    if (auto* body = car->getComponent<engine::Rigidbody>()) {
        body->setPosition(at);
        body->setRotation(start->transform()->rotation());
    }
}

void RaceHandler::begin() {
    RaceManager::hideOtherTriggers();
    setTriggers(true, false);
    myState = RaceState::INIT;
    star1StartState = getStar(0);
    star2StartState = getStar(1);
    star3StartState = getStar(2);
    star4StartState = getStar(3);
    star1EndState = star2EndState = star3EndState = star4EndState = false;
}

void RaceHandler::deSpawn() {
    setTriggers(false, false);
    myState = RaceState::INIT;
}

void RaceHandler::refreshStart() { startTime = engine::Time::time(); }

void RaceHandler::RegisterWaypoint(RaceWaypoint* inPoint) {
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
    if (inPoint->m_Index > _highestLevelIndex) _highestLevelIndex = inPoint->m_Index;
}

RaceWaypoint* RaceHandler::getClosestWaypoint(engine::Vector3 inPosition, int inIndex, float /*inChanceOfError*/,
                                              RaceWaypoint::WaypointLocation inPreferedLocation) const {
    RaceWaypoint* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& entry : _waypointList) {
        RaceWaypoint* w = entry.get();
        if (!w) continue;
        if (inPreferedLocation != RaceWaypoint::WaypointLocation::loc_either && w->m_Location != inPreferedLocation)
            continue;
        if (inIndex != -1 && w->m_Index != inIndex) continue;
        const engine::Vector3 d = w->transform()->position() - inPosition;
        const float distance = d.x * d.x + 16.0f * d.y * d.y + d.z * d.z;
        if (!best || distance < bestDistance) {
            best = w;
            bestDistance = distance;
        }
    }
    return best;
}

bool RaceHandler::getStar(int inStar) {
    bool* stars[4] = {&star1, &star2, &star3, &star4};
    for (int s = 0; s < 4; ++s)
        *stars[s] = engine::PlayerPrefs::getInt("race_" + myName + "_starx_" + std::to_string(s), 0) > 0;
    return inStar >= 1 && inStar <= 3 ? *stars[inStar] : star1;
}

RaceHandler::StarStates RaceHandler::getStarStates() {
    engine::Log::log(std::string("S1startend ") + yesNo(star1) + " " + yesNo(star1StartState) + " " +
                     yesNo(star1EndState));
    return {{{star1, star2, star3, star4},
             {star1StartState, star2StartState, star3StartState, star4StartState},
             {star1EndState, star2EndState, star3EndState, star4EndState}}};
}

std::string RaceHandler::stringForBonusType(BONUSTYPE inType) {
    switch (inType) {
        case BONUSTYPE::NOCRASH: return "Bonus: [ffff60]No Crashes[-].";
        case BONUSTYPE::AIRTIMEx5: return "Bonus: [ffff60]5x[-] airtime boost.";
        case BONUSTYPE::DRIFTx5: return "Bonus: Drift [ffff60]5[-] times.";
        case BONUSTYPE::NOSBOOSTx5: return "Bonus: Collect + Use [ffff60]5x NOS[-]";
        case BONUSTYPE::TAKEDOWNSx2: return "Bonus: [ffff60]2x[-] takedowns.";
    }
    return "unknown bonus type!";
}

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

void RaceHandler::setTriggers(bool triggers, bool scenery) {
    triggersOn_ = triggers;
    sceneryOn_ = scenery;
}
