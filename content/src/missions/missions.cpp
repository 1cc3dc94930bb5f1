/*
 * Turns a table of missions into scene objects. For each row placeMissions calls buildMission,
 * which creates a root with a MissionHandler, builds the giver, start places, targets and props
 * beneath it, and stores them in the handler's fields. Street places are written as Spots and
 * become world coordinates through position and heading. A root stays switched off until its
 * handler has been filled in. A row's index becomes its mission number, so the order of the table
 * matters.
 */
#include "content/src/materials.h"
#include "content/src/missions/missions.h"

#include <cmath>
#include <memory>

#include "content/src/missions/giver_figure.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "world/c_start_player.h"
#include "world/mission_handler.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_target.h"

namespace missions {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Transform;
using engine::Vector3;

// Traffic keeps to the right, so the sign of the offset depends on both the axis and the
// direction. ew(500, 250) travels toward +x and gives (250, 0, 494.5); with dir -1 the same spot
// moves across the centre line to z = 505.5. On a north-south street dir +1 adds the offset to x
// instead.
Vector3 position(const Spot& s) {
    // The right of the way of travel: -z going +x, +x going +z.
    const float side = s.alongX ? -static_cast<float>(s.dir) : static_cast<float>(s.dir);
    return s.alongX ? Vector3(s.at, 0.0f, s.line + side * s.lateral) : Vector3(s.line + side * s.lateral, 0.0f, s.at);
}

// The dir field has to be +1 or -1. The value 0 would be read here as travelling backward, while
// position would put the spot on the centre line.
float heading(const Spot& s) {
    if (s.alongX) return s.dir > 0 ? 90.0f : 270.0f;
    return s.dir > 0 ? 0.0f : 180.0f;
}

namespace {

// Streets: EW is the east-west street at z = line, NS the north-south one at x = line.
Spot ew(float z, float x, int dir = 1, float lateral = 5.5f) { return {true, z, x, dir, lateral}; }
// Both helpers take the street's line first and the distance along it second, so the order of x
// and z differs between them: ew(100, 600) is x 600 on the street z = 100, and ns(100, 600) is z
// 600 on the street x = 100.
Spot ns(float x, float z, int dir = 1, float lateral = 5.5f) { return {false, x, z, dir, lateral}; }
// Works on its own copy and changes only the sideways offset, so a giver can be written like a
// lane spot. giverAt(ew(500, 250)) stands at z = 491.25, beside the lane at 494.5.
Spot giverAt(Spot s) {
    s.lateral = kSidewalk;
    return s;
}
// Sideways offset for a second car starting near another one: 2 m from the centre line instead of
// the usual 5.5, which keeps the two cars in separate lanes.
constexpr float kInner = 2.0f;

}  // namespace

// The table is built on the first call and shared afterwards. Adding or moving a row renumbers the
// rows after it. In the contraband rows the pickups, friendly drop-offs and other drop-offs have
// equal counts, for instance three of each in Downtown. The chase rows leave both drop-off lists
// empty and use the pickups as waypoints. In Overpass Chase the player starts at x = 1040 heading
// toward -x, so the cars at 1000 and 970 are 40 and 70 m ahead.
const std::vector<MissionRow>& missionRows() {
    // Givers stand on east-west streets, at least 200 m apart and 60 m or
    // more from every race grid. A chase's first fleeing car waits 40 m ahead of the
    // player, a second one further off.
    static const std::vector<MissionRow> rows = {
        {"chase_training", "Training", " A bike thief is loose: ram him until he gives up ", true, 90.0f, false, false,
         giverAt(ew(500, 250)), ew(500, 210), {}, {ew(500, 250)},
         {ew(500, 600), ew(700, 600, -1), ew(700, 400, -1), ew(300, 400)}, {}, {}},
        {"chase_diamond_store", "Diamond Store", "", true, 120.0f, true, false, giverAt(ew(500, 800)), ew(500, 760), {},
         {ew(500, 800), ew(500, 960, -1)},
         {ew(500, 1000), ew(300, 1000, -1), ew(300, 800, -1), ew(300, 600, -1), ew(500, 600), ew(700, 800)}, {}, {}},
        {"chase_tunnel", "Tunnel Chase", " He is making for the tunnel: stop him inside ", true, 100.0f, false, true,
         giverAt(ew(1100, 250)), ew(1100, 210), {}, {ew(1100, 250)},
         {ew(1100, 600), ew(1100, 800), ew(900, 800, -1), ew(900, 600, -1), ew(900, 400, -1)}, {}, {}},
        {"chase_overpass", "Overpass Chase", " Two cars took the high road: catch them both ", true, 150.0f, false, false,
         giverAt(ew(700, 1000, -1)), ew(700, 1040, -1), {}, {ew(700, 1000, -1), ew(700, 970, -1, kInner)},
         {ew(700, 800, -1), ew(700, 600, -1), ew(900, 600), ew(900, 800), ew(900, 1000), ew(500, 1000, -1)}, {}, {}},
        {"contra_first_drop", "First Drop", " Grab the package and get it to the flag before the police ", false, 120.0f,
         false, false, giverAt(ew(300, 200)), ew(300, 170), {}, {ew(100, 600, -1)}, {ew(300, 400)}, {ew(300, 600)},
         {ew(100, 400, -1)}},
        {"contra_lake_run", "Lake Run", " Two packages round the lake, and the police know it ", false, 180.0f, false,
         false, giverAt(ew(100, 800)), ew(100, 760), {ew(100, 740, 1, kInner)}, {ew(300, 1000, -1), ew(300, 800, -1)},
         {ew(100, 1000), ew(300, 600, -1)}, {ew(300, 1000, -1), ew(100, 600, -1)},
         {ew(300, 800, -1), ew(100, 400, -1)}},
        // The downtown run lies along one street: pickups and drop-offs take turns 150 m apart.
        {"contra_downtown", "Downtown", " Three packages, one street, and the whole police force ", false, 240.0f, true,
         false, giverAt(ew(700, 200, -1)), ew(700, 165), {ew(700, 150, 1, kInner)},
         {ew(900, 400, -1), ew(900, 600, -1)}, {ew(700, 200), ew(700, 500), ew(700, 800)},
         {ew(700, 350), ew(700, 650), ew(700, 950)}, {ew(900, 200, -1), ew(900, 800, -1), ew(900, 1000, -1)}},
        {"contra_ring_road", "Ring Road", " Round the ring road with three police cars on your tail ", false, 300.0f,
         false, false, giverAt(ew(1100, 1000, -1)), ew(1100, 1040, -1), {},
         {ew(1100, 200, -1), ns(100, 600), ew(100, 600)}, {ew(1100, 800, -1), ns(100, 800, -1), ew(100, 400)},
         {ew(1100, 400, -1), ns(100, 400, -1), ns(1100, 400)},
         {ns(1100, 800), ew(100, 800), ew(1100, 600, -1)}},
    };
    return rows;
}

namespace {

// Creating a Looks fetches the materials through its member initialisers. The targets and the flag
// cloths are unlit, so their team colours look the same in sun and shadow.
struct Looks {
    engine::MaterialPtr friendlyTarget = content_materials::named("mission_target_friendly", Color(0.3f, 0.55f, 1.0f, 1), "Unlit/Color");
    engine::MaterialPtr otherTarget = content_materials::named("mission_target_other", Color(1.0f, 0.3f, 0.25f, 1), "Unlit/Color");
    engine::MaterialPtr crate = content_materials::named("mission_crate", Color(0.62f, 0.45f, 0.24f, 1));
    engine::MaterialPtr pole = content_materials::named("mission_flag_pole", Color(0.85f, 0.85f, 0.85f, 1));
    engine::MaterialPtr flagFriendly = content_materials::named("mission_flag_friendly", Color(0.3f, 0.45f, 1.0f, 1), "Unlit/Color");
    engine::MaterialPtr flagOther = content_materials::named("mission_flag_other", Color(0.95f, 0.25f, 0.2f, 1), "Unlit/Color");
};

// Sets the world position and rotation after parenting, because a Spot is in city coordinates
// while the mission root already stands at the giver. Local values would add the giver's position
// a second time.
GameObject* place(const std::string& name, Transform* parent, const Spot& s) {
    GameObject* o = GameObject::create(name, parent);
    o->transform()->setPosition(position(s));
    o->transform()->setRotation(engine::Quaternion::euler({0.0f, heading(s), 0.0f}));
    return o;
}

// Unlike place, this works in the parent's frame, so the shape follows when its parent is moved.
GameObject* shape(engine::PrimitiveType type, const std::string& name, Transform* parent, Vector3 at, Vector3 scale,
                  const engine::MaterialPtr& look) {
    GameObject* o = engine::Primitives::create(type, name);
    o->transform()->setParent(parent, false);
    o->transform()->setLocalPosition(at);
    o->transform()->setLocalScale(scale);
    o->getComponent<engine::MeshRenderer>()->setSharedMaterial(look);
    return o;
}

// Keeps the order of the spots and numbers the names from 0, so index i in the result is the
// object whose name ends in i. An empty list gives an empty result.
std::vector<Handle<GameObject>> places(const std::string& prefix, Transform* parent, const std::vector<Spot>& spots) {
    std::vector<Handle<GameObject>> out;
    for (size_t i = 0; i < spots.size(); ++i) out.emplace_back(place(prefix + std::to_string(i), parent, spots[i]));
    return out;
}

// A floating ball the team drives into: 4 m trigger, drawn only in a contraband race.
MissionTarget* target(const std::string& name, Transform* parent, bool friendly, const Looks& looks) {
    GameObject* o = GameObject::create(name, parent);
    // Starts 50 m below the streets, in world coordinates. With a radius of 4 m the trigger
    // reaches no higher than y = -46, so nothing at street level can touch it there.
    o->transform()->setPosition({0, -50, 0});
    auto* trigger = o->addComponent<engine::SphereCollider>();
    trigger->setRadius(kTargetRadius);
    trigger->setIsTrigger(true);
    shape(engine::PrimitiveType::Sphere, "look", o->transform(), {}, {1.6f, 1.6f, 1.6f},
          friendly ? looks.friendlyTarget : looks.otherTarget);
    auto* t = o->addComponent<MissionTarget>();
    t->isFriendly = friendly;
    return t;
}

// The origin is the foot of the pole, so the flag can be set straight onto the ground. The pole
// runs from 0 to 4 m, and the cloth begins at x = 0.05, just inside the pole's edge at 0.06, so
// the two join.
GameObject* flag(const std::string& name, Transform* parent, const engine::MaterialPtr& cloth, const Looks& looks) {
    GameObject* o = GameObject::create(name, parent);
    shape(engine::PrimitiveType::Cube, "pole", o->transform(), {0, 2.0f, 0}, {0.12f, 4.0f, 0.12f}, looks.pole);
    shape(engine::PrimitiveType::Cube, "cloth", o->transform(), {0.6f, 3.4f, 0}, {1.1f, 0.7f, 0.04f}, cloth);
    return o;
}

// The giver: its pull-over trigger over the kerb lane (the road lies to its
// left, -x in its frame), its body capsule, and the figure that turns.
void buildGiver(Transform* mission, const MissionRow& row) {
    GameObject* giver = place("personpoint", mission, row.giver);
    auto* body = giver->addComponent<engine::CapsuleCollider>();
    // A capsule 1.8 m high with its centre at 0.9 has its lowest point at the giver's feet.
    body->setRadius(0.35f);
    body->setHeight(1.8f);
    body->setCenter({0, 0.9f, 0});
    auto* pullOver = giver->addComponent<engine::BoxCollider>();
    // The centre lies 8.75 - 5.5 = 3.25 m to the giver's left, on the middle of the kerb lane.
    // With a width of 5 the box covers 3 to 8 m from the centre line, leaving out both the inner
    // lane at 2 m and the giver at 8.75. Raising it by half its height rests it on the road.
    pullOver->setCenter({-(kSidewalk - 5.5f), kPullOverHeight * 0.5f, 0});
    pullOver->setSize({kPullOverWidth, kPullOverHeight, kPullOverLength});
    pullOver->setIsTrigger(true);
    giver_figure::build(giver->transform(), giver_figure::Look::giver);
    giver->addComponent<CStartPlayer>();
}

void buildMission(int number, const MissionRow& row, const Looks& looks) {
    GameObject* root = GameObject::create("mission_" + std::string(row.name));
    // Switched off before the handler is added and switched on again in the last step, so the
    // mission is not active with only some of its fields set. New steps belong between the two.
    root->setActive(false);
    // Children created without a place of their own, such as the crate and the flags, therefore
    // start at the giver's spot.
    root->transform()->setPosition(position(row.giver));
    auto* m = root->addComponent<MissionHandler>();
    m->myName = row.name;
    m->missionNumber = number;
    m->missionTitle = row.title;
    if (row.text[0] != '\0') m->missionText = row.text;
    m->chaseMode = row.chase;
    m->allotedTime = row.allotedTime;
    m->playBell = row.playBell;
    m->introFixedCamera = row.introFixedCamera;
    Transform* t = root->transform();

    buildGiver(t, row);
    // No run ends at an end point; it stands switched off.
    GameObject* end = GameObject::create("endpoint", t);
    auto* box = end->addComponent<engine::BoxCollider>();
    box->setSize({8, 4, 8});
    box->setIsTrigger(true);
    end->addComponent<TriggerUp>();
    place("startpoint", t, row.playerStart);
    GameObject* passenger = giver_figure::build(t, giver_figure::Look::passenger);
    // Replaces the name "passenger" that the figure builder gave it, so a search by name under the
    // mission has to use "carperson".
    passenger->setName("carperson");

    m->playerTarget = target("target_player", t, true, looks);
    m->aiTarget = target("target_ai", t, false, looks);
    // The player's own start goes in first: index 0 of the friendly starts is the player and
    // team-mates follow from 1. In Lake Run, start_friendly_0 is at x = 760 and start_friendly_1
    // at x = 740.
    std::vector<Spot> friendly = {row.playerStart};
    friendly.insert(friendly.end(), row.teamStarts.begin(), row.teamStarts.end());
    m->starts_friendly = places("start_friendly_", t, friendly);
    m->starts_other = places("start_other_", t, row.otherStarts);
    // Both kinds of mission use this one field; only the object names tell waypoints from pickups.
    m->pickup_locations = places(row.chase ? "waypoint_" : "pickup_", t, row.pickups);
    m->dropoffs_friendly = places("dropoff_friendly_", t, row.dropoffsFriendly);
    m->dropoffs_others = places("dropoff_other_", t, row.dropoffsOther);

    GameObject* crate = shape(engine::PrimitiveType::Cube, "crate", t, {}, {1.2f, 1.2f, 1.2f}, looks.crate);
    m->dummy_contra = crate;
    m->dummy_dropoff_friendly = flag("flag_friendly", t, looks.flagFriendly, looks);
    m->dummy_dropoff_other = flag("flag_other", t, looks.flagOther, looks);
    if (row.introFixedCamera) {
        // Above the street behind the fleeing car, looking down the way it runs.
        Spot eye = row.playerStart;
        // Multiplying by the direction moves the eye backward whichever way the street is
        // travelled. In Tunnel Chase the player starts at x = 210 heading toward +x, so the eye
        // goes to x = 185 on the centre line.
        eye.at -= 25.0f * static_cast<float>(eye.dir);
        eye.lateral = 0.0f;
        GameObject* cam = place("intro_camera", t, eye);
        // A Spot has no height, so the 9 m are added afterwards, and the level rotation is
        // replaced by one tilted 18 degrees down. From 9 m up that view meets the road about 28 m
        // ahead, close to the player's start.
        cam->transform()->setPosition(cam->transform()->position() + Vector3(0, 9, 0));
        cam->transform()->setRotation(engine::Quaternion::euler({18.0f, heading(eye), 0.0f}));
        m->camPosTarget = cam;
    }
    root->setActive(true);
}

}  // namespace

// One Looks serves all the missions, so they share their materials. Mission numbers start at 0.
void placeMissions() {
    const Looks looks;
    const auto& rows = missionRows();
    for (size_t i = 0; i < rows.size(); ++i) buildMission(static_cast<int>(i), rows[i], looks);
}

}  // namespace missions
