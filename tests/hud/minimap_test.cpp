// The minimap: marker ids and clears, the projection onto the map, zoom, the
// map camera, the player's arrow and the landmarks.

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_sprite.h"
#include "hud/minimap_camera.h"
#include "hud/minimap_icons.h"
#include "hud/minimap_manager.h"
#include "tests/hud/hud_fixture.h"
#include "vehicles/cam_effects.h"

namespace hud_test {
namespace {

using Type = MinimapManager::MarkerType;
using Sprite = MinimapManager::MarkerSprites;
using State = MinimapManager::MarkerStates;

// Builds a small scene of a manager, an icon template and a game camera, then checks what marker
// calls, projection and frames leave in it. `map()` makes that scene and points the shared
// CamEffects::currentCamera at its camera. Some tests call projectMarkers() or the static helpers
// directly; those about the map camera, the arrow and the landmark go through frame(), and take
// effect once openTickGate() lets the world tick. A marker is addressed by type and id together,
// as each type counts its own ids.
class MinimapTest : public HudTest {
protected:
    // A map with icons, and a game camera at `eye` looking north.
    MinimapManager* map(Vector3 eye = {0, 0, 0}) {
        GameObject* container = GameObject::create("map");
        GameObject* icon = GameObject::create("icon_template", container->transform());
        icon->addComponent<engine::UISprite>();
        icon->setActive(false);
        auto* m = container->addComponent<MinimapManager>();
        for (const char* name : MinimapManager::markerSpriteEnumNames()) m->MarkerSpriteNames.emplace_back(name);
        m->IconTemplate = icon;
        m->MinimapContainer = GameObject::create("icons", container->transform());
        GameObject* eyeObject = GameObject::create("game_camera");
        eyeObject->transform()->setPosition(eye);
        CamEffects::currentCamera = eyeObject->addComponent<engine::Camera>();
        return m;
    }
    // Reads the icon's place relative to its parent, in map units. The marker is dereferenced
    // unchecked, so the id must be a live one.
    static engine::Vector2 iconAt(const MinimapManager& m, Type t, int id) {
        const Vector3 p = m.marker(t, id)->Obj->transform()->localPosition();
        return {p.x, p.y};
    }
};

// Metres are divided by the zoom: 30 / 0.488 = 61.475. At yaw 90 the offset turns a quarter
// anticlockwise, so east (61.475, 0) becomes (0, 61.475) and north becomes (-61.475, 0). 200 m
// would land at 409.8 and is cut to the radius, while 58.5 / 0.488 = 119.877 still fits within 120
// and keeps `outside` false.
TEST_F(MinimapTest, ProjectionOntoTheMap) {
    const struct {
        const char* name;
        Vector3 location;
        float yaw;
        float x, y;
        bool outside;
    } cases[] = {
        // 30 m at 0.488 m per unit.
        {"30 m east", {30, 0, 0}, 0, 61.475f, 0, false},
        {"30 m north", {0, 0, 30}, 0, 0, 61.475f, false},
        // Out of range: held on the rim at 120 units.
        {"200 m west", {-200, 0, 0}, 0, -120, 0, true},
        {"just inside the rim", {58.5f, 0, 0}, 0, 119.877f, 0, false},
        // The map turned to a camera facing east: east is up.
        {"east, map facing east", {30, 0, 0}, 90, 0, 61.475f, false},
        {"north, map facing east", {0, 0, 30}, 90, -61.475f, 0, false},
        {"on the camera", {0, 0, 0}, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = MinimapManager::project(c.location, {0, 0, 0}, c.yaw, 0.488f, 120.0f);
        EXPECT_NEAR(at.position.x, c.x, 0.01f);
        EXPECT_NEAR(at.position.y, c.y, 0.01f);
        EXPECT_EQ(at.outside, c.outside);
    }
}

TEST_F(MinimapTest, IconsTakeTheirSpriteScaleAndPlaceFromTheProjection) {
    MinimapManager* m = map({0, 4, 0});
    const int near = m->CreateMarker(Type::ng_tex_4star_fourstar, {30, 4, 0});
    const int far = m->CreateMarker(Type::ng_tex_4star_fourstar, {0, 4, -200});
    const int gone = m->CreateMarker(Type::ng_tex_4star_fourstar, {0, 4, 200});
    m->SetMarkerAlwaysVisible(Type::ng_tex_4star_fourstar, far, true);
    // The set scale is multiplied by the off-screen factor, not replaced by it: 2 * 0.74 = 1.48 is
    // expected below.
    m->SetMarkerScale(Type::ng_tex_4star_fourstar, far, {2, 2, 2});
    m->SetMarkerColor(Type::ng_tex_4star_fourstar, far, engine::Color(1, 0, 0, 1));
    EXPECT_FALSE(m->marker(Type::ng_tex_4star_fourstar, near)->Obj->activeSelf());  // hidden until placed
    // Called by hand, so the result can be read without a frame. Scale, colour and visibility are
    // set first because this pass applies them.
    m->projectMarkers();

    const auto* n = m->marker(Type::ng_tex_4star_fourstar, near);
    EXPECT_TRUE(n->Obj->activeSelf());
    EXPECT_EQ(n->State, State::Visible);
    EXPECT_NEAR(iconAt(*m, Type::ng_tex_4star_fourstar, near).x, 61.475f, 0.01f);
    EXPECT_EQ(n->uiSprite()->spriteName(), "Default");
    const auto* f = m->marker(Type::ng_tex_4star_fourstar, far);
    EXPECT_NEAR(iconAt(*m, Type::ng_tex_4star_fourstar, far).y, -120.0f, 0.01f);
    EXPECT_EQ(f->uiSprite()->spriteName(), "DefaultOffScreen");
    EXPECT_NEAR(f->Obj->transform()->localScale().x, 2 * 0.74f, 1e-5f);
    EXPECT_EQ(f->uiSprite()->color(), engine::Color(1, 0, 0, 1));
    // One not always visible leaves the map instead of sitting on the rim.
    EXPECT_FALSE(m->marker(Type::ng_tex_4star_fourstar, gone)->Obj->activeSelf());

    // A disabled marker is left where it was; Hidden switches the icon off.
    m->SetMarkerState(Type::ng_tex_4star_fourstar, State::Disabled, near);
    m->SetMarkerLocation(Type::ng_tex_4star_fourstar, near, {0, 4, 30});
    m->projectMarkers();
    // The new location would project to x 0 and y 61.475; an x still at 61.475 shows that it was
    // not projected.
    EXPECT_NEAR(iconAt(*m, Type::ng_tex_4star_fourstar, near).x, 61.475f, 0.01f);
    EXPECT_FALSE(n->Obj->activeSelf());
}

TEST_F(MinimapTest, IdsRestartAfterAClearWhichOtherTypesDoNotFeelAndStaleIdsAreIgnored) {
    MinimapManager* m = map();
    for (int expected : {0, 1, 2}) EXPECT_EQ(m->CreateMarker(Type::Waypoint, {}), expected);
    EXPECT_EQ(m->CreateMarker(Type::Collectable, {}), 0);
    EXPECT_EQ(m->CreateMarker(Type::Collectable, {}), 1);
    engine::GameObject* icon = m->marker(Type::Waypoint, 2)->Obj.get();
    // The handle turns false once the icon is destroyed, where the raw pointer would dangle, so it
    // is taken before the clear.
    engine::Handle<engine::GameObject> held(icon);

    m->ClearMarkers(Type::Waypoint);
    frame();
    EXPECT_FALSE(held);  // the icons go with their markers
    EXPECT_EQ(m->clearCount(Type::Waypoint), 1);
    EXPECT_EQ(m->clearCount(Type::Collectable), 0);
    EXPECT_FALSE(m->MarkerIsValid(static_cast<int>(Type::Waypoint), 2));
    EXPECT_TRUE(m->MarkerIsValid(static_cast<int>(Type::Collectable), 1));
    EXPECT_EQ(m->CreateMarker(Type::Waypoint, {}), 0);
    EXPECT_EQ(m->CreateMarker(Type::Collectable, {}), 2);

    // An id from before the clear: ignored, said once.
    engine::LogCapture log;
    // Only waypoint 0 exists by now: id 2 is left over and -1 was never handed out. Three
    // different setters must together leave a single log line.
    m->SetMarkerLocation(Type::Waypoint, 2, {1, 2, 3});
    m->SetMarkerSprite(Type::Waypoint, 2, Sprite::ng_tex_car_other);
    m->SetMarkerState(Type::Waypoint, State::Visible, -1);
    EXPECT_EQ(log.count("does not exist"), 1u);
    // The first argument is the type as a plain integer, so -1 and 4 fail as types, whatever the
    // id.
    EXPECT_FALSE(m->MarkerIsValid(-1, 0));
    EXPECT_FALSE(m->MarkerIsValid(4, 0));

    m->ClearAllMarkers();
    EXPECT_EQ(m->markerCount(), 0);
    EXPECT_EQ(m->clearCount(Type::Collectable), 1);
}

// A step is 0.5. Going out from 2.988 reaches 3.488 and stays there, the upper stop; going in from
// 0.488 would give -0.012 and is held at 0.24. Zero must not be reached because the projection
// divides by the zoom.
TEST_F(MinimapTest, ZoomStaysPositive) {
    const struct {
        float from;
        bool out;
        float after, afterAgain;
    } cases[] = {
        {2.988f, true, 3.488f, 3.488f},
        {0.488f, true, 0.988f, 1.488f},
        // A full step in would pass zero: it stops at 0.24.
        {0.488f, false, 0.24f, 0.24f},
        {1.488f, false, 0.988f, 0.488f},
    };
    MinimapManager* m = map();
    for (const auto& c : cases) {
        m->ZoomLevel = c.from;
        c.out ? m->ZoomOut() : m->ZoomIn();
        EXPECT_NEAR(m->ZoomLevel, c.after, 1e-5f) << c.from;
        c.out ? m->ZoomOut() : m->ZoomIn();
        EXPECT_NEAR(m->ZoomLevel, c.afterAgain, 1e-5f) << c.from;
    }
}

TEST_F(MinimapTest, TheMapCameraFollowsFromAboveEveryOtherFrame) {
    openTickGate();
    MinimapManager* m = map({10, 4, 20});
    // Pitch 10 and yaw 90: only the yaw may reach the map camera, which keeps its own pitch of 90
    // to look straight down.
    CamEffects::currentCamera->transform()->setEulerAngles({10, 90, 0});
    GameObject* o = GameObject::create("MinimapCamera");
    o->transform()->setEulerAngles({90, 0, 0});
    auto* camera = o->addComponent<engine::Camera>();
    auto* mapCamera = o->addComponent<MinimapCamera>();
    EXPECT_EQ(MinimapCamera::Instance.get(), mapCamera);
    EXPECT_FALSE(o->activeSelf());  // off until the map is shown
    ASSERT_TRUE(mapCamera->texture());
    EXPECT_EQ(camera->targetTexture, mapCamera->texture());

    mapCamera->doSwitch = true;
    o->setActive(true);
    m->ZoomLevel = 1.0f;
    frame();
    // The test does not fix which phase comes first; it only asks that the second frame differs
    // and the third matches the first.
    const bool first = camera->enabled();
    frame();
    EXPECT_NE(camera->enabled(), first);
    frame();
    EXPECT_EQ(camera->enabled(), first);
    EXPECT_NEAR(o->transform()->position().x, 10, 1e-4f);
    // The height is the constant, not the game camera's 4; only x and z are followed.
    EXPECT_NEAR(o->transform()->position().y, MinimapCamera::kHeight, 1e-4f);
    EXPECT_NEAR(o->transform()->position().z, 20, 1e-4f);
    EXPECT_NEAR(o->transform()->eulerAngles().y, 90, 1e-3f);
    EXPECT_NEAR(o->transform()->eulerAngles().x, 90, 1e-3f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 100.0f);
}

TEST_F(MinimapTest, TheArrowStaysUpOnATurningMapOrTurnsWithANewVehicle) {
    openTickGate();
    map();
    GameObject* o = GameObject::create("MinimapCamera");
    o->addComponent<engine::Camera>();
    auto* mapCamera = o->addComponent<MinimapCamera>();
    auto* arrow = GameObject::create("arrow")->addComponent<PlayerMinimapIcon>();
    frame();
    // The arrow does not turn, so the map does; the arrow is set once.
    EXPECT_TRUE(mapCamera->DoRotate());
    const Vector3 fixed = arrow->transform()->localEulerAngles();
    EXPECT_NEAR(fixed.y, 180, 1e-3f);
    EXPECT_NEAR(fixed.z, 45, 1e-3f);

    // A turning arrow leaves the map still and follows the vehicle, the new one after a change.
    arrow->DoRotate = true;
    Motorcycle_Controller* first = playerVehicle();
    first->transform()->setEulerAngles({0, 30, 0});
    // Run again by hand because the arrow has already been through a frame with DoRotate off. The
    // vehicle's yaw is added to the resting 45 degrees: 45 + 30 = 75.
    arrow->start();
    frame();
    EXPECT_FALSE(mapCamera->DoRotate());
    EXPECT_NEAR(arrow->transform()->localEulerAngles().z, 75, 1e-3f);
    // With the first vehicle destroyed, the arrow cannot go on reading it and has to pick up the
    // second: 45 + 200 = 245.
    engine::Object::destroy(first->gameObject());
    Motorcycle_Controller* second = playerVehicle();
    second->transform()->setEulerAngles({0, 200, 0});
    frame();
    // Both sides go through FixAngle because 245 and -115 are the same turn.
    EXPECT_NEAR(PlayerMinimapIcon::FixAngle(arrow->transform()->localEulerAngles().z), PlayerMinimapIcon::FixAngle(245), 1e-3f);

    // FixAngle wraps into -180 up to but not including 180: 190 - 360 = -170, while 180 itself
    // becomes -180. -540 gains one whole turn and also ends at -180.
    for (auto [a, fixedA] : {std::pair{190.0f, -170.0f}, {180.0f, -180.0f}, {-540.0f, -180.0f}, {359.0f, -1.0f}, {45.0f, 45.0f}})
        EXPECT_NEAR(PlayerMinimapIcon::FixAngle(a), fixedA, 1e-4f) << a;
}

TEST_F(MinimapTest, ALandmarkRegistersOnceAndAgainAfterItsMarkersAreCleared) {
    MinimapManager* m = map();
    GameObject* lake = GameObject::create("landmark_lake");
    lake->transform()->setPosition({100, 0, 50});
    auto* icon = lake->addComponent<MinimapIcon>();
    frame();
    EXPECT_FALSE(icon->registered);  // nothing before the world ticks
    openTickGate();
    engine::LogCapture log;
    // Several frames but one marker: registering must not repeat on each tick.
    frames(3);
    EXPECT_TRUE(icon->registered);
    EXPECT_EQ(m->markerCount(), 1);
    const auto* marker = m->marker(Type::ng_tex_4star_fourstar, icon->myID);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Sprite, Sprite::ng_tex_4star_fourstar);
    EXPECT_TRUE(marker->AlwaysVisible);
    EXPECT_EQ(log.count("Created marker with id 0 for gameObject landmark_lake"), 1u);

    // A race start clears every marker; the landmark comes back.
    m->CreateMarker(Type::Waypoint, {});
    // Two markers go and only the landmark's returns, as nothing creates the waypoint again. Ids
    // restart after a clear, so the landmark gets 0 once more.
    m->ClearAllMarkers();
    frame();
    EXPECT_EQ(m->markerCount(), 1);
    EXPECT_EQ(icon->myID, 0);
}

}  // namespace
}  // namespace hud_test
