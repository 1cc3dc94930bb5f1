#pragma once
// The root of the widget tree: holds the UI panels and control objects,
// applies the stored control scheme, freezes the game while the application
// has lost focus and refreshes the money labels.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"

class Rooter : public engine::ComponentOf<Rooter> {
public:
    static engine::Handle<Rooter> Instance;

    engine::Handle<engine::GameObject> Loading_Prefab;
    engine::Handle<engine::GameObject> MobileHUD_Prefab;
    engine::Handle<engine::GameObject> BonusText_Prefab;
    engine::Handle<engine::GameObject> ComboText_Prefab;
    engine::Handle<engine::GameObject> BackScreen_Prefab;
    engine::Handle<engine::GameObject> ConfirmLevelEnd_Prefab;
    engine::Handle<engine::GameObject> Settings_Prefab;
    engine::Handle<engine::GameObject> optionsGameplay_prefab;
    std::vector<engine::Handle<engine::GameObject>> tiltControls;
    engine::Handle<engine::GameObject> touchControl;
    engine::Handle<engine::GameObject> healthScreen;
    std::vector<engine::Handle<engine::UILabel>> moneyLabels;
    bool isSettingsWasOpen = false;

    Rooter();

    void UpdateInGameControl();
    void UpdateMoneyLabels();
    void OpenCloseOptions();

    void awake() override;
    void start() override;
    void onApplicationFocus(bool hasFocus) override;

    static void resetStatics() { Instance.reset(); }
};

// A panel button that sends each configured method name as a message to the
// game manager's object, where the managers answer it.
class Click_Handler : public engine::ComponentOf<Click_Handler> {
public:
    // Method names; empty by default.
    std::vector<std::string> onClick;

    Click_Handler();
    void OnClick();
};

// A button that skips the top modal click lock.
class ClickLockBtnHandler : public engine::ComponentOf<ClickLockBtnHandler> {
public:
    ClickLockBtnHandler();
    void OnClick();
};
