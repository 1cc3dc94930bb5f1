#pragma once
// HealthSystem: the player's lives ("pHealth", 10 on a fresh store), a
// component of the HUD. A hand reset or a crash takes a life; with none left
// the end-of-lives screen offers a repair for money or a rewarded advert, and
// either restores the player's vehicle where it stands. The game is paused
// (the end-of-lives pause) while the screen is up.
//
// Lives never go below 0 and their sum saturates at the int range; a stored
// negative count reads as 0.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"

class HealthSystem : public engine::ComponentOf<HealthSystem> {
public:
    static engine::Handle<HealthSystem> Instance;

    // Lives a repair restores and what it costs; lives an advert gives back.
    static constexpr int kRepairCost = 1000;
    static constexpr int kRepairLives = 5;
    static constexpr int kRewardLives = 3;

    engine::Handle<engine::UILabel> healthCount;
    engine::Handle<engine::GameObject> healthEndScreen;
    engine::Handle<engine::UILabel> moneyValueEndScreen;
    int repairCost = 0;
    bool canRepair = false;

    HealthSystem();

    static int PlayerHealth();
    void ChangePlayerHealth(int value, bool add);
    void UpdateLabels();
    // A crash or a hand reset: one life (none in the race tutorial).
    void PlayerCrashed();
    void ShowRewardOffer();
    void PressRepair();
    void GetRewardLive();
    // Hides the end-of-lives screen (leaving to the level select).
    static void CloseRepairScreen();
    static int closeCount;
    // At race start: with no lives the player gets one; "lHealth" records it.
    void SaveLastPlayerHealth();

    void start() override;

    static void resetStatics() {
        Instance.reset();
        closeCount = 0;
    }

private:
    void hideScreenAndRestore();
};
