#include "content/src/vehicles/bike_template.h"

#include <cmath>
#include <memory>

#include "content/src/vehicles/car_meshes.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/scene/animation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/bike_animation.h"
#include "vehicles/bike_control.h"
#include "vehicles/motorcycle_controller.h"

using namespace engine;

namespace bike_template {

namespace {

constexpr float kFrontZ = 0.5f * kWheelbase, kRearZ = -0.5f * kWheelbase;
const Vector3 kCentreOfMass{0.0f, 0.4f, 0.0f};

MaterialPtr colour(Color c, const char* shader = "Standard") {
    auto m = std::make_shared<Material>(shader);
    m->setColor(c);
    return m;
}

GameObject* part(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* o = GameObject::create(name, parent);
    o->transform()->setLocalPosition(at);
    return o;
}

AudioSource* sound(GameObject* on, const char* clip, bool loop, float volume = 1.0f) {
    auto* s = on->addComponent<AudioSource>();
    s->setClip(AudioClips::load(clip));
    s->setLoop(loop);
    s->setPlayOnAwake(false);
    s->setVolume(volume);
    s->setSpatialBlend(1.0f);
    return s;
}

// One mesh of several boxes and balls, a submesh per material slot: parts
// that move together are one object, since every object under the bike is
// brought up to date whenever the bike moves.
struct Piece {
    bool sphere;
    Vector3 position;
    Vector3 size;
    int slot;  // index into the renderer's materials
};

MeshPtr merged(const std::string& name, const std::vector<Piece>& pieces, int slots, const MeshPtr& extra = nullptr,
               int extraSlot = 0) {
    static const MeshPtr cube = Primitives::cube(1.0f);
    static const MeshPtr ball = Primitives::sphere(0.5f, 12);
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<std::vector<int>> triangles(static_cast<size_t>(slots));
    auto add = [&](const Mesh& source, Vector3 at, Vector3 size, int slot) {
        const int base = static_cast<int>(vertices.size());
        for (size_t i = 0; i < source.vertices().size(); ++i) {
            vertices.push_back(Vector3::scale(source.vertices()[i], size) + at);
            const Vector3 n = i < source.normals().size() ? source.normals()[i] : Vector3::up;
            normals.push_back(Vector3(n.x / size.x, n.y / size.y, n.z / size.z).normalized());
            uv.push_back(i < source.uv().size() ? source.uv()[i] : Vector2());
        }
        for (int index : source.triangles()) triangles[static_cast<size_t>(slot)].push_back(base + index);
    };
    if (extra) add(*extra, Vector3::zero, Vector3::one, extraSlot);
    for (const Piece& p : pieces) add(p.sphere ? *ball : *cube, p.position, p.size, p.slot);
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(std::move(vertices));
    mesh->setNormals(std::move(normals));
    mesh->setUv(std::move(uv));
    mesh->setSubMeshCount(slots);
    for (int i = 0; i < slots; ++i) mesh->setTriangles(std::move(triangles[static_cast<size_t>(i)]), i);
    mesh->recalculateBounds();
    return mesh;
}

void addMerged(GameObject* o, MeshPtr mesh, std::vector<MaterialPtr> materials) {
    o->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    o->addComponent<MeshRenderer>()->setSharedMaterials(std::move(materials));
}

// --- the rider -------------------------------------------------------------------------------

// The rig, parents before children: the seated riding pose is the rest pose
// (leaning 40 degrees over the tank, hands towards the bars, the right foot
// on its peg and the left one down as at a standstill). Limbs point along
// their bones' -y.
struct BoneRow {
    const char* name;
    const char* parent;  // "" for the rider's root
    Vector3 position;
    Vector3 euler;
};
const BoneRow kBones[] = {
    {"Hips", "", {0.0f, 0.88f, -0.24f}, {0, 0, 0}},
    {"Chest", "Hips", {0.0f, 0.05f, 0.0f}, {40, 0, 0}},
    {"Head", "Chest", {0.0f, 0.55f, 0.0f}, {-35, 0, 0}},
    {"ArmL", "Chest", {-0.19f, 0.46f, 0.0f}, {-75, 0, -8}},
    {"ForearmL", "ArmL", {0.0f, -0.3f, 0.0f}, {-25, 0, 0}},
    {"HandL", "ForearmL", {0.0f, -0.32f, 0.0f}, {0, 0, 0}},
    {"ArmR", "Chest", {0.19f, 0.46f, 0.0f}, {-75, 0, 8}},
    {"ForearmR", "ArmR", {0.0f, -0.3f, 0.0f}, {-25, 0, 0}},
    {"HandR", "ForearmR", {0.0f, -0.32f, 0.0f}, {0, 0, 0}},
    {"ThighL", "Hips", {-0.12f, -0.02f, 0.05f}, {-30, 0, -16}},
    {"ShinL", "ThighL", {0.0f, -0.42f, 0.0f}, {25, 0, 0}},
    {"FootL", "ShinL", {0.0f, -0.42f, 0.0f}, {-10, 0, 0}},
    {"ThighR", "Hips", {0.12f, -0.02f, 0.05f}, {-70, 0, 4}},
    {"ShinR", "ThighR", {0.0f, -0.42f, 0.0f}, {85, 0, 0}},
    {"FootR", "ShinR", {0.0f, -0.42f, 0.0f}, {-15, 0, 0}},
};

const BoneRow* boneRow(const std::string& bone) {
    for (const BoneRow& b : kBones)
        if (bone == b.name) return &b;
    return nullptr;
}

Vector3 restEuler(const char* bone) {
    const BoneRow* b = boneRow(bone);
    return b ? b->euler : Vector3::zero;
}

// "Hips/Chest/Head": the path below the rider that the animator keys by.
std::string bonePath(const std::string& bone) {
    const BoneRow* b = boneRow(bone);
    if (!b) return bone;
    return b->parent[0] ? bonePath(b->parent) + "/" + bone : bone;
}

// The boxes and balls the rider is drawn with, on their bones.
struct BodyRow {
    const char* bone;
    bool sphere;
    Vector3 position;
    Vector3 size;
    int paint;  // 0 suit, 1 skin, 2 helmet, 3 boots
};
const BodyRow kBody[] = {
    {"Hips", false, {0, 0.03f, 0}, {0.32f, 0.14f, 0.24f}, 0},
    {"Chest", false, {0, 0.27f, 0}, {0.36f, 0.5f, 0.22f}, 0},
    {"Head", true, {0, 0.13f, 0.01f}, {0.27f, 0.29f, 0.29f}, 2},
    {"Head", false, {0, 0.1f, 0.13f}, {0.2f, 0.08f, 0.04f}, 1},  // the visor
    {"ArmL", false, {0, -0.15f, 0}, {0.1f, 0.3f, 0.1f}, 0},
    {"ForearmL", false, {0, -0.16f, 0}, {0.09f, 0.32f, 0.09f}, 0},
    {"HandL", false, {0, -0.04f, 0}, {0.09f, 0.1f, 0.06f}, 3},
    {"ArmR", false, {0, -0.15f, 0}, {0.1f, 0.3f, 0.1f}, 0},
    {"ForearmR", false, {0, -0.16f, 0}, {0.09f, 0.32f, 0.09f}, 0},
    {"HandR", false, {0, -0.04f, 0}, {0.09f, 0.1f, 0.06f}, 3},
    {"ThighL", false, {0, -0.21f, 0}, {0.14f, 0.42f, 0.14f}, 0},
    {"ShinL", false, {0, -0.21f, 0}, {0.11f, 0.42f, 0.11f}, 0},
    {"FootL", false, {0, -0.03f, 0.07f}, {0.1f, 0.08f, 0.24f}, 3},
    {"ThighR", false, {0, -0.21f, 0}, {0.14f, 0.42f, 0.14f}, 0},
    {"ShinR", false, {0, -0.21f, 0}, {0.11f, 0.42f, 0.11f}, 0},
    {"FootR", false, {0, -0.03f, 0.07f}, {0.1f, 0.08f, 0.24f}, 3},
};

// The ragdoll's colliders: the parts above the seat only, so that the thrown
// rider starts clear of the bike's body box.
struct ColliderRow {
    const char* bone;
    bool sphere;
    Vector3 centre;
    Vector3 size;  // a sphere takes size.x as its radius
};
const ColliderRow kRagdoll[] = {
    {"Hips", false, {0, 0.08f, 0}, {0.32f, 0.12f, 0.24f}},
    {"Chest", false, {0, 0.27f, 0}, {0.36f, 0.5f, 0.22f}},
    {"Head", true, {0, 0.13f, 0}, {0.14f, 0, 0}},
};

std::shared_ptr<AnimationClip> poseClip(const char* name, float length, WrapMode mode) {
    return std::make_shared<AnimationClip>(name, length, mode);
}

// The clips the rider's parameters blend: each keys a few bones away from
// the rest pose.
void addRiderClips(Animator* animator) {
    const Vector3 chest = restEuler("Chest"), head = restEuler("Head");
    const Vector3 hips = kBones[0].position;

    const std::string H = bonePath("Hips"), C = bonePath("Chest"), N = bonePath("Head");

    // The seated pose over the tank. It stays still, so a rider carried
    // along at a steady speed and lean costs no pose at all.
    auto ride = poseClip("Ride", 0.0f, WrapMode::ClampForever);
    ride->rotation(C, 0.0f, chest);
    auto right = poseClip("LeanRight", 0.0f, WrapMode::ClampForever);  // into a right-hand bend
    right->rotation(C, 0, chest + Vector3(0, 0, -18)).rotation(N, 0, head + Vector3(0, 0, 12));
    right->position(H, 0, hips + Vector3(0.06f, -0.02f, 0));
    auto left = poseClip("LeanLeft", 0.0f, WrapMode::ClampForever);
    left->rotation(C, 0, chest + Vector3(0, 0, 18)).rotation(N, 0, head + Vector3(0, 0, -12));
    left->position(H, 0, hips + Vector3(-0.06f, -0.02f, 0));
    auto tuck = poseClip("Crouch", 0.0f, WrapMode::ClampForever);  // flat on the tank at speed
    tuck->rotation(C, 0, chest + Vector3(20, 0, 0)).rotation(N, 0, head + Vector3(-20, 0, 0));
    tuck->position(H, 0, hips + Vector3(0, 0, -0.04f));
    auto stand = poseClip("Stand", 0.0f, WrapMode::ClampForever);  // up on the pegs in the air
    stand->position(H, 0, hips + Vector3(0, 0.16f, 0.06f)).rotation(C, 0, chest + Vector3(-12, 0, 0));

    for (const auto& clip : {ride, right, left, tuck, stand}) animator->addClip(clip);
    // steer2 is negative turning right; the tuck grows from 40 to 140 km/h.
    animator->addFloatBlend("LeanRight", "right", 0.0f, -30.0f);
    animator->addFloatBlend("LeanLeft", "right", 0.0f, 30.0f);
    animator->addFloatBlend("Crouch", "speed", 40.0f, 140.0f);
    animator->addBoolBlend("Stand", "grounded", false);
    animator->play("Ride");
}

GameObject* buildRider(GameObject* bike, Transform* steer, BikeAnimation* control) {
    GameObject* rider = part("Rider", bike->transform(), Vector3::zero);
    const MaterialPtr paints[4] = {colour(Color(0.12f, 0.2f, 0.45f, 1)), colour(Color(0.1f, 0.1f, 0.12f, 1)),
                                   colour(Color(0.95f, 0.95f, 0.92f, 1)), colour(Color(0.08f, 0.08f, 0.08f, 1))};
    auto byName = [rider](const char* name) { return rider->transform()->find(bonePath(name)); };
    for (const BoneRow& b : kBones) {
        GameObject* o = part(b.name, b.parent[0] ? byName(b.parent) : rider->transform(), b.position);
        o->transform()->setLocalEulerAngles(b.euler);
    }
    // Each bone draws its own parts: one mesh per bone, a submesh per paint.
    for (const BoneRow& bone : kBones) {
        std::vector<Piece> pieces;
        for (const BodyRow& b : kBody)
            if (std::string(b.bone) == bone.name) pieces.push_back({b.sphere, b.position, b.size, b.paint});
        if (pieces.empty()) continue;
        addMerged(byName(bone.name)->gameObject(), merged(std::string("rider_") + bone.name, pieces, 4),
                  {paints[0], paints[1], paints[2], paints[3]});
    }

    // The ragdoll, seated: kinematic, out of the world, its colliders off.
    auto* body = rider->addComponent<Rigidbody>();
    body->setMass(75.0f);
    body->setIsKinematic(true);
    body->setEnabled(false);
    for (const ColliderRow& c : kRagdoll) {
        GameObject* holder = byName(c.bone)->gameObject();
        Collider* collider;
        if (c.sphere) {
            auto* s = holder->addComponent<SphereCollider>();
            s->setCenter(c.centre);
            s->setRadius(c.size.x);
            collider = s;
        } else {
            auto* b = holder->addComponent<BoxCollider>();
            b->setCenter(c.centre);
            b->setSize(c.size);
            collider = b;
        }
        collider->setEnabled(false);
    }

    auto* animator = rider->addComponent<Animator>();
    addRiderClips(animator);
    const struct {
        AvatarIKGoal goal;
        const char *upper, *lower, *end;
    } limbs[] = {{AvatarIKGoal::LeftHand, "ArmL", "ForearmL", "HandL"},
                 {AvatarIKGoal::RightHand, "ArmR", "ForearmR", "HandR"},
                 {AvatarIKGoal::LeftFoot, "ThighL", "ShinL", "FootL"},
                 {AvatarIKGoal::RightFoot, "ThighR", "ShinR", "FootR"}};
    for (const auto& l : limbs) animator->setLimb(l.goal, byName(l.upper), byName(l.lower), byName(l.end));

    // Grips on the handlebar (they turn with it), pegs on the frame.
    control->leftHandObj = part("GripL", steer, {-0.33f, 1.02f, -0.12f})->transform();
    control->rightHandObj = part("GripR", steer, {0.33f, 1.02f, -0.12f})->transform();
    control->leftFootObj = part("PegL", bike->transform(), {-0.2f, 0.36f, -0.14f})->transform();
    control->rightFootObj = part("PegR", bike->transform(), {0.2f, 0.36f, -0.14f})->transform();
    control->eventPoint = part("eventPoint", bike->transform(), {0.0f, 0.55f, kFrontZ + 0.38f})->transform();
    control->myBike = bike->transform();
    control->player = rider->transform();
    control->playerRoot = rider->transform();
    control->crashSound = sound(rider, "clips/ouch", false);
    control->ikActive = true;
    return rider;
}

// --- the bike ---------------------------------------------------------------------------------

// The six response curves, over [0, 1].
void addCurves(BikeControl* bike) {
    // The rear wheel's sideways stiffness by speed / 300 km/h: a little more
    // grip than the front's 0.1 when slow (the front lets go first), less at
    // speed so the rear can be slid.
    bike->rearSlideCurve = AnimationCurve::easeInOut(0.0f, 0.11f, 1.0f, 0.08f);
    // Leaning hard (60 degrees) takes a fifth of the rear's grip away.
    bike->frictionDecreaseWithLeanCurve = AnimationCurve::easeInOut(0.0f, 1.0f, 1.0f, 0.8f);
    // The rear wheel's counter-steer by speed / 300 km/h: tight turns at a
    // walk, none from 90 km/h on.
    bike->rearTurnCurve = AnimationCurve{{0.0f, 0.5f}, {0.3f, 0.0f}, {1.0f, 0.0f}};
    // Steering by pitch and by bank, each over 90 degrees: less lock nose-up
    // or on a steep bank.
    bike->pitchTurnCurve = AnimationCurve::easeInOut(0.0f, 1.0f, 1.0f, 0.5f);
    bike->bankTurnCurve = AnimationCurve::easeInOut(0.0f, 1.0f, 1.0f, 0.6f);
    // More torque climbing a bank or a slope.
    bike->bankPowerCurve = AnimationCurve::easeInOut(0.0f, 1.0f, 1.0f, 1.5f);
}

// The bike's parts, grouped by what carries them: the frame, the handlebar
// (turning with the steering), the fork and the swingarm (riding up and down
// with the wheels). Materials: 0 paint, 1 dark metal, 2 black, 3 chrome,
// 4 lamp, 5 tail lamp.
const Piece kFrame[] = {
    {false, {0, 0.64f, 0.05f}, {0.14f, 0.12f, 1.05f}, 1},   // frame
    {false, {0, 0.44f, 0.02f}, {0.3f, 0.3f, 0.48f}, 1},     // engine
    {false, {0, 0.87f, 0.3f}, {0.34f, 0.2f, 0.5f}, 0},      // tank
    {false, {0, 0.84f, -0.3f}, {0.28f, 0.08f, 0.56f}, 2},   // seat
    {false, {0, 0.84f, -0.7f}, {0.22f, 0.12f, 0.32f}, 0},   // tail
    {false, {0.17f, 0.4f, -0.45f}, {0.08f, 0.08f, 0.62f}, 3},  // exhaust
    {false, {0, 0.84f, -0.87f}, {0.14f, 0.06f, 0.03f}, 5},  // tail lamp
};
const Piece kHandlebar[] = {
    {false, {0, 1.02f, -0.12f}, {0.7f, 0.035f, 0.035f}, 2},  // bar
    {false, {0, 0.98f, -0.06f}, {0.12f, 0.08f, 0.05f}, 3},   // risers
    {true, {0, 0.86f, 0.1f}, {0.18f, 0.18f, 0.1f}, 4},       // headlight
    {false, {0, 0.94f, 0.08f}, {0.26f, 0.14f, 0.03f}, 0},    // number board
};
const Piece kFork[] = {
    {false, {-0.08f, 0.28f, 0}, {0.045f, 0.56f, 0.045f}, 3},
    {false, {0.08f, 0.28f, 0}, {0.045f, 0.56f, 0.045f}, 3},
    {false, {0, 0.37f, 0.02f}, {0.15f, 0.03f, 0.5f}, 0},  // mudguard
};
const Piece kSwingarm[] = {
    {false, {0, 0.02f, 0.32f}, {0.2f, 0.06f, 0.64f}, 1},
    {false, {0, 0.37f, -0.05f}, {0.15f, 0.03f, 0.4f}, 0},  // mudguard
};
const Piece kHub[] = {{false, {0, 0, 0}, {0.15f, 0.3f, 0.06f}, 1}};

}  // namespace

GameObject* buildBike(const std::string& name, Color paintColour) {
    GameObject* bike = GameObject::create(name);
    auto* body = bike->addComponent<Rigidbody>();
    body->setMass(kMass);
    body->setAngularDrag(0.05f);
    // The body box every vehicle carries: clear of the ground even with both
    // wheels fully compressed, which lowers the root by half the travel.
    GameObject* box = part("CollidersBox", bike->transform(), Vector3::zero);
    box->setTag("CarTriggers");
    auto* chassis = box->addComponent<BoxCollider>();
    chassis->setCenter({0.0f, kChassisBottom + 0.22f, 0.0f});
    chassis->setSize({0.34f, 0.44f, 1.9f});

    // The vehicle component first: the bike's model looks for it.
    auto* mc = bike->addComponent<Motorcycle_Controller>();
    mc->isBike = true;
    mc->carId = name;
    mc->_garageCameraDistance = 2.6f;
    mc->_garageCameraHeight = 0.9f;
    mc->_garageCameraTargHeight = 0.7f;
    mc->_garageSliderSpeed = 0.8f;
    mc->_garageSliderAccel = 0.75f;
    mc->_garageSliderTraction = 0.45f;
    mc->regularChaseDistance = 5.0f;
    mc->regularChaseHeight = 1.6f;
    mc->regularLookHeight = 1.0f;
    auto* control = bike->addComponent<BikeControl>();
    // The engine is the bike's own sound; the rest hang on children.
    AudioSource* engineSound = sound(bike, "clips/bike_engine", true, 0.0f);
    engineSound->setPlayOnAwake(true);

    const MaterialPtr paints[6] = {colour(paintColour),
                                   colour(Color(0.22f, 0.22f, 0.24f, 1)),
                                   colour(Color(0.06f, 0.06f, 0.07f, 1)),
                                   colour(Color(0.75f, 0.75f, 0.78f, 1)),
                                   colour(Color(1.0f, 0.95f, 0.7f, 1), "Unlit/Color"),
                                   colour(Color(0.9f, 0.05f, 0.05f, 1), "Unlit/Color")};

    // The handlebar turns about a vertical axis through the front wheel, at
    // the root's height, so the fork's local height is the wheel's height.
    GameObject* steer = part("bikeSteer", bike->transform(), {0.0f, 0.0f, kFrontZ});
    GameObject* fork = part("AxleFront", steer->transform(), {0.0f, kWheelTop, 0.0f});
    GameObject* swingarm = part("AxleBack", bike->transform(), {0.0f, kWheelTop, kRearZ});
    const std::vector<MaterialPtr> all(std::begin(paints), std::end(paints));
    addMerged(part("Body", bike->transform(), Vector3::zero), merged("bike_frame", {std::begin(kFrame), std::end(kFrame)}, 6),
              all);
    addMerged(steer, merged("bike_handlebar", {std::begin(kHandlebar), std::end(kHandlebar)}, 6), all);
    addMerged(fork, merged("bike_fork", {std::begin(kFork), std::end(kFork)}, 6), all);
    addMerged(swingarm, merged("bike_swingarm", {std::begin(kSwingarm), std::end(kSwingarm)}, 6), all);
    // The wheels with their hubs, so the spin shows.
    const MeshPtr wheelMesh =
        merged("bike_wheel", {std::begin(kHub), std::end(kHub)}, 2, car_meshes::wheel(kWheelRadius, 0.13f, 20), 0);
    const std::vector<MaterialPtr> tyre = {colour(Color(0.07f, 0.07f, 0.07f, 1)), paints[3]};
    GameObject* front = part("WheelFront", fork->transform(), Vector3::zero);
    GameObject* rear = part("WheelBack", swingarm->transform(), Vector3::zero);
    for (GameObject* wheel : {front, rear}) addMerged(wheel, wheelMesh, tyre);

    control->bikeWheels.wheels = {front->transform(), rear->transform(), fork->transform(), swingarm->transform()};
    // The wheel collider's own radius here is 0.5 m; these wheels are smaller.
    control->bikeWheels.setting = {false, kWheelRadius, 3.0f, kTravel};
    control->bikeSetting.bikeSteer = steer->transform();
    // Critical damping of one wheel's share of the bike, 2 sqrt(k m), scaled
    // by the ratio: the damper is in N s/m here, where the tuning's 10 would
    // barely damp at all.
    control->bikeSetting.dampers =
        kDampingRatio * 2.0f * std::sqrt(control->bikeSetting.springs * 0.5f * kMass);
    control->camTarget = part("camTarget", bike->transform(), kCentreOfMass)->transform();
    control->followTarget = part("followTarget", bike->transform(), {0.0f, 2.0f, -4.5f})->transform();
    control->dashTarget = part("dashTarget", bike->transform(), {0.0f, 1.45f, 0.1f})->transform();
    control->FallOnCrash = true;
    addCurves(control);

    for (float side : {-1.0f, 1.0f}) {
        GameObject* anchor = part(side < 0 ? "trail_left" : "trail_right", bike->transform(), {side * 0.17f, 0.4f, -0.8f});
        (side < 0 ? mc->trailLeft : mc->trailRight) = anchor;
    }
    GameObject* lamp = part("BrakeLight", bike->transform(), {0.0f, 0.84f, -0.92f});
    auto* light = lamp->addComponent<Light>();
    light->type = LightType::Point;
    light->color = Color(1.0f, 0.1f, 0.05f, 1);
    light->range = 4.0f;
    light->intensity = 0.0f;
    control->bikeLights.brakeLights.emplace_back(light);

    // Nitro flames out of the exhaust.
    GameObject* exhaust = part("NitroFlames", bike->transform(), {0.17f, 0.42f, -0.78f});
    for (int i = 0; i < 2; ++i) {
        auto* flame = exhaust->addComponent<ParticleSystem>();
        flame->emissionRate = 0.0f;
        flame->startSpeed = 2.0f;
        flame->startSize = 0.12f;
        flame->startLifetime = 0.2f;
        flame->startColor = i == 0 ? Color(0.3f, 0.5f, 1, 1) : Color(1, 0.7f, 0.2f, 1);
        (i == 0 ? control->bikeParticles.shiftParticle1 : control->bikeParticles.shiftParticle2) = flame;
    }
    // The bike's own sound is the engine; the others share one child.
    const struct {
        const char* clip;
        bool loop;
        Handle<AudioSource> BikeControl::BikeSounds::*slot;
    } sounds[] = {{"clips/bike_crash", false, &BikeControl::BikeSounds::lowCrash},
                  {"clips/nos", true, &BikeControl::BikeSounds::nitro},
                  {"clips/gear_shift", false, &BikeControl::BikeSounds::switchGear},
                  {"clips/skid", true, &BikeControl::BikeSounds::skidding}};
    GameObject* speaker = part("Sounds", bike->transform(), {0, 0.5f, 0});
    for (const auto& s : sounds) control->bikeSounds.*s.slot = sound(speaker, s.clip, s.loop);
    control->bikeSounds.nitro->setVolume(0.0f);

    auto* riderControl = bike->addComponent<BikeAnimation>();
    buildRider(bike, steer->transform(), riderControl);
    return bike;
}

void registerBikeTemplates() {
    Resources::registerTemplate(kBikeTemplate, [] { return buildBike(kBikeTemplate, Color(0.9f, 0.45f, 0.1f, 1)); });
}

}  // namespace bike_template
