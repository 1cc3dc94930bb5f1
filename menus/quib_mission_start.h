#pragma once
// The race intro "quib_missionstart": a title, a description typed out one
// character every 0.05 s, a blinking prompt, and for a race the start
// timeline on game time since the pop-up: the HUD at 1.8 s, the counts "3",
// "2", "1" at 2, 3 and 4 s (the camera moves to the player's car at 2.5 s),
// "GO" at 5 s, and the hand-over to play at 5.5 s. Each mark is strict and
// each step runs once, in table order, so a long frame runs every step it
// passed. A mission intro waits for its play or cancel button.
//
// The kind (mission, race or neither) is fixed at pop-up. An intro with
// nothing to run, or whose race has gone, shows its play button so the
// player is never left waiting.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_menu.h"

class Quib_MissionStart : public engine::ComponentOf<Quib_MissionStart, QuibMenu> {
public:
    enum class Kind { none, race, mission };

    // Opens "quib_missionstart" through the menu manager.
    static void show();

    // --- layout (scene data) ------------------------------------------------------
    engine::Handle<engine::UILabel> titleLabel, descriptionLabel;
    engine::Handle<engine::UIWidget> walkie_start, walkie_end, walkie_ingame;
    engine::Handle<engine::GameObject> blinkText;
    engine::Handle<engine::GameObject> btn_play, btn_cancel;

    // --- tuning and state ------------------------------------------------------------
    engine::Handle<engine::UIWidget> blinkWidget;
    // s since the last blink.
    float blinkSpeed = 0.0f;
    // s between typed characters.
    float minUpdateTime = 0.05f;
    float lastUpdateTime = 0.0f;
    // Characters shown plus one.
    int charsCopied = 0;
    // Game time of the pop-up; -1 = none.
    float poppedUpTime = -1.0f;
    Kind kind = Kind::none;

    // From the moment the intro pops up until it pops down.
    static bool doingIntro;
    // The race timeline's steps done since the last pop-up.
    static bool race_doneX, race_done3, race_camSwitch, race_done2, race_done1, race_doneGo, race_transferred;

    // The rules a race intro types.
    static std::string rulesText(bool firstRace, const std::string& bonusRule);
    // The first `chars` characters of `text`, cut back to before a colour tag
    // or symbol the cut would split (so neither shows raw while typing).
    static std::string typedPart(const std::string& text, int chars);

    void buttonPressed(const std::string& inString) override;
    void safeStart() override;
    void safePoppingUp() override {}
    void safeUpdate() override;
    void popUp() override;
    void didPopUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;

    static void resetStatics();

private:
    void type(const std::string& text);
    void runRaceTimeline(float elapsed);
    // Play and cancel show only while no race timeline hands over by itself.
    void showButtons();
    std::string rules_;
};
