/*
 * Indexes the scene's races by race number and answers questions about them: which race a level
 * has, how many stars are earned, which races are unlocked. The index is built on first use by
 * raceForLevel, numRaces or refreshRaceStars and then kept until resetStatics. Unlock state lives
 * in the preferences, one key per race. The nearest respawn point is searched afresh at each
 * request.
 */
#include "core/level_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/scene/game_object.h"
#include "races/race_handler.h"
#include "races/race_manager.h"

engine::Handle<LevelManager> LevelManager::self;
int LevelManager::maxLevels = 16;
std::vector<engine::Handle<RaceHandler>> LevelManager::sortedRaces;
bool LevelManager::hasSortedRaces = false;
engine::Vector3 LevelManager::lastRestorePoint{0, 0, 0};

namespace {
std::string unlockKey(int raceNumber) { return "raceunlockedx_" + std::to_string(raceNumber); }
}  // namespace

void LevelManager::buildSortedRaces(bool dbg) {
    if (dbg) engine::Log::log("B");
    auto tracks = engine::Object::findObjectsOfType<RaceHandler>();
    if (tracks.empty()) return;  // searched again at the next call
    if (dbg) engine::Log::log("C");
    // One slot per track found. Tracks numbered 0, 1 and 5 give three slots: 5 is dropped and slot
    // 2 stays empty, so readers must expect null entries.
    std::vector<engine::Handle<RaceHandler>> slots(tracks.size());
    if (dbg) engine::Log::log("D");
    const int count = static_cast<int>(tracks.size());
    for (RaceHandler* track : tracks) {
        // The first track found with a number keeps its slot; numbers out of range are dropped.
        if (track->raceNumber < 0 || track->raceNumber >= count) continue;
        auto& slot = slots[static_cast<size_t>(track->raceNumber)];
        if (slot) continue;
        slot = track;
        if (dbg) engine::Log::log("E");
    }
    sortedRaces = std::move(slots);
    // Must be set before refreshRaceStars, which would otherwise call back into this method
    // without end.
    hasSortedRaces = true;
    refreshRaceStars();
}

RaceHandler* LevelManager::raceForLevel(int inLevel, bool dbg) {
    if (dbg) engine::Log::log("A");
    if (!hasSortedRaces) buildSortedRaces(dbg);
    if (inLevel < 0 || inLevel >= static_cast<int>(sortedRaces.size())) return nullptr;
    return sortedRaces[static_cast<size_t>(inLevel)].get();
}

int LevelManager::numRaces() {
    if (!hasSortedRaces) buildSortedRaces(false);
    // Counts slots, including empty ones.
    return static_cast<int>(sortedRaces.size());
}

int LevelManager::refreshRaceStars() {
    if (!hasSortedRaces) buildSortedRaces(false);
    int total = 0;
    for (const auto& race : sortedRaces) {
        if (!race) continue;
        for (int star = 0; star < 4; ++star)
            if (race->getStar(star)) ++total;
    }
    return total;
}

bool LevelManager::isLevelUnlocked(int raceNumber) {
    if (raceNumber == 0) return true;
    return engine::PlayerPrefs::getInt(unlockKey(raceNumber), 0) > 0;
}

bool LevelManager::isLevelUnlocked(const RaceHandler* race) {
    // Comes before the null check, so during the first race even a null race counts as unlocked.
    if (RaceManager::isFirstRace) return true;
    if (!race) return false;
    return isLevelUnlocked(race->raceNumber);
}

void LevelManager::setLevelUnlocked(int raceNumber, int value) {
    // Any value above 0 unlocks; 0 locks the race again.
    engine::PlayerPrefs::setInt(unlockKey(raceNumber), value);
    engine::PlayerPrefs::save();
    engine::Log::log("SLU");
}

bool LevelManager::getNearestRestorePoint(engine::Vector3 position) {
    auto points = engine::GameObject::findGameObjectsWithTag("Respawn");
    // lastRestorePoint keeps its earlier value here.
    if (points.empty()) return false;
    engine::GameObject* best = nullptr;
    float bestDistance = 0;
    for (engine::GameObject* point : points) {
        // Squared distances sort the same way as real ones and save the square root.
        const float d = (point->transform()->position() - position).sqrMagnitude();
        // The first point is taken without comparing; on a tie the earlier one stays.
        if (!best || d < bestDistance) {
            best = point;
            bestDistance = d;
        }
    }
    // Raised by 0.1, so a point at height 2 is stored as 2.1.
    lastRestorePoint = best->transform()->position() + engine::Vector3(0, 0.1f, 0);
    return true;
}

void LevelManager::resetStatics() {
    self.reset();
    maxLevels = 16;
    sortedRaces.clear();
    hasSortedRaces = false;
    lastRestorePoint = {0, 0, 0};
}
