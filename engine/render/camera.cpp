/*
 * Tracks the enabled cameras and converts points between world, viewport (0 to 1 across the
 * camera's rect) and screen pixels. World points pass through view space to the viewport and then
 * to pixels; the way back runs the same steps in reverse. Throughout the chain z carries the
 * distance in front of the camera, which is what lets a screen point be turned back into a world
 * point. The conversions share pixelRect and aspect, so they follow the target texture or Screen
 * size at the time of the call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/math/vector4.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {
// Never destroyed, so a camera outliving main can still unregister.
std::vector<Camera*>& registry() {
    static auto* cameras = new std::vector<Camera*>;
    return *cameras;
}
// Not owned; the destructor and resetStatics clear it so that it does not dangle.
Camera* currentCamera = nullptr;
}  // namespace

// registered_ is not copied, since the registry holds only the original's pointer; a copy joins
// through its own onEnable. A new setting must be added to this list or copies will lose it.
Camera::Camera(const Camera& o)
    : ComponentOf<Camera>(o), orthographic(o.orthographic), fieldOfView(o.fieldOfView),
      orthographicSize(o.orthographicSize), nearClipPlane(o.nearClipPlane), farClipPlane(o.farClipPlane),
      depth(o.depth), cullingMask(o.cullingMask), clearFlags(o.clearFlags), backgroundColor(o.backgroundColor),
      rect(o.rect), targetTexture(o.targetTexture) {}

Camera::~Camera() {
    if (registered_) std::erase(registry(), this);
    if (currentCamera == this) currentCamera = nullptr;
}

void Camera::onEnable() {
    // The flag prevents a second entry. Cameras are appended in the order they are enabled, which
    // decides which one main() finds first.
    if (!registered_) registry().push_back(this);
    registered_ = true;
}

void Camera::onDisable() {
    if (registered_) std::erase(registry(), this);
    registered_ = false;
}

// This is the live list: enabling or disabling a camera while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return registry(); }

Camera* Camera::main() {
    for (Camera* c : registry())
        if (c->gameObject() && c->gameObject()->compareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current() { return currentCamera; }
void Camera::setCurrent(Camera* camera) { currentCamera = camera; }

void Camera::resetStatics() {
    // The flags must be cleared along with the list, or onEnable would take these cameras for
    // registered and not add them again.
    for (Camera* c : registry()) c->registered_ = false;
    registry().clear();
    currentCamera = nullptr;
}

float Camera::targetWidth() const {
    return targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
}
float Camera::targetHeight() const {
    return targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
}

Rect Camera::pixelRect() const {
    float w = targetWidth(), h = targetHeight();
    // A rect reaching outside 0..1 is clipped to the target, as the viewport is.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    // On a 1280-wide target, a rect from x = -0.25 to 0.75 gives x = 0 and a width of 960.
    return Rect(x0 * w, y0 * h, std::max(0.0f, x1 * w - x0 * w), std::max(0.0f, y1 * h - y0 * h));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rect counts as square, which avoids a division by zero here and in the projections.
    return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    if (!t) return Matrix4x4::identity();
    // Scale never distorts the view.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
    // Equal planes would leave no depth range to divide by: with both at 0, near becomes 0.0001
    // and far 0.0011.
    float nearPlane = std::max(nearClipPlane, 1e-4f);
    float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic) {
        // orthographicSize is half the visible height: 5 shows 10 units vertically.
        float hh = orthographicSize, hw = orthographicSize * aspect();
        return Matrix4x4::orthographic(-hw, hw, -hh, hh, nearPlane, farPlane);
    }
    return Matrix4x4::perspective(fieldOfView, aspect(), nearPlane, farPlane);
}

// The returned z is view depth, not a 0 to 1 value. With a 90 degree field of view and aspect 1,
// view point (1, 0, 2) gives (0.75, 0.5, 2). Behind the camera z is negative and x and y come out
// mirrored, so check z before using them.
Vector3 Camera::worldToViewportPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().multiplyPoint3x4(world);
    float x, y;
    if (orthographic) {
        x = v.x / (orthographicSize * aspect());
        y = v.y / orthographicSize;
    } else {
        float t = std::tan(fieldOfView * 0.5f * mathf::Deg2Rad);
        // Points at the camera's own depth have no projection; keep them finite.
        float z = std::fabs(v.z) > 1e-7f ? v.z : 1e-7f;
        x = v.x / (z * t * aspect());
        y = v.y / (z * t);
    }
    return Vector3((x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, v.z);
}

// Inverse of worldToViewportPoint, with p.z as the depth: (0.75, 0.5, 2) leads back to view point
// (1, 0, 2). In perspective, depth 0 yields the camera's position whatever x and y are.
Vector3 Camera::viewportToWorldPoint(Vector3 p) const {
    float nx = p.x * 2.0f - 1.0f, ny = p.y * 2.0f - 1.0f;
    Vector3 view;
    if (orthographic) {
        view = Vector3(nx * orthographicSize * aspect(), ny * orthographicSize, p.z);
    } else {
        float t = std::tan(fieldOfView * 0.5f * mathf::Deg2Rad);
        view = Vector3(nx * p.z * t * aspect(), ny * p.z * t, p.z);
    }
    return cameraToWorldMatrix().multiplyPoint3x4(view);
}

Vector3 Camera::screenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    float w = r.width > 0.0f ? r.width : 1.0f, h = r.height > 0.0f ? r.height : 1.0f;
    return Vector3((s.x - r.x) / w, (s.y - r.y) / h, s.z);
}

Vector3 Camera::viewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }
Vector3 Camera::screenToWorldPoint(Vector3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

// The ray starts on the near plane, not at the eye. Orthographic rays run parallel to the camera's
// forward; perspective rays fan out from the eye.
Ray Camera::viewportPointToRay(Vector3 viewport) const {
    Vector3 onNear = viewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane));
    if (orthographic) return Ray(onNear, transform() ? transform()->forward() : Vector3::forward);
    Vector3 eye = transform() ? transform()->position() : Vector3::zero;
    return Ray(onNear, onNear - eye);
}

Ray Camera::screenPointToRay(Vector3 screen) const { return viewportPointToRay(screenToViewportPoint(screen)); }

}  // namespace engine
