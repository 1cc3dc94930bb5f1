/*
 * Evaluates keyframed curves by finding the two keys around a time and blending them with a cubic
 * Hermite polynomial. The constructors and setKeys sort the keys by time, and addKey and moveKey
 * insert at the sorted place, because evaluate and both insertions use binary search on keys_.
 * Times outside the keys are first held at an end value or folded back into the key range by the
 * wrap modes. Tangents are slopes in value per unit of time.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) { sort(); }
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { sort(); }

void AnimationCurve::sort() {
    // Stable, so keys that share a time keep the order they were given in, and evaluate at that
    // time reads the last of them.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    sort();
}

AnimationCurve AnimationCurve::linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value, 0.0f, 0.0f), Keyframe(timeEnd, value, 0.0f, 0.0f)});
}

AnimationCurve AnimationCurve::easeInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, 0.0f), Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)});
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    if (keys_.size() == 1 || std::isnan(time)) return first.value;
    float span = last.time - first.time;
    if (time < first.time) {
        if (preWrapMode == CurveWrapMode::Clamp || span <= 0.0f) return first.value;
        // With keys from 0 to 2 and time -0.5, Loop reads 1.5 and PingPong reads 0.5.
        time = first.time + (preWrapMode == CurveWrapMode::Loop ? mathf::repeat(time - first.time, span)
                                                                : mathf::pingPong(time - first.time, span));
    } else if (time > last.time) {
        if (postWrapMode == CurveWrapMode::Clamp || span <= 0.0f) return last.value;
        time = first.time + (postWrapMode == CurveWrapMode::Loop ? mathf::repeat(time - first.time, span)
                                                                 : mathf::pingPong(time - first.time, span));
    }
    // First key whose time is greater than `time`.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    if (it == keys_.end()) return last.value;
    if (it == keys_.begin()) return first.value;
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    // Steps return before the blend, where an infinite tangent times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    // Tangents scale by dt because s runs from 0 to 1. For linear(0, 0, 2, 4) at time 1, s is 0.5
    // and the sum is 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::addKey(const Keyframe& key) {
    for (const Keyframe& k : keys_)
        if (k.time == key.time) return -1;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::moveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) return -1;
    keys_.erase(keys_.begin() + index);
    // Unlike addKey, a shared time is accepted and the key goes after those already there.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::removeKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::smoothTangents(int index, float weight) {
    if (index < 0 || index >= length() || keys_.size() < 2) return;
    size_t i = static_cast<size_t>(index);
    // An end key stands in for its missing neighbour, giving a one-sided slope. For values 0, 3, 4
    // at times 0, 1, 2 the middle slope is 4 / 2 = 2.
    const Keyframe& prev = keys_[i == 0 ? 0 : i - 1];
    const Keyframe& next = keys_[i + 1 < keys_.size() ? i + 1 : i];
    float dt = next.time - prev.time;
    float slope = dt > 0.0f ? (next.value - prev.value) / dt : 0.0f;
    // Weight 0 keeps the full slope and 1 flattens it.
    slope *= (1.0f - weight);
    keys_[i].inTangent = slope;
    keys_[i].outTangent = slope;
}

}  // namespace engine
