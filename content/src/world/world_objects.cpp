// The city's world objects, laid out in one build step of the city scene
// after the city itself: the grid manager first, then the hand-placed table
// (world_layout.h), then what the seeded builder lays along the streets.

#include "content/src/materials.h"
#include "content/src/world/world_objects.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/src/city/city.h"
#include "content/src/city/city_layout.h"
#include "content/src/world/world_layout.h"
#include "content/src/world/world_meshes.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "world/c_flipper.h"
#include "world/c_ground_boost.h"
#include "world/c_network_coin.h"
#include "world/c_object_manager.h"
#include "world/c_portal.h"
#include "world/fence_collider.h"
#include "world/flying_cone.h"
#include "world/puff.h"
#include "world/quick_cone.h"
#include "world/scene_components.h"

using namespace engine;
using namespace world_layout;

namespace world_objects {

namespace {

// --- looks ------------------------------------------------------------------------------------------

struct Looks {
    // Made once, when the Builder is constructed, and then shared by all the objects it places.
    // Each mesh with two submeshes needs its two materials passed in submesh order.
    MeshPtr picketMesh = world_meshes::picket();
    MeshPtr treeMesh = world_meshes::tree();
    MeshPtr plateMesh = world_meshes::chevronPlate(kBoostPadWidth, kBoostPadLength);
    MeshPtr wedgeMesh = world_meshes::launchWedge(kPadWidth, kPadLength, kPadPitch);
    MeshPtr ringMesh = world_meshes::ring(kRingRadius, kRingTube);
    // The ring's hole has radius kRingRadius - kRingTube; 5 cm less leaves a gap in which the disc
    // can turn.
    MeshPtr discMesh = world_meshes::disc(kRingRadius - kRingTube - 0.05f);
    // Used for road cones and fuel cones alike; their materials tell them apart.
    MeshPtr coneMesh = world_meshes::roadCone(0.75f, 0.22f);
    MeshPtr coinMesh = world_meshes::coin(0.6f, 0.12f);
    MaterialPtr fence = content_materials::named("world_fence", Color(0.93f, 0.92f, 0.86f, 1));
    MaterialPtr trunk = content_materials::named("world_trunk", Color(0.42f, 0.29f, 0.17f, 1));
    MaterialPtr crown = content_materials::named("world_crown", Color(0.22f, 0.52f, 0.2f, 1));
    MaterialPtr plate = content_materials::named("world_boost_plate", Color(0.16f, 0.16f, 0.2f, 1));
    // Unlit, so the arrows read from down the street in any light.
    MaterialPtr chevron = content_materials::named("world_boost_chevron", Color(1.0f, 0.78f, 0.1f, 1), "Unlit/Color");
    MaterialPtr wedgeTop = content_materials::named("world_wedge_top", Color(0.95f, 0.55f, 0.1f, 1));
    MaterialPtr wedgeSide = content_materials::named("world_wedge_side", Color(0.3f, 0.3f, 0.34f, 1));
    MaterialPtr ring = content_materials::named("world_portal_ring", Color(0.62f, 0.25f, 0.95f, 1), "Unlit/Color");
    MaterialPtr discA = content_materials::named("world_portal_disc_a", Color(0.55f, 0.2f, 0.9f, 0.55f), "Transparent");
    MaterialPtr discB = content_materials::named("world_portal_disc_b", Color(0.9f, 0.55f, 1.0f, 0.55f), "Transparent");
    MaterialPtr cone = content_materials::named("world_cone", Color(1.0f, 0.42f, 0.05f, 1));
    MaterialPtr band = content_materials::named("world_cone_band", Color(0.96f, 0.96f, 0.96f, 1));
    MaterialPtr fuel = content_materials::named("world_fuel_cone", Color(0.1f, 0.55f, 1.0f, 1), "Unlit/Color");
    MaterialPtr coinFace = content_materials::named("world_coin", Color(1.0f, 0.82f, 0.2f, 1));
    MaterialPtr coinRim = content_materials::named("world_coin_rim", Color(0.8f, 0.6f, 0.1f, 1));
    MaterialPtr apron = content_materials::named("world_apron", Color(0.3f, 0.3f, 0.32f, 1));
};

// `materials` go by submesh, first entry for submesh 0. The position is applied after parenting
// and is meant in world space, so children placed relative to their parent set their local
// position afterwards.
GameObject* meshObject(const std::string& name, Transform* parent, const MeshPtr& mesh,
                       std::vector<MaterialPtr> materials, Vector3 at, Quaternion rotation = Quaternion::identity()) {
    GameObject* go = GameObject::create(name, parent);
    go->transform()->setPositionAndRotation(at, rotation);
    go->addComponent<MeshFilter>()->setSharedMesh(mesh);
    go->addComponent<MeshRenderer>()->setSharedMaterials(std::move(materials));
    return go;
}

// Centre and size are in the object's own frame, so the box turns and tilts with it.
BoxCollider* trigger(GameObject* go, Vector3 centre, Vector3 size) {
    auto* box = go->addComponent<BoxCollider>();
    box->setCenter(centre);
    box->setSize(size);
    box->setIsTrigger(true);
    return box;
}

// --- the streets --------------------------------------------------------------------------------

// One stretch of street between two grid lines, and the part of it that is
// paved street (junctions and corner bends left out).
struct Stretch {
    // Place in the order of stretches(). Its parity decides which stretches get boost pads and
    // which verge gets the fence.
    int index;
    bool alongX;
    // The fixed coordinate of the centre line: z if alongX, else x.
    float line;
    // Ends of the paved part along the running axis, already trimmed.
    float from, to;
    bool special;  // the overpass, the tunnel, or the street under the deck
};

bool isCornerPoint(float a, float b) {
    // Exact float comparison works here because the coordinates passed in are themselves taken
    // from kGrid.
    const float lo = city_layout::kGrid.front(), hi = city_layout::kGrid.back();
    return (a == lo || a == hi) && (b == lo || b == hi);
}

// Also an exact match: the constants must equal grid entries to the bit, or the crossing is
// trimmed like an ordinary junction.
bool isOverpassPoint(float x, float z) { return x == city_layout::kOverpassX && z == city_layout::kOverpassCrossZ; }

// Lists the east-west streets first, then the north-south ones, each line by line. With n grid
// lines, stretch k of line j has index axis * n * (n - 1) + j * (n - 1) + k; for n = 4, axis 1, j
// = 2, k = 1 that is 19 of 24. Changing this order changes the parity of the indices and with it
// the whole layout.
std::vector<Stretch> stretches() {
    using namespace city_layout;
    std::vector<Stretch> out;
    const int n = static_cast<int>(kGrid.size());
    for (int axis = 0; axis < 2; ++axis)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k + 1 < n; ++k) {
                const float line = kGrid[static_cast<size_t>(j)];
                const float a = kGrid[static_cast<size_t>(k)], b = kGrid[static_cast<size_t>(k) + 1];
                // How much to cut off at a grid point: the bend at the city's four outer corners,
                // nothing where one street passes over the other, half a street's width at other
                // junctions.
                auto end = [&](float at) {
                    const float x = axis == 0 ? at : line, z = axis == 0 ? line : at;
                    if (isCornerPoint(x, z)) return kBendRadius;
                    if (isOverpassPoint(x, z)) return 0.0f;
                    return kStreetHalf;
                };
                Stretch s;
                s.index = static_cast<int>(out.size());
                s.alongX = axis == 0;
                s.line = line;
                s.from = a + end(a);
                s.to = b - end(b);
                // Three cases: the two pieces of the overpass street that touch the crossing, the
                // two pieces of the street beneath it, and the pieces of the tunnel street that
                // overlap the tunnel. The overlap test is strict, so a stretch that just touches a
                // tunnel mouth doesn't count.
                s.special = (axis == 1 && line == kOverpassX && (b == kOverpassCrossZ || a == kOverpassCrossZ)) ||
                            (axis == 0 && line == kOverpassCrossZ && (a == kOverpassX || b == kOverpassX)) ||
                            (axis == 0 && line == kTunnelZ && a < kTunnelToX && b > kTunnelFromX);
                out.push_back(s);
            }
    return out;
}

// A point of the stretch: `along` it, `lateral` off its centre line towards +z
// (east-west streets) or +x (north-south ones).
Vector3 pointOn(const Stretch& s, float along, float lateral, float y = 0.0f) {
    return s.alongX ? Vector3(along, y, s.line + lateral) : Vector3(s.line + lateral, y, along);
}

// The lane offset on the right-hand side of a car driving the stretch in
// sense d (+1 towards +x or +z).
float rightOf(const Stretch& s, int d, float offset) { return s.alongX ? -d * offset : d * offset; }

// Degrees about y for Quaternion::euler: 0 looks along +z, 90 along +x.
float headingOf(const Stretch& s, int d) {
    if (s.alongX) return d > 0 ? 90.0f : 270.0f;
    return d > 0 ? 0.0f : 180.0f;
}

// Along the stretch at `fraction` of its paved length, counted in sense d.
float alongAt(const Stretch& s, int d, float fraction) {
    // For a stretch from 20 to 120 a fraction of 0.62 gives 82 in sense +1 and 58 in sense -1, the
    // same distance into the drive either way.
    return d > 0 ? s.from + (s.to - s.from) * fraction : s.to - (s.to - s.from) * fraction;
}

// Ignores height, and allows 1 m beyond either end of the paved part.
bool contains(const Stretch& s, Vector3 p) {
    const float along = s.alongX ? p.x : p.z, across = s.alongX ? p.z : p.x;
    return std::fabs(across - s.line) < city_layout::kStreetHalf && along > s.from - 1.0f && along < s.to + 1.0f;
}

// The road surface under (x, z): the lowest upward-facing "Road" surface, so
// a tunnel's roof or a deck overhead is passed by.
bool roadSurface(float x, float z, Vector3& point, Vector3& normal) {
    // The ray runs from y = 40 down to y = -20 and collects each hit on the way. Triggers are
    // ignored, so pads and cones already laid don't get in the way. On false, `point` and `normal`
    // are left as they were; x and z are passed by value, so a caller may hand in the same vector
    // as `point`.
    const std::vector<RaycastHit> hits =
        Physics::raycastAll({x, 40.0f, z}, Vector3::down, 60.0f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    bool found = false;
    for (const RaycastHit& h : hits) {
        // A normal.y of 0.7 is a slope of about 45 degrees; steeper faces, such as walls, are no
        // place to put things.
        if (!h.collider || h.collider->tag() != "Road" || h.normal.y < 0.7f) continue;
        if (!found || h.point.y < point.y) {
            point = h.point;
            normal = h.normal;
            found = true;
        }
    }
    return found;
}

// What the ground is at (x, z) under whatever stands there, for fences and trees.
float groundHeight(float x, float z) {
    // Looks from y = 5 down to y = -5 and takes the first solid hit. Fences and trees have trigger
    // boxes, so those placed earlier are not mistaken for ground. Without a hit the city's ground
    // level is used.
    RaycastHit hit;
    if (Physics::raycast({x, 5.0f, z}, Vector3::down, &hit, 10.0f, Physics::kDefaultRaycastLayers,
                         QueryTriggerInteraction::Ignore))
        return hit.point.y;
    return city_layout::kGroundY;
}

// Level on the surface, turned to the heading.
Quaternion onSurface(Vector3 normal, float heading) {
    // The right-hand factor applies first: the heading about the upright axis, then the tilt onto
    // the surface. The other way round, the turn would be about the world's y and the object would
    // leave the slope.
    return Quaternion::fromToRotation(Vector3::up, normal) * Quaternion::euler(0, heading, 0);
}

// --- the builder ----------------------------------------------------------------------------------

class Builder {
public:
    Builder(uint32_t seed, Transform* root) : random_(seed), root_(root) {}

    // The target is made before the pads, because aimed pads keep a pointer to it.
    void launchPads() {
        GameObject* target = GameObject::create("lake_jump_target", root_);
        target->transform()->setPosition(kLakeTarget);
        // The author's marker; it takes its looks away when the game starts.
        target->addComponent<MeshFilter>()->setSharedMesh(Primitives::sphere(1.0f));
        target->addComponent<MeshRenderer>()->setSharedMaterial(looks_.ring);
        target->addComponent<HideMesh>();

        // A slab 0.1 m thick centred at y = -0.03, so its top is at 0.02, the height aimed pads
        // are set to below.
        GameObject* apron = meshObject("lake_jump_apron", root_,
                                       world_meshes::box({kApronToX - kApronFromX, 0.1f, 2 * kApronHalfWidth}),
                                       {looks_.apron}, {(kApronFromX + kApronToX) * 0.5f, -0.03f, kLakeJump.z});
        // roadSurface() accepts only colliders with this tag.
        apron->setTag("Road");
        apron->addComponent<BoxCollider>()->setSize({kApronToX - kApronFromX, 0.1f, 2 * kApronHalfWidth});

        for (const LaunchPad& pad : kLaunchPads) {
            Vector3 at = pad.at, normal = Vector3::up;
            // If no road is found, the pad stays at the height given in the table.
            if (!pad.aimed) roadSurface(at.x, at.z, at, normal);
            else at.y = 0.02f;
            // The pitch must be the kPadPitch the wedge mesh was built with, or its underside
            // would no longer be level.
            GameObject* go = meshObject(pad.name, root_, looks_.wedgeMesh, {looks_.wedgeTop, looks_.wedgeSide}, at,
                                        Quaternion::euler(-kPadPitch, pad.heading, 0));
            // In the tilted frame: from z = 0 to the end of the ramp, and from 0.1 m below its
            // face to 1.3 m above.
            trigger(go, {0, 0.6f, kPadLength * 0.5f}, {kPadWidth, 1.4f, kPadLength});
            auto* flipper = go->addComponent<CFlipper>();
            flipper->forcedExitSpeed = pad.speed;
            flipper->fixVehiclePosition = pad.fixVehiclePosition;
            if (pad.aimed) flipper->targetObject = target;
            ++counts.launchPads;
        }
    }

    void portals() {
        for (const PortalPair& pair : kPortals) {
            // The exit comes first, since the entry's target points to it. It stands exactly where
            // the table says, while the entry is dropped onto the road.
            CPortal* exit = portal(std::string(pair.name) + "_out", pair.exit, pair.exitHeading, false);
            exit->forcedExitSpeed = pair.forcedExitSpeed;
            exit->minimum_forcedExitSpeed = pair.minimumExitSpeed;
            exit->boostTime = pair.boostTime;
            Vector3 start = pair.start, normal;
            roadSurface(start.x, start.z, start, normal);
            CPortal* entry = portal(std::string(pair.name) + "_in", start, pair.startHeading, true);
            // The entry alone gets a trigger, reaching from the ground to 5 m; the exit has none.
            trigger(entry->gameObject(), {0, 2.5f, 0}, {2 * kRingRadius - 1.0f, 5.0f, 1.5f});
            entry->target = exit;
            // Counts pairs, not portals.
            ++counts.portals;
        }
    }

    void networkCoins() {
        Vector3 centre = kCoinJunction, normal;
        roadSurface(centre.x, centre.z, centre, normal);
        for (int i = 0; i < kNetworkCoins; ++i) {
            const float angle = 360.0f * static_cast<float>(i) / kNetworkCoins;
            const Quaternion facing = Quaternion::euler(0, angle, 0);
            // A circle round the junction: the first coin stands at +z of the centre, and later
            // ones turn towards +x. As the coin's faces look along its z axis, each coin faces the
            // centre.
            const Vector3 at = centre + facing * Vector3(0, 0, kCoinCircle) + Vector3(0, kCoinHeight, 0);
            GameObject* go = meshObject("network_coin_" + std::to_string(i), root_, looks_.coinMesh,
                                        {looks_.coinFace, looks_.coinRim}, at, facing);
            auto* coin = go->addComponent<CNetworkCoin>();
            // Unique within the circle, from 0 to kNetworkCoins - 1.
            coin->networkID = i;
            coin->m_spins = true;
            ++counts.networkCoins;
        }
    }

    void edgeWalls() {
        for (const EdgeWall& wall : kEdgeWalls) {
            GameObject* go = GameObject::create(wall.name, root_);
            go->transform()->setPosition(wall.at);
            auto* box = go->addComponent<BoxCollider>();
            // A wall that matches x is thin in x and runs along z; the others are the reverse.
            // Exactly one of matchX and matchZ is set below.
            box->setSize(wall.matchX ? Vector3(kWallThickness, kWallHeight, kWallLength)
                                     : Vector3(kWallLength, kWallHeight, kWallThickness));
            auto* body = go->addComponent<Rigidbody>();
            body->setIsKinematic(true);
            body->setUseGravity(false);
            auto* side = go->addComponent<SidePortal>();
            side->matchX = wall.matchX;
            side->matchZ = !wall.matchX;
            side->offsetVector = Vector3::zero;
            ++counts.edgeWalls;
        }
        // The lake is looked up by name, so the city has to be built by now; if there is no such
        // object the step is skipped.
        if (GameObject* lake = GameObject::find("Lake")) lake->addComponent<WaterCollision>();
    }

    // Walks all stretches once. Even ones get a boost pad in each sense, special or not; odd ones
    // that are free of specials, launch pads and portals become candidates for cones. Every
    // stretch gets its fence line. The fences draw random numbers before the cones are dealt out,
    // so changing the fences also moves the cones for the same seed.
    void alongTheStreets() {
        const std::vector<Stretch> all = stretches();
        // Points into `all`, which must stay unchanged until the cones are laid.
        std::vector<const Stretch*> coneCandidates;
        for (const Stretch& s : all) {
            if (s.index % 2 == 0) {
                for (int d : {1, -1}) boostPad(s, d);
            } else if (!s.special && !holdsPadOrPortal(s)) {
                coneCandidates.push_back(&s);
            }
            fenceLine(s);
        }
        // A seeded shuffle: 8 stretches for fuel cones, 4 more for road cones.
        for (size_t i = coneCandidates.size(); i > 1; --i)
            std::swap(coneCandidates[i - 1], coneCandidates[static_cast<size_t>(random_.range(0, static_cast<int>(i)))]);
        // Both loops share this cursor, so no stretch gets fuel cones and road cones together.
        // With too few candidates the fuel cones are served first and the rest goes without.
        size_t next = 0;
        for (int i = 0; i < kFuelConeStretches && next < coneCandidates.size(); ++i) fuelCones(*coneCandidates[next++]);
        for (int i = 0; i < kQuickConeRows && next < coneCandidates.size(); ++i) quickCones(*coneCandidates[next++]);
        lakeRing();
    }

    // Running totals of what was actually placed. They also number the objects' names, so names
    // stay consecutive when a spot is skipped.
    Counts counts;

private:
    // Builds what both ends of a pair share: an empty root on the ground carrying the heading and
    // the CPortal, with ring and disc as children at kRingCentreHeight. Trigger and exit values
    // are left to portals().
    CPortal* portal(const std::string& name, Vector3 at, float heading, bool isStart) {
        GameObject* go = GameObject::create(name, root_);
        go->transform()->setPositionAndRotation(at, Quaternion::euler(0, heading, 0));
        meshObject("ring", go->transform(), looks_.ringMesh, {looks_.ring}, Vector3::zero)
            ->transform()
            ->setLocalPosition({0, kRingCentreHeight, 0});
        GameObject* disc = meshObject("disc", go->transform(), looks_.discMesh, {looks_.discA, looks_.discB}, Vector3::zero);
        disc->transform()->setLocalPosition({0, kRingCentreHeight, 0});
        disc->transform()->setLocalRotation(Quaternion::identity());
        // About the disc's own z, the axis it faces along, so the alternating sectors turn like a
        // wheel.
        disc->addComponent<RotateMe>()->spinnyVec = {0, 0, 60.0f};
        auto* portal = go->addComponent<CPortal>();
        portal->isStart = isStart;
        return portal;
    }

    // For a portal pair, either end rules the stretch out.
    bool holdsPadOrPortal(const Stretch& s) const {
        for (const LaunchPad& pad : kLaunchPads)
            if (contains(s, pad.at)) return true;
        for (const PortalPair& pair : kPortals)
            if (contains(s, pair.start) || contains(s, pair.exit)) return true;
        return false;
    }

    void boostPad(const Stretch& s, int d) {
        Vector3 at = pointOn(s, alongAt(s, d, kBoostPadAlong), rightOf(s, d, kInnerLane)), normal = Vector3::up;
        // A missing road costs just this pad: it is logged and neither placed nor counted.
        if (!roadSurface(at.x, at.z, at, normal)) {
            Log::log("World objects: no road under the boost pad at " + std::to_string(at.x) + ", " + std::to_string(at.z));
            return;
        }
        GameObject* go = meshObject("boost_pad_" + std::to_string(counts.boostPads), root_, looks_.plateMesh,
                                    {looks_.plate, looks_.chevron}, at, onSurface(normal, headingOf(s, d)));
        // From the plate up to 1.5 m, over its full area.
        trigger(go, {0, 0.75f, 0}, {kBoostPadWidth, 1.5f, kBoostPadLength});
        go->addComponent<CGroundBoost>();
        ++counts.boostPads;
    }

    void fuelCones(const Stretch& s) {
        // Draws the side of the street, by driving sense; one draw per row, whether or not its
        // cones find road.
        const int d = random_.value() < 0.5f ? 1 : -1;
        const float middle = alongAt(s, d, 0.62f);
        for (int i = 0; i < kFuelConesPerRow; ++i) {
            // i - 1 puts the second cone at the middle, its neighbours 5 m before and after. On a
            // stretch from 0 to 100 in sense +1 the first three stand at 57, 62 and 67; in sense
            // -1 at 43, 38 and 33.
            Vector3 at = pointOn(s, middle + static_cast<float>(d * (i - 1)) * 5.0f, rightOf(s, d, kInnerLane)), normal;
            if (!roadSurface(at.x, at.z, at, normal)) continue;
            at.y += kFuelConeHeight;
            GameObject* go = meshObject("fuel_cone_" + std::to_string(counts.fuelCones), root_, looks_.coneMesh,
                                        {looks_.fuel, looks_.band}, at, Quaternion::euler(0, headingOf(s, d), 0));
            // Much larger than the cone, so driving close by is enough to touch it.
            trigger(go, {0, 0.2f, 0}, {1.6f, 1.6f, 1.6f});
            // The same component as on a boost pad, told apart by isCone.
            auto* cone = go->addComponent<CGroundBoost>();
            cone->isCone = true;
            cone->m_spins = true;
            ++counts.fuelCones;
        }
    }

    // A taper of cones from the kerb to the lane line, closing the outer lane.
    void quickCones(const Stretch& s) {
        const int d = random_.value() < 0.5f ? 1 : -1;
        const float first = alongAt(s, d, 0.22f);
        const float kerb = city_layout::kCarriageHalf - 0.35f, laneLine = city_layout::kCentreWidth + city_layout::kLaneWidth + 0.15f;
        for (int k = 0; k < kQuickConesPerRow; ++k) {
            // Even steps from the kerb at k = 0 to the lane line at the last cone. The divisor
            // means a row needs at least two cones.
            const float lateral = kerb - (kerb - laneLine) * static_cast<float>(k) / (kQuickConesPerRow - 1);
            // Each cone is 2.2 m further on in the driving sense, so the lane narrows ahead of the
            // driver.
            Vector3 at = pointOn(s, first + static_cast<float>(d * k) * 2.2f, rightOf(s, d, lateral)), normal;
            if (!roadSurface(at.x, at.z, at, normal)) continue;
            GameObject* go = meshObject("road_cone_" + std::to_string(counts.quickCones), root_, looks_.coneMesh,
                                        {looks_.cone, looks_.band}, at);
            // Reaches from the road to 0.9 m, a little above the 0.75 m cone.
            trigger(go, {0, 0.45f, 0}, {0.6f, 0.9f, 0.6f});
            go->addComponent<QuickCone>();
            ++counts.quickCones;
        }
    }

    // --- fences and trees ---------------------------------------------------------------------------

    // Along-street intervals of the stretch where fences may stand: clear of
    // junctions by 25 m, off the bends, ramps, deck and tunnel.
    std::vector<std::pair<float, float>> verge(const Stretch& s) const {
        using namespace city_layout;
        const float margin = kJunctionClearance;
        float a = s.from + margin, b = s.to - margin;
        // A corner stretch starts where its bend ends: no junction to keep clear of.
        for (float g : kGrid) {
            // Finds corner ends by their trimmed value, a grid line plus or minus the bend radius;
            // the tolerance absorbs float rounding. There 5 m replaces the junction margin.
            if (std::fabs(s.from - (g + kBendRadius)) < 0.01f) a = s.from + 5.0f;
            if (std::fabs(s.to - (g - kBendRadius)) < 0.01f) b = s.to - 5.0f;
        }
        std::vector<std::pair<float, float>> pieces = {{a, b}};
        // Takes lo to hi out of every piece, splitting one if need be: 0 to 100 cut by 40 to 60
        // leaves 0 to 40 and 60 to 100, while a cut by 90 to 120 leaves 0 to 90. The result is
        // gathered apart, as `pieces` is being read in the loop.
        auto cut = [&](float lo, float hi) {
            std::vector<std::pair<float, float>> out;
            for (auto [p0, p1] : pieces) {
                if (hi <= p0 || lo >= p1) {
                    out.push_back({p0, p1});
                    continue;
                }
                if (p0 < lo) out.push_back({p0, lo});
                if (hi < p1) out.push_back({hi, p1});
            }
            pieces = std::move(out);
        };
        // The street over the crossing loses 170 m each way for its ramps, the one beneath 20 m,
        // and the tunnel street the tunnel plus 10 m at each mouth.
        if (!s.alongX && s.line == kOverpassX) cut(kOverpassCrossZ - 170.0f, kOverpassCrossZ + 170.0f);
        if (s.alongX && s.line == kOverpassCrossZ) cut(kOverpassX - 20.0f, kOverpassX + 20.0f);
        if (s.alongX && s.line == kTunnelZ) cut(kTunnelFromX - 10.0f, kTunnelToX + 10.0f);
        // Drops pieces too short for the smallest run. This also removes a reversed interval, left
        // when the margins are longer than the stretch, because its length is negative.
        std::erase_if(pieces, [](const auto& p) { return p.second - p.first < kPicketLength * kRunMin; });
        return pieces;
    }

    // Edges included, height ignored.
    bool cleared(Vector3 p) const {
        for (const Clearing& c : kClearings)
            if (p.x >= c.minX && p.x <= c.maxX && p.z >= c.minZ && p.z <= c.maxZ) return true;
        return false;
    }

    // In a clearing nothing is placed or counted, and the caller moves on as if it had been, so a
    // run simply shows a gap there.
    void picket(Vector3 at, float yaw) {
        if (cleared(at)) return;
        at.y = groundHeight(at.x, at.z);
        GameObject* go = meshObject("fence_" + std::to_string(counts.fences), root_, looks_.picketMesh, {looks_.fence}, at,
                                    Quaternion::euler(0, yaw, 0));
        // The box covers y = 0.2 to 1.1 and is 0.2 m shorter than the picket, which keeps
        // neighbours' boxes apart.
        breakable(go, {0, 0.65f, 0}, {kPicketLength - 0.2f, 0.9f, 0.25f}, 40.0f, false);
        ++counts.fences;
    }

    void tree(Vector3 at) {
        if (cleared(at)) return;
        at.y = groundHeight(at.x, at.z);
        // The yaw is drawn only for trees that are placed, so a changed clearing shifts the random
        // numbers that follow.
        GameObject* go = meshObject("tree_" + std::to_string(counts.trees), root_, looks_.treeMesh, {looks_.trunk, looks_.crown},
                                    at, Quaternion::euler(0, random_.range(0.0f, 360.0f), 0));
        // The collider is the trunk's: cars brush through the crown.
        breakable(go, {0, 1.2f, 0}, {0.45f, 2.0f, 0.45f}, 120.0f, true);
        ++counts.trees;
    }

    // The state of a standing fence or tree: a trigger, so cars are not stopped by it, on a
    // kinematic body, so it neither falls nor is pushed. The mass has no effect until the body is
    // made dynamic.
    static void breakable(GameObject* go, Vector3 centre, Vector3 size, float mass, bool isTree) {
        // Lifted off the ground, so a standing fence never touches the road.
        auto* box = go->addComponent<BoxCollider>();
        box->setCenter(centre);
        box->setSize(size);
        box->setIsTrigger(true);
        auto* body = go->addComponent<Rigidbody>();
        body->setMass(mass);
        body->setIsKinematic(true);
        go->addComponent<FenceCollider>()->isTree = isTree;
    }

    // Runs of 4 to 10 pickets with 1 to 3 trees between them, 10 to 14 m
    // apart, on one verge of the stretch (the sides alternate from one
    // stretch to the next).
    void fenceLine(const Stretch& s) {
        // Even stretches get the fence on the -z or -x side, odd ones on the +z or +x side.
        const float side = (s.index % 2 == 0) ? -1.0f : 1.0f;
        // The picket mesh runs along x, so north-south streets need a quarter turn.
        const float yaw = s.alongX ? 0.0f : 90.0f;
        for (auto [p0, p1] : verge(s)) {
            // x is the running position along the street: everything below is laid at x and then
            // moves it on.
            float x = p0 + random_.range(0.0f, 6.0f);
            while (true) {
                // Draws a length, then shortens it until it fits. With 5.2 m pickets, 30 m left
                // and a draw of 9, the run becomes 5 (26 m). With 20 m left only 3 would fit,
                // fewer than kRunMin of 4, and the piece is finished.
                int n = random_.range(kRunMin, kRunMax + 1);
                while (n >= kRunMin && x + static_cast<float>(n) * kPicketLength > p1) --n;
                if (n < kRunMin) break;
                for (int i = 0; i < n; ++i)
                    picket(pointOn(s, x + (static_cast<float>(i) + 0.5f) * kPicketLength, side * kFenceOffset), yaw);
                x += static_cast<float>(n) * kPicketLength;
                const int trees = random_.range(kTreesMin, kTreesMax + 1);
                for (int t = 0; t < trees; ++t) {
                    x += random_.range(kTreeSpacingMin, kTreeSpacingMax);
                    // Leaves just the tree loop; x is past the end by then, so the next run finds
                    // no room and the outer loop stops too.
                    if (x > p1) break;
                    tree(pointOn(s, x, side * kFenceOffset));
                }
                x += random_.range(kTreeSpacingMin, kTreeSpacingMax);
            }
        }
    }

    // A fence ring round the lake, open where the lake jump throws cars over it.
    void lakeRing() {
        using namespace city_layout;
        const float x0 = kLakeMinX - kLakeFenceGap, x1 = kLakeMaxX + kLakeFenceGap;
        const float z0 = kLakeMinZ - kLakeFenceGap, z1 = kLakeMaxZ + kLakeFenceGap;
        // Lays as many whole pickets as fit and splits the rest evenly between the two ends: 100 m
        // with 5.2 m pickets takes 19 (98.8 m) and leaves 0.6 m at each corner.
        auto side = [&](Vector3 from, Vector3 to, float yaw, bool westSide) {
            const float length = (to - from).magnitude();
            const int n = static_cast<int>(length / kPicketLength);
            const float lead = (length - static_cast<float>(n) * kPicketLength) * 0.5f;
            const Vector3 dir = (to - from).normalized();
            for (int i = 0; i < n; ++i) {
                const Vector3 at = from + dir * (lead + (static_cast<float>(i) + 0.5f) * kPicketLength);
                // Measured from the picket's centre, so the extra half length keeps its end out of
                // the opening as well.
                if (westSide && std::fabs(at.z - kLakeJump.z) < kLakeJumpOpening + kPicketLength * 0.5f) continue;
                picket(at, yaw);
            }
        };
        side({x0, 0, z0}, {x1, 0, z0}, 0.0f, false);
        side({x0, 0, z1}, {x1, 0, z1}, 0.0f, false);
        side({x0, 0, z0}, {x0, 0, z1}, 90.0f, true);
        side({x1, 0, z0}, {x1, 0, z1}, 90.0f, false);
    }

    // One stream for all random choices, so the same seed and tables give the same layout as long
    // as the order of draws is kept.
    RandomStream random_;
    // Parent of the placed objects; belongs to the scene, not to this class.
    Transform* root_;
    Looks looks_;
};

// --- effect templates ------------------------------------------------------------------------------

GameObject* puffTemplate(const std::string& name, Color color) {
    GameObject* go = Primitives::create(PrimitiveType::Sphere, name);
    go->getComponent<MeshRenderer>()->setSharedMaterial(content_materials::named("world_puff", color, "Transparent"));
    // 1 m across; springs from a fifth of that to 1.1 m.
    auto* puff = go->addComponent<Puff>();
    puff->m_startScale = 20.0f;
    puff->m_targetScale = 110.0f;
    return go;
}

}  // namespace

// Launch pads, portals, coins and walls come from the tables and draw no random numbers; the
// streets do. Needs the city's colliders in place, because heights are found by raycast. The
// totals are returned by value, as the Builder ends with this call.
Counts placeWorldObjects(uint32_t seed) {
    GameObject* root = GameObject::create("WorldObjects");
    GameObject::create("CObjectManager", root->transform())->addComponent<CObjectManager>();
    // Decorrelated from the city's own stream, which laid out the buildings.
    Builder builder(seed ^ 0x5eed0b1eu, root->transform());
    builder.launchPads();
    builder.portals();
    builder.networkCoins();
    builder.edgeWalls();
    builder.alongTheStreets();
    const Counts& c = builder.counts;
    Log::log("World objects: " + std::to_string(c.fences) + " fences and " + std::to_string(c.trees) + " trees (" +
             std::to_string(c.fences + c.trees) + "), " + std::to_string(c.boostPads) + " boost pads, " +
             std::to_string(c.fuelCones) + " fuel cones, " + std::to_string(c.quickCones) + " road cones, " +
             std::to_string(c.launchPads) + " launch pads, " + std::to_string(c.portals) + " portal pairs, " +
             std::to_string(c.networkCoins) + " coins");
    return c;
}

// Uses the city's default seed, so the standard scene gets the same objects on each build.
void buildWorldObjects() { placeWorldObjects(CityOptions{}.seed); }

// Registers functions under names; the objects are made when such a function runs, not here.
void registerWorldTemplates() {
    Resources::registerTemplate("puff_spin_wide", [] {
        GameObject* go = GameObject::create("puff_spin_wide");
        GameObject* look = Primitives::create(PrimitiveType::Sphere, "look");
        // Without keeping the world position, so the look sits exactly on its parent.
        look->transform()->setParent(go->transform(), false);
        // The flattening is on the child, as Puff works on the parent: a change of the parent's
        // scale keeps these proportions.
        look->transform()->setLocalScale({3.0f, 0.5f, 3.0f});
        look->getComponent<MeshRenderer>()->setSharedMaterial(content_materials::named("world_puff_wide", Color(0.85f, 0.85f, 0.85f, 0.7f), "Transparent"));
        auto* puff = go->addComponent<Puff>();
        puff->m_startScale = 20.0f;
        puff->m_targetScale = 100.0f;
        puff->m_isSpinner = true;
        return go;
    });
    Resources::registerTemplate("car_source", [] {
        GameObject* go = GameObject::create("car_source");
        // A solid box of the same size as the mesh below, not a trigger, so the piece can bounce
        // and come to rest.
        go->addComponent<BoxCollider>()->setSize({0.9f, 0.35f, 1.1f});
        go->addComponent<Rigidbody>()->setMass(25.0f);
        GameObject* look = GameObject::create("look", go->transform());
        look->addComponent<MeshFilter>()->setSharedMesh(world_meshes::box({0.9f, 0.35f, 1.1f}));
        auto* renderer = look->addComponent<MeshRenderer>();
        renderer->setSharedMaterial(content_materials::named("world_debris", Color(0.5f, 0.5f, 0.55f, 1)));
        // Debris flies at its own size; it only waits out its time.
        auto* puff = go->addComponent<Puff>();
        puff->m_doesScale = false;
        puff->m_startScale = puff->m_targetScale = 100.0f;
        puff->m_puffTime = 6.0f;
        // The renderer is on the child, so Puff is given it directly.
        puff->subObjectRenderer = renderer;
        go->addComponent<NotInGarage>();
        return go;
    });
}

// Makes a new object on each call, chosen by exact name; an unknown name gives null, which the
// caller has to expect.
GameObject* makePoolTemplate(const std::string& name) {
    if (name == "puff_source") return puffTemplate(name, Color(0.82f, 0.82f, 0.82f, 0.8f));
    if (name == "puff_source_red") return puffTemplate(name, Color(0.95f, 0.3f, 0.2f, 0.8f));
    if (name == "cone_source") {
        GameObject* go = GameObject::create(name);
        // The same size, material names and colours as the standing road cones in Looks. Change
        // both together, or a cone will alter its looks when this one takes its place.
        go->addComponent<MeshFilter>()->setSharedMesh(world_meshes::roadCone(0.75f, 0.22f));
        go->addComponent<MeshRenderer>()->setSharedMaterials(
            {content_materials::named("world_cone", Color(1.0f, 0.42f, 0.05f, 1)), content_materials::named("world_cone_band", Color(0.96f, 0.96f, 0.96f, 1))});
        go->addComponent<FlyingCone>();
        return go;
    }
    return nullptr;
}

}  // namespace world_objects
