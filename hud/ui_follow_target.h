#pragma once
// UIFollowTarget: a HUD widget over a world object, held in a band near the
// bottom of the screen: the race HUD's opponent markers. It builds on the
// engine's follow target (its target and cameras, looked up by layer), and
// places the widget itself each late frame:
//   - the target is taken through the game camera to the viewport and back
//     to the UI plane; a target behind the camera (the usual case for a car
//     close behind the player) is mirrored back to the side it is on and
//     dropped to the bottom edge, instead of being hidden;
//   - the local x is floored and scaled by horizontalRangeMultiplier, which
//     draws the markers in towards the centre;
//   - the local y is held between -H/2 + 60 and -H/2 + 160 of the first UI
//     root (H its manual height), the band the markers sit in.
// showTime counts down by the frame time while the component runs; the HUD
// director sets it and reads it as the marker's size and alpha.

#include "engine/ui/ui_follow_target.h"

class UIFollowTarget : public engine::ComponentOf<UIFollowTarget, engine::UIFollowTarget> {
public:
    float horizontalRangeMultiplier = 0.64f;
    float showTime = 0.0f;  // s
    // Virtual pixels above the bottom edge that bound the band.
    static constexpr float kBandLow = 60.0f, kBandHigh = 160.0f;

    // Looks up the missing cameras; the HUD calls it after setting the target.
    void XStart() { findCameras(); }
    // Places the widget now.
    void place();

    void start() override { XStart(); }
    void update() override;
    void lateUpdate() override;
};
