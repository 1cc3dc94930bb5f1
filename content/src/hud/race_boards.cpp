/*
 * Makes meshes in code and hangs them on objects for the race: a board with a position number, and
 * two coloured team arrows. MeshBuilder collects triangles, positionMesh and arrowMesh shape them,
 * and meshObject puts a finished mesh on a new child with a flat-coloured material of its own. The
 * two public functions store the results in the fields of CarHud and Motorcycle_Controller. The
 * six digits are meshes for one display, which starts on the first; the arrows share one mesh and
 * differ in colour.
 */
#include "content/src/hud/race_boards.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/mesh.h"
#include "engine/scene/transform.h"
#include "hud/car_hud.h"
#include "hud/team_arrow.h"
#include "vehicles/motorcycle_controller.h"

namespace race_boards {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Triangles wound so their front faces `outward`.
struct MeshBuilder {
    // Triangles never share vertices, so recalculated normals stay flat on each face instead of
    // being averaged across edges.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    void triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward) {
        // The cross product tells which way a, b, c faces; when that is against `outward`,
        // swapping two corners turns it round. Callers can therefore list corners in either order.
        if (Vector3::dot(Vector3::cross(b - a, c - a), outward) < 0.0f) std::swap(b, c);
        // Read before the insert, so it is the index of this triangle's first vertex: 0, then 3,
        // then 6.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        triangles.insert(triangles.end(), {base, base + 1, base + 2});
    }
    // A rectangle in the xy plane at z, seen from -z.
    void rect(float x0, float y0, float x1, float y1, float z) {
        const Vector3 toward(0, 0, -1);
        triangle({x0, y0, z}, {x0, y1, z}, {x1, y1, z}, toward);
        triangle({x0, y0, z}, {x1, y1, z}, {x1, y0, z}, toward);
    }
    engine::MeshPtr build(const std::string& name) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->setVertices(vertices);
        mesh->setTriangles(triangles);
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        mesh->name = name;
        return mesh;
    }
};

// A race position as a seven-segment digit 1.4 m high in a frame, facing
// whoever follows the car: big enough to read 30 m back.
engine::MeshPtr positionMesh(int place) {
    // `place` counts from 0 and must stay within 0 to 5: place 0 lights b and c, which reads as 1,
    // and place 5 draws a 6.
    static const char* kLit[] = {"bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg"};
    const std::string lit = kLit[place];
    const float w = 0.84f, h = 1.4f, t = 0.26f;
    const struct {
        char segment;
        float x0, y0, x1, y1;
    } segments[] = {
        {'a', 0, h - t, w, h},         {'b', w - t, h / 2, w, h},     {'c', w - t, 0, w, h / 2},
        {'d', 0, 0, w, t},             {'e', 0, 0, t, h / 2},         {'f', 0, h / 2, t, h},
        {'g', 0, h / 2 - t / 2, w, h / 2 + t / 2},
    };
    MeshBuilder b;
    for (const auto& s : segments)
        if (lit.find(s.segment) != std::string::npos) b.rect(s.x0 - w / 2, s.y0, s.x1 - w / 2, s.y1, 0.0f);
    // Around the 0.84 by 1.4 digit the frame reaches from -0.72 to 0.72 across and from -0.3 to
    // 1.7 up, leaving 0.22 clear inside its bars.
    const float m = 0.3f, f = 0.08f;  // the frame's margin and bar
    b.rect(-w / 2 - m, -m, w / 2 + m, -m + f, 0.0f);
    b.rect(-w / 2 - m, h + m - f, w / 2 + m, h + m, 0.0f);
    b.rect(-w / 2 - m, -m, -w / 2 - m + f, h + m, 0.0f);
    b.rect(w / 2 + m - f, -m, w / 2 + m, h + m, 0.0f);
    return b.build("race_position_" + std::to_string(place + 1));
}

engine::MeshPtr arrowMesh() {
    // An upside-down pyramid: the tip points at the car below.
    MeshBuilder b;
    const Vector3 tip(0, -0.6f, 0);
    const Vector3 corners[4] = {{-0.45f, 0.5f, -0.45f}, {0.45f, 0.5f, -0.45f}, {0.45f, 0.5f, 0.45f}, {-0.45f, 0.5f, 0.45f}};
    for (int i = 0; i < 4; ++i) {
        const Vector3 a = corners[i], c = corners[(i + 1) % 4];
        // Adding the two corners cancels the axis along their edge: corners 0 and 1 give (0, 0,
        // -0.9), straight out through that side. The modulo joins the last corner to the first.
        b.triangle(tip, a, c, Vector3(a.x + c.x, 0.0f, a.z + c.z));
    }
    b.triangle(corners[0], corners[1], corners[2], Vector3::up);
    b.triangle(corners[0], corners[2], corners[3], Vector3::up);
    return b.build("team_arrow");
}

engine::MaterialPtr unlit(Color c) {
    auto m = std::make_shared<engine::Material>("Unlit/Color");
    m->setColor(c);
    return m;
}

engine::MeshRenderer* meshObject(const std::string& name, GameObject* parent, engine::MeshPtr mesh, Color c, Vector3 at) {
    GameObject* o = GameObject::create(name, parent->transform());
    o->transform()->setLocalPosition(at);
    o->addComponent<engine::MeshFilter>()->setSharedMesh(std::move(mesh));
    auto* r = o->addComponent<engine::MeshRenderer>();
    r->setSharedMaterial(unlit(c));
    return r;
}

}  // namespace

GameObject* buildCarHudBoard() {
    GameObject* board = GameObject::create("car_hud_board");
    auto* hud = board->addComponent<CarHud>();
    // Filled before the display is made, because the display starts on entry 0; entry i shows the
    // number i + 1.
    for (int place = 0; place < 6; ++place) hud->largePosBars.push_back(positionMesh(place));
    hud->posMeter = meshObject("position", board, hud->largePosBars[0], Color(1.0f, 0.9f, 0.3f, 1), {0, 1.6f, 0});
    hud->posMeter->setEnabled(false);
    // Meters the board never shows; kept so a scene that switches them on finds them switched off again.
    hud->speedMeter = meshObject("speed_meter", board, engine::Primitives::cube(0.2f), Color(0.3f, 0.9f, 0.3f, 1), {-0.6f, 2.0f, 0});
    hud->nosMeter = meshObject("nos_meter", board, engine::Primitives::cube(0.2f), Color(0.3f, 0.8f, 1.0f, 1), {0.6f, 2.0f, 0});
    return board;
}

void addTeamArrows(GameObject* vehicle, Motorcycle_Controller* mc, float roof) {
    const engine::MeshPtr mesh = arrowMesh();
    const struct {
        const char* name;
        Color colour;
        engine::Handle<TeamArrow> Motorcycle_Controller::*slot;
    } arrows[] = {
        {"team_arrow", Color(0.25f, 0.9f, 0.35f, 1), &Motorcycle_Controller::teamArrow},
        {"other_team_arrow", Color(0.95f, 0.25f, 0.2f, 1), &Motorcycle_Controller::otherTeamArrow},
    };
    for (const auto& a : arrows) {
        // The mesh reaches 0.6 below its origin, so the tip floats 1.4 above the roof: 2.9 up for
        // a roof at 1.5. Both arrows take the same spot and would overlap if switched on together.
        engine::MeshRenderer* r = meshObject(a.name, vehicle, mesh, a.colour, {0, roof + 2.0f, 0});
        mc->*a.slot = r->gameObject()->addComponent<TeamArrow>();
        r->gameObject()->setActive(false);
    }
}

}  // namespace race_boards
