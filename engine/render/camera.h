#pragma once
// A camera: draws the renderers whose layer is in its culling mask into its
// viewport (a normalised rect of the screen or of its target texture), in
// depth order with the other cameras. Before and after drawing it calls
// onPreRender / onPostRender on every component of its own object.
//
// Conventions: viewport points are (x, y) in 0..1 from the bottom-left of the
// camera's rect with z the distance in front of the camera along its forward
// axis (world units); screen points are pixels from the bottom-left of the
// screen (or target) with the same z.

#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/math/rect.h"
#include "engine/render/render_backend.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

class Camera : public ComponentOf<Camera> {
public:
    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    bool orthographic = false;
    float fieldOfView = 60.0f;       // vertical, degrees
    float orthographicSize = 5.0f;   // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;              // lower draws first
    int cullingMask = -1;            // bit per layer
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 0.0f);
    Rect rect = Rect(0, 0, 1, 1);    // normalised viewport
    RenderTexturePtr targetTexture;

    // Pixels of the target (screen or texture) the viewport covers, clipped to it.
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    // Width over height of the pixel rect (1 when it is empty).
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;  // left-handed view space, looking +z
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 worldToViewportPoint(Vector3 world) const;
    Vector3 viewportToWorldPoint(Vector3 viewport) const;
    Vector3 worldToScreenPoint(Vector3 world) const;
    Vector3 screenToWorldPoint(Vector3 screen) const;
    Vector3 screenToViewportPoint(Vector3 screen) const;
    Vector3 viewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point.
    Ray viewportPointToRay(Vector3 viewport) const;
    Ray screenPointToRay(Vector3 screen) const;

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
    // The camera being drawn (inside pre/post-render hooks), else null.
    static Camera* current();
    static void setCurrent(Camera* camera);  // render system
    static void resetStatics();

    void onEnable() override;
    void onDisable() override;

private:
    float targetWidth() const;
    float targetHeight() const;
    bool registered_ = false;
};

}  // namespace engine
