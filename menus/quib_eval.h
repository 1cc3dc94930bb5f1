#pragma once
// The result screen "quib_eval" after a race or a mission: the player's
// placing as a picture, the bonus rule, and two rows of four stars that
// light one after another with a blip from 1.0 to 2.14 s after the screen is
// up: the stars of this run, then those held over all time. Each lit star
// pays as it lights (this run's first star the race's prize, every other
// 1500), so closing early pays only the blips done; the reward label sums
// what the screen paid. Retry starts the same race again; close goes to the
// garage, and after race 0 or 1 asks once in the store's life for a rating.
//
// It is a mission result when a mission ended last, else a race result.

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "menus/quib_menu.h"

class Quib_Eval : public engine::ComponentOf<Quib_Eval, QuibMenu> {
public:
    using StarStates = std::array<std::array<bool, 4>, 3>;

    // Opens "quib_eval" through the menu manager.
    static void show();

    static engine::Handle<Quib_Eval> self;
    // From the moment the screen pops up until it pops down or is closed.
    static bool doingEval;

    // --- layout (scene data) ------------------------------------------------------
    // One placing picture per place 0..5.
    std::vector<engine::Handle<engine::GameObject>> img_eval_sources;
    engine::Handle<engine::GameObject> img_eval, img_eval_start;
    engine::Handle<engine::UILabel> bonusText, levelRewardText;
    // The card's heading: "Race results" or "Mission results".
    engine::Handle<engine::UILabel> titleText;
    std::vector<engine::Handle<engine::GameObject>> starSpritesOn, starSpritesOff;
    std::vector<engine::Handle<engine::GameObject>> alltimeOn, alltimeOff;
    // Per-star reward captions ("+1,000", "+1,500").
    std::vector<engine::Handle<engine::GameObject>> rewardText;
    // 0 the normal result, 1 the first (tutorial) race's.
    std::vector<engine::Handle<engine::GameObject>> panels;
    std::vector<engine::Handle<engine::GameObject>> buttons;
    // Plays the blips.
    engine::Handle<engine::AudioSource> audioSource;

    // --- state --------------------------------------------------------------------------
    // s since the screen came up.
    float evalTime = 0.0f;
    // Blips done: this run's row, then the all-time row.
    std::array<bool, 4> blippedStar{}, blippedStarAllTime{};
    int prize = 0;
    int totalPrize = 0;
    StarStates recentStarVals{};
    bool wasFirstRace = false;
    bool needShowRate = false;

    // Money paid for each lit star but this run's first.
    static constexpr int kStarReward = 1500;

    void buttonPressed(const std::string& inString) override;
    static void evalRetry();
    static void evalClose(bool returnToMenu);
    void gotoPanel(int inVal);
    void doEval();

    void safeStart() override;
    void safePoppingUp() override;
    void safeUpdate() override;
    void popUp() override;
    void didPopUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;

    static void resetStatics();

private:
    void blip(int star, bool allTime, bool earned);
    void reapplyAnchors();
    static bool missionResult();
};
