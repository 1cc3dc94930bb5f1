/*
 * Turns a table of vehicle figures into named templates and fills the vehicle list from them.
 * Registration ties a builder to each name: the player's cars and bikes, the opponents' cars in
 * other paint, the car HUD and the boost, wheel and wind trails. Cars share one builder, which
 * sets up physics, wheels and controller first and then adds the extras of the body kind. A row's
 * position is its catalogue id, and the name list, the paints and the filled list keep that order.
 * Filling loads templates by name, so registration comes first.
 */
#include "content/src/vehicles/vehicle_catalogue.h"

#include <memory>

#include "content/src/hud/race_boards.h"
#include "content/src/vehicles/bike_template.h"
#include "content/src/vehicles/car_meshes.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/lens_flare.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "vehicles/car_main.h"
#include "vehicles/monitor_joint.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/police_sirens.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/vehicle_damage.h"
#include "vehicles/vehicle_manager.h"
#include "vehicles/vehicle_nitro.h"
#include "vehicles/vehicle_trails.h"
#include "vehicles/scene_cameras.h"
#include "vehicles/wheel_skidmarks.h"
#include "world/object_hide.h"

using namespace engine;
using UNLOCKTYPE = Motorcycle_Controller::UNLOCKTYPE;

namespace vehicle_catalogue {

namespace {

// The kind picks the body mesh and the extras that buildCar adds, and sends bikes to builders of
// their own. Kinds without a case in bodyMesh, such as Rally and Trainer, get the plain car body.
enum class Body { Hatchback, Roadster, Pickup, PoliceSedan, Muscle, Van, Rally, Hover, Trainer, Bike };

// One catalogue vehicle. Handling: mass, drive force per wheel (all four
// driven), top speed and tyre grip (the vehicle component's friction
// multiplier); shape: wheelbase, track, body length and width, roof height.
struct CarRow {
    // Also the template name of the player's version. An opponent has another template name but
    // carries the id of the car it is built from.
    const char* carId;
    Body body;
    UNLOCKTYPE unlock;
    // Read together with `unlock`, which decides what is counted: 5000 goes with DISTANCE, 3 with
    // STARS. The ALWAYS and REWARD rows leave it at 0.
    int unlockValue;
    float mass;        // kg
    // Zero in the bike rows, as are top speed, grip and track; neither bike builder reads them.
    float driveForce;  // N per wheel
    float topSpeed;    // m/s
    float grip;
    float wheelbase, track, length, width, roof;  // m
    float wheelRadius;                            // m
    Color paint;
};

// The player's vehicles, by catalogue id: stored in the player's progress,
// so never reorder; new vehicles go at the end (the trainer is last because
// the first race drives it).
const CarRow kVehicles[] = {
    {"car_1", Body::Hatchback, UNLOCKTYPE::ALWAYS, 0, 1100, 1900, 30, 1.00f, 2.5f, 1.55f, 3.9f, 1.75f, 1.5f, 0.33f,
     Color(0.85f, 0.2f, 0.15f, 1)},
    {"car_2", Body::Roadster, UNLOCKTYPE::DISTANCE, 5000, 1000, 2100, 34, 1.05f, 2.4f, 1.55f, 4.0f, 1.75f, 1.1f, 0.33f,
     Color(0.95f, 0.75f, 0.1f, 1)},
    {"car_3", Body::Pickup, UNLOCKTYPE::NOS, 25, 1600, 2500, 29, 0.95f, 3.1f, 1.7f, 5.0f, 1.95f, 1.85f, 0.4f,
     Color(0.2f, 0.45f, 0.25f, 1)},
    {"car_4", Body::PoliceSedan, UNLOCKTYPE::STARS, 3, 1400, 2400, 35, 1.00f, 2.8f, 1.6f, 4.6f, 1.85f, 1.5f, 0.35f,
     Color(0.08f, 0.1f, 0.2f, 1)},
    {"car_5", Body::Muscle, UNLOCKTYPE::MONEY, 15000, 1450, 2800, 38, 0.90f, 2.8f, 1.65f, 4.7f, 1.9f, 1.3f, 0.36f,
     Color(0.6f, 0.05f, 0.1f, 1)},
    {"car_6", Body::Van, UNLOCKTYPE::NOSBLUE, 10, 1800, 2500, 27, 0.90f, 3.0f, 1.7f, 4.9f, 1.95f, 2.3f, 0.37f,
     Color(0.85f, 0.85f, 0.88f, 1)},
    {"car_7", Body::Rally, UNLOCKTYPE::NOSRED, 5, 1150, 2400, 33, 1.15f, 2.5f, 1.6f, 4.1f, 1.8f, 1.45f, 0.35f,
     Color(0.1f, 0.35f, 0.85f, 1)},
    {"car_8", Body::Hover, UNLOCKTYPE::NOSBLACK, 3, 1000, 2200, 36, 1.00f, 2.7f, 1.6f, 4.4f, 1.85f, 1.3f, 0.3f,
     Color(0.6f, 0.2f, 0.8f, 1)},
    {"bike_1", Body::Bike, UNLOCKTYPE::ALWAYS, 0, bike_template::kMass, 0, 0, 0, bike_template::kWheelbase, 0, 2.1f, 0.6f,
     1.1f, bike_template::kWheelRadius,
     Color(0.9f, 0.45f, 0.1f, 1)},
    {"bike_2", Body::Bike, UNLOCKTYPE::NOSGREEN, 5, 200, 0, 0, 0, 1.4f, 0, 2.1f, 0.6f, 1.1f, 0.32f,
     Color(0.15f, 0.8f, 0.3f, 1)},
    {"car_9", Body::Trainer, UNLOCKTYPE::REWARD, 0, 1100, 1700, 26, 1.05f, 2.5f, 1.55f, 3.9f, 1.75f, 1.5f, 0.33f,
     Color(0.95f, 0.95f, 0.95f, 1)},
};

// The catalogue id of the basic motorbike; the other bike is still a shape.
constexpr int kBasicBike = 8;

// The race opponents: the first five cars in race paint.
struct OpponentRow {
    // An index into kVehicles, so moving rows there would silently change which car an opponent
    // drives.
    int vehicle;  // catalogue id of the car it is built as
    Color paint;
};
// The position in this list gives the opponent its name: entry 0 becomes "opponent_car_1".
const OpponentRow kOpponents[] = {
    {0, Color(0.1f, 0.75f, 0.85f, 1)}, {1, Color(0.95f, 0.35f, 0.7f, 1)}, {2, Color(0.9f, 0.55f, 0.05f, 1)},
    {3, Color(0.95f, 0.95f, 0.2f, 1)}, {4, Color(0.3f, 0.9f, 0.3f, 1)},
};

// The police light bar: red and blue flares in turn across the roof.
constexpr int kSirenLights = 6;
// The van's chase camera sits further back and higher.
constexpr float kVanChaseDistance = 9.0f, kVanChaseHeight = 2.2f, kVanLookHeight = 1.8f;

// Registration and the name list both go through here, so a template is always looked up by the
// name it was registered under.
std::string templateName(const CarRow& row) { return row.carId; }
// "car_" in the name: the race takedown rule knows a car by it.
std::string opponentName(int i) { return "opponent_car_" + std::to_string(i + 1); }

// Makes a new material each time. Parts that should share one are handed the same pointer, as the
// four wheels are with their rubber.
MaterialPtr colour(Color c, const char* shader = "Standard") {
    auto m = std::make_shared<Material>(shader);
    m->setColor(c);
    return m;
}

// Position and scale are local to the parent, and children of the new object inherit the scale.
// Anything that must keep its proportions is therefore hung on an unscaled object or has its
// offset worked out in scaled units.
GameObject* meshObject(const std::string& name, Transform* parent, MeshPtr mesh, const MaterialPtr& material,
                       Vector3 at = Vector3::zero, Vector3 scale = Vector3::one) {
    GameObject* o = GameObject::create(name, parent);
    o->transform()->setLocalPosition(at);
    o->transform()->setLocalScale(scale);
    o->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    o->addComponent<MeshRenderer>()->setSharedMaterial(material);
    return o;
}

// Width, length and roof come from the row, while the heights of the underside and the belt line
// are fixed here per kind. Hover has its underside at 0.55 instead of 0.45, which leaves more room
// for the pads.
MeshPtr bodyMesh(const CarRow& row) {
    // `belt` serves only the van and the default body; the other cases pass their own belt line.
    const float bottom = 0.45f, belt = row.body == Body::Van ? 1.25f : 1.0f;
    switch (row.body) {
        case Body::Roadster: return car_meshes::coupe(row.width, row.length, bottom, 0.9f, row.roof);
        case Body::Muscle: return car_meshes::coupe(row.width, row.length, bottom, 0.95f, row.roof);
        case Body::Hover: return car_meshes::coupe(row.width, row.length, 0.55f, 0.95f, row.roof);
        case Body::Pickup: return car_meshes::cabAndBed(row.width, row.length, bottom, 1.1f, row.roof);
        case Body::Van: return car_meshes::van(row.width, row.length, bottom, belt, row.roof);
        default: return car_meshes::body(row.width, row.length, bottom, belt, row.roof);
    }
}

// A part that breaks off in a hard race hit and comes back on a restore.
GameObject* breakablePart(const std::string& name, Transform* car, Vector3 at, Vector3 size, const MaterialPtr& m,
                          const AudioClipPtr& smash) {
    // A unit cube scaled to `size`, so `size` is the part's extent in metres, and children of the
    // part live in that squashed space.
    GameObject* part = meshObject(name, car, Primitives::cube(1.0f), m, at, size);
    part->addComponent<BoxCollider>();
    auto* sound = part->addComponent<AudioSource>();
    sound->setClip(smash);
    // Without this the smash sound would play as soon as the car appears.
    sound->setPlayOnAwake(false);
    part->addComponent<MonitorJoint>();
    return part;
}

void addBreakableParts(GameObject* car, const CarRow& row, const MaterialPtr& paint) {
    const AudioClipPtr smash = AudioClips::load("clips/smash");
    const float hl = row.length * 0.5f, hw = row.width * 0.5f;
    // One trim material serves both bumpers, and the mirrors take the car's own paint.
    const MaterialPtr trim = colour(Color(0.12f, 0.12f, 0.13f, 1));
    Transform* t = car->transform();
    breakablePart("Bumper_Front", t, {0, 0.55f, hl + 0.06f}, {row.width * 0.95f, 0.22f, 0.12f}, trim, smash);
    breakablePart("Bumper_Back", t, {0, 0.55f, -hl - 0.06f}, {row.width * 0.95f, 0.22f, 0.12f}, trim, smash);
    breakablePart("Mirror_Left", t, {-hw - 0.08f, 1.08f, hl * 0.3f}, {0.16f, 0.1f, 0.12f}, paint, smash);
    breakablePart("Mirror_Right", t, {hw + 0.08f, 1.08f, hl * 0.3f}, {0.16f, 0.1f, 0.12f}, paint, smash);
    // Tail lights: a red block with a flare that shines while braking or reversing.
    const MaterialPtr red = colour(Color(0.7f, 0.05f, 0.05f, 1));
    for (float side : {-1.0f, 1.0f}) {
        GameObject* light = breakablePart(side < 0 ? "TailLight_Left" : "TailLight_Right", t,
                                          {side * (hw - 0.25f), 0.85f, -hl - 0.02f}, {0.3f, 0.12f, 0.05f}, red, smash);
        GameObject* glow = GameObject::create("flare", light->transform());
        // The offset is scaled by the light's depth of 0.05: -0.6 becomes 0.03 m to the rear. The
        // block reaches only 0.025 back from its centre, so the flare sits just outside it and is
        // not buried.
        glow->transform()->setLocalPosition({0, 0, -0.6f});
        auto* flare = glow->addComponent<LensFlare>();
        flare->color = Color(1.0f, 0.1f, 0.05f, 1);
        flare->brightness = 0.6f;
    }
}

// Builds the bar, its flares and its siren sound, and hands the flares and the sound to the siren
// component on the bar. The heights are taken from the row's roof, so the bar follows a change of
// body height.
void addPoliceLightBar(GameObject* car, const CarRow& row) {
    GameObject* bar = meshObject("LightBar", car->transform(), Primitives::cube(1.0f), colour(Color(0.15f, 0.15f, 0.15f, 1)),
                                 {0, row.roof + 0.06f, -0.1f}, {1.2f, 0.12f, 0.3f});
    // The flares hang on a child with no scale, so they stay round.
    GameObject* lights = GameObject::create("SirenLights", car->transform());
    lights->transform()->setLocalPosition({0, row.roof + 0.2f, -0.1f});
    auto* sirens = bar->addComponent<policeSirens>();
    sirens->vehicleID = 1;
    // Set before the loop, because the lit flares copy their starting brightness from it.
    sirens->brightness = 0.8f;
    for (int i = 0; i < kSirenLights; ++i) {
        GameObject* light = GameObject::create("siren_" + std::to_string(i), lights->transform());
        // Six flares 0.2 m apart, from x = -0.5 to 0.5, which keeps them within the 1.2 m bar.
        light->transform()->setLocalPosition({-0.5f + 0.2f * static_cast<float>(i), 0, 0});
        auto* flare = light->addComponent<LensFlare>();
        flare->color = i % 2 == 0 ? Color(1, 0.1f, 0.1f, 1) : Color(0.15f, 0.3f, 1, 1);
        // Half of the flares start lit: 0 to 2 at 0.8 and 3 to 5 at zero. Colour goes by odd and
        // even instead, so both halves hold red and blue.
        flare->brightness = i < kSirenLights / 2 ? sirens->brightness : 0.0f;
        sirens->Sirens.emplace_back(flare);
    }
    auto* audio = bar->addComponent<AudioSource>();
    audio->setClip(AudioClips::load("clips/siren"));
    audio->setLoop(true);
    // The siren is loaded and looping but silent until something starts it.
    audio->setPlayOnAwake(false);
    audio->setSpatialBlend(1.0f);
    sirens->sirenAudio = audio;
}

// The pickup's rear axle follows the left rear wheel and faces the right one;
// its bed cover only keeps its collider on the player's truck.
void addPickupParts(GameObject* car, const CarRow& row, Transform* rearLeft, Transform* rearRight) {
    GameObject* axle = GameObject::create("RearAxle", car->transform());
    // The beam is `track` long and centred half a track along z, so it runs from the axle's origin
    // to z = track. With the origin at the left wheel and z pointing at the right one, it spans
    // the two. Centred on the origin it would stick out past the left wheel.
    meshObject("axle_beam", axle->transform(), Primitives::cube(1.0f), colour(Color(0.2f, 0.2f, 0.2f, 1)),
               {0, 0, row.track * 0.5f}, {0.09f, 0.09f, row.track});
    auto* follow = axle->addComponent<TruckAxle>();
    follow->positionTarget = rearLeft;
    follow->rotationTarget = rearRight;

    const float hl = row.length * 0.5f;
    // On the 5 m pickup, hl is 2.5: the cover is centred at z = -1.375 and 2.125 long, so it
    // reaches from about -0.31 to -2.44, just short of the tail. Its height of 1.17 clears the
    // belt line of 1.1.
    GameObject* cover = meshObject("BedCover", car->transform(), Primitives::cube(1.0f), colour(Color(0.1f, 0.1f, 0.1f, 1)),
                                   {0, 1.17f, -hl * 0.55f}, {row.width * 0.9f, 0.04f, hl * 0.85f});
    cover->addComponent<BoxCollider>();
    cover->addComponent<PlayerOnly>();
}

// Marks the car as open and furnishes the cabin. The driver sits on the left, at negative x, and
// the passenger's head is placed over the right-hand seat.
void addRoadsterSeats(GameObject* car, Motorcycle_Controller* mc) {
    mc->isConvertible = true;
    const MaterialPtr leather = colour(Color(0.25f, 0.12f, 0.06f, 1));
    for (float side : {-1.0f, 1.0f}) {
        GameObject* seat = meshObject(side < 0 ? "Seat_Driver" : "Seat_Passenger", car->transform(), Primitives::cube(1.0f),
                                      leather, {side * 0.4f, 1.0f, -0.35f}, {0.5f, 0.5f, 0.5f});
        (void)seat;
    }
    // The passenger the mission logic expects to see in an open car.
    meshObject("passenger_head", car->transform(), Primitives::sphere(0.5f), colour(Color(0.85f, 0.65f, 0.5f, 1)),
               {0.4f, 1.45f, -0.3f}, {0.28f, 0.3f, 0.28f});
}

// Wheel colliders at the corners, four driven, front ones steering, rear ones
// on the handbrake; the visible wheel is a sibling placed by the controller.
void addWheels(GameObject* car, VehicleController* vc, const CarRow& row, bool hideWheels, Transform* rear[2]) {
    // Mesh and rubber are made once and shared by the car's four wheels.
    const MeshPtr mesh = car_meshes::wheel(row.wheelRadius, 0.24f);
    const MaterialPtr rubber = colour(Color(0.08f, 0.08f, 0.08f, 1));
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    const float hx = row.track * 0.5f, hz = row.wheelbase * 0.5f;
    // Hub height at the top of the travel. For a radius of 0.33 it is 0.49; the visible wheel
    // starts half the 0.25 m travel lower, at 0.365, so its underside is 0.035 above the root's
    // level. That clearance is the same for every radius.
    const float top = row.wheelRadius + 0.16f;
    const Vector3 at[4] = {{-hx, top, hz}, {hx, top, hz}, {-hx, top, -hz}, {hx, top, -hz}};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::create(std::string("Wheel") + names[i], car->transform());
        w->transform()->setLocalPosition(at[i]);
        auto* wc = w->addComponent<WheelCollider>();
        wc->setRadius(row.wheelRadius);
        wc->setMass(20.0f);
        wc->setSuspensionDistance(0.25f);
        // Spring and damper grow with the mass, so heavy and light cars settle equally deep. The
        // 1600 kg pickup gets about 46667 and 6000, and a 1200 kg car would get 35000 and 4500.
        wc->setSuspensionSpring(JointSpring{35000.0f * row.mass / 1200.0f, 4500.0f * row.mass / 1200.0f, 0.5f});
        w->addComponent<WheelSkidmarks>();
        GameObject* caliper = GameObject::create(std::string("Caliper") + names[i], car->transform());
        caliper->transform()->setLocalPosition(at[i]);
        GameObject* visible = GameObject::create(std::string("WheelMesh") + names[i], car->transform());
        visible->transform()->setLocalPosition(at[i] - Vector3(0.0f, 0.125f, 0.0f));
        // The object is made even when the wheel is hidden, because the controller record and
        // `rear` still need its transform; only the mesh and its renderer are left out.
        if (!hideWheels) {
            visible->addComponent<MeshFilter>()->setSharedMesh(mesh);
            visible->addComponent<MeshRenderer>()->setSharedMaterial(rubber);
        }
        // Hands the rear wheels back to the caller: index 2, the left one, goes to rear[0] and
        // index 3, the right one, to rear[1].
        if (i >= 2) rear[i - 2] = visible->transform();
        VehicleController::Wheel wheel;
        wheel.wheelCollider = wc;
        wheel.wheelTransform = visible->transform();
        wheel.caliperTransform = caliper->transform();
        wheel.steer = i < 2;
        wheel.drive = true;
        wheel.brake = true;
        wheel.handbrake = i >= 2;
        vc->wheels.push_back(wheel);
    }
}

void setGarageFigures(Motorcycle_Controller* mc, const CarRow& row) {
    // The garage's three stat bars, 0..1: top speed against 40 m/s, the
    // launch (four wheels' drive over the mass) against 10 m/s2, and grip.
    mc->_garageSliderSpeed = mathf::clamp01(row.topSpeed / 40.0f);
    mc->_garageSliderAccel = mathf::clamp01(4.0f * row.driveForce / row.mass / 10.0f);
    mc->_garageSliderTraction = mathf::clamp01(row.grip / 1.2f);
    // The camera figures follow the body, so a long or tall vehicle is still framed: the distance
    // grows with length, and the heights are shares of the roof.
    mc->_garageCameraDistance = row.length + 1.0f;
    mc->_garageCameraHeight = row.roof * 0.9f;
    mc->_garageCameraTargHeight = row.roof * 0.5f;
}

// The chassis box every vehicle carries on "CollidersBox"; pads, borders,
// packages and fences find vehicles through it.
void addBodyBox(GameObject* car, Vector3 centre, Vector3 size) {
    // The child stays at the vehicle's origin, so `centre` can be given in the vehicle's own
    // frame.
    GameObject* box = GameObject::create("CollidersBox", car->transform());
    box->setTag("CarTriggers");
    auto* collider = box->addComponent<BoxCollider>();
    collider->setCenter(centre);
    collider->setSize(size);
}

// Builds a player's car or an opponent from the same row. Name and paint are passed separately
// because an opponent replaces both; id, handling and unlock data still come from the row. The
// order matters: the wheels must exist before the controller is validated and before the pickup's
// axle, and the vehicle component before the car layer and the roadster's seats.
GameObject* buildCar(const CarRow& row, const std::string& name, Color paint, bool opponent) {
    GameObject* car = GameObject::create(name);
    auto* body = car->addComponent<Rigidbody>();
    body->setMass(row.mass);
    body->setAngularDrag(0.05f);
    addBodyBox(car, {0.0f, 0.78f, 0.0f}, {row.width, 0.66f, row.length});

    // Shared by the shell and the mirrors, so the two match in colour.
    const MaterialPtr paintMaterial = colour(paint);
    meshObject("Body", car->transform(), bodyMesh(row), paintMaterial);

    auto* vc = car->addComponent<VehicleController>();
    // Filled by addWheels and read further down by addPickupParts, so the wheels have to be added
    // first.
    Transform* rear[2] = {nullptr, nullptr};
    // A hover car rides on the same four wheel colliders as the others; only their meshes are left
    // out, and pads are shown in their place.
    addWheels(car, vc, row, row.body == Body::Hover, rear);
    vc->spinUpdateRate = VehicleController::UpdateRate::PhysicsStep;
    vc->wheelPositionMode = VehicleController::PositionMode::Fast;
    vc->centerOfMassMode = VehicleController::CenterOfMassMode::Parametric;
    vc->centerOfMassPosition = 0.5f;
    vc->centerOfMassHeightOffset = -0.1f;
    vc->maxSpeedForward = row.topSpeed;
    vc->maxSpeedReverse = 12.0f;
    vc->maxDriveForce = row.driveForce;
    // Scaled by mass so that braking per kilogram is equal for all cars: the 1800 kg van gets 4500
    // where a 1200 kg car would get 3000.
    vc->maxBrakeForce = 3000.0f * row.mass / 1200.0f;
    vc->maxSteerAngle = 35.0f;
    // The sideways tyre force acts half way up to the centre of mass: cars
    // lean in a hard turn at speed instead of tipping over.
    vc->antiRoll = 0.5f;
    // Comes after the wheel list and the settings above, so that the controller is validated with
    // its complete setup.
    vc->validate();
    car->addComponent<VehicleAudio>();
    car->addComponent<VehicleDamage>();

    // The vehicle component before the car layer: the layer looks for it.
    auto* mc = car->addComponent<Motorcycle_Controller>();
    mc->carId = row.carId;
    mc->myUnlockType = row.unlock;
    mc->myUnlockValue = row.unlockValue;
    mc->frictionMultiplier = row.grip;
    // Opponents keep the handling of the car they are built from; this flag and the absence of the
    // player's layer below set them apart.
    mc->isAI = opponent;
    mc->canFly = row.body == Body::Hover;
    setGarageFigures(mc, row);
    if (row.body == Body::Van) {
        mc->regularChaseDistance = kVanChaseDistance;
        mc->regularChaseHeight = kVanChaseHeight;
        mc->regularLookHeight = kVanLookHeight;
    }
    const float hl = row.length * 0.5f, hw = row.width * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        GameObject* anchor = GameObject::create(side < 0 ? "trail_left" : "trail_right", car->transform());
        // Anchors lie 0.35 m in from the sides and 0.1 m behind the tail. For car_1 that is x =
        // 0.525 either way and z = -2.05.
        anchor->transform()->setLocalPosition({side * (hw - 0.35f), 0.5f, -hl - 0.1f});
        (side < 0 ? mc->trailLeft : mc->trailRight) = anchor;
    }

    // Only the player's version gets the car layer and the view points that go with it; an
    // opponent has neither the component nor the target objects.
    if (!opponent) {
        auto* layer = car->addComponent<CarMain>();
        layer->raceMode = true;
        layer->simpleStunts = true;
        layer->combosEnabled = true;
        GameObject* dash = GameObject::create("dash_target", car->transform());
        dash->transform()->setLocalPosition({0, row.roof - 0.25f, 0.2f});
        GameObject* follow = GameObject::create("follow_target", car->transform());
        // Measured from the car's centre, not its tail: with length 3.9 the point is at z = -5.9,
        // which is 3.95 m behind the bodywork, and 1.5 m above the roof.
        follow->transform()->setLocalPosition({0, row.roof + 1.5f, -row.length - 2.0f});
        layer->dashTarget = dash->transform();
        layer->followTarget = follow->transform();
        // The rear spectator view: over the boot, looking back, away from the dash point.
        GameObject* rear = GameObject::create("rear_mount", car->transform());
        // Inside this block `rear` means the mount and hides the array of rear wheel transforms,
        // which the pickup code after the block uses again.
        rear->transform()->setLocalPosition({0, row.roof + 0.35f, -row.length * 0.5f + 0.3f});
        auto* rearView = rear->addComponent<RearLookAt>();
        rearView->target = dash->transform();
        // The mount sits 0.6 m above the dash point: without this the view would look up at the sky.
        rearView->position = {0.0f, -0.75f, 0.0f};
    }
    // Extras go by body kind and not by player or opponent. The Rally is not among the opponents'
    // cars, so at present only the player can have this nitro.
    if (row.body == Body::Rally) {
        auto* nitro = car->addComponent<VehicleNitro>();
        nitro->mode = VehicleNitro::Mode::Acceleration;
        nitro->value = 10.0f;        // m/s2
        nitro->maxVelocity = 50.0f;  // m/s
        nitro->key = engine::KeyCode::N;
    }
    // Every car gets these, whatever its body. They come after the shell because the mirrors reuse
    // its material.
    addBreakableParts(car, row, paintMaterial);
    // Opponents built on these three kinds carry the extras as well: the fourth opponent, for one,
    // is a police sedan with a light bar.
    if (row.body == Body::PoliceSedan) addPoliceLightBar(car, row);
    if (row.body == Body::Pickup) addPickupParts(car, row, rear[0], rear[1]);
    if (row.body == Body::Roadster) addRoadsterSeats(car, mc);
    // The pads follow the wheel order: even indices are on the left, and the first two are at the
    // front. Their unlit material keeps the colour steady whatever the scene's light, which gives
    // the glow.
    if (row.body == Body::Hover) {
        // Glowing pads where the wheels would be.
        for (int i = 0; i < 4; ++i)
            meshObject("hover_pad", car->transform(), Primitives::sphere(0.5f), colour(Color(0.4f, 0.9f, 1, 1), "Unlit/Color"),
                       {(i % 2 ? 1.0f : -1.0f) * row.track * 0.5f, 0.35f, (i < 2 ? 1.0f : -1.0f) * row.wheelbase * 0.5f},
                       {0.5f, 0.12f, 0.5f});
    }
    race_boards::addTeamArrows(car, mc, row.roof);
    car->addComponent<ObjectHide>();
    return car;
}

// The motorbike in the catalogue's paint, as the catalogue lists it.
GameObject* buildCatalogueBike(const CarRow& row) {
    // Handling comes from the bike template. The row supplies only name, paint, id and unlock
    // rule, so changing its mass or wheelbase has no effect on this bike.
    GameObject* bike = bike_template::buildBike(templateName(row), row.paint);
    // The result is used unchecked: buildBike has to return a bike that already carries this
    // component.
    auto* mc = bike->getComponent<Motorcycle_Controller>();
    mc->carId = row.carId;
    mc->myUnlockType = row.unlock;
    mc->myUnlockValue = row.unlockValue;
    bike->addComponent<ObjectHide>();
    return bike;
}

// A bike still to be built is a shape in the catalogue: it shows in the
// garage but cannot be driven (spawning it spawns the first car).
GameObject* buildBikePlaceholder(const CarRow& row) {
    // Has the parts the garage and the catalogue need, a body box, a look and the vehicle
    // component, but no wheel colliders and no VehicleController to drive it.
    GameObject* bike = GameObject::create(templateName(row));
    auto* body = bike->addComponent<Rigidbody>();
    body->setMass(row.mass);
    // It has no wheels to stand on and the garage turns a preview's body
    // colliders off: held where it is placed, or it drops through the turntable.
    body->setIsKinematic(true);
    addBodyBox(bike, {0.0f, 0.7f, 0.0f}, {row.width, 1.0f, row.length});
    const MaterialPtr paint = colour(row.paint);
    const MaterialPtr rubber = colour(Color(0.08f, 0.08f, 0.08f, 1));
    meshObject("Body", bike->transform(), Primitives::cube(1.0f), paint, {0, 0.8f, 0}, {0.35f, 0.45f, 1.4f});
    const MeshPtr wheel = car_meshes::wheel(row.wheelRadius, 0.14f);
    // Raising each wheel by its own radius rests it on the root's ground level.
    meshObject("WheelFront", bike->transform(), wheel, rubber, {0, row.wheelRadius, row.wheelbase * 0.5f});
    meshObject("WheelBack", bike->transform(), wheel, rubber, {0, row.wheelRadius, -row.wheelbase * 0.5f});
    // fillCatalogue lists a vehicle through this component, so even a mere shape needs it to have
    // a usable entry.
    auto* mc = bike->addComponent<Motorcycle_Controller>();
    mc->carId = row.carId;
    mc->isBike = true;
    mc->myUnlockType = row.unlock;
    mc->myUnlockValue = row.unlockValue;
    bike->addComponent<ObjectHide>();
    return bike;
}

// Makes one layer of the boost flame, tapering to a point. A life of 0.08 s keeps it short: at 30
// m/s it is about 2.4 m long. It is returned switched off.
TrailRenderer* flameTrail(const std::string& name, Transform* parent, float width, Color c) {
    GameObject* o = GameObject::create(name, parent);
    auto* trail = o->addComponent<TrailRenderer>();
    trail->setSharedMaterial(colour(c, "Additive"));
    trail->startWidth = width;
    trail->endWidth = 0.0f;
    trail->time = 0.08f;
    trail->setEnabled(false);
    return trail;
}

// Nests three flames of growing width, 0.35, 0.7 and 1.2, with a narrow blue core inside warmer
// layers, and gives the trail component a pointer to each piece. Flames, sparks and glow start
// off, so a fresh copy shows nothing until it is switched on.
GameObject* buildBoostTrail() {
    GameObject* root = GameObject::create(kBoostTrailTemplate);
    auto* trail = root->addComponent<BoostTrail>();
    trail->innerRender = flameTrail("inner", root->transform(), 0.35f, Color(0, 0, 1, 1));
    trail->midRender = flameTrail("mid", root->transform(), 0.7f, Color(1, 0.6f, 0.1f, 0.6f));
    trail->outerRender = flameTrail("outer", root->transform(), 1.2f, Color(1, 0.92f, 0.02f, 1));
    // The sparks share the outer flame's object, so they move with it and need no placing of their
    // own.
    auto* sparks = trail->outerRender->gameObject()->addComponent<ParticleSystem>();
    sparks->enableEmission = false;
    sparks->startSpeed = 3.0f;
    sparks->startSize = 0.15f;
    sparks->startLifetime = 0.3f;
    sparks->emissionRate = 60.0f;
    sparks->startColor = Color(1, 0.8f, 0.3f, 1);
    trail->particles = sparks;
    auto* flare = GameObject::create("glow", root->transform())->addComponent<LensFlare>();
    flare->color = Color(0.5f, 0.6f, 1, 1);
    flare->setEnabled(false);
    trail->innerFlare = flare;
    return root;
}

// Streak and sparks sit on the root beside the trail component, and the smoke on a child. The two
// particle systems are held back in different ways: the sparks have emission off but stay enabled,
// while the smoke is set to emit and is disabled as a whole.
GameObject* buildWheelTrail() {
    GameObject* root = GameObject::create(kWheelTrailTemplate);
    auto* trail = root->addComponent<WheelTrail>();
    auto* streak = root->addComponent<TrailRenderer>();
    streak->setSharedMaterial(colour(Color(1, 0.7f, 0.2f, 0.8f), "Additive"));
    streak->startWidth = 0.25f;
    streak->time = 0.4f;
    streak->setEnabled(false);
    auto* sparks = root->addComponent<ParticleSystem>();
    sparks->enableEmission = false;
    sparks->startSize = 0.12f;
    sparks->startLifetime = 0.25f;
    sparks->emissionRate = 40.0f;
    sparks->startColor = Color(1, 0.75f, 0.3f, 1);
    // The drift smoke is a particle system of its own, shown apart from the sparks.
    auto* smoke = GameObject::create("smoke", root->transform())->addComponent<ParticleSystem>();
    smoke->startSize = 0.9f;
    smoke->startSpeed = 0.8f;
    smoke->startLifetime = 0.9f;
    smoke->emissionRate = 25.0f;
    smoke->startColor = Color(0.85f, 0.85f, 0.85f, 0.5f);
    smoke->setEnabled(false);
    trail->cachedTrailRenderer = streak;
    trail->cachedParticleSystem = sparks;
    // Despite the field's name, what it receives is the smoke's particle system.
    trail->cachedParticleRenderer = smoke;
    return root;
}

// Two thin streaks 1 m to either side of the root, the left one first in the list. The spacing is
// fixed and does not follow the width of a car.
GameObject* buildWindTrail() {
    GameObject* root = GameObject::create(kWindTrailTemplate);
    auto* trail = root->addComponent<WindTrail>();
    for (float side : {-1.0f, 1.0f}) {
        GameObject* o = GameObject::create("streak", root->transform());
        o->transform()->setLocalPosition({side * 1.0f, 0.2f, 0});
        auto* streak = o->addComponent<TrailRenderer>();
        streak->setSharedMaterial(colour(Color(1, 1, 1, 0.5f), "Additive"));
        streak->startWidth = 0.08f;
        streak->time = 0.3f;
        streak->setEnabled(false);
        trail->myTrail.emplace_back(streak);
    }
    return root;
}

}  // namespace

const std::vector<std::string>& vehicleTemplates() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The index of a name is the vehicle's catalogue id.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CarRow& row : kVehicles) out.push_back(templateName(row));
        return out;
    }();
    return names;
}

// Runs parallel to vehicleTemplates: the paint at an index belongs to the name at that index. The
// list is a fresh copy, so the caller may change it.
std::vector<Color> vehiclePaints() {
    std::vector<Color> paints;
    for (const CarRow& row : kVehicles) paints.push_back(row.paint);
    return paints;
}

// Same order as kOpponents, and named by the same function registration uses, so each name here
// has a template once registration has run.
const std::vector<std::string>& opponentTemplates() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (size_t i = 0; i < std::size(kOpponents); ++i) out.push_back(opponentName(static_cast<int>(i)));
        return out;
    }();
    return names;
}

// Stores builders and builds nothing itself. The lambdas refer to table rows, which is sound
// because both tables are constants that last as long as the program.
void registerVehicleTemplates() {
    for (const CarRow& row : kVehicles) {
        // The full bike is told apart by its place in the table, row 8, which is bike_1. bike_2 in
        // row 9 falls through to the placeholder, so kBasicBike has to follow any change of
        // position.
        if (row.body == Body::Bike && &row == &kVehicles[kBasicBike])
            Resources::registerTemplate(templateName(row), [&row] { return buildCatalogueBike(row); });
        else if (row.body == Body::Bike)
            Resources::registerTemplate(templateName(row), [&row] { return buildBikePlaceholder(row); });
        else
            Resources::registerTemplate(templateName(row), [&row] { return buildCar(row, templateName(row), row.paint, false); });
    }
    for (size_t i = 0; i < std::size(kOpponents); ++i) {
        const OpponentRow& o = kOpponents[i];
        const std::string name = opponentName(static_cast<int>(i));
        // `name` is captured by value because it ends with this pass of the loop, whereas `o`
        // refers to the lasting table.
        Resources::registerTemplate(name, [&o, name] { return buildCar(kVehicles[o.vehicle], name, o.paint, true); });
    }
    Resources::registerTemplate(kCarHudTemplate, race_boards::buildCarHudBoard);
    Resources::registerTemplate(kBoostTrailTemplate, buildBoostTrail);
    Resources::registerTemplate(kWheelTrailTemplate, buildWheelTrail);
    Resources::registerTemplate(kWindTrailTemplate, buildWindTrail);
}

// Loads each template by name and stores its vehicle component, then the HUD and trail templates.
// registerVehicleTemplates has to have run before this.
void fillCatalogue(VehicleManager& catalogue) {
    auto controllerOf = [](const std::string& name) -> Motorcycle_Controller* {
        GameObject* t = Resources::load(name);
        // A template that fails to load gives a null entry and is not skipped, so the entries
        // after it keep their index and with it their catalogue id.
        return t ? t->getComponent<Motorcycle_Controller>() : nullptr;
    };
    // Emptied first, so filling the catalogue again replaces the entries and does not double them.
    catalogue.availableVehicles.clear();
    for (const std::string& name : vehicleTemplates()) catalogue.availableVehicles.emplace_back(controllerOf(name));
    catalogue.opponentVehicles.clear();
    for (const std::string& name : opponentTemplates()) catalogue.opponentVehicles.emplace_back(controllerOf(name));
    catalogue.CarHudPrefab = Resources::load(kCarHudTemplate);
    catalogue.BoostTrailPrefab = Resources::load(kBoostTrailTemplate);
    catalogue.WheelTrailPrefab = Resources::load(kWheelTrailTemplate);
    catalogue.WindTrailPrefab = Resources::load(kWindTrailTemplate);
}

}  // namespace vehicle_catalogue
