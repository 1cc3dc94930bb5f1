#pragma once
// Small camera components that scenes and vehicle templates place beside the
// game's own camera rig; each runs on its own once placed, after all other
// per-frame work. The game's spectator views (CameraKeys) are built from them.
//
//   CamFreeView             free look: the mouse turns it, "Sideways",
//                           "Upwards" and "Forwards" move it, the wheel zooms
//   CamMouseOrbit           orbits a target: the mouse turns, the wheel moves in and out
//   CamSmoothLookAt         turns smoothly towards a target; moves and zooms as free look
//   CamSmoothLookAtFromPos  looks at a target from a spot given by another transform
//   RearLookAt              turns its object to look away from a target (a rear view)
//   GRCamRotate             spins its object slowly about its up axis (a turntable)
//
// Every turn, move and zoom eases by clamp01(damping x frame time); a
// non-finite axis or angle leaves the pose and the zoom as they were.

#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class CamFreeView : public engine::ComponentOf<CamFreeView> {
public:
    float sensitivityH = 5.0f, sensitivityV = 5.0f;  // degrees per unit of mouse axis
    float dampingH = 4.0f, dampingV = 4.0f;
    float moveSpeed = 2.0f;  // m/s per unit of movement axis
    float moveDamping = 5.0f;
    float minV = -30.0f, maxV = 50.0f;    // pitch limits, degrees
    float minH = -180.0f, maxH = 180.0f;  // yaw limits, degrees
    float minFov = 10.0f, maxFov = 60.0f;
    float fovSensitivity = 20.0f;  // degrees per unit of scroll
    float fovDamping = 4.0f;

    float m_rotH = 0.0f, m_rotV = 0.0f;  // target yaw and pitch
    engine::Vector3 m_Pos;               // target local position
    float m_fov = 60.0f, m_savedFov = 60.0f;
    engine::Handle<engine::Camera> m_Camera;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    bool savedFov_ = false;
};

class CamMouseOrbit : public engine::ComponentOf<CamMouseOrbit> {
public:
    engine::Handle<engine::Transform> target;
    float distance = 10.0f;  // m, wanted
    float xSpeed = 5.0f, ySpeed = 2.5f;  // degrees per unit of mouse axis
    float distSpeed = 10.0f;             // m per unit of scroll
    float yMinLimit = -20.0f, yMaxLimit = 80.0f;
    float distMinLimit = 5.0f, distMaxLimit = 50.0f;
    float orbitDamping = 4.0f, distDamping = 4.0f;

    float x = 0.0f, y = 0.0f, dist = 10.0f;  // current yaw, pitch and distance

    void awake() override;
    void start() override;
    void lateUpdate() override;
};

class CamSmoothLookAt : public engine::ComponentOf<CamSmoothLookAt> {
public:
    engine::Handle<engine::Transform> target;
    float damping = 6.0f;
    float minFov = 10.0f, maxFov = 60.0f, fovSensitivity = 20.0f, fovDamping = 4.0f;
    float moveSpeed = 2.0f, moveDamping = 5.0f;

    engine::Vector3 m_Pos;  // target world position
    float m_fov = 60.0f, m_savedFov = 60.0f;
    engine::Handle<engine::Camera> m_Camera;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    bool savedFov_ = false;
};

class CamSmoothLookAtFromPos : public engine::ComponentOf<CamSmoothLookAtFromPos> {
public:
    engine::Handle<engine::Transform> pos;     // where the camera stands
    engine::Handle<engine::Transform> target;  // what it looks at
    float damping = 6.0f;
    float positionZ = -10.0f, positionY = 2.0f;  // m from pos: along own forward, world up

    void start() override;
    void lateUpdate() override;
};

class RearLookAt : public engine::ComponentOf<RearLookAt> {
public:
    // A sibling to look away from (both in the same parent's space).
    engine::Handle<engine::Transform> target;
    engine::Vector3 position;  // extra direction offset

    void update() override;
};

class GRCamRotate : public engine::ComponentOf<GRCamRotate> {
public:
    // Degrees per second about the object's own up axis (0.3 a frame at 60 fps).
    float degreesPerSecond = 18.0f;

    void update() override;
};
