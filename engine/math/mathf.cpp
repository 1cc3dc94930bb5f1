/*
 * Wraps, eases and compares numbers and angles, and generates gradient noise. The angle helpers
 * mostly rest on repeat, which brings a difference into one turn before it is folded to the short
 * way round. The smoothDamp overloads without a time step ask defaultDeltaTime, which calls the
 * function held in gDeltaSource; that pointer is the only changing state here, and the spring's
 * velocity belongs to the caller. perlinNoise is built from the private table helpers above it.
 */
#include "engine/math/mathf.h"

#include <atomic>

namespace engine::mathf {

float min(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    // A NaN in first place is returned, as no comparison with it is true; a later NaN is passed
    // over.
    float m = *values.begin();
    for (float v : values)
        if (v < m) m = v;
    return m;
}

float max(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    float m = *values.begin();
    for (float v : values)
        if (v > m) m = v;
    return m;
}

int min(std::initializer_list<int> values) {
    if (values.size() == 0) return 0;
    int m = *values.begin();
    for (int v : values)
        if (v < m) m = v;
    return m;
}

int max(std::initializer_list<int> values) {
    if (values.size() == 0) return 0;
    int m = *values.begin();
    for (int v : values)
        if (v > m) m = v;
    return m;
}

float round(float f) {
    if (!std::isfinite(f)) return f;
    double d = f;
    double fl = std::floor(d);
    double diff = d - fl;
    if (diff > 0.5) return static_cast<float>(fl + 1.0);
    if (diff < 0.5) return static_cast<float>(fl);
    // Exactly half way: pick the even neighbour.
    return static_cast<float>(std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0);
}

int roundToInt(float f) { return static_cast<int>(round(f)); }

float inverseLerp(float a, float b, float value) {
    if (a != b) return clamp01((value - a) / (b - a));
    return 0.0f;
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Floor, not truncation, carries negatives upward: repeat(-30, 360) is -30 + 360 = 330. The clamp
// absorbs rounding at the ends. A zero length yields NaN.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }

float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // For t 5 and length 3, repeat over 6 leaves 5, and 3 - 2 gives 1.
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float wrapAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    // fmod is exact, and only the ends need a turn added or taken: angles
    // already in range come back untouched, bit for bit.
    float a = std::fmod(degrees, 360.0f);
    // fmod leaves a strictly between -360 and 360, so one turn is enough; -180 becomes 180.
    if (a <= -180.0f) a += 360.0f;
    if (a > 180.0f) a -= 360.0f;
    return a;
}

float lerpAngle(float a, float b, float t) {
    float delta = repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    // The sum isn't folded: halfway from 350 to 10 is 360, not 0.
    return a + delta * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float delta = deltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aim at the equivalent angle nearest to current: from 350 towards 10 by 5, target becomes 370
    // and the result 355.
    target = current + delta;
    return moveTowards(current, target, maxDelta);
}

bool approximately(float a, float b) {
    // The fixed floor makes two zeros equal, where the relative part alone would test 0 < 0.
    return std::fabs(b - a) < max(1e-6f * max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

namespace {
float fixedStep() { return 0.02f; }
std::atomic<DeltaTimeSource> gDeltaSource{&fixedStep};
}  // namespace

// Null restores the fixed step, so defaultDeltaTime always has a function to call.
void setDefaultDeltaTimeSource(DeltaTimeSource source) { gDeltaSource.store(source ? source : &fixedStep); }
float defaultDeltaTime() { return gDeltaSource.load()(); }

float smoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // A cubic fit of exp(-x) keeps the spring stable for large steps.
    smoothTime = max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; target moves to match, while originalTo keeps the
    // real goal for the overshoot test.
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Both sides agree when output has passed the goal, from below or above; it is then pinned
    // there.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // Output equals originalTo here, so velocity becomes 0; the test avoids 0 / 0 for a zero
        // step.
        currentVelocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

float smoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed) {
    return smoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, defaultDeltaTime());
}

float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float smoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed) {
    return smoothDampAngle(current, target, currentVelocity, smoothTime, maxSpeed, defaultDeltaTime());
}

bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

int nextPowerOfTwo(int value) {
    if (value <= 0) return 0;
    // Subtracting 1 keeps exact powers as they are. The shifts then fill every bit below the
    // highest: 9 gives 8, then 15, and returns 16.
    unsigned v = static_cast<unsigned>(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

int closestPowerOfTwo(int value) {
    if (value <= 0) return 0;
    int next = nextPowerOfTwo(value);
    int prev = next >> 1;
    if (next <= 0) return prev;
    // Ties go up: 6 lies 2 from both 4 and 8 and gives 8.
    return (next - value) <= (value - prev) ? next : prev;
}

namespace {
// Ken Perlin's reference permutation, repeated once so indices never wrap.
const uint8_t kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int perm(int i) { return kPerm[i & 255]; }
// Slope and curvature are zero at 0 and 1, so neighbouring cells join without creases.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// Dot product of the offset with one of eight directions picked by the low three hash bits.
float grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
}  // namespace

float perlinNoise(float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    // Masking a wide integer wraps negative cells too (-1 becomes 255), so the pattern repeats
    // every 256 units.
    int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    float xf = x - fx, yf = y - fy;
    float u = fade(xf), v = fade(yf);
    // Corner hashes, named by x side then y side; neighbouring cells compute the same hash for a
    // shared corner.
    int aa = perm(perm(xi) + yi), ab = perm(perm(xi) + yi + 1);
    int ba = perm(perm(xi + 1) + yi), bb = perm(perm(xi + 1) + yi + 1);
    float x1 = lerpUnclamped(grad(aa, xf, yf), grad(ba, xf - 1.0f, yf), u);
    float x2 = lerpUnclamped(grad(ab, xf, yf - 1.0f), grad(bb, xf - 1.0f, yf - 1.0f), u);
    float n = lerpUnclamped(x1, x2, v);  // about [-1, 1]
    // Whole-number coordinates have zero offsets, so n is 0 and the result is 0.5.
    return clamp01(0.5f + 0.5f * n);
}

}  // namespace engine::mathf
