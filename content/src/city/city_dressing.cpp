/*
 * Adds everything around the generated city: a sky dome with its own camera, the haze settings,
 * the minimap camera with flat building colours, and three kinds of street signs. The entry point
 * finds the city, the game camera and the sun by name, so those must be in the scene first; it
 * still builds the rest when one is missing. Two cameras share the screen: the sky camera draws
 * first, and the game camera then clears only depth over its picture.
 */
#include "content/src/city/city_dressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/src/city/city_layout.h"
#include "content/src/menus/settings_layouts.h"
#include "content/src/widget_builders.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layer_mask.h"
#include "engine/scene/transform.h"
#include "hud/minimap_camera.h"
#include "tools/level_geometry/runtime/billboarder.h"
#include "tools/level_geometry/runtime/material_switcher.h"
#include "tools/level_geometry/runtime/real_sky.h"
#include "vehicles/cam_effects.h"

using namespace engine;
using namespace city_layout;
using namespace city_dressing;

namespace {

// --- look ------------------------------------------------------------------------------

// Far below the city, so no other camera ever has it in range.
const Vector3 kSkyCentre{600.0f, -4000.0f, 600.0f};
constexpr float kDomeRadius = 450.0f;
// The 210 m fits squared exponential fog: 0.004 x 210 = 0.84, squared 0.71, and exp(-0.71) is
// about 0.49.
constexpr float kHazeDensity = 0.004f;  // half visibility near 210 m

const Color kMapBackground{0.10f, 0.12f, 0.10f, 1.0f};
const Color kFlatBuildings[] = {{0.74f, 0.71f, 0.66f, 1}, {0.62f, 0.64f, 0.68f, 1}, {0.80f, 0.76f, 0.70f, 1}};
const Color kSignFaces[] = {{0.10f, 0.35f, 0.75f, 1}, {0.10f, 0.55f, 0.25f, 1}, {0.80f, 0.55f, 0.05f, 1},
                            {0.70f, 0.12f, 0.12f, 1}};
const Color kPole{0.35f, 0.36f, 0.38f, 1};
const Color kArrow{1.0f, 0.85f, 0.05f, 1};

// Alpha comes out as 1 whatever the inputs carry. `t` is not clamped, so callers keep it within 0
// to 1.
Color mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// Clamps before the cast, since a value outside 0 to 255 would wrap in a byte. Rounds to nearest:
// 0.5 gives 127.5, stored as 128.
Color32 to32(Color c) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// Bottom row (v 0) to top (v 1) of the dome: a haze below the horizon, then
// the horizon colour deepening to the zenith.
Texture2DPtr skyGradient() {
    constexpr int w = 4, h = 128;
    std::vector<Color32> pixels;
    pixels.reserve(w * h);
    for (int y = 0; y < h; ++y) {
        // Sampled at the texel's centre, so v runs from 0.004 in row 0 to 0.996 in row 127 and the
        // horizon, v = 0.5, falls between rows 63 and 64.
        const float v = (static_cast<float>(y) + 0.5f) / h;
        const float above = std::clamp((v - 0.5f) * 2.0f, 0.0f, 1.0f);
        // The power below 1 moves the colour fastest just above the horizon: v = 0.75 gives above
        // = 0.5, which is already 0.66 of the way to the zenith colour.
        const Color c = v < 0.5f ? mix(kHorizon * 0.92f, kHorizon, v * 2.0f) : mix(kHorizon, kZenith, std::pow(above, 0.6f));
        for (int x = 0; x < w; ++x) pixels.push_back(to32(c));
    }
    auto texture = std::make_shared<Texture2D>(w, h, std::move(pixels));
    texture->name = "sky_gradient";
    // Without the clamp, filtering at the top edge could blend the zenith with the haze of the
    // bottom row.
    texture->wrapMode = TextureWrapMode::Clamp;
    return texture;
}

// A board face: a coloured panel with a white rim and a white bar.
Texture2DPtr signFace(Color face) {
    constexpr int w = 32, h = 16;
    std::vector<Color32> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The rim is two texels wide. The bar fills rows 7 and 8, the middle of 16, and
            // columns 6 to 25, so it stays clear of the rim.
            const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const bool bar = y >= 7 && y <= 8 && x >= 6 && x < w - 6;
            pixels.push_back(to32(rim || bar ? Color::white : face));
        }
    auto texture = std::make_shared<Texture2D>(w, h, std::move(pixels));
    texture->filterMode = FilterMode::Point;
    return texture;
}

MaterialPtr material(const std::string& name, const std::string& shader, Color color, TexturePtr texture = nullptr) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->setColor(color);
    if (texture) m->setMainTexture(std::move(texture));
    return m;
}

// --- meshes --------------------------------------------------------------------------------

// Flat shapes seen from both sides (signs turn to the camera, and a turned
// object may show either face).
MeshPtr flatMesh(const std::string& name, const std::vector<Vector3>& vertices, const std::vector<Vector2>& uvs,
                 const std::vector<int>& frontTriangles) {
    // Each triangle is added again with its last two corners swapped, so (0, 1, 2) gains (0, 2,
    // 1), wound the other way for the back. The index count must be a multiple of three.
    std::vector<int> triangles = frontTriangles;
    for (size_t i = 0; i < frontTriangles.size(); i += 3)
        triangles.insert(triangles.end(), {frontTriangles[i], frontTriangles[i + 2], frontTriangles[i + 1]});
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(vertices);
    mesh->setUv(uvs);
    mesh->setTriangles(std::move(triangles));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

MeshPtr boardMesh(float w, float h) {
    // Centred on the origin, so a sign turns about the middle of its board.
    const float x = w * 0.5f, y = h * 0.5f;
    return flatMesh("sign_board", {{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
                    {0, 1, 2, 0, 2, 3});
}

// An arrow pointing right, moved `shift` along it: three of them make the
// frames of a help sign.
MeshPtr arrowMesh(int frame, float shift) {
    // Four corners of the shaft, then three of the head. The shift goes into the vertices, not the
    // transform, so swapping frames moves the arrow while its object stays put.
    std::vector<Vector3> v = {{-0.6f, -0.14f, 0}, {-0.6f, 0.14f, 0}, {0.15f, 0.14f, 0}, {0.15f, -0.14f, 0},
                              {0.15f, -0.42f, 0}, {0.15f, 0.42f, 0}, {0.65f, 0.0f, 0}};
    for (Vector3& p : v) p.x += shift;
    // The texture coordinates are all zero: the arrow is drawn in a plain colour and only needs
    // one per vertex.
    return flatMesh("help_arrow_" + std::to_string(frame), v, std::vector<Vector2>(v.size()),
                    {0, 1, 2, 0, 2, 3, 4, 5, 6});
}

// Scales a copy of the unit cube, leaving the original mesh as it was. The copied normals stay
// right because stretching a box along its own axes does not tilt its faces; the bounds do change
// and are computed again.
MeshPtr boxMesh(Vector3 size) {
    MeshPtr unit = Primitives::cube();
    std::vector<Vector3> v = unit->vertices();
    for (Vector3& p : v) p = Vector3(p.x * size.x, p.y * size.y, p.z * size.z);
    auto mesh = std::make_shared<Mesh>(*unit);
    mesh->setVertices(std::move(v));
    mesh->recalculateBounds();
    return mesh;
}

GameObject* meshObject(const std::string& name, Transform* parent, const MeshPtr& mesh, const MaterialPtr& m,
                       Vector3 at) {
    GameObject* go = GameObject::create(name, parent);
    go->transform()->setPosition(at);
    go->addComponent<MeshFilter>()->setSharedMesh(mesh);
    go->addComponent<MeshRenderer>()->setSharedMaterial(m);
    return go;
}

// --- sky, haze, minimap -------------------------------------------------------------------------

void buildSky(Transform* root, Camera* game) {
    LayerMask::setLayerName(kSkyLayer, "Sky");
    GameObject* eye = GameObject::create("sky_camera", root);
    eye->transform()->setPosition(kSkyCentre);
    auto* sky = eye->addComponent<Camera>();
    // Ten below the game camera, so the sky is drawn first whatever depth the game camera uses.
    // With no game camera the base is 0.
    sky->depth = (game ? game->depth : 0.0f) - 10.0f;
    sky->clearFlags = CameraClearFlags::SolidColor;
    sky->backgroundColor = kHorizon;
    sky->cullingMask = 1 << kSkyLayer;
    sky->nearClipPlane = 1.0f;
    // The camera sits at the dome's centre, so the surface is 450 m away and the far plane at 900
    // m cannot cut it. A larger radius moves both.
    sky->farClipPlane = kDomeRadius * 2.0f;
    // Copied once: a later change of the game camera's field of view does not reach the sky
    // through this line.
    sky->fieldOfView = game ? game->fieldOfView : 60.0f;

    GameObject* dome = meshObject("sky_dome", root, Primitives::sphere(kDomeRadius, 32),
                                  material("sky_dome", "Unlit/Sky", Color::white), kSkyCentre);
    dome->setLayer(kSkyLayer);
    auto* realSky = dome->addComponent<RealSky>();
    realSky->dayTime = skyGradient();
    realSky->skyCamera = eye;

    if (game) {
        // Clearing colour here as well would wipe out the sky already drawn. The sky layer also
        // leaves this camera's mask, so the dome is drawn by the sky camera alone.
        game->clearFlags = CameraClearFlags::Depth;
        game->cullingMask &= ~(1 << kSkyLayer);
        game->gameObject()->addComponent<Foggy>();
    }
    // The scene's own fog stays off: only the game camera draws the haze.
    RenderSettings::fog = false;
    // The same colour as the gradient's horizon and the sky camera's background, so distant
    // streets fade into the sky without a visible edge.
    RenderSettings::fogColor = kHorizon;
    RenderSettings::fogDensity = kHazeDensity;
}

void buildMinimapCamera(Transform* root) {
    GameObject* go = GameObject::create("minimap_camera", root);
    // A quarter turn about x points the camera straight down.
    go->transform()->setRotation(Quaternion::euler(90.0f, 0.0f, 0.0f));
    auto* map = go->addComponent<Camera>();
    map->orthographic = true;
    map->orthographicSize = 0.488f * MinimapCamera::kSizePerZoom;
    // It draws into the HUD's map texture, so it may go before the game camera.
    map->depth = -10.0f;
    map->clearFlags = CameraClearFlags::SolidColor;
    map->backgroundColor = kMapBackground;
    // Everything but the sky and the interface, which would otherwise show up inside the map.
    map->cullingMask = ~(1 << kSkyLayer) & ~(1 << widgets::kUiLayer);
    map->nearClipPlane = 1.0f;
    map->farClipPlane = MinimapCamera::kHeight + 60.0f;
    // The switcher first: the map camera switches its own object off when it
    // wakes, until the HUD's map is shown.
    go->addComponent<MaterialSwitcher>();
    auto* camera = go->addComponent<MinimapCamera>();
    // Every other frame: the map changes slowly and costs a second pass over the city.
    camera->doSwitch = true;
}

// The minimap draws the buildings in flat colours.
void addBuildingSwitches(GameObject* city) {
    std::vector<MaterialPtr> flat;
    for (size_t i = 0; i < std::size(kFlatBuildings); ++i)
        flat.push_back(material("house_flat_" + std::to_string(i), "Unlit/Color", kFlatBuildings[i]));
    size_t n = 0;
    for (MeshRenderer* r : city->getComponentsInChildren<MeshRenderer>(true)) {
        const MaterialPtr& m = r->sharedMaterial();
        // Houses are known by their material's name alone. If that name changes, they get no
        // switch and the map loses its flat colours.
        if (!m || m->name != "house") continue;
        // `n` counts only the houses, not the renderers skipped above, so the colours repeat
        // evenly: 0, 1, 2, 0 and so on.
        r->gameObject()->addComponent<MaterialSwitch>()->lowMaterial = flat[n++ % flat.size()];
    }
}

// --- signs ------------------------------------------------------------------------------------------

struct JunctionCorner {
    float x, z;
};

// Street corners of every junction (not the bends at the city's corners nor
// the overpass crossing), on the sidewalk.
std::vector<JunctionCorner> junctionCorners() {
    std::vector<JunctionCorner> out;
    const int n = static_cast<int>(kGrid.size());
    // Two metres beyond the edge of the carriageway.
    const float d = kCarriageHalf + 2.0f;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const bool corner = (i == 0 || i == n - 1) && (j == 0 || j == n - 1);
            // An exact float comparison: the overpass constants must equal entries of the grid, or
            // signs would be placed at that crossing too.
            const bool overpass = kGrid[i] == kOverpassX && kGrid[j] == kOverpassCrossZ;
            if (corner || overpass) continue;
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) out.push_back({kGrid[i] + sx * d, kGrid[j] + sz * d});
        }
    // Four corners for each junction kept. A grid of 6 by 6 lines, for example, leaves 36 - 4 - 1
    // = 31 junctions and 124 corners.
    return out;
}

void buildJunctionSigns(Transform* root) {
    std::vector<JunctionCorner> corners = junctionCorners();
    // A fixed seed in a stream of its own: the same corners are chosen on each run for the same
    // grid, whatever the city's seed.
    RandomStream random(4041);
    // Shuffles from the back, so the first kSignCount entries are a random choice without repeats.
    // It relies on the upper bound of `range` being exclusive: with i equal to the size, drawing i
    // itself would index past the end.
    for (size_t i = corners.size(); i > 1; --i)
        std::swap(corners[i - 1], corners[static_cast<size_t>(random.range(0, static_cast<int>(i)))]);
    const MeshPtr pole = boxMesh({0.14f, 4.2f, 0.14f});
    const MeshPtr board = boardMesh(2.6f, 1.4f);
    const MaterialPtr poleMaterial = material("sign_pole", "Standard", kPole);
    std::vector<MaterialPtr> faces;
    for (size_t i = 0; i < std::size(kSignFaces); ++i)
        faces.push_back(material("sign_face_" + std::to_string(i), "Unlit/Texture", Color::white, signFace(kSignFaces[i])));
    // Stops at the end of the corners if there are fewer of them than signs.
    for (int i = 0; i < kSignCount && i < static_cast<int>(corners.size()); ++i) {
        const JunctionCorner c = corners[static_cast<size_t>(i)];
        // The origin is the pole's middle, so 2.1 m up stands its 4.2 m on the kerb. The board,
        // 1.4 m high around 4.6 m, reaches down to 3.9 m and overlaps the pole's top.
        meshObject("sign_pole_" + std::to_string(i), root, pole, poleMaterial, {c.x, kKerbHeight + 2.1f, c.z});
        GameObject* sign = meshObject("Billboard_" + std::to_string(i), root, board,
                                      faces[static_cast<size_t>(i) % faces.size()], {c.x, kKerbHeight + 4.6f, c.z});
        sign->addComponent<Billboarder>();
    }
}

// Where the knock-down signs stand: in the outer lane, mid-block, away from
// the overpass ramps and the tunnel.
struct LaneSpot {
    float along;       // position along the street
    float street;      // the street's grid line
    bool eastWest;     // the street runs along x
};
// Must hold kKnockDownSignCount entries. Raising the count alone would fill the rest with zeros
// and put those signs by the origin.
constexpr LaneSpot kKnockDownSpots[kKnockDownSignCount] = {
    {200, 300, true},  {400, 300, true},  {600, 500, true},  {800, 500, true},
    {200, 700, true},  {1000, 900, true}, {400, 300, false}, {800, 300, false},
    {200, 500, false}, {1000, 700, false}, {600, 1100, false}, {400, 100, false},
};

void buildKnockDownSigns(Transform* root) {
    const Vector3 size{1.4f, 1.6f, 0.12f};
    const MeshPtr mesh = boxMesh(size);
    auto stripes = std::make_shared<Texture2D>(8, 8);
    // Diagonal bands two texels wide: x + y of 0 or 1 is orange, 2 or 3 white, and so on.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) stripes->setPixel(x, y, ((x + y) / 2) % 2 ? Color::white : Color(1.0f, 0.45f, 0.0f, 1));
    stripes->apply();
    stripes->filterMode = FilterMode::Point;
    const MaterialPtr look = material("knock_sign", "Unlit/Texture", Color::white, stripes);
    const AudioClipPtr smash = AudioClips::load("clips/popcone");
    // Distance from the street's line to the middle of the outermost lane: with two lanes, the
    // centre width plus one and a half lanes.
    const float lane = kCentreWidth + kLaneWidth * (kLanes - 0.5f);
    for (int i = 0; i < kKnockDownSignCount; ++i) {
        const LaneSpot& s = kKnockDownSpots[i];
        // On the right-hand side for traffic heading towards greater x or z. The first spot, {200,
        // 300, true}, gives x = 200 and z = 300 - lane.
        const Vector3 at = s.eastWest ? Vector3(s.along, 1.2f, s.street - lane) : Vector3(s.street + lane, 1.2f, s.along);
        GameObject* sign = meshObject("KnockSign_" + std::to_string(i), root, mesh, look, at);
        // Broadside to the traffic.
        sign->transform()->setRotation(Quaternion::euler(0, s.eastWest ? 90.0f : 0.0f, 0));
        // From 0.2 m up: clear of the road, so only what drives in sets it off.
        auto* trigger = sign->addComponent<BoxCollider>();
        // The box turns with the sign, so its 1.2 m depth lies along the street. A car at 30 m/s
        // covers 0.6 m in a 0.02 s step and cannot skip over it between two steps.
        trigger->setSize({1.8f, 2.0f, 1.2f});
        trigger->setIsTrigger(true);
        auto* clip = sign->addComponent<AudioSource>();
        // Otherwise every sign would sound as soon as the scene starts.
        clip->setPlayOnAwake(false);
        clip->setClip(smash);
        sign->addComponent<BillboardTrigger>()->myClip = clip;
    }
}

// Help signs on the four approaches to the junction nearest the city centre.
void buildHelpSigns(Transform* root) {
    // The centre is written out, not read from the grid, so it has to be moved by hand if the
    // streets move. Each sign stands 30 m before the junction, to the right of a driver coming
    // towards it.
    const float cx = 500.0f, cz = 500.0f, out = 30.0f, side = kCarriageHalf + 2.0f;
    const std::array<Vector3, kHelpSignCount> spots = {
        Vector3(cx - out, 0, cz - side), Vector3(cx + out, 0, cz + side), Vector3(cx - side, 0, cz + out),
        Vector3(cx + side, 0, cz - out)};
    std::vector<MeshPtr> frames;
    // Shifts of -0.3, 0 and 0.3 m; at the sign's scale of 1.6 the arrow steps 0.48 m from frame to
    // frame.
    for (int f = 0; f < 3; ++f) frames.push_back(arrowMesh(f, -0.3f + 0.3f * static_cast<float>(f)));
    const MaterialPtr arrow = material("help_arrow", "Unlit/Color", kArrow);
    const MeshPtr pole = boxMesh({0.1f, 2.8f, 0.1f});
    const MaterialPtr poleMaterial = material("help_pole", "Standard", kPole);
    for (size_t i = 0; i < spots.size(); ++i) {
        const Vector3 base = spots[i] + Vector3(0, kKerbHeight, 0);
        meshObject("help_pole_" + std::to_string(i), root, pole, poleMaterial, base + Vector3(0, 1.4f, 0));
        // Starts on the first frame; MeshFlasher below receives the whole set. All the help signs
        // share these three meshes.
        GameObject* sign = meshObject("HelpSign_" + std::to_string(i), root, frames[0], arrow, base + Vector3(0, 3.4f, 0));
        sign->transform()->setLocalScale({1.6f, 1.6f, 1.6f});
        sign->addComponent<MeshFlasher>()->flashMeshes = frames;
    }
}

}  // namespace

void buildCityDressing() {
    GameObject* city = GameObject::find("City");
    GameObject* root = GameObject::create("CityDressing");
    GameObject* eye = GameObject::find("Main Camera");
    // A null camera is allowed: buildSky then falls back to depth 0 and a 60 degree view, and adds
    // no haze component.
    Camera* game = eye ? eye->getComponent<Camera>() : nullptr;
    if (!game) Log::warning("City dressing: no game camera; the sky is drawn behind nothing");
    buildSky(root->transform(), game);
    buildMinimapCamera(root->transform());
    if (city) addBuildingSwitches(city);
    buildJunctionSigns(root->transform());
    buildKnockDownSigns(root->transform());
    buildHelpSigns(root->transform());
    GameObject::create("billboard_manager", root->transform())->addComponent<BillboardManager>();

    // The sun's shadows follow the graphics preset.
    GameObject* sun = GameObject::find("sun");
    // Skipped unless the camera has CamEffects and the sun has a Light; the sun is then left out
    // of the preset's list.
    if (auto* effects = eye ? eye->getComponent<CamEffects>() : nullptr)
        if (auto* light = sun ? sun->getComponent<Light>() : nullptr) effects->medQualityScripts.emplace_back(light);

    wireCityQualityMaterials();
}
