#pragma once
// MinimapCamera: the top-down orthographic camera the minimap shows. It sits
// in the city scene, records itself as Instance and switches its own object
// off when created; the minimap widget switches it on while the map is shown
// (MinimapTexture). Each frame it stays 200 m up over the game camera, turns
// with the game camera's yaw when DoRotate (the map turns and the player's
// arrow stays up), and sees ZoomLevel x 100 m either side of the centre, so
// one container unit of the 200-unit map is ZoomLevel metres, as for the
// icons. It draws into its own render texture, in addition to the game
// camera, every other frame with doSwitch, never while the quit dialog is
// open; fog is off while it draws, since 200 m of fog would wash the map out.

#include <memory>

#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MinimapCamera : public engine::ComponentOf<MinimapCamera> {
public:
    static engine::Handle<MinimapCamera> Instance;

    engine::Handle<engine::Camera> SelfCamera;
    bool doSwitch = false;
    static constexpr float kHeight = 200.0f;       // m above the ground plane
    static constexpr float kSizePerZoom = 100.0f;  // orthographic half height per ZoomLevel
    static constexpr int kTextureSize = 256;       // pixels of the map texture

    bool DoRotate() const { return doRotate_; }
    void setDoRotate(bool on) { doRotate_ = on; }
    // What the camera draws into; made when the camera is created.
    const engine::RenderTexturePtr& texture() const { return texture_; }

    void awake() override;
    void onDestroy() override;
    void update() override;
    void onPreRender() override;
    void onPostRender() override;

    static void resetStatics() { Instance.reset(); }

private:
    bool doRotate_ = true;
    engine::RenderTexturePtr texture_;
    bool fogWas_ = false;
};
