#pragma once
// The basic car template and the flat test ground it is tried on.
//
// The car: a 1200 kg body on four wheel colliders (front-left, front-right,
// rear-left, rear-right), all four driven and braked, the front ones
// steering and the rear ones on the handbrake, with the wheel-physics
// controller, its engine-audio and damage components, and procedural body
// and wheel meshes. Its root stands on the ground at the origin of its frame.

#include <string>

namespace engine {
class GameObject;
}

namespace car_template {

inline constexpr const char* kCarTemplate = "car_basic";

// Registers kCarTemplate with engine Resources; calling it again is harmless.
void registerCarTemplates();

// A static, flat, square ground of side `size` (top face at y = 0) with an
// asphalt surface and the scene's ground-material table listing it as hard
// ground of grip 1 and no drag.
engine::GameObject* buildFlatTestGround(float size = 600.0f);

// Figures the template is built with, for code (and tests) that reason about it.
inline constexpr float kMass = 1200.0f;
inline constexpr float kTopSpeed = 30.0f;
inline constexpr float kDriveForce = 2000.0f;  // per wheel, all four driven
inline constexpr float kWheelRadius = 0.34f;

}  // namespace car_template
