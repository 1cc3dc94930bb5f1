/*
 * Stores keyframed bone poses as clips and turns them, once per frame, into local positions and
 * rotations on a rig. Clip building keeps keys sorted and finite; the animator refers to clips by
 * index and resolves bone paths lazily, in bind(), when sample() finds the binding out of date.
 * sample() advances time and the queue, works out blend weights and goals, and returns early if
 * nothing moved enough. Otherwise it resets the bones to rest, lays the base clips and then the
 * blends over them, writes the transforms and solves the limbs last, because the solve reads what
 * the clips wrote.
 */
#include "engine/scene/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
// The finiteness test comes first because a NaN has no place in a clamp; it counts as weight 0
// instead.
float weightOf(float w) { return std::isfinite(w) ? mathf::clamp01(w) : 0.0f; }

// The key pair around `time` in keys sorted by time: the index of the first
// key at or after it (0 before the first key, size() past the last).
template <class Key>
size_t upperKey(const std::vector<Key>& keys, float time) {
    // An exact hit returns that key's own index, which insertKey relies on to replace a key. With
    // keys at 0, 1 and 2, time 1 gives index 1, 1.5 gives 2 and 2.5 gives 3.
    return static_cast<size_t>(
        std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, float t) { return k.time < t; }) -
        keys.begin());
}

// Times outside the keyed range hold the nearest end key, so nothing is extrapolated. With no keys
// the result is false and `out` is left untouched, so callers must test the result before reading
// it.
template <class Key, class Value, class Mix>
bool sampleKeys(const std::vector<Key>& keys, float time, Value& out, Mix mix) {
    if (keys.empty()) return false;
    const size_t i = upperKey(keys, time);
    if (i == 0) {
        out = keys.front().value;
    } else if (i >= keys.size()) {
        out = keys.back().value;
    } else {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        const float span = b.time - a.time;
        // Here a.time < time <= b.time, so the fraction lies above 0 and reaches 1 on an exact
        // hit. With keys at 1 and 3, time 1.5 mixes a quarter of the way. The span test keeps a
        // zero span from being divided by.
        out = mix(a.value, b.value, span > 0.0f ? (time - a.time) / span : 1.0f);
    }
    return true;
}

// Replacing on an equal time and inserting before the first later key keeps the keys sorted with
// distinct times, which the binary search needs. Adding time 1 to keys at 0 and 2 finds index 1
// and goes in front of the key at 2.
template <class Key, class Value>
void insertKey(std::vector<Key>& keys, float time, Value value) {
    const size_t i = upperKey(keys, time);
    if (i < keys.size() && keys[i].time == time)
        keys[i].value = value;
    else
        keys.insert(keys.begin() + static_cast<long>(i), Key{time, value});
}

}  // namespace

// --- AnimationClip ------------------------------------------------------------------

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode)
    : name_(std::move(name)), length_(std::isfinite(length) && length > 0.0f ? length : 0.0f), wrapMode_(wrapMode) {}

// Finds the bone's track or appends an empty one. The reference points into tracks_, so it holds
// only until another track is added; the callers use it at once.
AnimationClip::Track& AnimationClip::track(const std::string& bone) {
    for (Track& t : tracks_)
        if (t.bone == bone) return t;
    tracks_.push_back(Track{bone, {}, {}});
    return tracks_.back();
}

AnimationClip& AnimationClip::position(const std::string& bone, float time, Vector3 value) {
    // The test runs before track() is called, so a refused key does not leave an empty track
    // behind for its bone.
    if (!std::isfinite(time) || !finite(value)) {
        Log::error("AnimationClip " + name_ + ": a non-finite position key for \"" + bone + "\"; ignored");
        return *this;
    }
    insertKey(track(bone).positions, time, value);
    return *this;
}

AnimationClip& AnimationClip::rotation(const std::string& bone, float time, Quaternion value) {
    if (!std::isfinite(time) || !finite(value)) {
        Log::error("AnimationClip " + name_ + ": a non-finite rotation key for \"" + bone + "\"; ignored");
        return *this;
    }
    // Stored keys are unit quaternions, so sampling can slerp between them without normalizing
    // each time.
    insertKey(track(bone).rotations, time, Quaternion::normalize(value));
    return *this;
}

AnimationClip& AnimationClip::rotation(const std::string& bone, float time, Vector3 eulerDegrees) {
    return rotation(bone, time, Quaternion::euler(eulerDegrees));
}

// Comparing each key with the first is enough: if none differs from it, none differs from another.
// The animator uses the answer to skip posing while only still clips are playing.
bool AnimationClip::varies() const {
    for (const Track& t : tracks_) {
        for (size_t i = 1; i < t.positions.size(); ++i)
            if (!(t.positions[i].value == t.positions[0].value)) return true;
        for (size_t i = 1; i < t.rotations.size(); ++i)
            if (!(t.rotations[i].value == t.rotations[0].value)) return true;
    }
    return false;
}

// With a length of 2, a played time of 2.5 maps to 0.5 for Loop, 1.5 for PingPong and 2 for Once
// and ClampForever. A zero length returns early, so the repeating modes are never asked to wrap
// over an empty range.
float AnimationClip::wrapTime(float time) const {
    if (length_ <= 0.0f) return 0.0f;
    switch (wrapMode_) {
        case WrapMode::Loop: return mathf::repeat(time, length_);
        case WrapMode::PingPong: return mathf::pingPong(time, length_);
        case WrapMode::Once:
        case WrapMode::ClampForever: return mathf::clamp(time, 0.0f, length_);
    }
    return 0.0f;
}

bool AnimationClip::samplePosition(const Track& track, float time, Vector3& out) {
    return sampleKeys(track.positions, time, out, [](Vector3 a, Vector3 b, float t) { return Vector3::lerp(a, b, t); });
}

bool AnimationClip::sampleRotation(const Track& track, float time, Quaternion& out) {
    return sampleKeys(track.rotations, time, out,
                      [](Quaternion a, Quaternion b, float t) { return Quaternion::slerp(a, b, t); });
}

// --- Animator: clips and the base layer -------------------------------------------------

Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      speed(other.speed),
      boolBlendTime(other.boolBlendTime),
      clips_(other.clips_),
      blends_(other.blends_),
      parameters_(other.parameters_),
      queue_(other.queue_),
      limbs_(other.limbs_),
      current_(other.current_),
      previous_(other.previous_),
      fadeLength_(other.fadeLength_),
      fadeTime_(other.fadeTime_),
      stopped_(other.stopped_) {}

int Animator::clipIndex(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name() == name) return static_cast<int>(i);
    return -1;
}

// On failure `index` is still written, as -1. Names already reported are remembered in
// reportedNames_, so a caller that asks for a missing clip every frame logs it once.
bool Animator::known(std::string_view name, int& index) const {
    index = clipIndex(name);
    if (index >= 0) return true;
    auto& reported = const_cast<std::vector<std::string>&>(reportedNames_);
    if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
        reported.emplace_back(name);
        Log::warning("Animator: no clip \"" + std::string(name) + "\"; ignored");
    }
    return false;
}

// A replacement takes the old clip's slot, and nothing here removes a clip, so the indices held by
// the current, previous and queued entries stay valid. The per-clip and per-track tables may no
// longer match, hence the request to bind again.
void Animator::addClip(AnimationClipPtr clip) {
    if (!clip) return;
    const int i = clipIndex(clip->name());
    if (i >= 0)
        clips_[static_cast<size_t>(i)] = std::move(clip);
    else
        clips_.push_back(std::move(clip));
    bound_ = false;
}

bool Animator::hasClip(std::string_view name) const { return clipIndex(name) >= 0; }

// A hard cut: the outgoing clip and fade are dropped, so the next pose shows the new clip at full
// weight. Unlike crossFade it leaves the queue alone, so clips already waiting still follow.
bool Animator::play(std::string_view name) {
    int i;
    if (!known(name, i)) return false;
    current_ = Playing{i, 0.0f};
    previous_ = Playing{};
    fadeLength_ = fadeTime_ = 0.0f;
    stopped_ = false;
    return true;
}

// Does nothing when the clip is already current and still running, so asking for it every frame
// does not rewind it or restart its fade. A clip that has ended starts over. After a stop there is
// no outgoing clip to fade from, and a fade that is zero, negative or non-finite becomes a cut.
void Animator::startFade(int clip, float fade) {
    const bool restart = current_.clip != clip || ended(current_) || stopped_;
    if (!restart) return;
    previous_ = stopped_ ? Playing{} : current_;
    current_ = Playing{clip, 0.0f};
    fadeLength_ = std::isfinite(fade) && fade > 0.0f ? fade : 0.0f;
    fadeTime_ = 0.0f;
    if (fadeLength_ == 0.0f) previous_ = Playing{};
    stopped_ = false;
}

bool Animator::crossFade(std::string_view name, float fadeLength) {
    int i;
    if (!known(name, i)) return false;
    // A direct request overrides whatever was waiting. The name is checked first, so an unknown
    // one leaves the queue as it was.
    queue_.clear();
    startFade(i, fadeLength);
    return true;
}

bool Animator::crossFadeQueued(std::string_view name, float fadeLength) {
    int i;
    if (!known(name, i)) return false;
    // The queue must be empty as well for an immediate start; otherwise a new request could jump
    // ahead of clips that are already waiting. The fade length is stored as given and checked
    // later in startFade.
    if (!isPlaying() && queue_.empty())
        startFade(i, fadeLength);
    else
        queue_.push_back(Queued{i, fadeLength});
    return true;
}

void Animator::stop() {
    stopped_ = true;
    current_ = previous_ = Playing{};
    queue_.clear();
}

// Only a Once clip can end; the other modes count as playing for as long as they are current. No
// clip counts as ended, and a Once clip of zero length has ended at time 0.
bool Animator::ended(const Playing& p) const {
    if (p.clip < 0) return true;
    const AnimationClip& clip = *clips_[static_cast<size_t>(p.clip)];
    return clip.wrapMode() == WrapMode::Once && p.time >= clip.length();
}

bool Animator::isPlaying(std::string_view name) const {
    return !stopped_ && current_.clip >= 0 && clips_[static_cast<size_t>(current_.clip)]->name() == name &&
           !ended(current_);
}

bool Animator::isPlaying() const { return !stopped_ && current_.clip >= 0 && !ended(current_); }

const std::string& Animator::currentClip() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return current_.clip >= 0 && !stopped_ ? clips_[static_cast<size_t>(current_.clip)]->name() : none;
}

// --- parameters and blends ---------------------------------------------------------------------

Animator::Parameter* Animator::parameter(std::string_view name) {
    // The pointer leads into parameters_ and holds only until another parameter is added.
    for (Parameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::parameter(std::string_view name) const {
    for (const Parameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::setFloat(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        Log::error("Animator: parameter \"" + std::string(name) + "\" is not finite; ignored");
        return;
    }
    if (Parameter* p = parameter(name)) {
        p->value = value;
        p->isBool = false;
    } else {
        parameters_.push_back(Parameter{std::string(name), value, false});
    }
}

float Animator::getFloat(std::string_view name) const {
    const Parameter* p = parameter(name);
    return p ? p->value : 0.0f;
}

// Bools share one store with floats, as 1 or 0. A bool parameter can therefore drive a float
// blend, and getBool reads any nonzero float as true.
void Animator::setBool(std::string_view name, bool value) {
    if (Parameter* p = parameter(name)) {
        p->value = value ? 1.0f : 0.0f;
        p->isBool = true;
    } else {
        parameters_.push_back(Parameter{std::string(name), value ? 1.0f : 0.0f, true});
    }
}

bool Animator::getBool(std::string_view name) const {
    const Parameter* p = parameter(name);
    return p && p->value != 0.0f;
}

// The clip is kept by name and looked up in bind(), so it may be added after the blend. A
// non-finite `from` falls back to 0 and a non-finite `to` to 1, which keeps the weight computation
// finite.
void Animator::addFloatBlend(const std::string& clip, const std::string& param, float from, float to) {
    Blend b;
    b.clip = clip;
    b.parameter = param;
    b.from = std::isfinite(from) ? from : 0.0f;
    b.to = std::isfinite(to) ? to : 1.0f;
    blends_.push_back(std::move(b));
    bound_ = false;
}

void Animator::addBoolBlend(const std::string& clip, const std::string& param, bool when) {
    Blend b;
    b.clip = clip;
    b.parameter = param;
    b.isBool = true;
    b.when = when;
    blends_.push_back(std::move(b));
    bound_ = false;
}

float Animator::blendWeight(size_t index) const { return index < blends_.size() ? blends_[index].weight : 0.0f; }

// --- inverse kinematics ------------------------------------------------------------------------

void Animator::setLimb(AvatarIKGoal goal, Transform* upper, Transform* lower, Transform* end) {
    Limb& limb = limbs_[static_cast<size_t>(goal)];
    limb.upper = upper;
    limb.lower = lower;
    limb.end = end;
    // Binding again puts the limb's joints among the bones that are reset to rest before each
    // pose. Without that, a joint no clip keys would start each solve from the result of the last
    // one.
    bound_ = false;
}

void Animator::setIKTarget(AvatarIKGoal goal, Transform* target) { limbs_[static_cast<size_t>(goal)].target = target; }

// Climbs from the target to the nearest ancestor shared with the figure, then expresses that pose
// in the figure's own frame. Returns false when no ancestor is shared, and sample() then falls
// back to the goals set by position and rotation.
bool Animator::targetInFigure(const Transform* target, FigureFrame& frame, Vector3& position, Quaternion& rotation) const {
    const Transform* self = transform();
    // The figure counts as one of its own ancestors here, so a target held below it stops the
    // climb at the figure itself.
    auto isOurs = [self](const Transform* a) {
        for (const Transform* s = self; s; s = s->parent())
            if (s == a) return true;
        return false;
    };
    // Up from the target to the first of its ancestors that is also one of ours.
    Vector3 p = target->localPosition();
    Quaternion q = target->localRotation();
    const Transform* t = target->parent();
    while (t && t != frame.ancestor && !isOurs(t)) {
        // Carries the point one level up: scale, then rotate, then offset by the parent. A point
        // at (1, 0, 0) under a parent scaled by 2, unrotated and placed at (0, 5, 0), becomes (2,
        // 5, 0).
        p = t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), p);
        q = t->localRotation() * q;
        t = t->parent();
    }
    if (!t) return false;
    if (target == self || t == self) {
        // The target is the figure itself or lies below it.
        position = p;
        rotation = q;
        return true;
    }
    // And down from there to the figure: the same for every goal under that
    // ancestor, so worked out once a pose.
    if (frame.ancestor != t) {
        frame.ancestor = t;
        frame.position = Vector3::zero;
        frame.rotation = Quaternion::identity();
        frame.scale = Vector3::one;
        for (const Transform* s = self; s && s != t; s = s->parent()) {
            frame.position = s->localPosition() + s->localRotation() * Vector3::scale(s->localScale(), frame.position);
            frame.rotation = s->localRotation() * frame.rotation;
            frame.scale = Vector3::scale(s->localScale(), frame.scale);
        }
        frame.back = Quaternion::inverse(frame.rotation);
    }
    // Undoes the figure's pose in reverse order: offset, rotation, then scale. For a target at (3,
    // 0, 0) and an unrotated figure at (1, 0, 0) with scale 2, the result is (1, 0, 0).
    const Vector3 local = frame.back * (p - frame.position);
    position = Vector3(local.x / frame.scale.x, local.y / frame.scale.y, local.z / frame.scale.z);
    rotation = frame.back * q;
    return true;
}

void Animator::setIKPosition(AvatarIKGoal goal, Vector3 worldPosition) {
    if (!finite(worldPosition)) {
        Log::error("Animator: a non-finite IK goal position; ignored");
        return;
    }
    limbs_[static_cast<size_t>(goal)].goalPosition = worldPosition;
}

void Animator::setIKRotation(AvatarIKGoal goal, Quaternion worldRotation) {
    if (!finite(worldRotation)) {
        Log::error("Animator: a non-finite IK goal rotation; ignored");
        return;
    }
    limbs_[static_cast<size_t>(goal)].goalRotation = Quaternion::normalize(worldRotation);
}

void Animator::setIKPositionWeight(AvatarIKGoal goal, float weight) {
    limbs_[static_cast<size_t>(goal)].positionWeight = weightOf(weight);
}

void Animator::setIKRotationWeight(AvatarIKGoal goal, float weight) {
    limbs_[static_cast<size_t>(goal)].rotationWeight = weightOf(weight);
}

float Animator::getIKPositionWeight(AvatarIKGoal goal) const { return limbs_[static_cast<size_t>(goal)].positionWeight; }
float Animator::getIKRotationWeight(AvatarIKGoal goal) const { return limbs_[static_cast<size_t>(goal)].rotationWeight; }

// Starts from the local rotations the clips have just written, so it must run after the bones are
// written. The position goal bends the upper and lower joints by the law of cosines; the rotation
// goal then turns only the end joint.
void Animator::solveLimb(Limb& limb) {
    Transform* upper = limb.upper.get();
    Transform* lower = limb.lower.get();
    Transform* end = limb.end.get();
    if (!upper || !lower || !end) return;
    // The goal as this frame read it, in world space.
    const Transform* self = transform();
    const Vector3 goalPosition = self->transformPoint(limb.localGoal);
    const Quaternion goalRotation = self->rotation() * limb.localTurn;

    // The limb's world poses are worked out from its parent's pose and the
    // three local poses, and only the three results are written: reading
    // world poses between writes would rebuild the chain's matrices each
    // time. Scales are taken as uniform along the chain.
    const Transform* base = upper->parent();
    const Vector3 basePosition = base ? base->position() : Vector3::zero;
    const Quaternion baseRotation = base ? base->rotation() : Quaternion::identity();
    const Vector3 scale = base ? base->lossyScale() : Vector3::one;
    // Bone offsets are scaled by the parent's world scale up front, so the rest of the solve works
    // in world units with rotations alone.
    const Vector3 upperLocal = Vector3::scale(scale, upper->localPosition());
    const Vector3 lowerLocal = Vector3::scale(scale, lower->localPosition());
    const Vector3 endLocal = Vector3::scale(scale, end->localPosition());

    const Vector3 a = basePosition + baseRotation * upperLocal;
    Quaternion upperRotation = baseRotation * upper->localRotation();
    Quaternion lowerRotation = upperRotation * lower->localRotation();
    Quaternion endRotation = lowerRotation * end->localRotation();

    if (limb.positionWeight > 0.0f) {
        const Vector3 b = a + upperRotation * lowerLocal;
        const Vector3 c = b + lowerRotation * endLocal;
        const float lengthAB = (b - a).magnitude(), lengthBC = (c - b).magnitude();
        // The weight moves the goal rather than the joints: at 0.5 the limb is solved fully for a
        // point halfway between the tip the clips gave and the real goal.
        const Vector3 goal = Vector3::lerp(c, goalPosition, limb.positionWeight);
        const Vector3 toGoal = goal - a;
        const float reach = toGoal.magnitude();
        // A bone of almost no length, or a goal on top of the root joint, gives no usable
        // direction or triangle. The bend is then skipped, while the rotation goal below still
        // applies.
        if (lengthAB > 1e-5f && lengthBC > 1e-5f && reach > 1e-5f) {
            const Vector3 dir = toGoal / reach;
            // Out of reach the limb straightens towards the goal; too close it
            // folds no further than the bones allow.
            const float d = mathf::clamp(reach, mathf::abs(lengthAB - lengthBC) + 1e-4f, lengthAB + lengthBC - 1e-4f);
            // The bend keeps the side the clips gave the middle joint.
            Vector3 bend = (b - a) - dir * Vector3::dot(b - a, dir);
            // A straight limb has no bend side to keep, so one is made perpendicular to the goal
            // direction. Near the vertical the cross product with up would vanish, so right is
            // used there.
            if (bend.sqrMagnitude() < 1e-10f) bend = Vector3::cross(dir, mathf::abs(dir.y) < 0.9f ? Vector3::up : Vector3::right);
            bend = bend.normalized();
            // The angle at the root between the goal direction and the upper bone. For two bones
            // of length 5 and a distance of 6 the cosine is 36 / 60 = 0.6 and the sine 0.8, so the
            // knee sits 3 along the goal direction and 4 to the bend side.
            const float cosA = mathf::clamp((lengthAB * lengthAB + d * d - lengthBC * lengthBC) / (2.0f * lengthAB * d), -1.0f, 1.0f);
            const float sinA = std::sqrt(mathf::max(0.0f, 1.0f - cosA * cosA));
            const Vector3 knee = a + (dir * cosA + bend * sinA) * lengthAB;
            upperRotation = Quaternion::fromToRotation(b - a, knee - a) * upperRotation;
            // Turning the upper bone carries the lower one along, so its rotation is worked out
            // again before measuring where the tip now points. The turn below then closes only the
            // remaining gap, aiming at the clamped distance rather than the raw goal.
            lowerRotation = upperRotation * lower->localRotation();
            const Vector3 tip = knee + lowerRotation * endLocal;
            lowerRotation = Quaternion::fromToRotation(tip - knee, a + dir * d - knee) * lowerRotation;
            endRotation = lowerRotation * end->localRotation();
            // World rotations become local by removing the parent's. The lower joint is taken
            // against the new upper rotation, because that is the parent it will have once both
            // are written.
            upper->setLocalRotation(Quaternion::inverse(baseRotation) * upperRotation);
            lower->setLocalRotation(Quaternion::inverse(upperRotation) * lowerRotation);
        }
    }
    // The end joint follows the bent limb with its clip rotation unless a rotation weight pulls it
    // towards the goal. This also runs with no position weight, so a hand can be turned without
    // moving the arm.
    if (limb.rotationWeight >= 1.0f) endRotation = goalRotation;
    else if (limb.rotationWeight > 0.0f) endRotation = Quaternion::slerp(endRotation, goalRotation, limb.rotationWeight);
    end->setLocalRotation(Quaternion::inverse(lowerRotation) * endRotation);
}

// --- the pose ----------------------------------------------------------------------------------

void Animator::bind() {
    bound_ = true;
    // The old list is set aside only to recover rest poses. Reading them from the transforms again
    // would record whatever pose the last frame left there as the new rest.
    std::vector<Bone> kept = std::move(bones_);
    bones_.clear();
    // Gives one entry per transform, however many tracks and limbs refer to it, so that all layers
    // build up the same pose value.
    auto boneIndex = [&](Transform* t) -> int {
        for (size_t i = 0; i < bones_.size(); ++i)
            if (bones_[i].transform.get() == t) return static_cast<int>(i);
        Bone bone;
        bone.transform = t;
        bone.restPosition = t->localPosition();
        bone.restRotation = t->localRotation();
        // A bone bound before keeps the rest pose it had then, not the pose it was left in.
        for (const Bone& old : kept)
            if (old.transform.get() == t) {
                bone.restPosition = old.restPosition;
                bone.restRotation = old.restRotation;
            }
        bones_.push_back(bone);
        return static_cast<int>(bones_.size() - 1);
    };
    trackBones_.assign(clips_.size(), {});
    clipVaries_.assign(clips_.size(), false);
    for (size_t c = 0; c < clips_.size(); ++c) clipVaries_[c] = clips_[c]->varies();
    posed_ = false;
    for (size_t c = 0; c < clips_.size(); ++c) {
        for (const AnimationClip::Track& track : clips_[c]->tracks()) {
            Transform* t = track.bone.empty() ? transform() : transform()->find(track.bone);
            if (!t) {
                const std::string what = clips_[c]->name() + "/" + track.bone;
                if (std::find(reportedNames_.begin(), reportedNames_.end(), what) == reportedNames_.end()) {
                    reportedNames_.push_back(what);
                    Log::warning("Animator: clip " + clips_[c]->name() + " keys a bone \"" + track.bone +
                                 "\" the rig does not have; that track is skipped");
                }
            }
            // A missing bone still takes a slot, as -1, because layClip pairs this list with the
            // clip's tracks by position.
            trackBones_[c].push_back(t ? boneIndex(t) : -1);
        }
    }
    for (Limb& limb : limbs_)
        for (Transform* t : {limb.upper.get(), limb.lower.get(), limb.end.get()})
            if (t) boneIndex(t);
    for (Blend& b : blends_) {
        // A blend whose clip is not found keeps index -1. Its weight is still computed, but
        // layClip ignores it until a later bind finds the clip.
        b.clipIndex = clipIndex(b.clip);
        if (b.clipIndex < 0) known(b.clip, b.clipIndex);
    }
}

// Mixes one clip into the pose being built, so the order of calls matters. With the pose at x = 0
// and a key value of 4, a weight of 0.25 gives 1; a weight of 1 replaces the value. Channels the
// track does not key keep what earlier layers left.
void Animator::layClip(int clip, float time, float weight) {
    if (clip < 0 || weight <= 0.0f) return;
    const AnimationClip& c = *clips_[static_cast<size_t>(clip)];
    const float t = c.wrapTime(time);
    const std::vector<int>& bones = trackBones_[static_cast<size_t>(clip)];
    const auto& tracks = c.tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (bones[i] < 0) continue;
        Bone& bone = bones_[static_cast<size_t>(bones[i])];
        Vector3 p;
        Quaternion q;
        if (AnimationClip::samplePosition(tracks[i], t, p))
            bone.position = weight >= 1.0f ? p : Vector3::lerp(bone.position, p, weight);
        if (AnimationClip::sampleRotation(tracks[i], t, q))
            bone.rotation = weight >= 1.0f ? q : Quaternion::slerp(bone.rotation, q, weight);
    }
}

void Animator::sample(float deltaTime) {
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    if (!bound_) bind();
    // Speed scales clip time only; fades and bool blends run on the unscaled deltaTime. A negative
    // speed runs the clips backwards, and a non-finite one holds them still.
    const float advance = deltaTime * (std::isfinite(speed) ? speed : 0.0f);

    if (!stopped_ && current_.clip >= 0) {
        const AnimationClip& clip = *clips_[static_cast<size_t>(current_.clip)];
        const float before = current_.time;
        current_.time += advance;
        if (previous_.clip >= 0) previous_.time += advance;
        fadeTime_ += deltaTime;
        // A queued clip takes over at the end of the current one, or of its cycle.
        if (!queue_.empty()) {
            const bool repeating = clip.wrapMode() == WrapMode::Loop || clip.wrapMode() == WrapMode::PingPong;
            const float length = clip.length();
            // A repeating clip completes a cycle when its time crosses a multiple of its length:
            // for length 2, going from 3.9 to 4.1 moves the floor from 1 to 2. For PingPong that
            // is one pass in one direction. A zero length counts as done at once.
            const bool cycleDone = repeating ? length <= 0.0f || std::floor(current_.time / length) > std::floor(before / length)
                                             : current_.time >= length;
            if (cycleDone) {
                const Queued next = queue_.front();
                queue_.erase(queue_.begin());
                startFade(next.clip, next.fade);
            }
        }
    } else if (!queue_.empty()) {
        const Queued next = queue_.front();
        queue_.erase(queue_.begin());
        startFade(next.clip, next.fade);
    }
    if (previous_.clip >= 0 && fadeTime_ >= fadeLength_) previous_ = Playing{};

    // A fade, a clip moving in time or a clip other than the last pose's
    // (a fade that just ended included) needs a pose.
    const int shownClip = stopped_ ? -1 : current_.clip;
    bool changed = !posed_ || shownClip != posedClip_ || posedFading_;
    // Weights that move by less than the tolerance are not worth a pose,
    // unless they reach or leave 0 or 1.
    auto moved = [](float w, float posed) {
        return mathf::abs(w - posed) > kWeightTolerance || (w == 0.0f) != (posed == 0.0f) || (w == 1.0f) != (posed == 1.0f);
    };
    auto varies = [this](int clip) { return clip >= 0 && clipVaries_[static_cast<size_t>(clip)]; };
    if (!stopped_ && (previous_.clip >= 0 || varies(current_.clip))) changed = true;
    for (Blend& b : blends_) {
        const Parameter* p = parameter(b.parameter);
        const float value = p ? p->value : 0.0f;
        if (b.isBool) {
            // The weight moves at a constant rate: with a blend time of 0.2 and frames of 0.05
            // seconds it changes by 0.25 a frame, so a full change takes four frames.
            const float target = ((value != 0.0f) == b.when) ? 1.0f : 0.0f;
            // The first pose starts where the parameter stands, without easing in.
            b.weight = boolBlendTime > 0.0f && b.primed ? mathf::moveTowards(b.weight, target, deltaTime / boolBlendTime)
                                                        : target;
            b.primed = true;
        } else if (b.from == b.to) {
            // With equal ends there is no ramp to divide by, so the blend becomes a switch that is
            // on from the threshold upwards.
            b.weight = value >= b.to ? 1.0f : 0.0f;
        } else {
            // With from 2 and to 6, a value of 3 gives 0.25; with the ends swapped it gives 0.75.
            b.weight = mathf::clamp01((value - b.from) / (b.to - b.from));
        }
        if (b.weight > 0.0f && varies(b.clipIndex)) changed = true;
        if (moved(b.weight, b.posedWeight)) changed = true;
    }

    // The owner's goals, and whether they moved in the figure's own frame:
    // a rider carried along by his bike keeps his pose without a new solve.
    if (ikPass_.call) ikPass_.call(*this);
    const Transform* self = transform();
    FigureFrame frame;
    for (Limb& limb : limbs_) {
        const bool active = limb.positionWeight > 0.0f || limb.rotationWeight > 0.0f;
        // A limb whose weights have just dropped to 0 is still looked at once more, since its last
        // solve has to be undone by a fresh pose.
        if (!active && !limb.solved) continue;
        Vector3 localGoal;
        Quaternion localTurn;
        const Transform* target = limb.target.get();
        if (!target || !targetInFigure(target, frame, localGoal, localTurn)) {
            localGoal = self->inverseTransformPoint(limb.goalPosition);
            localTurn = Quaternion::inverse(self->rotation()) * limb.goalRotation;
        }
        // Goals are compared with those of the last pose, not the last frame, so slow drift adds
        // up until it counts. The absolute dot treats q and -q as the same turn; 0.999998 is the
        // cosine of about 0.002 radians, a whole turn of roughly 0.23 degrees.
        if (active != limb.solved || (localGoal - limb.posedGoal).sqrMagnitude() > kGoalTolerance * kGoalTolerance ||
            mathf::abs(Quaternion::dot(localTurn, limb.posedTurn)) < kTurnTolerance ||
            moved(limb.positionWeight, limb.posedPositionWeight) || moved(limb.rotationWeight, limb.posedRotationWeight))
            changed = true;
        limb.localGoal = localGoal;
        limb.localTurn = localTurn;
    }
    // Clip times, fades and blend weights have already advanced, so skipping the pose loses no
    // time.
    if (!changed) return;

    // Each pose is built from rest. Mixing into the previous result instead would let partial
    // weights pile up from frame to frame.
    for (Bone& bone : bones_) {
        bone.position = bone.restPosition;
        bone.rotation = bone.restRotation;
    }
    if (!stopped_) {
        if (previous_.clip >= 0) {
            layClip(previous_.clip, previous_.time, 1.0f);
            // The outgoing clip is laid at full weight and the current one over it with a growing
            // share: 0.1 seconds into a 0.4 second fade it weighs 0.25.
            layClip(current_.clip, current_.time, fadeLength_ > 0.0f ? mathf::clamp01(fadeTime_ / fadeLength_) : 1.0f);
        } else {
            layClip(current_.clip, current_.time, 1.0f);
        }
    }
    // Blend clips have no clock of their own; they are sampled at the current clip's played time,
    // each wrapped to its own length. While stopped they are sampled at time 0.
    const float blendTime = stopped_ ? 0.0f : current_.time;
    for (Blend& b : blends_) {
        layClip(b.clipIndex, blendTime, b.weight);
        b.posedWeight = b.weight;
    }
    for (Bone& bone : bones_) {
        Transform* t = bone.transform.get();
        if (!t) continue;
        // Exact comparisons: the vector and quaternion equalities are
        // approximate, and a slow turn would never be written.
        const Vector3 p = t->localPosition();
        if (p.x != bone.position.x || p.y != bone.position.y || p.z != bone.position.z) t->setLocalPosition(bone.position);
        const Quaternion q = t->localRotation();
        if (q.x != bone.rotation.x || q.y != bone.rotation.y || q.z != bone.rotation.z || q.w != bone.rotation.w)
            t->setLocalRotation(bone.rotation);
    }
    // This loop must follow the transform writes above, since solveLimb reads local poses back
    // from the rig. The values recorded here, for inactive limbs too, are what the next frame's
    // change test compares against.
    for (Limb& limb : limbs_) {
        const bool active = limb.positionWeight > 0.0f || limb.rotationWeight > 0.0f;
        if (active) solveLimb(limb);
        limb.solved = active;
        limb.posedGoal = limb.localGoal;
        limb.posedTurn = limb.localTurn;
        limb.posedPositionWeight = limb.positionWeight;
        limb.posedRotationWeight = limb.rotationWeight;
    }
    posed_ = true;
    posedClip_ = shownClip;
    posedFading_ = !stopped_ && previous_.clip >= 0;
}

// Clearing the flag forces the next sample to write a pose even if no clip, weight or goal has
// moved since the last one.
void Animator::onEnable() { posed_ = false; }

void Animator::lateUpdate() { sample(Time::deltaTime()); }

}  // namespace engine
