#pragma once
// TiltQuat: the phone's tilt as the player car's steering. While tilt is the
// control scheme (CarMain::accelerometerControls) it reads the accelerometer
// every frame and publishes a dead-zoned, scaled and smoothed sideways tilt
// (xPos, -1 left .. 1 right) and forward tilt (yPos). weightedXPos() is the
// steering magnitude, shaped by the response curve of the player's steering
// sensitivity, worked out from the live reading each time it is read, so it
// follows the sensor even while the game is frozen.
//
// It sits on a plain child of the HUD; it never turns its own transform (the
// forward reading uses the closed form, not a scratch orientation).
//
// The accelerometer reads in units of gravity. The desktop's emulated tilt
// rolls to a sideways reading of about 0.57 at most, so the content's curves
// reach full steering by then and keys steer fully.

#include <optional>
#include <string>

#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace engine {
class UILabel;
}

class TiltQuat : public engine::ComponentOf<TiltQuat> {
public:
    static engine::Handle<TiltQuat> self;

    float xPos = 0.0f;  // smoothed sideways tilt, -1 .. 1, negative left
    float yPos = 0.0f;  // smoothed forward tilt, -1 .. 1 (debug displays only)
    float rawXPos = 0.0f, rawYPos = 0.0f;  // the same before smoothing

    float m_calibrationAngle = 40.0f;  // degrees of pitch the resting phone leans towards the player
    float m_deadzoneX = 0.14f;         // sideways dead zone, g
    float m_deadzoneY = 0.1f;          // forward dead zone, g
    float m_maxX = 0.48f;              // sideways reading of full deflection, g
    float m_maxY = 0.8f;               // forward reading of full deflection, g
    bool m_smoothLerp = true;
    float m_lerpFactor = 2.0f;  // per second of game time
    bool m_doSinBoost = false;

    // Sideways reading 0..1 to steering magnitude, per sensitivity. One left
    // unset steers linearly (logged once).
    std::optional<engine::AnimationCurve> steerCurveLow, steerCurveMed, steerCurveHigh;

    // Optional debug displays.
    engine::Handle<engine::Transform> dbg_OriginalAngle, dbg_AdjustedAngle;
    engine::Handle<engine::UILabel> dbg_TextMesh;

    // The steering value for the current reading and sensitivity.
    float weightedXPos() const;

    // One axis through a dead zone and onto -1 .. 1: the part beyond the dead
    // zone over the span up to `max`, signed like v (0 counts as positive).
    // A span that is not positive (max at or inside the dead zone) gives full
    // deflection past the dead zone.
    static float deadZoned(float v, float deadzone, float max, bool sinBoost);
    // The forward reading: sin(elevation of the vector + calibration).
    static float forwardReading(engine::Vector3 a, float calibrationDegrees);
    // The steering sensitivity the weighted value follows: 0 low, 1 medium, 2 high.
    static int sensitivity();

    void start() override;
    void update() override;

    static void resetStatics() { self.reset(); }

private:
    void showDebug(engine::Vector3 clamped, float fy);

    float inputAccelX_ = 0.0f, inputAccelY_ = 0.0f, inputAccelZ_ = 0.0f;
    mutable bool reportedCurve_[3] = {false, false, false};
};
