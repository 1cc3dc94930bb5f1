/*
 * Moves and turns several kinds of scene camera from input axes, a target object or both, and
 * holds two small components that only rotate their object. In the interactive cameras, input
 * changes wanted values such as an angle, a distance or a field of view, and each frame the camera
 * covers part of the gap to them. Code that follows a target does nothing while its handle is
 * empty. The cameras that zoom put their starting field of view back when disabled.
 */
#include "vehicles/scene_cameras.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "vehicles/camera_math.h"

using camera_math::factor;
using engine::Input;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An axis that reads non-finite counts as at rest.
float axis(const char* name) {
    // The callers add this to stored angles and positions, where a single NaN would stay for good.
    const float v = Input::getAxis(name);
    return std::isfinite(v) ? v : 0.0f;
}

// The three movement axes in the object's frame, with forward kept level.
Vector3 moveStep(const Transform* t, float speed) {
    const float s = speed * engine::Time::deltaTime();
    Vector3 flatForward = t->forward();
    flatForward.y = 0.0f;
    // Looking straight up or down leaves no level part to normalize, so the forward axis then
    // moves nothing.
    flatForward = flatForward.magnitude() < 0.00001f ? Vector3::zero : flatForward.normalized();
    return t->right() * (axis("Sideways") * s) + t->up() * (axis("Upwards") * s) + flatForward * (axis("Forwards") * s);
}

// The zoom of the free-look and look-at cameras.
void zoom(engine::Camera* camera, float& wanted, float minFov, float maxFov, float sensitivity, float damping) {
    if (!camera) return;
    // The caller keeps the wanted value between frames; a positive wheel reading lowers it, which
    // narrows the view and zooms in.
    wanted = engine::mathf::clamp(wanted - axis("Mouse ScrollWheel") * sensitivity, minFov, maxFov);
    camera->fieldOfView += (wanted - camera->fieldOfView) * factor(damping * engine::Time::deltaTime());
}

// Where to look: the target's body's centre of mass when it has a body.
Vector3 lookPoint(const Transform* target) {
    if (const auto* body = target->gameObject()->getComponent<engine::Rigidbody>()) return body->worldCenterOfMass();
    return target->position();
}

// Turns by `f` of the way towards looking along `direction`; a zero direction keeps the turn.
void turnTowards(Transform* t, Vector3 direction, float f) {
    if (!finite(direction) || direction.magnitude() <= 1e-5f) return;
    t->setRotation(Quaternion::slerp(t->rotation(), Quaternion::lookRotation(direction), factor(f)));
}

// Keeps physics from turning an object whose rotation the camera code sets itself.
void freezeRotation(engine::GameObject* go) {
    if (auto* body = go->getComponent<engine::Rigidbody>()) body->setFreezeRotation(true);
}

}  // namespace

// --- CamFreeView -----------------------------------------------------------------------------

void CamFreeView::start() {
    const Vector3 e = transform()->localEulerAngles();
    m_rotH = e.y;
    m_rotV = e.x;
    m_Camera = getComponent<engine::Camera>();
    if (engine::Camera* camera = m_Camera.get()) {
        // The value to give back is taken only here; onEnable() refreshes just the wanted one.
        m_fov = m_savedFov = camera->fieldOfView;
        savedFov_ = true;
    }
}

// Takes the current pose as the wanted one, so a camera moved while disabled does not swing back
// to its old place.
void CamFreeView::onEnable() {
    const Vector3 e = transform()->localEulerAngles();
    m_rotH = e.y;
    m_rotV = e.x;
    m_Pos = transform()->localPosition();
    if (!m_Camera) m_Camera = getComponent<engine::Camera>();
    if (engine::Camera* camera = m_Camera.get()) m_fov = camera->fieldOfView;
}

void CamFreeView::onDisable() {
    // Without the flag, a disable before start() would write a field of view that was never read
    // from the camera.
    if (engine::Camera* camera = m_Camera.get(); camera && savedFov_) camera->fieldOfView = m_savedFov;
}

void CamFreeView::lateUpdate() {
    const float dt = engine::Time::deltaTime();
    m_rotH = camera_math::clampAngle(m_rotH + axis("Mouse X") * sensitivityH, minH, maxH, m_rotH);
    m_rotV = camera_math::clampAngle(m_rotV - axis("Mouse Y") * sensitivityV, minV, maxV, m_rotV);
    Transform* t = transform();
    const Vector3 e = t->localEulerAngles();
    t->setLocalEulerAngles({camera_math::dampAngle(e.x, m_rotV, dampingV * dt),
                            camera_math::dampAngle(e.y, m_rotH, dampingH * dt), e.z});
    zoom(m_Camera.get(), m_fov, minFov, maxFov, fovSensitivity, fovDamping);
    // The wanted position runs ahead with the input and the object closes in on it, so movement
    // eases out after the keys are released.
    m_Pos += moveStep(t, moveSpeed);
    t->setLocalPosition(t->localPosition() + (m_Pos - t->localPosition()) * factor(moveDamping * dt));
}

// --- CamMouseOrbit ---------------------------------------------------------------------------

void CamMouseOrbit::awake() { dist = distance; }

void CamMouseOrbit::start() {
    const Vector3 e = transform()->eulerAngles();
    // The names are crossed: x holds the turn about the vertical axis (Euler y), and y the tilt
    // (Euler x).
    x = e.y;
    y = e.x;
    freezeRotation(gameObject());
}

void CamMouseOrbit::lateUpdate() {
    const Transform* centre = target.get();
    if (!centre) return;
    const float dt = engine::Time::deltaTime();
    // The turn has no limits and wraps round, while the tilt is clamped between its two limits.
    x = engine::mathf::wrapAngle(x + axis("Mouse X") * xSpeed);
    y = camera_math::clampAngle(y - axis("Mouse Y") * ySpeed, yMinLimit, yMaxLimit, y);
    // The wheel changes the wanted distance at once; dist, the one used for placing the camera,
    // follows it.
    distance = engine::mathf::clamp(distance - axis("Mouse ScrollWheel") * distSpeed, distMinLimit, distMaxLimit);
    dist += (distance - dist) * factor(distDamping * dt);
    Transform* t = transform();
    const Quaternion rotation = Quaternion::slerp(t->rotation(), Quaternion::euler(y, x, 0.0f), factor(dt * orbitDamping));
    // The position comes from the same eased rotation, so the target stays in the centre of the
    // view while turning. With no rotation and dist 5, the camera stands at the target plus (0, 0,
    // -5).
    t->setPositionAndRotation(rotation * Vector3(0.0f, 0.0f, -dist) + centre->position(), rotation);
}

// --- CamSmoothLookAt -------------------------------------------------------------------------

void CamSmoothLookAt::start() {
    m_Pos = transform()->position();
    m_Camera = getComponent<engine::Camera>();
    if (engine::Camera* camera = m_Camera.get()) {
        m_fov = m_savedFov = camera->fieldOfView;
        savedFov_ = true;
    }
    freezeRotation(gameObject());
}

void CamSmoothLookAt::onEnable() {
    // Drops any leftover movement, so the camera stays where it is when enabled.
    m_Pos = transform()->position();
    if (!m_Camera) m_Camera = getComponent<engine::Camera>();
    if (engine::Camera* camera = m_Camera.get()) m_fov = camera->fieldOfView;
}

void CamSmoothLookAt::onDisable() {
    if (engine::Camera* camera = m_Camera.get(); camera && savedFov_) camera->fieldOfView = m_savedFov;
}

void CamSmoothLookAt::lateUpdate() {
    const Transform* aim = target.get();
    // Without a target, movement and zoom stop as well as turning.
    if (!aim) return;
    const float dt = engine::Time::deltaTime();
    Transform* t = transform();
    const Vector3 look = lookPoint(aim);
    m_Pos += moveStep(t, moveSpeed);
    t->setPosition(t->position() + (m_Pos - t->position()) * factor(moveDamping * dt));
    // The direction is taken after the move, so it fits the place the camera now has.
    turnTowards(t, look - t->position(), dt * damping);
    zoom(m_Camera.get(), m_fov, minFov, maxFov, fovSensitivity, fovDamping);
}

// --- CamSmoothLookAtFromPos ------------------------------------------------------------------

void CamSmoothLookAtFromPos::start() { freezeRotation(gameObject()); }

void CamSmoothLookAtFromPos::lateUpdate() {
    const Transform* aim = target.get();
    if (!aim) return;
    Transform* t = transform();
    // Turning comes first because the offset below runs along the new forward axis. Without a
    // stand object the camera only turns on the spot.
    turnTowards(t, lookPoint(aim) - t->position(), engine::Time::deltaTime() * damping);
    if (const Transform* stand = pos.get())
        t->setPosition(stand->position() + Vector3::up * positionY + t->forward() * positionZ);
}

// --- RearLookAt and GRCamRotate --------------------------------------------------------------

void RearLookAt::update() {
    const Transform* from = target.get();
    if (!from) return;
    Transform* t = transform();
    // Points from the target towards this object, so it faces away from the target: at (0, 0, 5)
    // with the target at the origin and no offset, it looks along +z. Both positions are local, so
    // they compare directly only under a common parent.
    const Vector3 away = t->localPosition() - from->localPosition() + position;
    if (!finite(away) || away.magnitude() <= 1e-5f) return;  // nothing to look along: keep the turn
    t->setLocalRotation(Quaternion::lookRotation(away, Vector3::up));
}

void GRCamRotate::update() {
    const float turn = degreesPerSecond * engine::Time::deltaTime();
    // Each turn adds to the last, so one non-finite angle would spoil the rotation for good. At 90
    // degrees per second, a 0.02 s frame turns 1.8 degrees.
    if (std::isfinite(turn)) transform()->rotate(Vector3::up, turn, engine::Space::Self);
}
