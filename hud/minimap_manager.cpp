/*
 * Keeps the minimap's markers in one list per type and lays their icons out around the game
 * camera. Callers create a marker, keep the returned id and change the marker through the setters,
 * most of which only store a value. While the game ticks, update projects each marker that is not
 * Disabled into container units and placeIcon copies the stored values to its icon. Ids are list
 * positions, so clearing a type ends all of its ids; clearCount lets a holder notice that and
 * register again.
 */
#include "hud/minimap_manager.h"

#include <cmath>

#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_sprite.h"
#include "hud/minimap_camera.h"
#include "vehicles/cam_effects.h"

namespace mathf = engine::mathf;
using engine::Vector2;
using engine::Vector3;

engine::Handle<MinimapManager> MinimapManager::Instance;

namespace {
// Indexed by the MarkerType value in the stale-id warning, so the order must follow that enum.
const char* kTypeNames[] = {"Waypoint", "Collectable", "LandingZone", "ng_tex_4star_fourstar"};
}

const std::array<const char*, MinimapManager::kMarkerSprites>& MinimapManager::markerSpriteEnumNames() {
    // A list shorter than kMarkerSprites would still compile and leave null pointers at its end.
    static const std::array<const char*, kMarkerSprites> names = {
        "Default",
        "DefaultOffScreen",
        "Waypoint",
        "Collectable",
        "LandingZone",
        "ng_tex_4star_fourstar",
        "ng_tex_4star_nostar",
        "ng_tex_4star_onestar",
        "ng_tex_4star_threestar",
        "ng_tex_4star_twostar",
        "ng_tex_4star_twostar_other",
        "ng_tex_onestar_getstar",
        "ng_tex_onestar_gotstar",
        "ng_tex_star_reserved",
        "ng_tex_icon_garage",
        "ng_tex_icon_home",
        "icon_garage_flag_PSD",
        "ng_tex_car_team",
        "ng_tex_car_other",
        "ng_tex_car_contraband",
    };
    return names;
}

engine::UISprite* MinimapManager::MarkerData::uiSprite() const {
    engine::GameObject* o = Obj.get();
    return o ? o->getComponent<engine::UISprite>() : nullptr;
}

void MinimapManager::awake() {
    // The first minimap keeps Instance; a later one returns without taking it over.
    if (Instance && Instance.get() != this) {
        engine::Log::warning("MinimapManager: a second minimap is ignored");
        return;
    }
    Instance = this;
}

void MinimapManager::onDestroy() {
    // An ignored second minimap must not clear the first one's handle when it goes.
    if (Instance.get() == this) Instance.reset();
}

// --- markers ---------------------------------------------------------------------------

int MinimapManager::CreateMarker(MarkerType Type, Vector3 LocationData) {
    // The short form starts Hidden, at scale one, in white and with the default sprites; callers
    // adjust the rest through the setters.
    return CreateMarker(Type, LocationData, Vector3::one, engine::Color(1, 1, 1, 1), false, false, false,
                        MarkerStates::Hidden, MarkerSprites::Default, MarkerSprites::DefaultOffScreen);
}

int MinimapManager::CreateMarker(MarkerType Type, Vector3 LocationData, Vector3 Scale, engine::Color Color,
                                 bool AlwaysVisible, bool RotateAway, bool RotateAwayOffScreen, MarkerStates State,
                                 MarkerSprites Sprite, MarkerSprites OffScreenSprite) {
    const int type = static_cast<int>(Type);
    // The type indexes Markers, so a value cast from outside the enum stops here. The -1 returned
    // is refused by MarkerIsValid, so later setters ignore it.
    if (type < 0 || type >= kMarkerTypes) {
        engine::Log::warning("MinimapManager: no marker type " + std::to_string(type) + "; no marker made");
        return -1;
    }
    MarkerData m;
    m.Location = LocationData;
    m.Scale = Scale;
    m.Color = Color;
    m.AlwaysVisible = AlwaysVisible;
    m.RotateAway = RotateAway;
    m.RotateAwayOffScreen = RotateAwayOffScreen;
    m.State = State;
    m.Sprite = Sprite;
    m.OffScreenSprite = OffScreenSprite;
    engine::GameObject* icon = IconTemplate.get();
    engine::GameObject* container = MinimapContainer.get();
    if (icon && container) {
        // The icon becomes a child of the container, which is why placeIcon can write local
        // positions in map units.
        m.Obj = engine::Object::instantiate(icon, container->transform());
    } else if (!reportedTemplate_) {
        reportedTemplate_ = true;
        engine::Log::warning("MinimapManager: no icon template or container; markers are kept without icons");
    }
    auto& list = Markers[static_cast<size_t>(type)].Data;
    // The marker is stored even without an icon, so its id stays usable and the setters work on it
    // as usual.
    list.push_back(m);
    // The id is the position in the list. Single markers are not removed, so ids hold until the
    // type is cleared; after that numbering starts again at 0.
    return static_cast<int>(list.size()) - 1;
}

void MinimapManager::ClearMarkers(MarkerType Type) {
    const int type = static_cast<int>(Type);
    if (type < 0 || type >= kMarkerTypes) return;
    MarkerStorage& storage = Markers[static_cast<size_t>(type)];
    // The icons are separate scene objects, so they are destroyed before the list that holds their
    // handles is emptied.
    for (MarkerData& m : storage.Data)
        if (engine::GameObject* o = m.Obj.get()) engine::Object::destroy(o);
    storage.Data.clear();
    // Counted even when the list was empty. MinimapIcon compares this number, because after a
    // clear its old id could name another holder's marker.
    ++storage.clears;
}

void MinimapManager::ClearAllMarkers() {
    for (int t = 0; t < kMarkerTypes; ++t) ClearMarkers(static_cast<MarkerType>(t));
}

bool MinimapManager::MarkerIsValid(int inType, int inId) const {
    if (inType < 0 || inType >= kMarkerTypes || inId < 0) return false;
    return inId < static_cast<int>(Markers[static_cast<size_t>(inType)].Data.size());
}

int MinimapManager::clearCount(MarkerType Type) const {
    const int type = static_cast<int>(Type);
    return type >= 0 && type < kMarkerTypes ? Markers[static_cast<size_t>(type)].clears : 0;
}

int MinimapManager::markerCount() const {
    size_t n = 0;
    for (const MarkerStorage& s : Markers) n += s.Data.size();
    return static_cast<int>(n);
}

const MinimapManager::MarkerData* MinimapManager::marker(MarkerType Type, int ID) const {
    if (!MarkerIsValid(static_cast<int>(Type), ID)) return nullptr;
    // The pointer lasts only until the next marker of this type is created or the type is cleared,
    // since the vector may move its elements.
    return &Markers[static_cast<size_t>(Type)].Data[static_cast<size_t>(ID)];
}

// The setters' common way in: it gives the marker to change, or null after a warning, so a stale
// id does no harm. The warning flag is shared by all operations on a type, and types out of range
// use the first type's flag.
MinimapManager::MarkerData* MinimapManager::editable(MarkerType Type, int ID, const char* operation) {
    const int type = static_cast<int>(Type);
    if (MarkerIsValid(type, ID)) return &Markers[static_cast<size_t>(type)].Data[static_cast<size_t>(ID)];
    // A holder of an id from before a clear; said once per type, not every frame.
    const size_t slot = type >= 0 && type < kMarkerTypes ? static_cast<size_t>(type) : 0;
    if (!reportedStale_[slot]) {
        reportedStale_[slot] = true;
        engine::Log::warning(std::string("MinimapManager: ") + operation + " of marker " + std::to_string(ID) +
                             " of type " + (type >= 0 && type < kMarkerTypes ? kTypeNames[type] : "?") +
                             ", which does not exist; ignored");
    }
    return nullptr;
}

void MinimapManager::SetMarkerState(MarkerType Type, MarkerStates State, int ID) {
    MarkerData* m = editable(Type, ID, "SetMarkerState");
    if (!m) return;
    m->State = State;
    if (engine::GameObject* o = m->Obj.get()) {
        // Switching the icon here matters for Disabled: the projection skips such markers, so it
        // would leave their icon as it was.
        const bool on = State == MarkerStates::Visible;
        if (o->activeSelf() != on) o->setActive(on);
    }
}

void MinimapManager::SetMarkerSprite(MarkerType Type, int ID, MarkerSprites Sprite) {
    // Like the setters below, this only stores the value; the icon takes it at the next
    // projection, so nothing changes on screen while the game is not ticking.
    if (MarkerData* m = editable(Type, ID, "SetMarkerSprite")) m->Sprite = Sprite;
}

void MinimapManager::SetMarkerOffScreenSprite(MarkerType Type, int ID, MarkerSprites OffScreenSprite) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerOffScreenSprite")) m->OffScreenSprite = OffScreenSprite;
}

void MinimapManager::SetMarkerLocation(MarkerType Type, int ID, Vector3 Location) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerLocation")) m->Location = Location;
}

void MinimapManager::SetMarkerRotation(MarkerType Type, int ID, float inAngle) {
    // Degrees; placeIcon subtracts it from the map's yaw.
    if (MarkerData* m = editable(Type, ID, "SetMarkerRotation")) m->angle = inAngle;
}

void MinimapManager::SetMarkerScale(MarkerType Type, int ID, Vector3 Scale) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerScale")) m->Scale = Scale;
}

void MinimapManager::SetMarkerColor(MarkerType Type, int ID, engine::Color Color) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerColor")) m->Color = Color;
}

void MinimapManager::SetMarkerAlwaysVisible(MarkerType Type, int ID, bool AlwaysVisible) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerAlwaysVisible")) m->AlwaysVisible = AlwaysVisible;
}

void MinimapManager::SetMarkerRotateAway(MarkerType Type, int ID, bool RotateAway) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerRotateAway")) m->RotateAway = RotateAway;
}

void MinimapManager::SetMarkerRotateAwayOffScreen(MarkerType Type, int ID, bool RotateAwayOffScreen) {
    if (MarkerData* m = editable(Type, ID, "SetMarkerRotateAwayOffScreen")) m->RotateAwayOffScreen = RotateAwayOffScreen;
}

void MinimapManager::ZoomOut() {
    if (ZoomLevel < kMaxZoom) ZoomLevel += kZoomStep;
}

void MinimapManager::ZoomIn() {
    // A full step from the default would pass through zero: a mirrored map,
    // a negative camera size and negative route widths.
    if (ZoomLevel > kMinZoom) ZoomLevel = mathf::max(ZoomLevel - kZoomStep, kMinZoom);
}

// --- projection -----------------------------------------------------------------------

MinimapManager::Placement MinimapManager::project(Vector3 location, Vector3 centre, float yaw, float zoomLevel,
                                                  float minimapSize) {
    Placement at;
    // The range in metres: a minimapSize of 100 at zoom 2 reaches 200 m. A marker 300 m due east
    // is outside, is drawn as if 200 m away and lands at x = 100, on the rim.
    const float range = minimapSize * zoomLevel;
    const Vector3 offset = location - centre;
    const float distance = offset.magnitude();
    at.outside = distance >= range;
    const float shown = mathf::min(distance, range);
    const Vector3 dir = offset.normalized();
    // Inside the range the direction times the distance is the plain offset again; only outside
    // does the clamp pull the marker in. World z becomes the map's y.
    float x = dir.x * shown / zoomLevel;
    float y = dir.z * shown / zoomLevel;
    if (yaw != 0.0f) {
        // Turns the point by the map's yaw so that what lies ahead is up: with yaw 90, facing +x,
        // a marker at (50, 0) moves to (0, 50).
        const float r = yaw * mathf::Deg2Rad;
        const float c = mathf::cos(r), s = mathf::sin(r);
        const float rx = c * x - s * y;
        const float ry = s * x + c * y;
        x = rx;
        y = ry;
    }
    at.position = Vector2(x, y);
    return at;
}

void MinimapManager::update() {
    if (!StateManager::shouldThingsTick()) return;
    projectMarkers();
}

// The enum value is the index into MarkerSpriteNames, which may hold fewer names than there are
// sprites. Null tells placeIcon to leave the picture alone.
const std::string* MinimapManager::spriteName(MarkerSprites s) {
    const auto i = static_cast<size_t>(s);
    if (i < MarkerSpriteNames.size()) return &MarkerSpriteNames[i];
    if (!reportedSprites_) {
        reportedSprites_ = true;
        engine::Log::warning("MinimapManager: " + std::to_string(MarkerSpriteNames.size()) +
                             " marker sprite names for " + std::to_string(kMarkerSprites) +
                             " sprites; icons without a name keep their picture");
    }
    return nullptr;
}

void MinimapManager::projectMarkers() {
    engine::Camera* camera = CamEffects::currentCamera.get();
    if (!camera) return;
    // The same point the map camera is placed over, so icons and picture share a centre.
    const Vector3 centre = camera->transform()->position();
    float yaw = 0.0f;
    MinimapCamera* mapCamera = MinimapCamera::Instance.get();
    // Read from the map camera itself, whose picture the icons have to match; with a fixed map yaw
    // stays 0.
    if (mapCamera && mapCamera->DoRotate()) yaw = mapCamera->transform()->eulerAngles().y;
    // Zero would divide; the zoom buttons never go there, scene data might.
    const float zoom = ZoomLevel > 0.0f ? ZoomLevel : kMinZoom;
    for (MarkerStorage& storage : Markers) {
        for (MarkerData& m : storage.Data) {
            // Disabled is the state that keeps a marker off the map; Hidden lasts only until this
            // loop reaches the marker and makes it Visible.
            if (m.State == MarkerStates::Disabled) continue;
            const Placement at = project(m.Location, centre, yaw, zoom, MinimapSize);
            m.State = MarkerStates::Visible;
            // Visible does not yet mean drawn: placeIcon still hides a marker that is out of range
            // and not AlwaysVisible.
            placeIcon(m, at, yaw);
        }
    }
}

void MinimapManager::placeIcon(MarkerData& m, const Placement& at, float yaw) {
    engine::GameObject* icon = m.Obj.get();
    if (!icon) return;
    // Markers not always visible leave the map instead of sitting on the rim.
    const bool shown = m.AlwaysVisible || !at.outside;
    if (icon->activeSelf() != shown) icon->setActive(shown);
    // A hidden icon may keep old values, since everything below is written again in the frame it
    // returns.
    if (!shown) return;
    engine::Transform* t = icon->transform();
    t->setLocalPosition({at.position.x, at.position.y, 0.0f});
    // Icons held on the rim are scaled by offScreenMarkerScale, on top of the marker's own scale.
    t->setLocalScale(at.outside ? m.Scale * offScreenMarkerScale : m.Scale);
    // Adding the yaw keeps the marker's heading true on a turning map: angle 90 under yaw 90 gives
    // 0, so the icon points straight up.
    t->setLocalRotation(engine::Quaternion::euler(0.0f, 0.0f, yaw - m.angle));
    engine::UISprite* sprite = m.uiSprite();
    if (!sprite) return;
    // The rim can have its own picture. The name is compared first, so an unchanged sprite is not
    // set again every frame.
    if (const std::string* name = spriteName(at.outside ? m.OffScreenSprite : m.Sprite))
        if (sprite->spriteName() != *name) sprite->setSpriteName(*name);
    const engine::Color c = sprite->color();
    // Compared channel by channel for the same reason, alpha included.
    if (c.r != m.Color.r || c.g != m.Color.g || c.b != m.Color.b || c.a != m.Color.a) sprite->setColor(m.Color);
}
