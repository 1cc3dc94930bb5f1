// The three traffic-car templates, each the basic car made computer-driven,
// with four body variants painted in their vertex colours (the material is
// white), a box body for the distance, the driver and the traffic-car object.

#include <functional>
#include <string>
#include <vector>

#include "content/src/traffic/traffic.h"
#include "content/src/vehicles/car_meshes.h"
#include "content/src/vehicles/car_template.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh.h"
#include "engine/scene/resources.h"
#include "engine/scene/transform.h"
#include "races/ai_gps_handler.h"
#include "races/ai_handler.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"
#include "vehicles/vehicle_damage.h"
#include "world/c_vehicle.h"
#include "world/car_scaler.h"

using namespace engine;

namespace traffic {

namespace {

// The ring road's bends (54.5 and 65.5 m on the outer lanes) at 14 m/s ask
// for about 2.5 degrees of lock with the next point 15 m ahead only 7
// degrees off the nose: four times the calm mode's own gain.
constexpr float kCalmSteering = 4.0f;

// --- meshes ---------------------------------------------------------------------------

// Each vertex painted by where it sits (y up, z forward, in the car's frame).
MeshPtr painted(const MeshPtr& source, const std::function<Color(Vector3)>& paint, const std::string& name) {
    // Painting works on a copy, so the source mesh keeps its own colours and can be painted again
    // for another variant.
    auto mesh = std::make_shared<Mesh>(*source);
    mesh->name = name;
    // One colour per vertex, in vertex order, which is how the mesh pairs the two streams.
    std::vector<Color> colours;
    colours.reserve(mesh->vertices().size());
    for (const Vector3& v : mesh->vertices()) colours.push_back(paint(v));
    mesh->setColors(std::move(colours));
    return mesh;
}

MeshPtr boxMesh(Vector3 min, Vector3 max) {
    auto mesh = std::make_shared<Mesh>(*Primitives::cube(1.0f));
    std::vector<Vector3> vertices = mesh->vertices();
    const Vector3 centre = (min + max) * 0.5f, size = max - min;
    for (Vector3& v : vertices) v = centre + Vector3(v.x * size.x, v.y * size.y, v.z * size.z);
    mesh->setVertices(std::move(vertices));
    mesh->recalculateBounds();
    return mesh;
}

// One mesh of several, their colour streams kept.
MeshPtr merged(const std::vector<MeshPtr>& parts, const std::string& name) {
    std::vector<Vector3> vertices, normals;
    std::vector<Color> colours;
    std::vector<int> triangles;
    for (const MeshPtr& part : parts) {
        // Taken before this part's vertices go in. Each part numbers its vertices from 0, so its
        // triangles shift by what is already there: after a part of 24 vertices, the next part's
        // index 0 becomes 24.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), part->vertices().begin(), part->vertices().end());
        normals.insert(normals.end(), part->normals().begin(), part->normals().end());
        // Vertices without a colour get white, so the colour stream stays as long as the vertex
        // stream and later parts' colours do not slip onto the wrong vertices.
        const Color white(1, 1, 1, 1);
        for (size_t i = 0; i < part->vertices().size(); ++i)
            colours.push_back(i < part->colors().size() ? part->colors()[i] : white);
        for (int index : part->triangles()) triangles.push_back(base + index);
    }
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(std::move(vertices));
    mesh->setTriangles(std::move(triangles));
    mesh->setColors(std::move(colours));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

MeshPtr solidColour(const MeshPtr& source, Color c, const std::string& name) {
    return painted(source, [c](Vector3) { return c; }, name);
}

// Picks more than the shell: the glass proportions, the place of the roof fittings and the height
// of the collider also depend on it.
enum class Shape { Saloon, Van };

// Metres in the car's frame. Width and length are full sizes, halved where a box is built; bottom,
// beltLine and roof are heights above the car's origin. The roof must clear the belt line by more
// than 0.16 m on a saloon and 0.23 m on a van, or the glass band has no height.
struct BodySize {
    Shape shape;
    float width, length, bottom, beltLine, roof;
};

// The police flag wins: with it set, neither paint nor roofSign is read.
struct Variant {
    const char* name;
    Color paint;
    // A lit sign on the roof (taxis).
    bool roofSign;
    // Police: white with a dark stripe along the sides and a light bar on the roof.
    bool police;
};

MeshPtr shapeMesh(const BodySize& s) {
    return s.shape == Shape::Van ? car_meshes::van(s.width, s.length, s.bottom, s.beltLine, s.roof)
                                 : car_meshes::body(s.width, s.length, s.bottom, s.beltLine, s.roof);
}

// The windows: a dark band just proud of the cabin, between the belt line
// and the roof, so the cabin reads at a distance.
MeshPtr glassBand(const BodySize& s) {
    const float hw = s.width * 0.5f, hl = s.length * 0.5f;
    const bool van = s.shape == Shape::Van;
    // The cabin is taken as a fraction of the body, and the extra 0.01 m keeps the glass out of
    // the cabin's own planes, where the two would flicker. For the 1.8 by 4.4 m saloon the band
    // reaches 0.775 m to each side, from 1.22 m behind the middle to 0.56 m ahead, at heights 1.13
    // to 1.42 m.
    const float side = (van ? hw * 0.97f : hw * 0.85f) + 0.01f;
    const float back = (van ? -hl : -hl * 0.55f) - 0.01f;
    const float front = (van ? hl * 0.6f : hl * 0.25f) + 0.01f;
    return solidColour(boxMesh({-side, s.beltLine + 0.08f, back}, {side, s.roof - (van ? 0.15f : 0.08f), front}),
                       Color(0.12f, 0.15f, 0.2f, 1), "glass");
}

MeshPtr fullBody(const BodySize& s, const Variant& v) {
    const MeshPtr shape = shapeMesh(s);
    // Where the sign or light bar sits: over the middle of a van, but 0.66 m back on a 4.4 m
    // saloon, which keeps it above the cabin instead of the bonnet.
    const float roofZ = s.shape == Shape::Van ? 0.0f : -s.length * 0.15f;
    std::vector<MeshPtr> parts;
    if (v.police) {
        const float hw = s.width * 0.5f + 0.01f, hl = s.length * 0.5f;
        parts.push_back(solidColour(shape, Color(0.95f, 0.95f, 0.97f, 1), "police_shell"));
        // A single box through the whole car makes both stripes: it is 0.01 m proud of the body's
        // width on each side and stops short of the nose and tail.
        parts.push_back(solidColour(boxMesh({-hw, s.bottom + 0.18f, -hl * 0.92f}, {hw, s.bottom + 0.42f, hl * 0.92f}),
                                    Color(0.08f, 0.12f, 0.35f, 1), "police_stripe"));
        // Red on the car's left (negative x), blue on its right.
        parts.push_back(painted(boxMesh({-0.6f, s.roof, roofZ - 0.15f}, {0.6f, s.roof + 0.14f, roofZ + 0.15f}),
                                [](Vector3 p) { return p.x < 0 ? Color(1, 0.1f, 0.1f, 1) : Color(0.1f, 0.3f, 1, 1); },
                                "light_bar"));
    } else {
        parts.push_back(solidColour(shape, v.paint, "shell"));
        if (v.roofSign)
            parts.push_back(solidColour(boxMesh({-0.35f, s.roof, roofZ - 0.12f}, {0.35f, s.roof + 0.25f, roofZ + 0.12f}),
                                        Color(1, 0.95f, 0.6f, 1), "roof_sign"));
    }
    parts.push_back(glassBand(s));
    return merged(parts, std::string("traffic_body_") + v.name);
}

// The far body is one box over the same extents as the full one. Stripe, light bar, sign and glass
// are dropped, so a police car is told only by its near-white colour.
MeshPtr distantBody(const BodySize& s, const Variant& v) {
    const Color paint = v.police ? Color(0.9f, 0.9f, 0.92f, 1) : v.paint;
    return solidColour(boxMesh({-s.width * 0.5f, s.bottom, -s.length * 0.5f}, {s.width * 0.5f, s.roof, s.length * 0.5f}),
                       paint, std::string("traffic_box_") + v.name);
}

// --- templates ------------------------------------------------------------------------

struct TemplateRow {
    const char* name;
    BodySize size;
    Variant variants[kBodyVariants];
};

// Each row needs all kBodyVariants variants: a shorter list still compiles but leaves a null name,
// which fullBody cannot append to a string. The police variant stays last in every row.
const TemplateRow kRows[] = {
    {kTemplates[0],
     {Shape::Saloon, 1.8f, 4.4f, 0.45f, 1.05f, 1.5f},
     {{"saloon_red", Color(0.75f, 0.12f, 0.1f, 1), false, false},
      {"saloon_blue", Color(0.15f, 0.3f, 0.7f, 1), false, false},
      {"saloon_silver", Color(0.7f, 0.72f, 0.75f, 1), false, false},
      {"saloon_police", Color(1, 1, 1, 1), false, true}}},
    {kTemplates[1],
     {Shape::Van, 1.95f, 4.8f, 0.45f, 1.2f, 2.1f},
     {{"van_white", Color(0.92f, 0.92f, 0.9f, 1), false, false},
      {"van_green", Color(0.2f, 0.5f, 0.25f, 1), false, false},
      {"van_orange", Color(0.9f, 0.5f, 0.15f, 1), false, false},
      {"van_police", Color(1, 1, 1, 1), false, true}}},
    {kTemplates[2],
     {Shape::Saloon, 1.8f, 4.5f, 0.45f, 1.05f, 1.5f},
     {{"taxi_yellow", Color(0.95f, 0.78f, 0.1f, 1), true, false},
      {"taxi_black", Color(0.1f, 0.1f, 0.12f, 1), true, false},
      {"taxi_green", Color(0.25f, 0.6f, 0.45f, 1), true, false},
      {"taxi_police", Color(1, 1, 1, 1), false, true}}},
};

GameObject* meshChild(const std::string& name, Transform* parent, const MeshPtr& mesh, const MaterialPtr& material) {
    GameObject* object = GameObject::create(name, parent);
    object->addComponent<MeshFilter>()->setSharedMesh(mesh);
    object->addComponent<MeshRenderer>()->setSharedMaterial(material);
    return object;
}

// Turns a copy of the basic car into one traffic template: new collider and sensor, bodies for
// near and far, then the driving components and the references between them. The basic car must
// have VehicleController, VehicleAudio, VehicleDamage and a "Body" child with a mesh filter and
// renderer, since these are used unchecked; its root box and the wheels may be absent.
GameObject* buildTrafficCar(const TemplateRow& row) {
    GameObject* car = Object::instantiate(Resources::load(car_template::kCarTemplate));
    car->setName(row.name);
    const BodySize& s = row.size;

    // The body box moves to its own child, where the obstacle gathering of
    // other traffic finds it by tag.
    if (auto* rootBox = car->getComponent<BoxCollider>()) Object::destroyImmediate(rootBox);
    GameObject* colliderObject = GameObject::create("Collider", car->transform());
    colliderObject->setTag("AIVehicle");
    auto* box = colliderObject->addComponent<BoxCollider>();
    // The saloon's box stops at 1.11 m, well under its 1.5 m roof, giving a box 0.66 m high
    // centred at 0.78 m. The van's goes up to 1.9 m, so 1.45 m high centred at 1.175 m.
    const float boxTop = s.shape == Shape::Van ? s.roof - 0.2f : 1.11f;
    box->setCenter({0.0f, (s.bottom + boxTop) * 0.5f, 0.0f});
    box->setSize({s.width, boxTop - s.bottom, s.length});

    GameObject* sensor = GameObject::create("Sensor", car->transform());
    auto* volume = sensor->addComponent<BoxCollider>();
    volume->setIsTrigger(true);
    // A centre of 5.5 m and a length of 19 m give the reach from -4 to 15 m, measured from the
    // car's origin and not its bumpers: a 4.4 m saloon has 12.8 m of it ahead of its nose. Upright
    // it covers 0.1 to 1.7 m.
    volume->setCenter({0.0f, 0.9f, (15.0f - 4.0f) * 0.5f});
    volume->setSize({3.0f, 1.6f, 15.0f + 4.0f});

    auto* vc = car->getComponent<VehicleController>();
    vc->maxSpeedForward = kTopSpeed;
    // Called after the change, so that it works with the new top speed.
    vc->validate();
    auto* audio = car->getComponent<VehicleAudio>();
    auto* damage = car->getComponent<VehicleDamage>();

    // One material serves both bodies. It has to stay white, because the paint is in the vertex
    // colours and any tint here would shift every variant.
    auto white = std::make_shared<Material>("Standard");
    white->setColor(Color(1, 1, 1, 1));
    std::vector<MeshPtr> hi, lo;
    // Filled in step: the same index in hi and lo is the same variant, so a car keeps its colour
    // when it changes detail.
    for (const Variant& v : row.variants) {
        hi.push_back(fullBody(s, v));
        lo.push_back(distantBody(s, v));
    }
    GameObject* bodyObject = car->transform()->find("Body")->gameObject();
    bodyObject->getComponent<MeshFilter>()->setSharedMesh(hi.front());
    bodyObject->getComponent<MeshRenderer>()->setSharedMaterial(white);
    GameObject* boxBody = meshChild("BodyLow", car->transform(), lo.front(), white);
    damage->meshes = {bodyObject->getComponent<MeshFilter>()};

    auto* mc = car->addComponent<Motorcycle_Controller>();
    mc->isAI = true;
    mc->carId = row.name;

    auto* agent = car->addComponent<NavMeshAgent>();
    agent->setSpeed(kThrottle);

    GameObject* gps = GameObject::create("GPS", car->transform());
    auto* line = gps->addComponent<LineRenderer>();
    line->setEnabled(false);
    // The path and the driver refer to each other, so the path is created first and gets its
    // SelfAI only once the driver exists. Both share the one agent.
    auto* path = car->addComponent<AIGPSHandler>();
    path->GPSTrail = line;
    path->NavAgent = agent;

    auto* driver = car->addComponent<AIHandler>();
    driver->NavAgent = agent;
    driver->NavGPS = path;
    driver->calmSteeringMultiplier = kCalmSteering;
    path->SelfAI = driver;

    auto* vehicle = car->addComponent<CVehicle>();
    vehicle->hiSharedMeshes = hi;
    vehicle->loSharedMeshes = lo;
    vehicle->hiMeshFilters = {bodyObject->getComponent<MeshFilter>()};
    vehicle->loMeshFilters = {boxBody->getComponent<MeshFilter>()};
    vehicle->highQualityScripts = {audio, damage};
    vehicle->highQualityObjects = {bodyObject};
    // The wheels are listed with the near body because the distant box has none of its own; a name
    // the basic car lacks is skipped.
    for (const char* wheel : {"WheelMeshFL", "WheelMeshFR", "WheelMeshRL", "WheelMeshRR"})
        if (Transform* t = car->transform()->find(wheel)) vehicle->highQualityObjects.emplace_back(t->gameObject());
    vehicle->lowQualityObjects = {boxBody};
    // Enabled by the spawner, with its body variant and parked flag set.
    vehicle->setEnabled(false);
    auto* scaler = car->addComponent<CarScaler>();
    scaler->setEnabled(false);
    // Switched on with high detail; the damage takes its own copy of the
    // chosen body when it is first enabled.
    audio->setEnabled(false);
    damage->setEnabled(false);
    return car;
}

}  // namespace

// The basic car is registered first because buildTrafficCar loads it by name.
void registerTrafficTemplates() {
    car_template::registerCarTemplates();
    // The builders keep a reference to their row, which stays good after this function returns
    // because kRows lives for the whole program. Rows copied into a local would leave it dangling.
    for (const TemplateRow& row : kRows)
        Resources::registerTemplate(row.name, [&row] { return buildTrafficCar(row); });
}

}  // namespace traffic
