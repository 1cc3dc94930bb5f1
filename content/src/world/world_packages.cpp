// The packages and what guards them: models and zombies for the pools, the
// wandering zombies of the lake park, the minefield block and the plane in
// the south-west bend, all from package_layout.h.

#include "content/src/materials.h"
#include "content/src/world/world_packages.h"

#include <cmath>
#include <memory>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/world/package_layout.h"
#include "content/src/world/world_meshes.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/animation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "world/c_zombie.h"
#include "world/collecty_coin.h"
#include "world/fence_collider.h"
#include "world/mine_field.h"
#include "world/ray_probe.h"
#include "world/scene_components.h"
#include "world/smashy_plane.h"

using namespace engine;
using namespace package_layout;

namespace world_packages {

namespace {

// --- looks ------------------------------------------------------------------------------------

// The band of a crate, the marker of a collected package and the zombie
// carriers' shirts, by group; black stars are black.
const Color kGroupColours[CollectyCoin::kGroups] = {
    Color(0.98f, 0.82f, 0.25f, 1), Color(0.39f, 0.39f, 0.87f, 1), Color(0.97f, 0.21f, 0.21f, 1),
    Color(0.25f, 0.93f, 0.25f, 1), Color(0.05f, 0.05f, 0.06f, 1)};
// Index of the last row of kGroupColours; makePoolTemplate gives this group the spinning star
// instead of a crate.
constexpr int kStarGroup = 4;

// Position and rotation are in the parent's frame, so a caller that needs a world pose sets it on
// the returned object afterwards, as the goal ramp and the fence pickets do.
GameObject* meshObject(const std::string& name, Transform* parent, const MeshPtr& mesh, std::vector<MaterialPtr> materials,
                       Vector3 at = Vector3::zero, Quaternion rotation = Quaternion::identity()) {
    GameObject* go = GameObject::create(name, parent);
    go->transform()->setLocalPosition(at);
    go->transform()->setLocalRotation(rotation);
    go->addComponent<MeshFilter>()->setSharedMesh(mesh);
    go->addComponent<MeshRenderer>()->setSharedMaterials(std::move(materials));
    return go;
}

// Centre and size are in the object's own frame and size is the full extent, not the half. A
// trigger only reports what enters it; a non-trigger box is solid.
BoxCollider* box(GameObject* go, Vector3 centre, Vector3 size, bool trigger) {
    auto* collider = go->addComponent<BoxCollider>();
    collider->setCenter(centre);
    collider->setSize(size);
    collider->setIsTrigger(trigger);
    return collider;
}

MaterialPtr crateBoards() { return content_materials::named("package_crate", Color(0.62f, 0.45f, 0.26f, 1)); }

// The group indexes kGroupColours unchecked, so it must lie within 0 to kGroups - 1;
// makePoolTemplate tests that before it calls here.
GameObject* crateModel(const std::string& name, int group) {
    GameObject* go = GameObject::create(name);
    meshObject("crate", go->transform(), world_meshes::crate(0.8f, 0.16f),
               {crateBoards(), content_materials::named("package_band", kGroupColours[group], "Unlit/Color")});
    return go;
}

GameObject* starModel(const std::string& name) {
    GameObject* go = GameObject::create(name);
    meshObject("star", go->transform(), world_meshes::star(0.6f, 0.25f, 0.16f),
               {content_materials::named("package_star", kGroupColours[kStarGroup])});
    // The spin sits on the root, and the star turns with it as its child.
    go->addComponent<RotateMe>()->spinnyVec = {0.0f, 90.0f, 0.0f};
    return go;
}

// Flat on the ground under the place the model hangs (1 m up).
GameObject* collectedModel(const std::string& name, int group) {
    GameObject* go = GameObject::create(name);
    // The height is given from the model's origin: with kModelHeight at 1 m the ring lies at
    // -0.97, which is 3 cm above the ground, so the two surfaces do not flicker through each
    // other. The quarter turn about x lays it flat.
    meshObject("marker", go->transform(), world_meshes::ring(0.75f, 0.18f),
               {content_materials::named("package_collected", kGroupColours[group], "Unlit/Color")},
               {0.0f, 0.03f - kModelHeight, 0.0f}, Quaternion::euler(90.0f, 0.0f, 0.0f));
    return go;
}

// --- the zombie ---------------------------------------------------------------------------------

enum class Look { Skin, Flesh };

// The rig: each bone a plain object hung from its joint, its box below or
// above it in its own frame. Paths are below the zombie's root.
struct BoneRow {
    // Serves twice: buildZombie splits it into parent and bone name, and the clips address the
    // bone by the same string.
    const char* path;
    Vector3 joint;   // in the parent bone's frame
    Vector3 lo, hi;  // the bone's box
    // Skin takes the zombie's clothing material, Flesh the one flesh material that all zombies
    // share.
    Look look;
};
// A parent must come before its children, because buildZombie looks the parent up while it builds
// the row. The hips must stay first, because addClips reads their rest place from kBones[0].
// Heights add up along a path: a shin's box ends at 0.95 - 0.02 - 0.45 - 0.46 = 0.02 m, just above
// the root's origin, and the head's top is at 0.95 + 0.05 + 0.62 + 0.3 = 1.92 m.
const BoneRow kBones[] = {
    {"hips", {0, 0.95f, 0}, {-0.2f, -0.1f, -0.12f}, {0.2f, 0.08f, 0.12f}, Look::Skin},
    {"hips/torso", {0, 0.05f, 0}, {-0.25f, 0, -0.14f}, {0.25f, 0.6f, 0.14f}, Look::Skin},
    {"hips/torso/head", {0, 0.62f, 0}, {-0.14f, 0, -0.15f}, {0.14f, 0.3f, 0.15f}, Look::Flesh},
    {"hips/torso/arm_L", {-0.33f, 0.55f, 0}, {-0.07f, -0.32f, -0.07f}, {0.07f, 0.03f, 0.07f}, Look::Skin},
    {"hips/torso/arm_L/forearm_L", {0, -0.32f, 0}, {-0.06f, -0.3f, -0.06f}, {0.06f, 0, 0.06f}, Look::Flesh},
    {"hips/torso/arm_R", {0.33f, 0.55f, 0}, {-0.07f, -0.32f, -0.07f}, {0.07f, 0.03f, 0.07f}, Look::Skin},
    {"hips/torso/arm_R/forearm_R", {0, -0.32f, 0}, {-0.06f, -0.3f, -0.06f}, {0.06f, 0, 0.06f}, Look::Flesh},
    {"hips/leg_L", {-0.12f, -0.02f, 0}, {-0.08f, -0.45f, -0.08f}, {0.08f, 0, 0.08f}, Look::Skin},
    {"hips/leg_L/shin_L", {0, -0.45f, 0}, {-0.07f, -0.46f, -0.07f}, {0.07f, 0, 0.1f}, Look::Skin},
    {"hips/leg_R", {0.12f, -0.02f, 0}, {-0.08f, -0.45f, -0.08f}, {0.08f, 0, 0.08f}, Look::Skin},
    {"hips/leg_R/shin_R", {0, -0.45f, 0}, {-0.07f, -0.46f, -0.07f}, {0.07f, 0, 0.1f}, Look::Skin},
};
// The one bone drawn by a SkinnedMeshRenderer, and the bone a carried crate hangs from, so the
// crate leans and sways with the torso.
constexpr const char* kSkinBone = "hips/torso";

// Keys of one clip: rotations as Euler degrees, positions of the hips.
struct RotationKey {
    const char* bone;
    float time;
    // The bone's whole local rotation. The bones are built without a rotation of their own, so
    // zero is also the rest pose.
    Vector3 euler;
};
struct HipsKey {
    float time;
    Vector3 offset;  // from the hips' rest place
};
// One animation as plain data, turned into an AnimationClip by addClips. A looping track wraps
// without a jump when its last key repeats its first: the walk's left leg goes -25 at 0 s, 25 at
// 0.5 s and -25 again at 1 s.
struct ClipRow {
    const char* name;
    float length;
    WrapMode mode;
    std::vector<RotationKey> rotations;
    // Empty for a clip that leaves the hips where they are, which then gets no position keys.
    std::vector<HipsKey> hips;
};

// Short forms of the paths in kBones, to keep the key tables readable. They are spelled out a
// second time here, so renaming a bone means changing both places.
const char* const H = "hips";
const char* const T = "hips/torso";
const char* const N = "hips/torso/head";
const char* const AL = "hips/torso/arm_L";
const char* const AR = "hips/torso/arm_R";
const char* const FL = "hips/torso/arm_L/forearm_L";
const char* const FR = "hips/torso/arm_R/forearm_R";
const char* const LL = "hips/leg_L";
const char* const LR = "hips/leg_R";
const char* const SL = "hips/leg_L/shin_L";
const char* const SR = "hips/leg_R/shin_R";

// Arms reach forward at -90 degrees about x; legs swing forward with
// negative x and knees bend with positive x. The fall ends on its back.
std::vector<RotationKey> fallenPose(float t) {
    // Sets all eleven bones at the single time t, so no joint is left in the pose of an earlier
    // key or clip.
    return {{H, t, {-88, 0, 0}},       {T, t, {-5, 0, 0}},  {N, t, {-10, 30, 0}}, {AL, t, {-160, 0, -50}},
            {AR, t, {-160, 0, 50}},     {FL, t, {-20, 0, 0}}, {FR, t, {-20, 0, 0}}, {LL, t, {-10, 0, -10}},
            {LR, t, {-25, 0, 12}},      {SL, t, {20, 0, 0}},  {SR, t, {25, 0, 0}}};
}
// Offset from the hips' rest place: 0.95 - 0.79 leaves them 0.16 m above the root's origin, a
// little more than the 0.12 m half depth of their box, and 0.8 m behind where the zombie stood.
const Vector3 kFallenHips{0, -0.79f, -0.8f};

std::vector<ClipRow> zombieClips() {
    // In the walk the legs run half a cycle apart: at 0 s the left is forward at -25 and the right
    // back at 25. The hips rise 4 cm at 0.25 s and 0.75 s, when both legs pass through upright.
    std::vector<ClipRow> clips = {
        {"Idle", 2.0f, WrapMode::Loop,
         {{T, 0, {8, 0, 3}},       {T, 1, {10, 0, -3}},     {T, 2, {8, 0, 3}},      {N, 0, {10, 0, -8}},
          {N, 1, {6, 0, 8}},       {N, 2, {10, 0, -8}},     {AL, 0, {-75, 0, 0}},   {AL, 1, {-70, 0, 0}},
          {AL, 2, {-75, 0, 0}},    {AR, 0, {-72, 0, 0}},    {AR, 1, {-77, 0, 0}},   {AR, 2, {-72, 0, 0}},
          {FL, 0, {-10, 0, 0}},    {FR, 0, {-10, 0, 0}}},
         {}},
        {"Walk", 1.0f, WrapMode::Loop,
         {{LL, 0, {-25, 0, 0}},    {LL, 0.5f, {25, 0, 0}},  {LL, 1, {-25, 0, 0}},   {LR, 0, {25, 0, 0}},
          {LR, 0.5f, {-25, 0, 0}}, {LR, 1, {25, 0, 0}},     {SL, 0, {10, 0, 0}},    {SL, 0.25f, {35, 0, 0}},
          {SL, 0.5f, {5, 0, 0}},   {SL, 1, {10, 0, 0}},     {SR, 0, {5, 0, 0}},     {SR, 0.5f, {10, 0, 0}},
          {SR, 0.75f, {35, 0, 0}}, {SR, 1, {5, 0, 0}},      {T, 0, {12, -6, 0}},    {T, 0.5f, {12, 6, 0}},
          {T, 1, {12, -6, 0}},     {AL, 0, {-85, 0, 0}},    {AL, 0.5f, {-78, 0, 0}}, {AL, 1, {-85, 0, 0}},
          {AR, 0, {-78, 0, 0}},    {AR, 0.5f, {-85, 0, 0}}, {AR, 1, {-78, 0, 0}}},
         {{0, {0, 0, 0}}, {0.25f, {0, 0.04f, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {0, 0.04f, 0}}, {1, {0, 0, 0}}}},
        // A lurch that drags the right leg, one arm hanging.
        {"Shamble", 1.6f, WrapMode::Loop,
         {{LL, 0, {-30, 0, 0}},    {LL, 0.8f, {20, 0, 0}},  {LL, 1.6f, {-30, 0, 0}}, {LR, 0, {10, 0, 8}},
          {LR, 0.8f, {-5, 0, 8}},  {LR, 1.6f, {10, 0, 8}},  {SL, 0, {15, 0, 0}},    {SL, 0.4f, {45, 0, 0}},
          {SL, 0.8f, {5, 0, 0}},   {SL, 1.6f, {15, 0, 0}},  {SR, 0, {5, 0, 0}},     {T, 0, {22, 0, -10}},
          {T, 0.8f, {18, 0, -4}},  {T, 1.6f, {22, 0, -10}}, {N, 0, {20, 0, 15}},    {AL, 0, {-60, 0, 0}},
          {AL, 0.8f, {-80, 0, 0}}, {AL, 1.6f, {-60, 0, 0}}, {AR, 0, {-20, 0, 10}},  {FR, 0, {-5, 0, 0}}},
         {{0, {0, -0.03f, 0}}, {0.4f, {0, 0.02f, 0}}, {0.8f, {0, -0.05f, 0}}, {1.6f, {0, -0.03f, 0}}}},
        // Both fists up and down on whatever is in front.
        {"Attack01", 1.0f, WrapMode::Loop,
         {{AL, 0, {-80, 0, 0}},    {AL, 0.4f, {-160, 0, 0}}, {AL, 0.6f, {-30, 0, 0}}, {AL, 1, {-80, 0, 0}},
          {AR, 0, {-80, 0, 0}},    {AR, 0.4f, {-160, 0, 0}}, {AR, 0.6f, {-30, 0, 0}}, {AR, 1, {-80, 0, 0}},
          {FL, 0, {-10, 0, 0}},    {FL, 0.4f, {-40, 0, 0}}, {FL, 0.6f, {0, 0, 0}},   {FR, 0, {-10, 0, 0}},
          {FR, 0.4f, {-40, 0, 0}}, {FR, 0.6f, {0, 0, 0}},   {T, 0, {10, 0, 0}},      {T, 0.4f, {-10, 0, 0}},
          {T, 0.6f, {30, 0, 0}},   {T, 1, {10, 0, 0}}},
         {}},
        // Left and right swipes in turn.
        {"Attack02", 0.8f, WrapMode::Loop,
         {{AL, 0, {-90, 0, 0}},    {AL, 0.2f, {-120, 0, -30}}, {AL, 0.4f, {-40, 0, 20}}, {AL, 0.8f, {-90, 0, 0}},
          {AR, 0, {-40, 0, -20}},  {AR, 0.4f, {-90, 0, 0}},    {AR, 0.6f, {-120, 0, 30}}, {AR, 0.8f, {-40, 0, -20}},
          {T, 0, {15, -15, 0}},    {T, 0.4f, {15, 15, 0}},     {T, 0.8f, {15, -15, 0}}},
         {}},
        {"Hit_Light", 0.5f, WrapMode::Once,
         {{T, 0, {10, 0, 0}},      {T, 0.15f, {-25, 0, 0}},   {T, 0.5f, {10, 0, 0}},   {N, 0, {0, 0, 0}},
          {N, 0.15f, {-30, 0, 0}}, {N, 0.5f, {0, 0, 0}},      {AL, 0, {-75, 0, 0}},    {AL, 0.15f, {-120, 0, -20}},
          {AL, 0.5f, {-75, 0, 0}}, {AR, 0, {-75, 0, 0}},      {AR, 0.15f, {-120, 0, 20}}, {AR, 0.5f, {-75, 0, 0}}},
         {{0, {0, 0, 0}}, {0.15f, {0, 0, -0.12f}}, {0.5f, {0, 0, 0}}}},
    };
    // Over backwards onto the ground, and the pose it keeps lying there.
    ClipRow fall{"Hit_Win",
                 1.2f,
                 WrapMode::ClampForever,
                 {{H, 0, {0, 0, 0}}, {H, 0.5f, {-40, 0, 0}}, {H, 0.9f, {-90, 0, 0}}, {T, 0, {10, 0, 0}},
                  {AL, 0, {-75, 0, 0}}, {AR, 0, {-75, 0, 0}}, {LL, 0, {0, 0, 0}}, {LR, 0, {0, 0, 0}},
                  {SL, 0, {0, 0, 0}}, {SR, 0, {0, 0, 0}}, {N, 0, {0, 0, 0}}, {FL, 0, {0, 0, 0}}, {FR, 0, {0, 0, 0}}},
                 {{0, {0, 0, 0}}, {0.5f, {0, -0.25f, -0.3f}}, {0.9f, {0, -0.75f, -0.8f}}, {1.2f, kFallenHips}}};
    // Appended after the keys at 0, 0.5 and 0.9 s, so each bone's keys stay in time order. The
    // time equals the clip's length, so the fall ends exactly in the lying pose; the hips
    // overshoot to -90 degrees at 0.9 s and settle at -88.
    for (const RotationKey& k : fallenPose(1.2f)) fall.rotations.push_back(k);
    clips.push_back(fall);
    // The lying pose alone, with no fall before it. It takes the same angles and hips offset that
    // the fall ends on, so changing from one clip to the other does not shift the body.
    clips.push_back({"Last_Frame", 0.0f, WrapMode::ClampForever, fallenPose(0.0f), {{0, kFallenHips}}});
    return clips;
}

// The clips are built anew for each zombie built here. Their bone paths start below the root, so
// the animator has to sit on the root.
void addClips(Animator* animator) {
    for (const ClipRow& row : zombieClips()) {
        auto clip = std::make_shared<AnimationClip>(row.name, row.length, row.mode);
        for (const RotationKey& k : row.rotations) clip->rotation(k.bone, k.time, k.euler);
        // The tables hold offsets, but a position key is the full local position, so the rest
        // place is added: the walk's 0.04 at 0.25 s becomes a height of 0.99 m. Without the sum
        // the hips would drop to the root's origin.
        for (const HipsKey& k : row.hips) clip->position(H, k.time, kBones[0].joint + k.offset);
        animator->addClip(clip);
    }
}

struct ProbeRow {
    const char* name;
    Vector3 at;
    Vector3 direction;
    float length;
    // Which of the zombie's probe handles this row fills, as a pointer to member, so one loop can
    // wire them all.
    Handle<RayProbe> CZombie::*slot;
};
// wheel_down feels 0.3 m below the feet; wheel_proj the ground 0.45 m ahead,
// 0.4 m below and 0.6 m above the feet; wheel_forwards a car's body or a
// fence at knee to hip height, 0.8 m ahead of the middle.
const ProbeRow kProbes[] = {
    {"wheel_down", {0, 0.5f, 0}, Vector3::down, 0.8f, &CZombie::wheel_down},
    {"wheel_proj", {0, 0.6f, 0.45f}, Vector3::down, 1.0f, &CZombie::wheel_proj},
    {"wheel_forwards", {0, 0.55f, 0.3f}, Vector3::forward, 0.5f, &CZombie::wheel_forwards},
};

// Five skins: three to draw from, then the blue and the green carriers'.
std::vector<MaterialPtr> zombieSkins() {
    // The order counts: buildZombie dresses a new zombie in the first row and hands over the whole
    // list. The last two take the colours of groups 1 and 3, the ones carriedGroup accepts, so a
    // carrier's shirt can match the band on its crate.
    const struct {
        const char* name;
        Color color;
    } rows[] = {
        {"zombie_rags", Color(0.45f, 0.36f, 0.25f, 1)}, {"zombie_shirt", Color(0.5f, 0.55f, 0.48f, 1)},
        {"zombie_overalls", Color(0.45f, 0.14f, 0.14f, 1)}, {"zombie_blue", kGroupColours[1]},
        {"zombie_green", kGroupColours[3]},
    };
    std::vector<MaterialPtr> out;
    for (const auto& row : rows) out.push_back(content_materials::named(row.name, row.color));
    return out;
}

// A zombie; a carrier holds a crate of the group's colour in front of it.
GameObject* buildZombie(const std::string& name, int carriedGroup) {
    // The root's origin is at the feet, so placing a zombie on a surface means setting the root to
    // the surface's height.
    GameObject* root = GameObject::create(name);
    auto* body = root->addComponent<Rigidbody>();
    body->setMass(70.0f);
    // Pushes can move the body but not tip it over; the upright box would otherwise topple at the
    // first knock.
    body->setFreezeRotation(true);
    // Its height is the ground probe's to keep; it stands clear of the ground.
    body->setUseGravity(false);
    // Solid from 0.2 m to 1.8 m (centre 1.0, half height 0.8). The gap below keeps the box from
    // catching on the ground.
    box(root, {0, 1.0f, 0}, {0.7f, 1.6f, 0.55f}, false);
    auto* groan = root->addComponent<AudioSource>();
    groan->setClip(AudioClips::load("clips/smash"));
    groan->setPlayOnAwake(false);
    groan->setSpatial(true);

    const std::vector<MaterialPtr> skins = zombieSkins();
    const MaterialPtr flesh = content_materials::named("zombie_flesh", Color(0.55f, 0.68f, 0.5f, 1));
    // Each path is cut at its last slash: "hips/torso/head" becomes a bone "head" under the one
    // found at "hips/torso". "hips" has no slash and hangs straight from the root.
    for (const BoneRow& row : kBones) {
        const std::string path = row.path;
        const size_t slash = path.rfind('/');
        Transform* parent = slash == std::string::npos ? root->transform() : root->transform()->find(path.substr(0, slash));
        GameObject* bone = GameObject::create(path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
        bone->transform()->setLocalPosition(row.joint);
        const MeshPtr mesh = world_meshes::box(row.lo, row.hi);
        const MaterialPtr& wear = row.look == Look::Skin ? skins[0] : flesh;
        // The torso's mesh goes into the skinned renderer itself, which needs no MeshFilter; the
        // other bones use the usual filter and renderer pair.
        if (path == kSkinBone) {
            auto* skin = bone->addComponent<SkinnedMeshRenderer>();
            skin->sharedMesh = mesh;
            skin->setSharedMaterial(wear);
        } else {
            bone->addComponent<MeshFilter>()->setSharedMesh(mesh);
            bone->addComponent<MeshRenderer>()->setSharedMaterial(wear);
        }
    }
    // A negative group means no crate. The crate needs the torso to exist, so it comes after the
    // bones; at rest it hangs 0.95 + 0.05 + 0.3 = 1.3 m up and 0.42 m in front.
    if (carriedGroup >= 0) {
        meshObject("crate", root->transform()->find(kSkinBone), world_meshes::crate(0.42f, 0.08f),
                   {crateBoards(), content_materials::named("package_band", kGroupColours[carriedGroup], "Unlit/Color")},
                   {0, 0.3f, 0.42f});
    }

    auto* zombie = root->addComponent<CZombie>();
    // The probes hang from the root and not from a bone, so no animation swings them about, and
    // the zombie component must exist before its handles can be filled.
    for (const ProbeRow& row : kProbes) {
        GameObject* go = GameObject::create(row.name, root->transform());
        go->transform()->setLocalPosition(row.at);
        auto* probe = go->addComponent<RayProbe>();
        probe->direction = row.direction;
        probe->length = row.length;
        zombie->*row.slot = probe;
    }
    // The whole list, though the bones start out in the first entry only.
    zombie->materialList = skins;
    addClips(root->addComponent<Animator>());
    return root;
}

// --- heights ------------------------------------------------------------------------------------

// The walkable surface under (x, z): the first met from 2.5 m down (under
// a tunnel's roof, over the ground that runs on under the roads), or from
// high above for a deck.
float surfaceAt(float x, float z, Level level) {
    // Both rays end at y = -10, since the length is the start height plus 10: 12.5 m from under a
    // tunnel's roof, 50 m from above a deck. A street ray starts too low to meet anything higher
    // than 2.5 m.
    const float from = level == Level::Deck ? 40.0f : 2.5f;
    // Triggers are ignored, so package boxes, gates and fence pickets already placed never pass
    // for ground. The loop takes the first hit that fits, and so relies on the hits coming nearest
    // first.
    const std::vector<RaycastHit> hits =
        Physics::raycastAll({x, from, z}, Vector3::down, from + 10.0f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    // A normal with y of at least 0.7 allows slopes up to about 45 degrees; walls and steeper
    // faces are passed over and the search goes on below them.
    for (const RaycastHit& h : hits)
        if (h.collider && h.normal.y >= 0.7f) return h.point.y;
    // With nothing walkable under the point the object still gets a height, that of the plain
    // ground.
    return city_layout::kGroundY;
}

// --- the builder ----------------------------------------------------------------------------------

class Builder {
public:
    explicit Builder(Transform* root) : root_(root) {}

    void packages() {
        // Names are numbered per group in the order of placing, so changing the order of these
        // steps or of the tables renames packages.
        plainPackages();
        for (const PackageSpot& spot : kPlacedPackages) package(spot, false);
        // Whether a zombie brings the package follows from the group and not from the table, in
        // agreement with the template that makePoolTemplate builds for that group.
        for (const PackageSpot& spot : kCarriedPackages) package(spot, carriedGroup(spot.group));
    }

    void wanderers() {
        for (const Wanderer& w : kWanderers) {
            // Needs the template from registerPackageTemplates. Without it the loop ends at once,
            // and the count shows only the zombies really placed.
            GameObject* zombie = Resources::instantiate("zombie");
            if (!zombie) return;
            zombie->setName("Zombie_park_" + twoDigits(counts.wanderers));
            zombie->transform()->setParent(root_, false);
            zombie->transform()->setPositionAndRotation({w.x, surfaceAt(w.x, w.z, Level::Street), w.z},
                                                        Quaternion::euler(0, w.heading, 0));
            // Switched on last, once name, parent and place are set, so that its components do not
            // wake at the template's place.
            zombie->setActive(true);
            ++counts.wanderers;
        }
    }

    void minefield() {
        GameObject* go = GameObject::create("Minefield", root_);
        go->transform()->setPosition({kFieldCentre.x, surfaceAt(kFieldCentre.x, kFieldCentre.z, Level::Street), kFieldCentre.z});
        auto* field = go->addComponent<MineField>();
        field->numMines = kFieldMines;
        field->numTries = kFieldTries;
        field->minDistance = kFieldMinDistance;
        // The four edge points are given in world coordinates. Each sits at the middle of its edge
        // and at its own ground height, and the last column names the handle of the field that
        // receives it.
        const struct {
            const char* name;
            float x, z;
            Handle<Transform> MineField::*slot;
        } edges[] = {
            {"left", kFieldLeft, kFieldCentre.z, &MineField::leftPoint},
            {"right", kFieldRight, kFieldCentre.z, &MineField::rightPoint},
            {"back", kFieldCentre.x, kFieldBack, &MineField::backPoint},
            {"front", kFieldCentre.x, kFieldFront, &MineField::frontPoint},
        };
        for (const auto& e : edges) {
            GameObject* point = GameObject::create(e.name, go->transform());
            // A world position, because the parent already stands at the field's centre; as a
            // local one it would be shifted by that much again.
            point->transform()->setPosition({e.x, surfaceAt(e.x, e.z, Level::Street), e.z});
            field->*e.slot = point->transform();
        }
        // One mine stands in the scene itself, made from the same pool template as the others. If
        // the template cannot be had, the rest of the minefield is still built and source_object
        // stays unset.
        if (GameObject* source = Resources::instantiate(MineField::kPoolName)) {
            source->setName("mine_source_scene");
            source->transform()->setParent(go->transform(), false);
            source->transform()->setPosition({kSourceMine.x, surfaceAt(kSourceMine.x, kSourceMine.z, Level::Street), kSourceMine.z});
            source->setActive(true);
            field->source_object = source->getComponent<Mine>();
        }

        fieldFence(go->transform());
        GameObject* start = GameObject::create("minefield_start", go->transform());
        start->transform()->setPosition({kStartGate.x, surfaceAt(kStartGate.x, kStartGate.z, Level::Street), kStartGate.z});
        // The box stands on the ground, from 0 to 3 m high, and fills the gate's full width.
        box(start, {0, 1.5f, 0}, {2 * kGateHalfWidth, 3.0f, 2.0f}, true);
        // The start and the goal use the same component; this flag alone tells them apart.
        start->addComponent<MinefieldStartEnd>()->isStart = true;

        // The goal ramp: a gentle wedge whose top edge looks over the street.
        const Vector3 foot{kGoalRampFoot.x, surfaceAt(kGoalRampFoot.x, kGoalRampFoot.z, Level::Street), kGoalRampFoot.z};
        GameObject* ramp = meshObject("goal_ramp", go->transform(),
                                      world_meshes::launchWedge(kGoalRampWidth, kGoalRampLength, kGoalRampPitch),
                                      {content_materials::named("goal_ramp_top", Color(0.25f, 0.8f, 0.3f, 1)),
                                       content_materials::named("goal_ramp_side", Color(0.3f, 0.3f, 0.34f, 1))});
        // A negative turn about x lifts the far (+z) end, so the ramp climbs from its foot by the
        // sine of the pitch times its length.
        ramp->transform()->setPositionAndRotation(foot, Quaternion::euler(-kGoalRampPitch, 0, 0));
        ramp->setTag("Road");
        // The box lies in the ramp's tilted frame. Centred 0.2 m down and 0.4 m thick, it has its
        // top face at local height 0, so the solid surface runs up the slope from the foot to the
        // top edge.
        box(ramp, {0, -0.2f, kGoalRampLength * 0.5f}, {kGoalRampWidth, 0.4f, kGoalRampLength}, false);
        GameObject* end = GameObject::create("minefield_end", ramp->transform());
        // As a child of the ramp the goal tilts with it. Its box is 3 m deep around this point, so
        // it covers the stretch from 4.5 m to 1.5 m before the top edge, across the full width.
        end->transform()->setLocalPosition({0, 0, kGoalRampLength - 3.0f});
        box(end, {0, 1.3f, 0}, {kGoalRampWidth, 2.6f, 3.0f}, true);
        end->addComponent<MinefieldStartEnd>()->isStart = false;
        counts.minefield = true;
    }

    void plane() {
        GameObject* go = GameObject::create("smashy_plane", root_);
        go->transform()->setPositionAndRotation({kPlaneAt.x, surfaceAt(kPlaneAt.x, kPlaneAt.z, Level::Street), kPlaneAt.z},
                                                Quaternion::euler(0, kPlaneHeading, 0));
        auto* plane = go->addComponent<SmashyPlane>();
        const MaterialPtr paint = content_materials::named("plane_paint", Color(0.92f, 0.92f, 0.95f, 1));
        const MaterialPtr trim = content_materials::named("plane_trim", Color(0.85f, 0.2f, 0.15f, 1));
        const MaterialPtr dark = content_materials::named("plane_dark", Color(0.15f, 0.15f, 0.17f, 1));
        const MaterialPtr glass = content_materials::named("plane_glass", Color(0.35f, 0.55f, 0.8f, 1));
        Transform* t = go->transform();

        // The parts stand at the prop's origin, their boxes in its frame: the
        // body on its wheels, the wings high on it, each with its details.
        struct Detail {
            // A piece that is only drawn: it hangs from its part and goes wherever the part goes,
            // but gets no collider. The look points at one of the four materials above, which
            // outlive the calls that read it.
            const char* name;
            Bounds box;
            const MaterialPtr* look;
        };
        // Builds one breakable part. The drawn shape and the solid box are given separately, so a
        // part can show more than it collides with.
        auto part = [&](const char* name, std::vector<Bounds> shape, Bounds collider, std::vector<Detail> details) {
            GameObject* p = meshObject(name, t, world_meshes::boxes(shape, name), {paint});
            box(p, collider.center, collider.size(), false);
            for (const Detail& d : details) meshObject(d.name, p->transform(), world_meshes::box(d.box.min(), d.box.max()), {*d.look});
            return p;
        };
        // Spans 0.8 m to 2.6 m in height and -5.2 to 5.6 in z. The wheels are 0.8 m tall, so they
        // reach from the ground to its underside.
        const Bounds fuselage({0, 1.7f, 0.2f}, {1.8f, 1.8f, 10.8f});
        // Fin and tailplane belong to the drawn mesh only; the solid box is the fuselage alone.
        plane->body = part("plane_body",
                           {fuselage, Bounds({0, 3.25f, -4.4f}, {0.2f, 1.5f, 1.4f}), Bounds({0, 2.55f, -4.5f}, {4.4f, 0.14f, 1.1f})},
                           fuselage,
                           {{"gear_front", Bounds({0, 0.4f, 3.8f}, {0.25f, 0.8f, 0.25f}), &dark},
                            {"gear_left", Bounds({-0.75f, 0.4f, 0.2f}, {0.25f, 0.8f, 0.5f}), &dark},
                            {"gear_right", Bounds({0.75f, 0.4f, 0.2f}, {0.25f, 0.8f, 0.5f}), &dark},
                            {"propeller", Bounds({0, 1.7f, 5.65f}, {2.6f, 0.22f, 0.06f}), &dark},
                            {"cockpit", Bounds({0, 2.72f, 2.6f}, {1.2f, 0.45f, 1.5f}), &glass},
                            {"stripe", Bounds({0, 1.7f, 0.2f}, {1.82f, 0.25f, 8.0f}), &trim}});
        // The right wing is the left one mirrored in x. Its box runs from 3.975 - 3.025 = 0.95 to
        // 7.0, which leaves 5 cm to the fuselage's side at 0.9, so the two solid boxes do not
        // overlap. The tip then covers 7.0 to 7.1.
        for (float side : {-1.0f, 1.0f}) {
            const bool left = side < 0;
            const Bounds wing({side * 3.975f, 2.0f, 0.4f}, {6.05f, 0.2f, 2.0f});
            GameObject* w = part(left ? "plane_wing_left" : "plane_wing_right", {wing}, wing,
                                 {{left ? "engine_left" : "engine_right", Bounds({side * 3.2f, 1.55f, 0.9f}, {0.7f, 0.7f, 1.6f}), &dark},
                                  {left ? "tip_left" : "tip_right", Bounds({side * 7.05f, 2.0f, 0.4f}, {0.1f, 0.22f, 2.0f}), &trim}});
            (left ? plane->leftWing : plane->rightWing) = w;
        }
        // Round each part, clear of them all, so breaking one never hides its triggers.
        const struct {
            const char* name;
            Bounds area;
            // Exactly one flag is set in each row, naming the part the trigger belongs to.
            bool isLeft, isRight, isBody;
        } triggers[] = {
            {"plane_trigger_left", Bounds({-4.3f, 1.6f, 0.4f}, {7.4f, 3.2f, 4.4f}), true, false, false},
            {"plane_trigger_right", Bounds({4.3f, 1.6f, 0.4f}, {7.4f, 3.2f, 4.4f}), false, true, false},
            {"plane_trigger_body", Bounds({0, 1.8f, 0.3f}, {3.4f, 3.6f, 13.6f}), false, false, true},
        };
        // The areas overlap: the left one spans x from -8.0 to -0.6 and the body's from -1.7 to
        // 1.7, so a car close to a wing's root can be inside two at once.
        for (const auto& row : triggers) {
            GameObject* trigger = GameObject::create(row.name, t);
            box(trigger, row.area.center, row.area.size(), true);
            auto* smash = trigger->addComponent<SmashyplaneTrigger>();
            smash->myParent = plane;
            smash->isLeft = row.isLeft;
            smash->isRight = row.isRight;
            smash->isBody = row.isBody;
        }
        counts.plane = true;
    }

    // Also the source of the running numbers in object names, so a count is raised only after the
    // name that uses it has been made.
    Counts counts;

private:
    // 7 becomes "07" and 12 stays "12"; from 100 on the number simply grows longer.
    static std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    void package(const PackageSpot& spot, bool carried) {
        const int g = spot.group;
        // The eighth package of group 3 is "pkg_3_07", because numbering starts at 00. The group
        // indexes the counts unchecked, so the layout tables must keep to valid groups.
        const std::string name = "pkg_" + std::to_string(g) + "_" + twoDigits(counts.packages[static_cast<size_t>(g)]);
        GameObject* go = GameObject::create(name, root_);
        go->transform()->setPosition({spot.x, surfaceAt(spot.x, spot.z, spot.level), spot.z});
        // The object itself stands on the surface; only its trigger is raised, to be centred where
        // the model hangs.
        box(go, {0, kModelHeight, 0}, {kTrigger, kTrigger, kTrigger}, true);
        auto* coin = go->addComponent<CollectyCoin>();
        coin->myName = name;
        coin->myGroup = g;
        coin->spawnZombie = carried;
        ++counts.packages[static_cast<size_t>(g)];
    }

    // Group 0: the middle of every stretch's paved part, on the side away
    // from its fence line (the sides alternate from stretch to stretch).
    void plainPackages() {
        using namespace city_layout;
        // With n grid lines each way there are 2 * n * (n - 1) stretches, so four lines would give
        // 24 packages. Axis 0 runs along x with the line as its z, axis 1 the other way round.
        const int n = static_cast<int>(kGrid.size());
        int index = 0;
        for (int axis = 0; axis < 2; ++axis)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k + 1 < n; ++k, ++index) {
                    const float line = kGrid[static_cast<size_t>(j)];
                    const float a = kGrid[static_cast<size_t>(k)], b = kGrid[static_cast<size_t>(k) + 1];
                    // How much of the stretch the crossing at this end takes away: the bend's
                    // radius at the city's four corners, nothing where the overpass crosses, half
                    // a street's width elsewhere. The exact comparisons work on values taken
                    // unchanged from the grid, so the overpass constants must equal grid lines to
                    // the last digit.
                    auto end = [&](float at) {
                        const float x = axis == 0 ? at : line, z = axis == 0 ? line : at;
                        const bool corner = (x == kGrid.front() || x == kGrid.back()) && (z == kGrid.front() || z == kGrid.back());
                        if (corner) return kBendRadius;
                        if (x == kOverpassX && z == kOverpassCrossZ) return 0.0f;
                        return kStreetHalf;
                    };
                    // The middle between the trimmed ends. For a stretch from 0 to 100 that loses
                    // 8 at the start and 20 at the end it is (8 + 80) / 2 = 44, not 50.
                    const float along = (a + end(a) + b - end(b)) * 0.5f;
                    // The index runs on through both axes without a reset, so the side depends on
                    // the order of the loops as well as on the stretch.
                    const float lateral = (index % 2 == 0 ? 1.0f : -1.0f) * kSidewalk;
                    // The two stretches of the overpass line that meet the crossing rise to the
                    // bridge, so their surface is sought from high above. The street crossing
                    // underneath keeps the low ray and so stays below the deck.
                    const bool ramp = axis == 1 && line == kOverpassX && (a == kOverpassCrossZ || b == kOverpassCrossZ);
                    const float x = axis == 0 ? along : line + lateral, z = axis == 0 ? line + lateral : along;
                    package({0, x, z, ramp ? Level::Deck : Level::Street}, false);
                }
    }

    // Pickets all round, open at the two gates in the middle of the short sides.
    void fieldFence(Transform* parent) {
        const MeshPtr mesh = world_meshes::picket();
        const MaterialPtr paint = content_materials::named("minefield_fence", Color(0.85f, 0.25f, 0.2f, 1));
        const float piece = 5.2f;
        // Sets whole pickets only and shares what is left over between the two ends. A side of 60
        // m takes 11 pieces of 5.2 m, 57.2 m in all; 1.4 m stays free at each end and the first
        // picket's centre is 4.0 m along.
        auto side = [&](Vector3 from, Vector3 to, bool gate) {
            const Vector3 dir = (to - from).normalized();
            const float length = (to - from).magnitude();
            const int n = static_cast<int>(length / piece);
            const float lead = (length - static_cast<float>(n) * piece) * 0.5f;
            // Knows only two directions, along x or along z, so the sides must be parallel to an
            // axis.
            const float yaw = std::fabs(dir.x) > 0.5f ? 0.0f : 90.0f;
            for (int i = 0; i < n; ++i) {
                Vector3 at = from + dir * (lead + (static_cast<float>(i) + 0.5f) * piece);
                // Leaves out a picket if any of its width would reach into the gate, hence the
                // half piece added. Both gates are cut at the start gate's x, so they face each
                // other. Skipped pickets are not counted, and the names run on without a gap.
                if (gate && std::fabs(at.x - kStartGate.x) < kGateHalfWidth + piece * 0.5f) continue;
                at.y = surfaceAt(at.x, at.z, Level::Street);
                GameObject* go = meshObject("minefield_fence_" + std::to_string(counts.fencePickets), parent, mesh, {paint});
                go->transform()->setPositionAndRotation(at, Quaternion::euler(0, yaw, 0));
                // A trigger from 0.2 m to 1.1 m high and 0.2 m narrower than the piece, so
                // neighbouring boxes do not touch.
                box(go, {0, 0.65f, 0}, {piece - 0.2f, 0.9f, 0.25f}, true);
                auto* body = go->addComponent<Rigidbody>();
                body->setMass(40.0f);
                // Kinematic, so gravity and pushes leave the picket standing where it was set; the
                // mass matters only once that is switched off.
                body->setIsKinematic(true);
                go->addComponent<FenceCollider>();
                ++counts.fencePickets;
            }
        };
        side({kFenceMinX, 0, kFenceMinZ}, {kFenceMaxX, 0, kFenceMinZ}, true);
        side({kFenceMinX, 0, kFenceMaxZ}, {kFenceMaxX, 0, kFenceMaxZ}, true);
        side({kFenceMinX, 0, kFenceMinZ}, {kFenceMinX, 0, kFenceMaxZ}, false);
        side({kFenceMaxX, 0, kFenceMinZ}, {kFenceMaxX, 0, kFenceMaxZ}, false);
    }

    // Parent of all that the builder makes; the builder only refers to it, and the objects stay in
    // the scene when the builder is gone.
    Transform* root_;
};

}  // namespace

// Asked both when a package is placed and when its "_new" template is built. The two must agree,
// or a package marked as carried would come without its zombie.
bool carriedGroup(int group) { return group == 1 || group == 3; }

// Accepts the mine pool's name and "package_", one digit, then "_new" or "_collected". Any other
// name gives null.
GameObject* makePoolTemplate(const std::string& name) {
    if (name == MineField::kPoolName) {
        GameObject* go = GameObject::create(name);
        go->addComponent<MeshFilter>()->setSharedMesh(world_meshes::studdedDisc(0.9f, 0.12f));
        go->addComponent<MeshRenderer>()->setSharedMaterials(
            {content_materials::named("mine_body", Color(0.28f, 0.3f, 0.2f, 1)), content_materials::named("mine_studs", Color(0.85f, 0.15f, 0.1f, 1))});
        // Tall enough to meet a car's body box, which rides above the wheels.
        box(go, {0, 0.6f, 0}, {2.4f, 1.2f, 2.4f}, true);
        go->addComponent<Mine>();
        return go;
    }
    const std::string prefix = "package_";
    // The length test guarantees a digit's place and at least one character after it, so the two
    // reads below stay inside the string.
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 2) return nullptr;
    // Reads one character only: "package_3_new" gives group 3 and the kind "_new", while
    // "package_12_new" gives group 1 and the kind "2_new", which is refused below. A character
    // that is no digit falls outside the range test.
    const int group = name[prefix.size()] - '0';
    if (group < 0 || group >= CollectyCoin::kGroups) return nullptr;
    const std::string kind = name.substr(prefix.size() + 1);
    // Settled before the carried groups are looked at, since a collected package leaves the same
    // kind of ring whoever carried it.
    if (kind == "_collected") return collectedModel(name, group);
    if (kind != "_new") return nullptr;
    // One "_new" serves a group's plain and carried packages alike, so a
    // group is carried by zombies throughout or not at all.
    if (carriedGroup(group)) return buildZombie(name, group);
    return group == kStarGroup ? starModel(name) : crateModel(name, group);
}

void registerPackageTemplates() {
    // The wandering kind, without a crate. It has to be registered before placePackages runs, as
    // the wanderers are made from it by name.
    Resources::registerTemplate("zombie", [] { return buildZombie("zombie", -1); });
}

Counts placePackages() {
    GameObject* root = GameObject::create("Packages");
    Builder builder(root->transform());
    // The packages go first, so the rays that find their height meet the city and not the
    // wanderers, the goal ramp or the plane, which have solid boxes too.
    builder.packages();
    builder.wanderers();
    builder.minefield();
    builder.plane();
    const Counts& c = builder.counts;
    Log::log("Packages: " + std::to_string(c.packages[0]) + " plain, " + std::to_string(c.packages[1]) + " blue, " +
             std::to_string(c.packages[2]) + " red, " + std::to_string(c.packages[3]) + " green, " +
             std::to_string(c.packages[4]) + " black stars; " + std::to_string(c.wanderers) + " wandering zombies");
    // Returned as a copy, because the counts belong to the builder, which ends with this function.
    return c;
}

// The scene step: needs the city's surfaces in place, and drops the counts, which have been logged
// by then.
void buildPackages() { placePackages(); }

}  // namespace world_packages
