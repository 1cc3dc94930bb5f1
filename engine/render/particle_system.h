#pragma once
// Simple billboard particles: emitted from the object (in a cone around its
// forward axis), moving in world space, fading from startColor to clear.

#include <vector>

#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class ParticleSystem : public ComponentOf<ParticleSystem, Renderer> {
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& o);

    bool playOnAwake = true;
    bool loop = true;
    float duration = 5.0f;
    float startLifetime = 1.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color(1, 1, 1, 1);
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f;      // degrees around the forward axis
    int maxParticles = 1000;
    bool enableEmission = true;   // emission on/off
    float emissionRate = 10.0f;   // particles per second while playing

    void play();
    void stop();   // stops emitting; living particles run out
    void pause();
    void clear();
    void emit(int count);
    void simulate(float seconds);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    void setSeed(uint32_t seed) { random_.initState(seed); }

    void awake() override;
    void update() override;
    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;

private:
    struct Particle {
        Vector3 position, velocity;
        float age = 0.0f, lifetime = 1.0f, size = 1.0f;
        Color color;
    };
    void step(float dt);
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    float emitAccumulator_ = 0.0f;
    float playTime_ = 0.0f;
    RandomStream random_{1};
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
