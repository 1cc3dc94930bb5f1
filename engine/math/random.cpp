/*
 * Generates a repeatable random sequence and shapes it into floats, integers, points and
 * rotations. All drawing goes through nextUInt, the one place where a draw advances the state, so
 * the order and number of calls decide every later value. Adding, removing or reordering a draw
 * changes the sequence that a given seed produces.
 */
#include "engine/math/random.h"

#include <cmath>

namespace engine {

namespace {
uint64_t splitmix64(uint64_t& x) {
    // x is advanced through the reference, so consecutive calls give different outputs.
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomStream::initState(uint32_t seed) {
    uint64_t x = seed;
    uint64_t a = splitmix64(x), b = splitmix64(x);
    state_.s[0] = static_cast<uint32_t>(a);
    state_.s[1] = static_cast<uint32_t>(a >> 32);
    state_.s[2] = static_cast<uint32_t>(b);
    state_.s[3] = static_cast<uint32_t>(b >> 32);
    if ((state_.s[0] | state_.s[1] | state_.s[2] | state_.s[3]) == 0) state_.s[0] = 1;
}

void RandomStream::setState(const State& s) {
    state_ = s;
    // An all-zero state would only ever produce zeros.
    if ((state_.s[0] | state_.s[1] | state_.s[2] | state_.s[3]) == 0) state_.s[0] = 1;
}

uint32_t RandomStream::nextUInt() {
    uint32_t* s = state_.s;
    // The output is taken from the old s[1], and t saves it too, before the mixing below
    // overwrites it. The order of these steps is part of the algorithm.
    uint32_t result = rotl(s[1] * 5u, 7) * 9u;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 11);
    return result;
}

float RandomStream::value() {
    // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(nextUInt() >> 8) / 16777215.0f;
}

float RandomStream::range(float min, float max) {
    // Uses one draw even when min equals max, unlike the integer overload.
    float t = value();
    float r = min + (max - min) * t;
    // Rounding must not step outside the interval.
    float lo = mathf::min(min, max), hi = mathf::max(min, max);
    return mathf::clamp(r, lo, hi);
}

int RandomStream::range(int min, int max) {
    // Returns without drawing, so the stream does not advance.
    if (min == max) return min;
    bool reversed = max < min;
    // Works in 64 bits because the span can exceed int. range(5, 2) gives lo 3 and span 3, so 3, 4
    // or 5.
    int64_t lo = reversed ? int64_t(max) + 1 : int64_t(min);
    uint64_t span = reversed ? uint64_t(int64_t(min) - int64_t(max)) : uint64_t(int64_t(max) - int64_t(min));
    // Multiply-shift maps 32 random bits onto the span without modulo bias worth measuring.
    uint64_t r = (uint64_t(nextUInt()) * span) >> 32;
    return static_cast<int>(lo + int64_t(r));
}

Vector3 RandomStream::onUnitSphere() {
    // Equal slices of height on a sphere have equal area, so a uniform z and a uniform angle cover
    // it evenly.
    float z = range(-1.0f, 1.0f);
    float phi = value() * 2.0f * mathf::PI;
    float r = std::sqrt(mathf::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 RandomStream::insideUnitSphere() {
    Vector3 d = onUnitSphere();
    // Volume grows with the cube of the radius; without the cube root, points would crowd the
    // centre.
    return d * std::cbrt(value());
}

Vector2 RandomStream::insideUnitCircle() {
    float phi = value() * 2.0f * mathf::PI;
    // Area grows with the square of the radius, hence the square root.
    float r = std::sqrt(value());
    return {r * std::cos(phi), r * std::sin(phi)};
}

Quaternion RandomStream::rotation() {
    // Shoemake's uniform rotation from three uniform numbers.
    float u1 = value(), u2 = value() * 2.0f * mathf::PI, u3 = value() * 2.0f * mathf::PI;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion::normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

RandomStream& Random::stream() {
    // Created on first use, then shared by every static Random call.
    static RandomStream s(kDefaultSeed);
    return s;
}

}  // namespace engine
