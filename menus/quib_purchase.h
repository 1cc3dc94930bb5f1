#pragma once
// The garage vehicle screen "quib_purchase". It stands a preview of one
// catalogue vehicle on the garage turntable, orbits the garage camera round
// it, glides three stat bars to the vehicle's figures, steps through the
// catalogue and picks the vehicle to drive, and leads on to the race select.
//
// The garage is a place inside the city scene: the screen manager switches
// its set on and opens this screen (GotoGarage). The preview stays in the
// scene after the screen pops down and is replaced at the next displayCar.
//
// A vehicle id outside the catalogue (a stored id from another build, an
// odd button number) shows vehicle 0 with one log line; the stored choice is
// left as it is. An empty catalogue shows no preview and no select button.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_sprite.h"
#include "menus/quib_menu.h"

namespace engine {
class UICenterOnChild;
}
class Motorcycle_Controller;

class Quib_Purchase : public engine::ComponentOf<Quib_Purchase, QuibMenu> {
public:
    Quib_Purchase();

    // Opens "quib_purchase" through the menu manager.
    static void show();

    // --- class-wide ---------------------------------------------------------------
    // Catalogue index of the vehicle shown.
    static int currentCarID;
    // -1 for none: the vehicle to show first the next time the screen pops up.
    static int autoLoadCarID;
    // The strip centres on the shown vehicle's button at the next frame.
    static bool pendingSelection;
    // From pop-up until pop-down starts.
    static bool isOpen;
    static bool hasOpenedOnce;
    // The screen, set at every pop-up.
    static engine::Handle<Quib_Purchase> self;

    // --- layout (scene data) ------------------------------------------------------
    // The bars of the level meter the music moves while the garage is open.
    std::vector<engine::Handle<engine::UISprite>> vuList;
    engine::Handle<engine::GameObject> btn_selectCar;
    engine::Handle<engine::UILabel> txt_unlocked, txt_price;
    engine::Handle<engine::GameObject> coinSprire;
    engine::Handle<engine::UILabel> infoLabel;
    // The vehicle's name line, and the names by vehicle id (past the list a
    // vehicle reads "Vehicle " + its number).
    engine::Handle<engine::UILabel> txt_name;
    std::vector<std::string> vehicleNames;
    engine::Handle<engine::UIProgressBar> sliderSpeed, sliderAccel, sliderClimb;
    // The vehicle strip: one button per catalogue vehicle, index = vehicle id.
    engine::Handle<engine::UICenterOnChild> centerComponent;
    std::vector<engine::Handle<engine::GameObject>> dragButtons;
    // The strip is off: no centring, no button scaling.
    bool disableScroller = true;
    engine::Handle<engine::GameObject> sub_cars, sub_buttons, sub_comingSoon;

    // --- tuning ----------------------------------------------------------------------
    // Strip button scales by distance from the shown vehicle: 0, 1, 2, farther.
    float selectedButtonScale = 1.1f, adjacentButtonScale = 0.88f, middleButtonScale = 0.8f,
          outerButtonScale = 0.74f;
    // 1/s; rate of the strip's scale glide.
    float buttonScaleSpeed = 2.0f;
    // Degrees: the rest angle of the garage camera orbit (the camera rig reads it).
    float defaultOrbit = 217.0f;

    // --- state -------------------------------------------------------------------------
    // 0..1: what the bars show, and what they glide to.
    float sSpeedActual = 0.5f, sAccelActual = 0.5f, sClimbActual = 0.5f;
    float sSpeedTarg = 0.5f, sAccelTarg = 0.5f, sClimbTarg = 0.5f;
    engine::Handle<engine::Transform> spawnPoint;
    engine::Handle<engine::GameObject> previewCar;
    engine::Handle<Motorcycle_Controller> cachedController;
    engine::Handle<engine::GameObject> currentPanel;

    // --- operations ----------------------------------------------------------------------
    void displayCar(int inCar, bool doPanel);
    // The number message of the strip's buttons.
    void setCar(int inCar) { displayCar(inCar, true); }
    void UpdateCarPrice() { displayCar(currentCarID, false); }
    void setPanel(engine::GameObject* inObj);
    // Finds the turntable's spawn point when none is known.
    void checkConnections(bool force);
    // Every collider of the tree that is no wheel, mesh or breakable part's
    // goes off: the preview stands on its wheels and touches nothing else.
    static void disableColliders(engine::Transform* root);
    void updateCar();

    void buttonPressed(const std::string& inString) override;
    void safeStart() override;
    void safeUpdate() override;
    void popUp() override;
    void didPopUp() override;
    void popDown(bool forced) override;
    void didPopDown(bool forced) override;
    void onEnable() override;

    static void resetStatics();

private:
    void onSetCarMessage(const engine::MessageArg& arg);
    // The catalogue's size; 0 without a catalogue.
    static int catalogueSize();
    static void refreshCrossPromotion();
    void updateStrip(float dt);
    // An id of the catalogue for `inCar` (0 outside it, logged once).
    static int checkedId(int inCar);
    static bool reportedBadId_;
};
