#pragma once
// PlayerGPSHandler: route guidance to the target of a running mission. The
// mission manager turns it on (beginMission) and off (endMission); it is
// idle otherwise. It places its own navigation agent on the player's
// vehicle, plans a route to the mission's player target, draws it as a line
// 20 m above the route (as wide as ZoomLevel x 8, so it reads the same on
// the minimap at any zoom) and lays up to maxDots arrow markers about 10 m
// apart along the first stretch, gliding into place. The route is planned
// again every other physics step once the player has moved 2 m.
//
// The agent only plans: it never moves its object.

#include <vector>

#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh_path.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class LineRenderer;
class NavMeshAgent;
}  // namespace engine
class MissionHandler;

class PlayerGPSHandler : public engine::ComponentOf<PlayerGPSHandler> {
public:
    static engine::Handle<PlayerGPSHandler> self;

    engine::Handle<engine::NavMeshAgent> NavAgent;  // taken from this object when guidance starts
    engine::Handle<engine::LineRenderer> GPSTrail;
    bool DrawLines = true;
    engine::Vector3 GPSHeightAdjustment{0.0f, 20.0f, 0.0f};
    // Cost per navigation area id, applied when the route is planned again.
    std::vector<float> NavLayerCosts;
    engine::Handle<engine::GameObject> dotSource;
    int maxDots = 10;
    std::vector<engine::Handle<engine::GameObject>> lineDots;
    float lerpSpeed = 2.8f;  // per second

    engine::NavMeshPath StoredPath;
    engine::Vector3 StoredDestination;
    engine::Handle<MissionHandler> cachedMission;
    bool waitingToApplyDestination = false;
    bool IsPathReady = false;
    bool NeedsUpdatingPerFrame = false, HasUpdatedOnce = false;
    bool IsNavAgentPaused = true;
    bool destWasSet = false;
    engine::Vector3 lastPos;
    int ffc = 0;

    static constexpr float kDotSpacing = 10.0f;  // m between route markers
    static constexpr float kDotLift = 1.0f;      // m above the route
    static constexpr float kWidthPerZoom = 8.0f;

    void beginMission(MissionHandler* mission);
    void endMission(MissionHandler* mission);
    void DisableGPS();
    void SetDestination(engine::Vector3 destination);

    // How many route markers show now.
    int shownDots() const;

    void awake() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void update() override;

    static void resetStatics() { self.reset(); }

private:
    bool needsRefresh() const;
    void placeDots();
    void showDot(engine::GameObject* dot, bool on);
    void applyLayerCosts(engine::NavMeshAgent& agent);
    bool reportedCosts_ = false;
};
