/*
 * Moves, emits and draws the particles of one object. update() hands the frame time to step()
 * unless paused, while simulate() drives the same step() directly, paused or not. A step ages and
 * moves the living particles first and emits afterwards, so a new particle stays at the origin
 * until the next step. collect() rebuilds the system's own mesh from the living particles and
 * draws it with an identity matrix, since their positions are already in world space.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/render/strip_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine {

ParticleSystem::ParticleSystem() : mesh_(std::make_shared<Mesh>("particles")) {
    mesh_->markDynamic();
    setSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
}

// Copies the settings and the random stream's current state, but not the particles, play state or
// timers. The mesh is a new one because collect() rewrites it: two systems sharing one would
// overwrite each other's geometry.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : ComponentOf<ParticleSystem, Renderer>(o), playOnAwake(o.playOnAwake), loop(o.loop), duration(o.duration),
      startLifetime(o.startLifetime), startSpeed(o.startSpeed), startSize(o.startSize), startColor(o.startColor),
      gravityModifier(o.gravityModifier), coneAngle(o.coneAngle), maxParticles(o.maxParticles),
      enableEmission(o.enableEmission), emissionRate(o.emissionRate), random_(o.random_),
      mesh_(std::make_shared<Mesh>("particles")) {
    mesh_->markDynamic();
}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    // Resuming from a pause keeps the time already played; the clock restarts after stop() or
    // after a non-looping run has ended.
    if (!playing_) playTime_ = 0.0f;
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::stop() {
    playing_ = false;
    paused_ = false;
}

void ParticleSystem::pause() { paused_ = true; }

void ParticleSystem::clear() {
    particles_.clear();
    emitAccumulator_ = 0.0f;
}

void ParticleSystem::emit(int count) {
    const Transform* t = transform();
    Vector3 origin = t ? t->position() : Vector3::zero;
    Quaternion rotation = t ? t->rotation() : Quaternion::identity();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction inside the cone: tilt from forward by up to coneAngle, any way round.
        float tilt = random_.range(0.0f, coneAngle);
        float spin = random_.range(0.0f, 360.0f);
        // Applied right to left: tilt away from forward, spin about the forward axis, then turn
        // with the object.
        Vector3 dir = rotation * (Quaternion::euler(0, 0, spin) * (Quaternion::euler(tilt, 0, 0) * Vector3::forward));
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        // The floor keeps collect() from dividing by zero when startLifetime is 0.
        p.lifetime = std::max(startLifetime, 1e-3f);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::step(float dt) {
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position uses it: from rest with gravityModifier 1 and dt 0.1, y
        // velocity becomes -0.981 and the particle drops 0.0981 in that same step.
        p.velocity += Vector3(0, -9.81f * gravityModifier, 0) * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    playTime_ += dt;
    if (!loop && playTime_ >= duration) {
        playing_ = false;
        return;
    }
    if (enableEmission && emissionRate > 0.0f) {
        // The fraction carries over between steps: at 10 per second and dt 0.05 each step adds
        // 0.5, so every second step emits one. The whole part is subtracted even if emit() hits
        // maxParticles, so no backlog builds up.
        emitAccumulator_ += emissionRate * dt;
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        emit(n);
    }
}

void ParticleSystem::simulate(float seconds) {
    // Whole frames of 1/30 s keep a long simulation from emitting in one burst.
    while (seconds > 0.0f) {
        // The last step takes the remainder: 0.05 s runs as 1/30 and then 1/60.
        float dt = std::min(seconds, 1.0f / 30.0f);
        step(dt);
        seconds -= dt;
    }
}

void ParticleSystem::update() {
    if (!paused_) step(Time::deltaTime());
}

Bounds ParticleSystem::bounds() const {
    Vector3 centre = transform() ? transform()->position() : Vector3::zero;
    if (particles_.empty()) return Bounds(centre, Vector3::zero);
    Vector3 lo = particles_[0].position, hi = lo;
    for (const auto& p : particles_) {
        lo = Vector3::min(lo, p.position);
        hi = Vector3::max(hi, p.position);
    }
    // Positions are particle centres, so the box grows by half of startSize on each side.
    Vector3 pad(startSize, startSize, startSize);
    return Bounds((lo + hi) * 0.5f, hi - lo + pad);
}

void ParticleSystem::collect(const RenderView& view, std::vector<DrawItem>& out) {
    if (particles_.empty()) return;
    BillboardBatch batch;
    // Far particles first, so blending comes out right within the system.
    std::vector<const Particle*> order;
    for (const auto& p : particles_) order.push_back(&p);
    std::sort(order.begin(), order.end(), [&](const Particle* a, const Particle* b) {
        return Vector3::dot(a->position - view.position, view.forward) > Vector3::dot(b->position - view.position, view.forward);
    });
    for (const Particle* p : order) {
        Color c = p->color;
        // Fades linearly: at age 0.25 of a lifetime of 1 the alpha is 0.75 of the start colour's.
        c.a *= 1.0f - p->age / p->lifetime;
        batch.add(p->position, p->size, 0.0f, c, view);
    }
    batch.moveInto(*mesh_);
    addMeshDraws(*mesh_, Matrix4x4::identity(), view, out);
}

}  // namespace engine
