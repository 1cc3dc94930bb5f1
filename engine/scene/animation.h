#pragma once
// Animation of procedural figures: clips of transform keys and the Animator
// that plays them on a rig of plain objects (the bones are the animator's
// descendants, found by path, each posed through its local position and
// rotation).
//
// An AnimationClip holds, per bone, position keys (lerped) and rotation keys
// (slerped), a length and a wrap mode. Clips are shared, immutable data.
//
// The Animator poses its rig once per frame, in the late frame phase, after
// every component's frame step has set its parameters; headless runs pose it
// the same way (nothing here draws). One pose is built in three stages:
//   1. the base layer: the current clip (play, crossFade, crossFadeQueued),
//      blended from the clip it replaces while a cross-fade runs; a bone no
//      clip keys stays at its rest pose (its local pose when first bound);
//   2. parameter blends, in the order they were added: each lays one clip
//      over the pose with a weight read from a float parameter (a ramp
//      between two values) or a bool parameter (eased in and out over
//      `boolBlendTime`);
//   3. the IK pass: the owner's callback (run before the pose) sets hand and
//      foot goals, then each limb with a goal weight above 0 is bent towards
//      its goal by a two-bone solve that keeps the limb's bend plane.
// A disabled animator poses nothing and runs no IK pass.
//
// Wrap modes: Once plays to the end and stops there (the last pose held,
// isPlaying false); ClampForever holds the last pose and keeps playing; Loop
// and PingPong repeat. A queued clip starts when the current one ends, or,
// for a repeating clip, at the end of its current cycle.
//
// Cost: a frame in which nothing changed (no clip moving in time, no fade,
// blend weights and goals, in the figure's own frame, within the tolerances
// below) poses nothing: a rider carried along by his bike costs little.
// Otherwise it samples every track of the clips in use, writes the bones
// that changed and solves the limbs with goals. It allocates nothing; binding (the first pose after a
// clip, blend or limb is added) resolves bone paths once.
//
// Bad input: an unknown clip name logs once per name and is ignored; weights
// are clamped to 0..1 (a non-finite weight counts as 0); non-finite
// parameters and goals are refused with a log line.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class Transform;

enum class WrapMode { Once, Loop, PingPong, ClampForever };

class AnimationClip {
public:
    struct PositionKey {
        float time;
        Vector3 value;
    };
    struct RotationKey {
        float time;
        Quaternion value;
    };
    struct Track {
        std::string bone;  // path below the animator's object, "" for the object itself
        std::vector<PositionKey> positions;  // sorted by time
        std::vector<RotationKey> rotations;
    };

    // A length of 0 or less makes a one-frame pose (sampled at time 0).
    AnimationClip(std::string name, float length, WrapMode wrapMode = WrapMode::Loop);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    WrapMode wrapMode() const { return wrapMode_; }

    // Keys may be added in any order; a key at the time of an existing one replaces it.
    AnimationClip& position(const std::string& bone, float time, Vector3 value);
    AnimationClip& rotation(const std::string& bone, float time, Quaternion value);
    // Euler angles in degrees, applied as Quaternion::euler does.
    AnimationClip& rotation(const std::string& bone, float time, Vector3 eulerDegrees);

    const std::vector<Track>& tracks() const { return tracks_; }

    // Whether any bone's keys differ over time (a pose clip does not).
    bool varies() const;
    // The clip time that `time` played since the start maps to under the wrap mode.
    float wrapTime(float time) const;
    // Samples one track at a clip time; false for each channel the track does not key.
    static bool samplePosition(const Track& track, float time, Vector3& out);
    static bool sampleRotation(const Track& track, float time, Quaternion& out);

private:
    Track& track(const std::string& bone);

    std::string name_;
    float length_;
    WrapMode wrapMode_;
    std::vector<Track> tracks_;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

enum class AvatarIKGoal { LeftHand = 0, RightHand, LeftFoot, RightFoot };

class Animator : public ComponentOf<Animator> {
public:
    Animator() = default;
    // Copies clips, blends, limbs and parameters; the IK callback is left
    // behind (it belongs to the original's owner) and the copy binds afresh.
    Animator(const Animator& other);

    // --- clips and the base layer -----------------------------------------------
    // A clip with the name of one already added replaces it.
    void addClip(AnimationClipPtr clip);
    bool hasClip(std::string_view name) const;
    // Starts the clip from its beginning at once; false for an unknown name.
    bool play(std::string_view name);
    // Fades from the pose as it stands to the clip over `fadeLength` seconds
    // (0 cuts). The clip already current keeps playing where it is.
    bool crossFade(std::string_view name, float fadeLength = 0.3f);
    // Cross-fades to the clip once the current clip ends (at once when
    // nothing plays). Queued clips start in the order they were queued.
    bool crossFadeQueued(std::string_view name, float fadeLength = 0.3f);
    // Nothing plays; the rig keeps its last pose. Clears the queue.
    void stop();
    // The clip is the current one and has not ended.
    bool isPlaying(std::string_view name) const;
    bool isPlaying() const;
    // "" when none.
    const std::string& currentClip() const;
    // Seconds played of the current clip (unwrapped).
    float currentTime() const { return current_.time; }
    float speed = 1.0f;  // playback rate of every clip

    // --- parameters and blends ---------------------------------------------------
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;  // 0 when never set
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;    // false when never set
    // The clip is laid over the pose with weight clamp01((p - from) / (to - from)),
    // p the float parameter (from > to ramps the other way).
    void addFloatBlend(const std::string& clip, const std::string& parameter, float from, float to);
    // The clip is laid over the pose while the bool parameter equals `when`,
    // eased in and out over boolBlendTime.
    void addBoolBlend(const std::string& clip, const std::string& parameter, bool when);
    float boolBlendTime = 0.2f;  // seconds
    // The weight a blend had in the last pose (its index in the order added).
    float blendWeight(size_t index) const;

    // --- inverse kinematics -------------------------------------------------------
    // The three bones of a limb, root to tip (shoulder, elbow, hand or hip,
    // knee, foot). A limb with a bone missing is skipped.
    void setLimb(AvatarIKGoal goal, Transform* upper, Transform* lower, Transform* end);
    // A goal that follows an object: each frame the goal is the target's
    // position and rotation, read relative to the figure through the local
    // poses up to their common parent (no world pose is brought up to date
    // for it). None goes back to the goals set by position and rotation.
    void setIKTarget(AvatarIKGoal goal, Transform* target);
    void setIKPosition(AvatarIKGoal goal, Vector3 worldPosition);
    void setIKRotation(AvatarIKGoal goal, Quaternion worldRotation);
    // 0 leaves the limb as the clips posed it, 1 puts it on the goal.
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    float getIKPositionWeight(AvatarIKGoal goal) const;
    float getIKRotationWeight(AvatarIKGoal goal) const;
    // Called every frame before the pose: where the owner sets its goals,
    // in world space. Not copied by instantiate.
    void setIKPass(std::function<void(Animator&)> pass) { ikPass_.call = std::move(pass); }

    // --- the pose ------------------------------------------------------------------
    // Advances the clips by `deltaTime` seconds and poses the rig; the late
    // frame step calls it with the frame time.
    void sample(float deltaTime);
    void lateUpdate() override;
    // A re-enabled animator poses its rig afresh.
    void onEnable() override;

    // Below these changes since the last pose nothing is posed again: blend
    // weights, and hand and foot goals in the figure's own frame (metres and
    // the cosine of half the turn).
    static constexpr float kWeightTolerance = 0.005f;
    static constexpr float kGoalTolerance = 0.002f;
    static constexpr float kTurnTolerance = 0.999998f;

private:
    struct Playing {
        int clip = -1;  // index into clips_
        float time = 0.0f;
    };
    struct Queued {
        int clip;
        float fade;
    };
    struct Parameter {
        std::string name;
        float value = 0.0f;
        bool isBool = false;
    };
    struct Blend {
        std::string clip;
        std::string parameter;
        float from = 0.0f, to = 1.0f;
        bool isBool = false;
        bool when = true;
        float weight = 0.0f;
        bool primed = false;  // a bool blend's first pose takes its weight at once
        float posedWeight = -1.0f;  // the weight of the last pose
        int clipIndex = -1;   // bound
    };
    struct Bone {
        Handle<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
        Vector3 position;  // the pose being built
        Quaternion rotation;
    };
    struct Limb {
        Handle<Transform> upper, lower, end;
        Vector3 goalPosition;
        Quaternion goalRotation;
        Handle<Transform> target;
        float positionWeight = 0.0f, rotationWeight = 0.0f;
        // This frame's goals and the last pose's, in the figure's own frame.
        Vector3 localGoal, posedGoal;
        Quaternion localTurn, posedTurn;
        float posedPositionWeight = 0.0f, posedRotationWeight = 0.0f;
        bool solved = false;
    };
    // The callback a copy must not take over.
    struct IKPass {
        std::function<void(Animator&)> call;
        IKPass() = default;
        IKPass(const IKPass&) {}
        IKPass& operator=(const IKPass&) { return *this; }
    };

    int clipIndex(std::string_view name) const;
    bool known(std::string_view name, int& index) const;
    Parameter* parameter(std::string_view name);
    const Parameter* parameter(std::string_view name) const;
    void bind();
    void startFade(int clip, float fade);
    bool ended(const Playing& p) const;
    void layClip(int clip, float time, float weight);
    void solveLimb(Limb& limb);
    // The figure's pose in an ancestor it shares with its targets.
    struct FigureFrame {
        const Transform* ancestor = nullptr;
        Vector3 position, scale;
        Quaternion rotation, back;
    };
    // The target's pose in this figure's frame, by local poses alone; `frame`
    // keeps the figure's pose in the shared ancestor for the next target.
    bool targetInFigure(const Transform* target, FigureFrame& frame, Vector3& position, Quaternion& rotation) const;

    std::vector<AnimationClipPtr> clips_;
    // Per clip, per track: the index into bones_.
    std::vector<std::vector<int>> trackBones_;
    std::vector<bool> clipVaries_;
    bool posed_ = false;  // the rig holds the last pose worked out
    int posedClip_ = -1;  // the base clip of that pose
    bool posedFading_ = false;
    std::vector<Bone> bones_;
    std::vector<Blend> blends_;
    std::vector<Parameter> parameters_;
    std::vector<Queued> queue_;
    std::array<Limb, 4> limbs_{};
    Playing current_, previous_;
    float fadeLength_ = 0.0f, fadeTime_ = 0.0f;
    bool bound_ = false;
    bool stopped_ = true;
    std::vector<std::string> reportedNames_;
    IKPass ikPass_;
};

}  // namespace engine
