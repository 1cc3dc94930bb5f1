#pragma once
// MinimapManager: the icons over the circular minimap. One marker record per
// tracked thing (vehicles, mission targets, landmarks), in one list per
// marker type; a marker's id is its index in its type's list, handed out 0,
// 1, 2 ... and valid until that type is cleared, after which ids restart at
// 0. Each frame the world ticks, every marker not Disabled is projected from
// its world position onto the map around the game camera (ZoomLevel metres
// per container unit, up the map = world +z, turned with the map camera's
// yaw when the map rotates) and, out of range, held on the rim at
// MinimapSize units with its rim sprite and offScreenMarkerScale.
//
// Ids are not checked by the type system: every setter ignores a type or id
// that is not valid (logged once per type), so a stale id cannot index past
// a list. Each type also counts its clears, so a holder of an id can tell
// that the list it was issued from has been emptied since (clearCount).
//
// ZoomLevel is also the map camera's scale and the route lines' width; it
// stays between kMinZoom and kMaxZoom + 0.5.

#include <array>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class UISprite;
}

class MinimapManager : public engine::ComponentOf<MinimapManager> {
public:
    enum class MarkerType { Waypoint = 0, Collectable = 1, LandingZone = 2, ng_tex_4star_fourstar = 3 };
    static constexpr int kMarkerTypes = 4;
    enum class MarkerStates { Hidden = 0, Visible = 1, Disabled = 2 };
    enum class MarkerSprites {
        Default = 0,
        DefaultOffScreen = 1,
        Waypoint = 2,
        Collectable = 3,
        LandingZone = 4,
        ng_tex_4star_fourstar = 5,
        ng_tex_4star_nostar = 6,
        ng_tex_4star_onestar = 7,
        ng_tex_4star_threestar = 8,
        ng_tex_4star_twostar = 9,
        ng_tex_4star_twostar_other = 10,
        ng_tex_onestar_getstar = 11,
        ng_tex_onestar_gotstar = 12,
        ng_tex_star_reserved = 13,
        ng_tex_icon_garage = 14,
        ng_tex_icon_home = 15,
        icon_garage_flag_PSD = 16,
        ng_tex_car_team = 17,
        ng_tex_car_other = 18,
        ng_tex_car_contraband = 19,
    };
    static constexpr int kMarkerSprites = 20;
    // The enumeration's names, in value order (the content names its sprites so).
    static const std::array<const char*, kMarkerSprites>& markerSpriteEnumNames();

    struct MarkerData {
        engine::Handle<engine::GameObject> Obj;  // the icon, under the container
        engine::Vector3 Location;
        engine::Vector3 Scale{1.0f, 1.0f, 1.0f};
        engine::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
        bool RotateAway = false, RotateAwayOffScreen = false;  // kept; the projection does not use them
        bool AlwaysVisible = false;
        float angle = 0.0f;  // degrees, relative to the map
        MarkerStates State = MarkerStates::Hidden;
        MarkerSprites OffScreenSprite = MarkerSprites::DefaultOffScreen;
        MarkerSprites Sprite = MarkerSprites::Default;

        engine::UISprite* uiSprite() const;
    };
    struct MarkerStorage {
        std::vector<MarkerData> Data;
        int clears = 0;
    };

    static engine::Handle<MinimapManager> Instance;

    std::array<MarkerStorage, kMarkerTypes> Markers;
    std::vector<std::string> MarkerSpriteNames;  // by MarkerSprites value
    engine::Handle<engine::GameObject> IconTemplate;
    engine::Handle<engine::GameObject> MinimapContainer;  // its centre is the map's
    float MinimapSize = 120.0f;         // rim radius, container units
    float ZoomLevel = 0.488f;           // metres per container unit
    float offScreenMarkerScale = 0.74f;

    static constexpr float kZoomStep = 0.5f;
    static constexpr float kMaxZoom = 3.0f;  // zooming out stops once this is reached
    static constexpr float kMinZoom = 0.24f;

    // --- markers ---------------------------------------------------------------------
    // A hidden marker with the default sprites, unit scale and white.
    int CreateMarker(MarkerType Type, engine::Vector3 LocationData);
    int CreateMarker(MarkerType Type, engine::Vector3 LocationData, engine::Vector3 Scale, engine::Color Color,
                     bool AlwaysVisible, bool RotateAway, bool RotateAwayOffScreen, MarkerStates State,
                     MarkerSprites Sprite, MarkerSprites OffScreenSprite);
    void ClearMarkers(MarkerType Type);
    void ClearAllMarkers();
    bool MarkerIsValid(int inType, int inId) const;
    // How many times the type's list has been cleared.
    int clearCount(MarkerType Type) const;
    int markerCount() const;
    // Null when the type or id is not valid.
    const MarkerData* marker(MarkerType Type, int ID) const;

    // Note the order: the state before the id.
    void SetMarkerState(MarkerType Type, MarkerStates State, int ID);
    void SetMarkerSprite(MarkerType Type, int ID, MarkerSprites Sprite);
    void SetMarkerOffScreenSprite(MarkerType Type, int ID, MarkerSprites OffScreenSprite);
    void SetMarkerLocation(MarkerType Type, int ID, engine::Vector3 Location);
    void SetMarkerRotation(MarkerType Type, int ID, float inAngle);
    void SetMarkerScale(MarkerType Type, int ID, engine::Vector3 Scale);
    void SetMarkerColor(MarkerType Type, int ID, engine::Color Color);
    void SetMarkerAlwaysVisible(MarkerType Type, int ID, bool AlwaysVisible);
    void SetMarkerRotateAway(MarkerType Type, int ID, bool RotateAway);
    void SetMarkerRotateAwayOffScreen(MarkerType Type, int ID, bool RotateAwayOffScreen);

    // Button targets.
    void ZoomOut();
    void ZoomIn();

    // --- projection (plain arithmetic) -------------------------------------------------
    struct Placement {
        engine::Vector2 position;  // container units from the centre
        bool outside = false;      // held on the rim
    };
    // Where a marker at `location` sits for a map centred on `centre` turned
    // by `yaw` degrees (0 when the map does not turn).
    static Placement project(engine::Vector3 location, engine::Vector3 centre, float yaw, float zoomLevel,
                             float minimapSize);

    // Places every icon for the current game camera now (each frame the world ticks).
    void projectMarkers();

    void awake() override;
    void onDestroy() override;
    void update() override;

    static void resetStatics() { Instance.reset(); }

private:
    MarkerData* editable(MarkerType Type, int ID, const char* operation);
    void placeIcon(MarkerData& m, const Placement& at, float yaw);
    const std::string* spriteName(MarkerSprites s);
    std::array<bool, kMarkerTypes> reportedStale_{};
    bool reportedSprites_ = false;
    bool reportedTemplate_ = false;
};
