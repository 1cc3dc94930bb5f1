/*
 * Builds the mission people out of primitive shapes hung on a tree of empty joints. The build
 * function picks a palette, creates the root and joints from the hips outward, and for the giver
 * alone adds an Animator filled with clips. The clips find joints by slash-separated paths, so the
 * joint names used in build and the paths in the clip table must change together. Palettes and
 * clips are made on first use, kept in function statics and shared by the figures built later.
 */
#include "content/src/materials.h"
#include "content/src/missions/giver_figure.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/animation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace giver_figure {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// One material per region of the body. The hair material also colours the standing figure's shoes,
// so changing it changes both.
struct Palette {
    engine::MaterialPtr skin, top, legs, hair;
};

// The first call creates both palettes, whichever look is asked for. They are statics, so the
// returned reference stays valid after the call.
const Palette& palette(Look look) {
    static const Palette giver{content_materials::named("giver_skin", Color(0.93f, 0.74f, 0.6f, 1)),
                               content_materials::named("giver_top", Color(0.95f, 0.3f, 0.55f, 1)),
                               content_materials::named("giver_legs", Color(0.2f, 0.22f, 0.35f, 1)),
                               content_materials::named("giver_hair", Color(0.35f, 0.2f, 0.1f, 1))};
    static const Palette passenger{content_materials::named("passenger_skin", Color(0.8f, 0.6f, 0.45f, 1)),
                                   content_materials::named("passenger_top", Color(0.95f, 0.8f, 0.2f, 1)),
                                   content_materials::named("passenger_legs", Color(0.25f, 0.25f, 0.25f, 1)),
                                   content_materials::named("passenger_hair", Color(0.1f, 0.1f, 0.1f, 1))};
    return look == Look::giver ? giver : passenger;
}

// A joint: an empty object the animator turns, at `at` in its parent's frame.
Transform* joint(const char* name, Transform* parent, Vector3 at) {
    GameObject* o = GameObject::create(name, parent);
    o->transform()->setLocalPosition(at);
    return o->transform();
}

// A drawn part hanging off a joint, so turning the joint swings it.
void part(Transform* joint, Vector3 centre, Vector3 size, const engine::MaterialPtr& look) {
    // The size goes on this mesh object and not on the joint, because a scaled joint would stretch
    // the joints and parts below it. The centre is given in the joint's frame: the upper arm, 0.32
    // long and centred at -0.15, runs from 0.01 above its joint to 0.31 below, just past the
    // forearm joint at -0.3, so no gap shows.
    GameObject* o = engine::Primitives::create(engine::PrimitiveType::Cube, "mesh");
    o->transform()->setParent(joint, false);
    o->transform()->setLocalPosition(centre);
    o->transform()->setLocalScale(size);
    o->getComponent<engine::MeshRenderer>()->setSharedMaterial(look);
}

// The hair is a flat block over the top of the sphere, set 0.03 back so that the face stays clear
// on the +z side.
void head(Transform* neck, const Palette& p) {
    GameObject* o = engine::Primitives::create(engine::PrimitiveType::Sphere, "mesh");
    o->transform()->setParent(neck, false);
    o->transform()->setLocalPosition({0, 0.14f, 0});
    o->transform()->setLocalScale({0.26f, 0.3f, 0.27f});
    o->getComponent<engine::MeshRenderer>()->setSharedMaterial(p.skin);
    part(neck, {0, 0.25f, -0.03f}, {0.27f, 0.1f, 0.24f}, p.hair);
}

// The giver's clips, one per distance band and the bump's fright. Bones by
// path from the figure; each repeating clip ends on its first pose.
struct Key {
    // Counted from the start of the clip, in the same unit as the clip's length. The euler angles
    // beside it are degrees.
    float t;
    Vector3 euler;
};
// The keys of a track are listed in rising time, with the first at 0 and the last at the clip's
// full length.
struct Track {
    const char* bone;
    std::vector<Key> keys;
};
// The name is what the animator is asked to play, so its spelling, spaces and punctuation
// included, is part of the contract.
struct ClipRow {
    const char* name;
    float length;
    engine::WrapMode wrap;
    std::vector<Track> tracks;
};

// Limbs hang along -y, which gives the angles their signs. A negative z angle swings the left arm
// out to its side and a positive one the right arm, so about 140 to 160 degrees puts the hands
// overhead. A negative x angle lifts a limb forward.
const std::vector<ClipRow>& clipRows() {
    using W = engine::WrapMode;
    // A looping track with different first and last keys would jump at every repeat. The fright
    // clip plays once and may therefore finish leaning back with the arms up.
    static const std::vector<ClipRow> rows = {
        {"female_Idle", 3.0f, W::Loop,
         {{"hips/spine", {{0, {0, 0, 0}}, {1.5f, {2, 0, 2}}, {3, {0, 0, 0}}}},
          {"hips/spine/arm_l", {{0, {0, 0, -6}}, {1.5f, {0, 0, -8}}, {3, {0, 0, -6}}}},
          {"hips/spine/arm_r", {{0, {0, 0, 6}}, {1.5f, {0, 0, 8}}, {3, {0, 0, 6}}}}}},
        {"female_dance happy", 1.0f, W::Loop,
         {{"hips", {{0, {0, -15, 0}}, {0.5f, {0, 15, 0}}, {1, {0, -15, 0}}}},
          {"hips/spine", {{0, {0, 0, 8}}, {0.5f, {0, 0, -8}}, {1, {0, 0, 8}}}},
          {"hips/spine/arm_l", {{0, {0, 0, -140}}, {0.5f, {0, 0, -160}}, {1, {0, 0, -140}}}},
          {"hips/spine/arm_r", {{0, {0, 0, 160}}, {0.5f, {0, 0, 140}}, {1, {0, 0, 160}}}},
          {"hips/leg_l", {{0, {-20, 0, 0}}, {0.5f, {0, 0, 0}}, {1, {-20, 0, 0}}}},
          {"hips/leg_r", {{0, {0, 0, 0}}, {0.5f, {-20, 0, 0}}, {1, {0, 0, 0}}}}}},
        {"female_ahoy!!", 0.8f, W::Loop,
         {{"hips/spine/arm_r", {{0, {0, 0, 150}}, {0.8f, {0, 0, 150}}}},
          {"hips/spine/arm_r/forearm_r", {{0, {0, 0, 25}}, {0.4f, {0, 0, -25}}, {0.8f, {0, 0, 25}}}},
          {"hips/spine/neck", {{0, {0, 10, 0}}, {0.8f, {0, 10, 0}}}}}},
        {"female_talk1", 2.0f, W::Loop,
         {{"hips/spine/arm_l/forearm_l", {{0, {-70, 0, 0}}, {1, {-50, 0, 0}}, {2, {-70, 0, 0}}}},
          {"hips/spine/arm_r/forearm_r", {{0, {-50, 0, 0}}, {1, {-75, 0, 0}}, {2, {-50, 0, 0}}}},
          {"hips/spine/neck", {{0, {0, 0, 0}}, {0.5f, {8, 0, 0}}, {1, {0, 0, 0}}, {1.5f, {6, 0, 0}}, {2, {0, 0, 0}}}}}},
        {"female_fright", 0.8f, W::Once,
         {{"hips/spine", {{0, {0, 0, 0}}, {0.2f, {-15, 0, 0}}, {0.8f, {-10, 0, 0}}}},
          {"hips/spine/arm_l", {{0, {0, 0, 0}}, {0.2f, {-150, 0, -20}}, {0.8f, {-140, 0, -20}}}},
          {"hips/spine/arm_r", {{0, {0, 0, 0}}, {0.2f, {-150, 0, 20}}, {0.8f, {-140, 0, 20}}}}}},
    };
    return rows;
}

// The clips are assembled from the table on the first call only. Later calls add the same shared
// clip objects to another animator, so a change to one clip would show on every figure that has
// it.
void addClips(engine::Animator& animator) {
    static const std::vector<engine::AnimationClipPtr> clips = [] {
        std::vector<engine::AnimationClipPtr> out;
        for (const ClipRow& row : clipRows()) {
            auto clip = std::make_shared<engine::AnimationClip>(row.name, row.length, row.wrap);
            for (const Track& track : row.tracks)
                for (const Key& key : track.keys) clip->rotation(track.bone, key.t, key.euler);
            out.push_back(std::move(clip));
        }
        return out;
    }();
    for (const auto& clip : clips) animator.addClip(clip);
}

}  // namespace

// The heights put the standing feet on the ground: hips at 0.95, leg joint 0.05 lower at 0.90,
// knee at 0.46 and shin end at 0.02, where a shoe 0.06 thick reaches from about -0.01 to 0.05. The
// seated figure's hips are at 0.45 instead.
GameObject* build(Transform* parent, Look look) {
    const Palette& p = palette(look);
    GameObject* root = GameObject::create(look == Look::giver ? "visualbit" : "passenger", parent);
    const bool standing = look == Look::giver;
    // Bones by path: hips/spine/neck, hips/spine/arm_l/forearm_l, hips/leg_l/shin_l ...
    Transform* hips = joint("hips", root->transform(), {0, standing ? 0.95f : 0.45f, 0});
    part(hips, {0, 0.02f, 0}, {0.34f, 0.16f, 0.2f}, p.legs);
    Transform* spine = joint("spine", hips, {0, 0.1f, 0});
    part(spine, {0, 0.25f, 0}, {0.38f, 0.5f, 0.22f}, p.top);
    head(joint("neck", spine, {0, 0.52f, 0}), p);
    for (int side : {-1, 1}) {
        const std::string s = side < 0 ? "_l" : "_r";
        // The torso is 0.19 wide on each side and an arm 0.05, so a joint at 0.24 lays the arm
        // right against the torso.
        const float x = 0.24f * static_cast<float>(side);
        Transform* arm = joint(("arm" + s).c_str(), spine, {x, 0.46f, 0});
        part(arm, {0, -0.15f, 0}, {0.1f, 0.32f, 0.1f}, p.top);
        Transform* forearm = joint(("forearm" + s).c_str(), arm, {0, -0.3f, 0});
        part(forearm, {0, -0.14f, 0}, {0.08f, 0.3f, 0.08f}, p.skin);
        Transform* leg = joint(("leg" + s).c_str(), hips, {0.1f * static_cast<float>(side), -0.05f, 0});
        part(leg, {0, -0.22f, 0}, {0.14f, 0.44f, 0.14f}, p.legs);
        if (!standing) {
            // Seated: the thigh points forward.
            leg->setLocalEulerAngles({-90, 0, 0});
            continue;
        }
        Transform* shin = joint(("shin" + s).c_str(), leg, {0, -0.44f, 0});
        part(shin, {0, -0.22f, 0}, {0.12f, 0.44f, 0.12f}, p.legs);
        // The shoe is 0.24 long and pushed 0.06 forward, so it spans -0.06 to 0.18: level with the
        // back of the shin and sticking out in front.
        part(shin, {0, -0.44f, 0.06f}, {0.12f, 0.06f, 0.24f}, p.hair);
    }
    if (standing) {
        auto* animator = root->addComponent<engine::Animator>();
        // The clips go in before play is called, since play picks its clip by name.
        addClips(*animator);
        animator->play("female_Idle");
    }
    return root;
}

}  // namespace giver_figure
