#pragma once
// The car's engine-audio component: beside the wheel-physics controller, it
// turns the wheel model into a simulated gear and a skid value (read by the
// vehicle component) and, where sources are given, plays the engine loop,
// the skid loop and the impact one-shots.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class VehicleController;

class VehicleAudio : public engine::ComponentOf<VehicleAudio> {
public:
    float skidMinSlip = 2.0f;
    float skidMaxSlip = 7.0f;
    float skidRatioChangeRate = 40.0f;
    float wheelsRpmChangeRateLimit = 400.0f;
    float wheelsToEngineRatio = 16.0f;
    float idleRpm = 600.0f;
    float gearDownRpm = 2500.0f;
    float gearUpRpm = 5000.0f;
    int gears = 5;

    // Optional sounds; none is needed for the values above.
    engine::Handle<engine::AudioSource> engineSource;
    engine::Handle<engine::AudioSource> skidSource;
    engine::Handle<engine::AudioSource> impactSource;
    engine::AudioClipPtr impactClip;

    // Read by the vehicle component: the sum of the sliding wheels' skid
    // shares (up to the number of wheels) and the gear (-1 reverse, 0 neutral).
    float m_skidRatio = 0.0f;
    int m_gear = 0;
    float m_wheelsRpm = 0.0f;
    float engineRpm() const { return engineRpm_; }
    int impactCount() const { return impactCount_; }

    VehicleAudio() = default;
    // A copy subscribes to its own controller when it is enabled.
    VehicleAudio(const VehicleAudio& o);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void onImpact();
    void updateValues(float dt);

    engine::Handle<VehicleController> controller_;
    int impactToken_ = 0;
    bool oddFrame_ = false;
    float engineRpm_ = 0.0f;
    int impactCount_ = 0;
};
