#pragma once
// The sky dome. A camera of its own draws the dome (on a layer no other
// camera draws) before the game camera, which clears only depth; the sky
// camera turns like the current game camera, so the dome moves with the view.
// In the garage it faces straight ahead whatever the game camera does.

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

class RealSky : public engine::ComponentOf<RealSky> {
public:
    // The latest sky started.
    static engine::Handle<RealSky> Instance;

    // Put on the dome's material as "_Texture01".
    engine::TexturePtr dayTime;
    // The object of the camera that draws the sky.
    engine::Handle<engine::GameObject> skyCamera;
    // Degrees per second the turning routine spins the dome.
    float skySpeed = 0.0f;

    // The sky camera takes the current game camera's rotation.
    void ResetCamera();
    // Turns the dome about the world up axis every frame, without end; the
    // scene may start it.
    engine::Routine SkyRotation();

    void start() override;
    void lateUpdate() override;

    static void resetStatics() { Instance.reset(); }

private:
    bool loggedNoCamera_ = false;
};
