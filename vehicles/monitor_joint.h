#pragma once
// Breakable parts of the player's vehicle (bumpers, mirrors, tail lights):
// a MonitorJoint on the part registers with the vehicle component found on
// its parent, grandparent or great-grandparent, runs the part's brake light,
// breaks the part away on a hard race hit, lets it vanish 4 s later, and puts
// it back on a restore. Computer-driven vehicles have none: a part on one
// destroys itself when placed.
//
// Two helpers of vehicle templates live here too: TruckAxle (an axle or beam
// that follows and faces other parts every frame) and PlayerOnly (a collider
// only the player's vehicle keeps).

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/lens_flare.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class Motorcycle_Controller;

class MonitorJoint : public engine::ComponentOf<MonitorJoint> {
public:
    enum class JointState { STATE_INIT = 0, STATE_NORMAL = 1, STATE_BROKEN = 2 };

    // Seconds a broken part lies about before it vanishes.
    static constexpr float kVanishSeconds = 4.0f;

    JointState myState = JointState::STATE_INIT;
    int frameCount = 0;  // physics steps since the last restore
    engine::Handle<Motorcycle_Controller> myController;
    engine::Vector3 startPos, startRot;
    engine::Handle<engine::Transform> startParent;
    bool startSet = false;
    engine::Handle<engine::Renderer> _renderer;
    engine::Handle<engine::Rigidbody> _body;
    engine::Handle<engine::Transform> _transform;
    engine::Handle<engine::AudioSource> smashSound;
    bool hasLight = false;
    engine::Handle<engine::LensFlare> myFlare;
    float initialIntensity = 0.0f;
    engine::Color initialColor = engine::Color(1, 0, 0, 1);
    float vanishTimer = 0.0f;

    // Breaks the part off (only from STATE_NORMAL).
    void breakSequence();
    // Puts a broken or vanished part back (only from STATE_BROKEN).
    void restoreSelf();
    // Whether the per-step routine runs (off once the part has vanished).
    bool stepping() const { return stepping_; }

    void start() override;
    void fixedUpdate() override;

private:
    bool stepping_ = true;
};

class TruckAxle : public engine::ComponentOf<TruckAxle> {
public:
    bool isAxle = true;
    bool isBeam = false;
    bool usePositionTarget = true;
    engine::Handle<engine::Transform> positionTarget, rotationTarget;
    engine::Vector3 upRotation = engine::Vector3::up;

    void update() override;
};

class PlayerOnly : public engine::ComponentOf<PlayerOnly> {
public:
    void start() override;
};
