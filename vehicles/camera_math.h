#pragma once
// Angle and easing helpers shared by the camera components. Every one of them
// is closed-form (fmod, not add-until-in-range loops), so a huge or infinite
// angle from a broken input costs the same as a small one.

namespace camera_math {

// An easing factor (rate x time, or a gain) made safe to step with: held to
// [0, 1], so a large tuning value lands on the target instead of overshooting
// and diverging; NaN gives 0 (no step).
float factor(float f);

// Moves `current` towards `target` the short way round by `f` (a factor as
// above) of the difference wrapped into (-180, 180]. A non-finite target
// leaves `current` as it is.
float dampAngle(float current, float target, float f);

// The yaw/pitch limit rule of the free-look and orbit cameras: the angle is
// taken to its turn that lies at or below `max` (after raising `max` by whole
// turns until it is not below `min`), moved up a turn when that is below
// `min`, and when it then lies above `max` it snaps to the nearer limit
// (`max` when it is less than 180 past the middle of the range, else `min`).
// So limits of -180..180 wrap freely and narrower ones clamp. A non-finite
// angle or limit returns `fallback` (the caller's last good value).
float clampAngle(float angle, float min, float max, float fallback);

}  // namespace camera_math
