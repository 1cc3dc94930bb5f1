#pragma once
// Seeded pseudo-random numbers: xoshiro128** seeded through splitmix64, so a
// seed gives the same sequence on every machine and build.
//
// RandomStream is an independent generator for deterministic local streams
// (a spawner, a race grid). Random is the engine-wide generator the game's
// class-wide calls use; it starts from a fixed seed so headless runs repeat
// unless the executable seeds it.

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class RandomStream {
public:
    struct State {
        uint32_t s[4];
        friend bool operator==(const State& a, const State& b) {
            return a.s[0] == b.s[0] && a.s[1] == b.s[1] && a.s[2] == b.s[2] && a.s[3] == b.s[3];
        }
    };

    explicit RandomStream(uint32_t seed = 0) { initState(seed); }
    void initState(uint32_t seed);
    State state() const { return state_; }
    void setState(const State& s);

    uint32_t nextUInt();
    // In [0, 1], both ends included.
    float value();
    // In [min, max], both ends included; min > max works the same way reversed.
    float range(float min, float max);
    // In [min, max): max excluded. min == max gives min; min > max gives (max, min].
    int range(int min, int max);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();
    // Uniformly distributed over all rotations.
    Quaternion rotation();
    Quaternion rotationUniform() { return rotation(); }

private:
    State state_{};
};

class Random {
public:
    static constexpr uint32_t kDefaultSeed = 0x5eed;

    static void initState(uint32_t seed) { stream().initState(seed); }
    static RandomStream::State state() { return stream().state(); }
    static void setState(const RandomStream::State& s) { stream().setState(s); }
    static float value() { return stream().value(); }
    static float range(float min, float max) { return stream().range(min, max); }
    static int range(int min, int max) { return stream().range(min, max); }
    static Vector3 insideUnitSphere() { return stream().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return stream().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return stream().insideUnitCircle(); }
    static Quaternion rotation() { return stream().rotation(); }
    static Quaternion rotationUniform() { return stream().rotation(); }

    // Back to kDefaultSeed.
    static void resetStatics() { stream().initState(kDefaultSeed); }

    // The engine-wide generator is used from the main thread only.
    static RandomStream& stream();
};

}  // namespace engine
