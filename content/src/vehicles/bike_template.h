#pragma once
// The basic motorbike and its rider, built from boxes, spheres and two wheels.
//
// The bike: a 220 kg body (bike and rider) on two wheel colliders that its
// BikeControl builds at start from the wheel meshes, a fork (AxleFront,
// turning with the handlebar) and a swingarm (AxleBack) that ride up and down
// with the wheels, its Motorcycle_Controller as a bike, camera targets, boost
// trail anchors, a brake light, the engine, crash, nitro, gear and skid
// sounds, and the six response curves of its handling. Its root stands on
// the ground at the origin of its frame when the suspension is at rest.
//
// The rider: a rig of boxes under "Rider" with an animator (a seated base
// pose; lean, tuck and stand-up clips blended by "right", "speed" and
// "grounded"; hands and feet placed on the grips and pegs by IK), a ragdoll
// body with colliders on the pelvis, torso and head, and BikeAnimation on the
// bike's root.

#include <string>

#include "engine/math/color.h"

namespace engine {
class GameObject;
}

namespace bike_template {

inline constexpr const char* kBikeTemplate = "bike_basic";

// Registers kBikeTemplate with engine Resources; calling it again is harmless.
void registerBikeTemplates();

// A bike of that template under another name and paint (the catalogue's).
engine::GameObject* buildBike(const std::string& name, engine::Color paint);

// Figures the template is built with, for code (and tests) that reason about it.
inline constexpr float kMass = 220.0f;          // kg, bike and rider
inline constexpr float kWheelRadius = 0.32f;    // m
inline constexpr float kWheelbase = 1.4f;       // m
inline constexpr float kTravel = 0.2f;          // m of suspension travel
// The wheel colliders' tops (the wheel centres at full compression) above
// the root; at rest the wheels hang half the travel lower, on the ground.
inline constexpr float kWheelTop = kWheelRadius + 0.5f * kTravel;
// The body box's underside above the root.
inline constexpr float kChassisBottom = 0.42f;
inline constexpr float kDampingRatio = 0.6f;

}  // namespace bike_template
