#pragma once
// Signs around the player: billboards near the player's vehicle turn to face
// the game camera (all of them turned by one BillboardManager each frame); a
// BillboardTrigger sign vanishes for 8 s in a burst of smoke when something
// drives into it; a MeshFlasher help sign steps through its meshes every
// 0.4 s facing the camera, and is blank while a mission runs.

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/scene/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class Billboarder : public engine::ComponentOf<Billboarder> {
public:
    // Every billboard started in the run; gone ones stay listed and are skipped.
    static std::vector<engine::Handle<Billboarder>> billboarderList;
    // The camera the billboards face; the camera effects component sets it when it starts.
    static engine::Handle<engine::Camera> currentCamera;

    // Turns every billboard within 100 m of the player's vehicle on x and on z
    // (height ignored) towards the camera, while the player drives.
    static void StaticUpdate();

    void start() override;

    static void resetStatics();

private:
    // Forward axis towards the target, world up as up.
    void tick(const engine::Transform* inTransform);
    static bool loggedNoBody_;
};

// Turns the billboards once per frame; one per scene (a second one idles).
class BillboardManager : public engine::ComponentOf<BillboardManager> {
public:
    void lateUpdate() override;
    static void resetStatics() { lastFrame_ = -1; }

private:
    static int lastFrame_;
};

class BillboardTrigger : public engine::ComponentOf<BillboardTrigger> {
public:
    // Played when the sign is knocked down.
    engine::Handle<engine::AudioSource> myClip;
    // Seconds the sign stays away.
    static constexpr float kHiddenSeconds = 8.0f;

    // Engine time the sign comes back; -1 while it stands.
    float returnTime() const { return returnTime_; }

    void start() override;
    void onTriggerEnter(engine::Collider* other) override;
    void fixedUpdate() override;

private:
    engine::Handle<engine::Renderer> renderer_;
    float returnTime_ = -1.0f;
};

class MeshFlasher : public engine::ComponentOf<MeshFlasher> {
public:
    // The frames of the sign, shown in turn.
    std::vector<engine::MeshPtr> flashMeshes;
    static constexpr float kStepSeconds = 0.4f;

    // The frame shown, -1 while blank.
    int helpMeshState() const { return helpMeshState_; }

    void update() override;

private:
    int helpMeshState_ = 0;
    float nextTimeUpdate_ = -1.0f;
    engine::Handle<engine::MeshFilter> filter_;
    bool lookedUp_ = false;
};
