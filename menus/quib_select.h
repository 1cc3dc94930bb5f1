#pragma once
// The level and race select screen "quib_select", where a race begins. Three
// panels: the level grid (0), one button per level with its number, lock
// state and the four stars earned; the race detail (1) with its title, bonus
// rule, stars and a preview camera that flies along the race's waypoints;
// and the tutorial offer (2), shown instead of the grid while the first-race
// flag is set. The grid is built at the first pop-up from one template
// button (ButtonSpacer). The player's vehicle is frozen while the screen is up.
//
// The stars of the grid are drawn anew at each pop-up, one per physics
// step; centring on the newest race waits 0.1 s after the grid shows.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"
#include "menus/quib_menu.h"

namespace engine {
class Camera;
class UICenterOnChild;
}  // namespace engine
class ButtonSpacer;
class RaceHandler;
class RaceWaypoint;

class Quib_Select : public engine::ComponentOf<Quib_Select, QuibMenu> {
public:
    Quib_Select();

    // Opens "quib_select" through the menu manager.
    static void show();

    // Panel shown: 0 grid, 1 race detail, 2 tutorial offer.
    static int currentPanel;
    static engine::Handle<Quib_Select> self;

    // --- layout (scene data) ------------------------------------------------------
    // Panel i is active exactly when i is the current panel.
    std::vector<engine::Handle<engine::GameObject>> panels;
    engine::Handle<ButtonSpacer> initialSpacer;
    engine::Handle<engine::UICenterOnChild> centerer;
    engine::Handle<engine::UILabel> pan1_title, pan1_bonustext;
    std::vector<engine::Handle<engine::GameObject>> pan1_stars_enabled, pan1_stars_disabled;
    // The race button's image, dimmed while the race is locked.
    engine::Handle<engine::UIWidget> pan1_button_race;
    engine::Handle<engine::UILabel> panboth_noslabel;
    // Found by name in the city at every pop-up when none is known.
    engine::Handle<engine::Camera> previewCamera;
    std::string previewCameraName = "select_preview_camera";

    // --- the preview flight ---------------------------------------------------------
    // The race's preview point; zero means no flight.
    engine::Vector3 previewCameraLerpPosition{0.0f, 0.0f, 0.0f};
    // The waypoint index the camera flies to; -1 = not started.
    int previewCameraTarget = -1;
    // m/s.
    float xpreviewCameraSpeed = 1.0f;
    // m above the target waypoint that the camera looks at.
    float xpreviewCameraHeight = 5.0f;

    // --- state ---------------------------------------------------------------------------
    // The race shown or last shown in the detail panel.
    engine::Handle<RaceHandler> cachedHandler;
    engine::Handle<RaceWaypoint> cachedWaypoint;
    bool updateStars = false;
    int starIndex = 0;
    // Game time of the last pop-up or return to the grid; 0 = no centring pending.
    float poppedUpTime = 0.0f;

    // --- operations ------------------------------------------------------------------------
    // The grid buttons' number message.
    void setCar(int inVal);
    void gotoPanel(int inPanel);
    void startRace(RaceHandler* inHandler);
    // Freezes (true) or frees the player's vehicle.
    static void pauseCar(bool inVal);
    // inPoint modulo the cached race's highest waypoint index, never negative.
    int wrapWaypoint(int inPoint) const;

    void buttonPressed(const std::string& inString) override;
    void safeStart() override;
    void safePoppingUp() override {}
    void safeUpdate() override;
    void safeFixedUpdate() override;
    void popUp() override;
    void didPopUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;

    static void resetStatics();

private:
    void onSetCarMessage(const engine::MessageArg& arg);
    void findPreviewCamera();
    void setPreviewCamera(bool on);
    void centreGrid();
    void flyPreview();
    void refillStar();
    int gridSize() const;
    bool reportedNoCamera_ = false;
};
