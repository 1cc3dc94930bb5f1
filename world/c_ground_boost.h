#pragma once
// CGroundBoost: a boost pad that gives the player's vehicle an automatic
// boost (re-arming 0.05 s later), or, with isCone, a fuel cone that tops the
// boost fuel up by 0.24 (re-arming 8 s later, and only within 40 m of the
// viewpoint). Fires on a trigger entered by the player's car box; traffic
// and racers pass over it. Re-arms in its grid tick.

#include "engine/audio/audio_source.h"
#include "world/c_object.h"

class CGroundBoost : public engine::ComponentOf<CGroundBoost, CObject> {
public:
    static constexpr float kPadRearm = 0.05f;   // s
    static constexpr float kConeRearm = 8.0f;   // s
    static constexpr float kConeFuel = 0.24f;   // of a full tank

    float _regeneratingTime = 0.0f;
    bool isCone = false;
    engine::Handle<engine::AudioSource> mySource;

    bool tickedKind() const override { return true; }
    void Tick() override;
    void ResetObject() override;
    void onTriggerEnter(engine::Collider* other) override;

    void doSound(bool isCone);
    // 0.5 minus a uniform random value; 0.5 plus half of one.
    static float rv();
    static float hrv();
};
