/*
 * Turns the controller's wheel data into a skid value, a simulated gear and an engine rpm, and
 * drives the looping sources from them. Enabling looks up the controller on the same object and
 * subscribes to its impacts; disabling unsubscribes and stops both loops. In between, every second
 * frame recomputes the values, while impacts arrive by callback and play one-shots. With no
 * controller the values stay as they are.
 */
#include "vehicles/vehicle_audio.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/scene/time.h"
#include "vehicles/ground_materials.h"
#include "vehicles/vehicle_controller.h"

using namespace engine;

// Copies settings and sounds only. The subscription token and controller handle start empty, so a
// copy cannot remove its original's subscription.
VehicleAudio::VehicleAudio(const VehicleAudio& o)
    : ComponentOf<VehicleAudio>(o), skidMinSlip(o.skidMinSlip), skidMaxSlip(o.skidMaxSlip),
      skidRatioChangeRate(o.skidRatioChangeRate), wheelsRpmChangeRateLimit(o.wheelsRpmChangeRateLimit),
      wheelsToEngineRatio(o.wheelsToEngineRatio), idleRpm(o.idleRpm), gearDownRpm(o.gearDownRpm),
      gearUpRpm(o.gearUpRpm), gears(o.gears), engineSource(o.engineSource), skidSource(o.skidSource),
      impactSource(o.impactSource), impactClip(o.impactClip) {}

void VehicleAudio::onEnable() {
    VehicleController* vc = getComponent<VehicleController>();
    controller_ = vc;
    if (vc) {
        // The skid value needs the extended tyre data, the impact sound the contacts.
        vc->processContacts = true;
        vc->computeExtendedTireData = true;
        impactToken_ = vc->onImpact.add([this] { onImpact(); });
    }
    // The upper branch of the gear choice starts at 2, so the top gear must not be lower.
    gears = mathf::max(gears, 2);
    m_wheelsRpm = 0.0f;
}

void VehicleAudio::onDisable() {
    if (VehicleController* vc = controller_.get()) vc->onImpact.remove(impactToken_);
    impactToken_ = 0;
    if (AudioSource* s = engineSource.get()) s->stop();
    if (AudioSource* s = skidSource.get()) s->stop();
}

void VehicleAudio::update() {
    // Every other frame is plenty for sounds.
    bool work = oddFrame_;
    oddFrame_ = !oddFrame_;
    if (work) updateValues(Time::deltaTime());
}

void VehicleAudio::updateValues(float dt) {
    VehicleController* vc = controller_.get();
    if (!vc) return;
    const auto& wheels = vc->wheelData();

    float skid = 0.0f;
    const float span = skidMaxSlip - skidMinSlip;
    for (const auto& wd : wheels) {
        // Soft ground counts as off-road, not as a skid.
        if (wd.groundMaterial && wd.groundMaterial->surfaceType != GroundMaterial::SurfaceType::Hard) continue;
        skid += span != 0.0f ? mathf::clamp01((wd.combinedTireSlip - skidMinSlip) / span) : 0.0f;
    }
    // The target is a sum, not a mean: four wheels at slip 4.5 give 0.5 each, so 2. The clamp
    // stops a long frame from overshooting it.
    m_skidRatio += (skid - m_skidRatio) * mathf::clamp01(skidRatioChangeRate * dt);

    float spin = 0.0f;
    int driven = 0;
    for (const auto& wd : wheels) {
        if (!wd.wheel.drive) continue;
        spin += wd.angularVelocity;
        ++driven;
    }
    // Without driven wheels only the sound stops; gear and rpm keep their last values.
    if (driven == 0) {
        if (AudioSource* s = engineSource.get()) s->stop();
    } else {
        // Mean spin in rad/s becomes rpm: 60 rad/s is about 573 rpm, or 9167 after the default
        // ratio of 16. That is 4767 past the first change at 4400, 1.9 bands of 2500, so gear 3.
        float target = spin / static_cast<float>(driven) * 57.29578f / 6.0f;
        m_wheelsRpm = mathf::moveTowards(m_wheelsRpm, target, wheelsRpmChangeRateLimit * dt);
        float e = m_wheelsRpm * wheelsToEngineRatio;
        engineRpm_ = e;
        if (std::fabs(m_wheelsRpm) < 1.0f) m_gear = 0;
        else if (e < 0.0f) m_gear = -1;
        else if (e < gearUpRpm - idleRpm) m_gear = 1;
        else {
            // Capped before the conversion: a huge rpm (or no band between the
            // change points) must not overflow the integer.
            float band = gearUpRpm - gearDownRpm;
            float steps = band > 0.0f ? (e - (gearUpRpm - idleRpm)) / band : static_cast<float>(gears);
            m_gear = 2 + static_cast<int>(mathf::min(steps, static_cast<float>(gears)));
            m_gear = mathf::min(m_gear, gears);
        }

        if (AudioSource* s = engineSource.get()) {
            // Within a gear the engine runs from idle to the change-up point.
            float rpm = idleRpm + std::fmod(std::fabs(e), mathf::max(gearUpRpm - idleRpm, 1.0f));
            // Pitch is 1 at half the change-up rpm; with the defaults, idle gives 0.24 and is
            // raised to 0.3.
            s->setPitch(mathf::clamp(rpm / mathf::max(gearUpRpm * 0.5f, 1.0f), 0.3f, AudioSource::MaxPitch));
            if (!s->isPlaying()) s->play();
        }
    }
    if (AudioSource* s = skidSource.get()) {
        s->setVolume(mathf::clamp01(m_skidRatio * 0.5f));
        if (m_skidRatio > 0.05f && !s->isPlaying()) s->play();
        else if (m_skidRatio <= 0.05f && s->isPlaying()) s->stop();
    }
}

void VehicleAudio::onImpact() {
    // Counted before the checks, so silent impacts count too.
    ++impactCount_;
    AudioSource* s = impactSource.get();
    VehicleController* vc = VehicleController::current;
    if (!s || !impactClip || !vc) return;
    // An impact speed of 5 gives strength 0.25 and volume 0.475; from 20 up the volume is full.
    float strength = mathf::clamp01(vc->localImpactVelocity().magnitude() / 20.0f);
    s->playOneShot(impactClip, 0.3f + 0.7f * strength);
}
