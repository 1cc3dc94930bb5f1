#pragma once
// An authored curve: keys of (time, value, inTangent, outTangent), cubic
// Hermite between neighbouring keys, the end values held outside the keys
// unless a wrap mode says otherwise. An infinite tangent makes a step (the
// left key's value holds until the next key).

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
};

enum class CurveWrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line between two keys (tangents equal to the slope).
    static AnimationCurve linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve constant(float timeStart, float timeEnd, float value);
    // Flat tangents at both ends: slow in, slow out.
    static AnimationCurve easeInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // 0 for a curve with no keys.
    float evaluate(float time) const;

    // Returns the index of the new key, or -1 when a key already has that time.
    int addKey(const Keyframe& key);
    int addKey(float time, float value) { return addKey(Keyframe(time, value)); }
    // Replaces key index (re-sorting); returns its new index.
    int moveKey(int index, const Keyframe& key);
    void removeKey(int index);
    // Sets key index's tangents from its neighbours (Catmull-Rom style).
    void smoothTangents(int index, float weight = 0.0f);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void setKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int i) const { return keys_[static_cast<std::size_t>(i)]; }

    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

private:
    void sort();
    std::vector<Keyframe> keys_;
};

}  // namespace engine
