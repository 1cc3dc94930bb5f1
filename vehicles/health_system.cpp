/*
 * Keeps the player's lives in the preferences store, not in a field, so each read goes through
 * PlayerHealth() and each change through ChangePlayerHealth(), which also redraws the label.
 * PlayerCrashed() takes a life and at zero opens the offer, which pauses through FrameTicker.
 * PressRepair() and GetRewardLive() add lives and then share hideScreenAndRestore() to close the
 * screen, end the pause and restore the vehicle.
 */
#include "vehicles/health_system.h"

#include <cstdint>
#include <limits>

#include "core/frame_ticker.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "races/race_manager.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

engine::Handle<HealthSystem> HealthSystem::Instance;
int HealthSystem::closeCount = 0;

namespace {

constexpr int kFreshLives = 10;

}  // namespace

HealthSystem::HealthSystem() {
    // The end-of-lives screen's buttons reach these by name.
    onMessage("PressRepair", &HealthSystem::PressRepair);
    onMessage("GetRewardLive", &HealthSystem::GetRewardLive);
}

void HealthSystem::start() {
    Instance = this;
    UpdateLabels();
}

// The first read on a fresh store also writes the starting count, so later reads find the key.
int HealthSystem::PlayerHealth() {
    if (!engine::PlayerPrefs::hasKey("pHealth")) {
        engine::PlayerPrefs::setInt("pHealth", kFreshLives);
        return kFreshLives;
    }
    const int lives = engine::PlayerPrefs::getInt("pHealth", kFreshLives);
    return lives < 0 ? 0 : lives;
}

void HealthSystem::ChangePlayerHealth(int value, bool add) {
    // Worked out in 64 bits so that the sum cannot overflow before it is clamped. Taking 5 from 2
    // gives -3, which is stored as 0.
    const int64_t lives = PlayerHealth();
    int64_t next = add ? lives + value : lives - value;
    if (next < 0) next = 0;
    if (next > std::numeric_limits<int>::max()) next = std::numeric_limits<int>::max();
    engine::PlayerPrefs::setInt("pHealth", static_cast<int>(next));
    UpdateLabels();
}

void HealthSystem::UpdateLabels() {
    if (engine::UILabel* label = healthCount.get()) label->setText("x" + std::to_string(PlayerHealth()));
}

void HealthSystem::PlayerCrashed() {
    if (RaceManager::isTutorial) return;
    ChangePlayerHealth(1, false);
    if (PlayerHealth() <= 0) ShowRewardOffer();
}

void HealthSystem::ShowRewardOffer() {
    engine::GameObject* screen = healthEndScreen.get();
    // Paused behind a screen that is not there, nobody could leave the game.
    if (!screen) {
        engine::Log::warning("HealthSystem: no end-of-lives screen; the offer is not opened");
        return;
    }
    screen->setActive(true);
    repairCost = kRepairCost;
    // Decided once, when the offer opens; exactly 1000 is enough.
    canRepair = VehicleManager::PlayerMoney() >= kRepairCost;
    if (engine::UILabel* label = moneyValueEndScreen.get())
        label->setText(canRepair ? std::to_string(kRepairCost) + "C \n Restore " + std::to_string(kRepairLives) + " Lives"
                                 : "NOT ENOUGH MONEY");
    FrameTicker::doEndLive(true);
}

void HealthSystem::PressRepair() {
    // hideScreenAndRestore() clears canRepair, so a second press neither charges nor adds lives.
    if (!canRepair) return;
    VehicleManager::ChangePlayerMoney(repairCost, false);
    ChangePlayerHealth(kRepairLives, true);
    hideScreenAndRestore();
}

void HealthSystem::GetRewardLive() {
    ChangePlayerHealth(kRewardLives, true);
    hideScreenAndRestore();
}

void HealthSystem::hideScreenAndRestore() {
    canRepair = false;
    if (engine::GameObject* screen = healthEndScreen.get()) screen->setActive(false);
    FrameTicker::doEndLive(false);
    if (Motorcycle_Controller* car = Motorcycle_Controller::playerCar()) car->nativeRestore();
}

void HealthSystem::CloseRepairScreen() {
    ++closeCount;
    if (HealthSystem* lives = Instance.get())
        if (engine::GameObject* screen = lives->healthEndScreen.get()) screen->setActive(false);
    // Sits outside the instance check, so the pause can end even when no HealthSystem is alive.
    if (FrameTicker::endLivesScreen) FrameTicker::doEndLive(false);
}

void HealthSystem::SaveLastPlayerHealth() {
    // Topping up comes first, so the recorded count is at least 1.
    if (PlayerHealth() <= 0) ChangePlayerHealth(1, true);
    engine::PlayerPrefs::setInt("lHealth", PlayerHealth());
}
