#pragma once
// CameraKeys: the desktop's camera keys, on the game camera beside
// CameraSwitch. While the player is in the game and no blocking screen is up
// (StateManager::allClear):
//
//   C, pad button 3   CameraSwitch::doCameraSwitch (interior <-> chase), as
//                     the touch HUD's camera button does
//   V                 the spectator views in turn, off by default: orbit
//                     (CamMouseOrbit round the player's car: the mouse turns,
//                     the wheel zooms) -> follow (CamSmoothLookAtFromPos from
//                     the car's followTarget) -> rear (CamFixTo on the car's
//                     "rear_mount") -> drone (CamSmoothLookAt from 15 m above
//                     the car) -> free (CamFreeView from the game camera's
//                     pose) -> back to the game camera
//   B                 the negative overlay (CopyToScreenRT) on the spectator view
//
// Only one of the game camera and the spectator views draws: the game
// camera is off while a view is on. Drone and free read A/D, W/S and Q/E, so
// while either is on the car layer is off and the car is held with
// setValues(0, 0, 0, 1). Leaving play (garage, level select) ends the view.
// A view that needs something the player's car lacks is passed over.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

class CarMain;

class CameraKeys : public engine::ComponentOf<CameraKeys> {
public:
    enum class View { Game = -1, Orbit, Follow, Rear, Drone, Free };
    static constexpr int kViewCount = 5;

    // The spectator cameras, each an inactive root object with its camera and
    // its component, in the order V visits them (scene data).
    engine::Handle<engine::GameObject> views[kViewCount];
    float droneHeight = 15.0f;  // m above the car

    View view() const { return view_; }
    bool negative() const { return negative_; }

    // V: the next spectator view that can be shown, or the game camera after the last.
    void nextView();
    // Back to the game camera (its camera on again while the player is in the game).
    void endView();
    // B: the negative overlay on or off.
    void toggleNegative();

    void update() override;

private:
    bool show(View v);
    void hide();
    void holdCar(bool hold);

    View view_ = View::Game;
    bool negative_ = false;
    // The car layer the drone and free views switched off, to switch back on.
    engine::Handle<CarMain> heldLayer_;
    // The car the view was aimed at: a new car ends the view.
    engine::Handle<engine::GameObject> spectated_;
};
