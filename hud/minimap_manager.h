#pragma once
// The minimap: typed marker lists; a marker id is its index within its type's
// list. Until the map is drawn the markers are plain records.

#include <array>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class MinimapManager : public engine::ComponentOf<MinimapManager> {
public:
    enum class MarkerType { Waypoint = 0, Collectable = 1, LandingZone = 2, ng_tex_4star_fourstar = 3 };
    static constexpr int kMarkerTypes = 4;
    enum class MarkerSprites { Default = 0, DefaultOffScreen = 1, ng_tex_car_team = 17, ng_tex_car_other = 18 };

    struct MarkerData {
        engine::Vector3 location;
        engine::Vector3 scale{1.0f, 1.0f, 1.0f};
        float rotation = 0.0f;
        bool alwaysVisible = false;
        bool rotateAway = false;
        bool rotateAwayOffScreen = false;
        int sprite = static_cast<int>(MarkerSprites::Default);
        int offScreenSprite = static_cast<int>(MarkerSprites::DefaultOffScreen);
    };

    static engine::Handle<MinimapManager> self;

    // Metres per map unit: the map's scale, and the width of route lines.
    float ZoomLevel = 0.488f;

    int markerCount() const;
    void ClearAllMarkers();

    int CreateMarker(MarkerType type, engine::Vector3 location);
    bool MarkerIsValid(int inType, int inId) const;
    // These assume a valid type and id (MarkerIsValid).
    MarkerData& marker(MarkerType type, int id) { return markers_[static_cast<size_t>(type)][static_cast<size_t>(id)]; }
    void SetMarkerLocation(MarkerType type, int id, engine::Vector3 location) { marker(type, id).location = location; }
    void SetMarkerRotation(MarkerType type, int id, float angle) { marker(type, id).rotation = angle; }
    void SetMarkerScale(MarkerType type, int id, engine::Vector3 scale) { marker(type, id).scale = scale; }
    void SetMarkerAlwaysVisible(MarkerType type, int id, bool on) { marker(type, id).alwaysVisible = on; }
    void SetMarkerRotateAway(MarkerType type, int id, bool on) { marker(type, id).rotateAway = on; }
    void SetMarkerRotateAwayOffScreen(MarkerType type, int id, bool on) { marker(type, id).rotateAwayOffScreen = on; }
    void SetMarkerSprite(MarkerType type, int id, MarkerSprites sprite) { marker(type, id).sprite = static_cast<int>(sprite); }
    void SetMarkerOffScreenSprite(MarkerType type, int id, MarkerSprites sprite) {
        marker(type, id).offScreenSprite = static_cast<int>(sprite);
    }

    void awake() override {
        if (!self) self = this;
    }
    static void resetStatics() { self.reset(); }

private:
    std::array<std::vector<MarkerData>, kMarkerTypes> markers_;
};
