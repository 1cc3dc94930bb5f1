/*
 * Keeps a route from the player to the current mission's goal on show, as a line and as a chain of
 * markers. beginMission enables the component and leaves a request that fixedUpdate fulfils once
 * the agent can be put on the mesh. From then on fixedUpdate replans into StoredPath and lays the
 * line, while update moves the markers along the same corners every frame. IsPathReady holds the
 * markers back until a complete route exists, and endMission turns everything off again.
 */
#include "hud/player_gps_handler.h"

#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_areas.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "hud/minimap_manager.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_handler.h"
#include "world/mission_target.h"

using engine::Vector3;

engine::Handle<PlayerGPSHandler> PlayerGPSHandler::self;

void PlayerGPSHandler::awake() {
    self = this;
    // Stays off until beginMission, so neither update runs without a mission having begun.
    setEnabled(false);
    engine::GameObject* source = dotSource.get();
    if (!source) {
        engine::Log::warning("PlayerGPSHandler: no route marker template; the route has no markers");
        return;
    }
    engine::Transform* parent = source->transform()->parent();
    for (int i = 0; i < maxDots; ++i) {
        engine::GameObject* dot = engine::Object::instantiate(source, parent);
        // Markers are shown and hidden through their renderers alone; the objects themselves stay
        // active.
        if (auto* r = dot->getComponent<engine::Renderer>()) r->setEnabled(false);
        dot->setActive(true);
        // Moved to the scene's root, so a marker does not follow the template's parent. onDestroy
        // has to remove them for the same reason.
        dot->transform()->setParent(nullptr);
        lineDots.emplace_back(dot);
    }
    if (auto* r = source->getComponent<engine::Renderer>()) r->setEnabled(false);
}

void PlayerGPSHandler::onDestroy() {
    // Cleared only if it still points here, so a newer instance that has taken over is left in
    // place.
    if (self.get() == this) self.reset();
    // The markers live at the scene's root, not under this object.
    for (const auto& dot : lineDots)
        if (dot) engine::Object::destroy(dot.get());
}

// Only records the request: the agent is looked up and placed by the next fixedUpdate that may
// run.
void PlayerGPSHandler::beginMission(MissionHandler* mission) {
    setEnabled(true);
    cachedMission = mission;
    waitingToApplyDestination = true;
}

void PlayerGPSHandler::endMission(MissionHandler* /*mission*/) {
    waitingToApplyDestination = false;
    if (engine::NavMeshAgent* agent = NavAgent.get()) agent->setEnabled(false);
    setEnabled(false);
    DisableGPS();
}

void PlayerGPSHandler::DisableGPS() {
    if (engine::LineRenderer* line = GPSTrail.get()) line->setEnabled(false);
    IsNavAgentPaused = true;
    for (const auto& dot : lineDots) showDot(dot.get(), false);
}

// Starts over with an empty path and IsPathReady false, so the markers wait for a new route
// instead of following the old one. It also enables the line, without which fixedUpdate stops
// early when DrawLines is set.
void PlayerGPSHandler::SetDestination(Vector3 destination) {
    if (engine::NavMeshAgent* agent = NavAgent.get()) agent->setDestination(destination);
    StoredDestination = destination;
    if (engine::LineRenderer* line = GPSTrail.get()) line->setEnabled(true);
    StoredPath = engine::NavMeshPath();
    NeedsUpdatingPerFrame = true;
    HasUpdatedOnce = false;
    IsPathReady = false;
    IsNavAgentPaused = false;
    destWasSet = true;
}

int PlayerGPSHandler::shownDots() const {
    int n = 0;
    for (const auto& dot : lineDots)
        if (dot)
            if (auto* r = dot->getComponent<engine::Renderer>(); r && r->enabled()) ++n;
    return n;
}

// Callers use playerCar() without a null check of their own, relying on the one made here.
bool PlayerGPSHandler::needsRefresh() const {
    return StateManager::shouldThingsTick() && Motorcycle_Controller::playerCar() &&
           (NeedsUpdatingPerFrame || !HasUpdatedOnce);
}

// A cost's position in the list is its area number. Surplus entries are skipped and logged once.
void PlayerGPSHandler::applyLayerCosts(engine::NavMeshAgent& agent) {
    const size_t n = NavLayerCosts.size();
    if (n > static_cast<size_t>(engine::NavMeshAreas::count) && !reportedCosts_) {
        reportedCosts_ = true;
        engine::Log::warning("PlayerGPSHandler: " + std::to_string(n) + " area costs for " +
                             std::to_string(engine::NavMeshAreas::count) + " areas; the rest are ignored");
    }
    for (size_t i = 0; i < n && i < static_cast<size_t>(engine::NavMeshAreas::count); ++i)
        agent.setAreaCost(static_cast<int>(i), NavLayerCosts[i]);
}

void PlayerGPSHandler::fixedUpdate() {
    if (!needsRefresh()) return;
    const Vector3 player = Motorcycle_Controller::playerCar()->transform()->position();
    MissionHandler* mission = cachedMission.get();

    if (waitingToApplyDestination) {
        NavAgent = getComponent<engine::NavMeshAgent>();
        engine::NavMeshAgent* agent = NavAgent.get();
        // Off the mesh (or no agent): try again next step.
        if (!agent || !agent->warp(player)) return;
        // Cleared only after a successful warp, so a player off the mesh is retried each step.
        // Planning itself begins on a later step, after the return below.
        waitingToApplyDestination = false;
        if (mission) {
            agent->setEnabled(true);
            SetDestination(mission->transform()->position());
        }
        return;
    }
    engine::LineRenderer* line = GPSTrail.get();
    // A disabled line means the guidance is off. This also guarantees that line is not null where
    // it is used under DrawLines further down.
    if (DrawLines && (!line || !line->enabled())) return;
    ++ffc;
    // Until the first route is laid every step goes on; after that only even counts do, which
    // halves the planning work.
    if (HasUpdatedOnce && (ffc % 2) != 0) return;
    if (DrawLines)
        if (MinimapManager* map = MinimapManager::Instance.get())
            line->setWidth(map->ZoomLevel * kWidthPerZoom, map->ZoomLevel * kWidthPerZoom);

    engine::NavMeshAgent* agent = NavAgent.get();
    if (!agent) return;
    bool placed = false;
    // The agent does not travel by itself: it is put back at the player each time, so the route
    // starts there.
    if (mission && agent->warp(player)) {
        // The mission's target is preferred; without one the goal is the mission object's own
        // position.
        MissionTarget* target = mission->playerTarget.get();
        StoredDestination = target ? target->transform()->position() : mission->transform()->position();
        agent->setDestination(StoredDestination);
        placed = true;
    }
    // Replans after more than 2 m, as 4 is a squared distance. lastPos moves only on a replan, so
    // small steps add up: at 0.5 m each, the fifth one triggers it.
    if (placed && destWasSet && (agent->position() - lastPos).sqrMagnitude() > 4.0f) {
        lastPos = agent->position();
        if (HasUpdatedOnce) applyLayerCosts(*agent);
        agent->resetPath();
        agent->calculatePath(StoredDestination, StoredPath);
    }
    if (IsNavAgentPaused) {
        agent->resume();
        IsNavAgentPaused = false;
    }
    // Waits only for the first route after SetDestination; later replans go straight to the status
    // check below.
    if (!IsPathReady) {
        if (agent->pathPending()) return;
        // The agent's own route when it kept one, else the one just planned.
        if (agent->hasPath() && agent->pathStatus() == engine::NavMeshPathStatus::Complete)
            StoredPath = agent->path();
        else if (StoredPath.status != engine::NavMeshPathStatus::Complete)
            return;
        IsPathReady = true;
    }
    // An incomplete or empty route keeps the last line and markers.
    if (StoredPath.status != engine::NavMeshPathStatus::Complete || StoredPath.corners.empty()) return;
    if (DrawLines) {
        std::vector<Vector3> points;
        points.reserve(StoredPath.corners.size());
        // Raises copies, so StoredPath keeps the unraised corners that placeDots walks with a lift
        // of its own.
        for (const Vector3& c : StoredPath.corners) points.push_back(c + GPSHeightAdjustment);
        line->setPositions(std::move(points));
    }
    HasUpdatedOnce = true;
}

void PlayerGPSHandler::update() {
    if (!needsRefresh() || !IsPathReady) return;
    engine::LineRenderer* line = GPSTrail.get();
    if (DrawLines && (!line || !line->enabled())) return;
    placeDots();
}

void PlayerGPSHandler::showDot(engine::GameObject* dot, bool on) {
    if (!dot) return;
    if (auto* r = dot->getComponent<engine::Renderer>())
        if (r->enabled() != on) r->setEnabled(on);
}

// Walks the route from the player, setting each marker one spacing on from the one before.
// corners[0] is the route's start, so the walk heads for corners[1] and needs at least two
// corners.
void PlayerGPSHandler::placeDots() {
    const std::vector<Vector3>& corners = StoredPath.corners;
    if (corners.size() < 2 || maxDots < 1) return;
    const Vector3 player = Motorcycle_Controller::playerCar()->transform()->position();
    // Capped at 1 so a long frame cannot overshoot: a product of 0.2 covers a fifth of the gap,
    // 1.5 lands on the target.
    const float ease = engine::mathf::min(1.0f, engine::Time::deltaTime() * lerpSpeed);
    Vector3 p = player;
    size_t k = 1;
    Vector3 c = corners[k];
    bool ranOut = false;
    engine::GameObject* last = nullptr;
    int placed = 0;
    for (const auto& handle : lineDots) {
        engine::GameObject* dot = handle.get();
        if (!dot) continue;
        if (ranOut) {
            showDot(dot, false);
            continue;
        }
        // Past the corners within a marker's spacing; the last ones end the walk.
        while ((p - c).magnitude() < kDotSpacing) {
            // The step below reads corners[k + 1] after raising k, so two more corners must exist.
            // With four corners, k goes from 1 to 2 and reads corners[3]; the next pass finds 4 >=
            // 4 and ends. The marker being handled is still placed, and those after it are hidden.
            if (k + 2 >= corners.size()) {
                ranOut = true;
                break;
            }
            ++k;
            p = corners[k];
            c = corners[k + 1];
        }
        const Vector3 dir = (c - p).normalized();
        const Vector3 target = p + dir * kDotSpacing + Vector3::up * kDotLift;
        engine::Transform* t = dot->transform();
        const Vector3 at = t->position() + (target - t->position()) * ease;
        t->setPosition(at);
        // A zero direction, when p and c coincide, gives no facing, so the old rotation stays.
        if (dir != Vector3::zero) t->setRotation(engine::Quaternion::lookRotation(dir));
        showDot(dot, true);
        last = dot;
        ++placed;
        // Continues from where the marker really is, not from its target, with the lift taken off
        // again so that it does not build up along the chain.
        p = at - Vector3::up * kDotLift;
    }
    if (placed == 1 && last) {
        // The whole route is shorter than a spacing: one marker, halfway there.
        const Vector3 half = (player + StoredDestination) * 0.5f;
        // Overrides the eased position set in the loop, without easing or lift: with the player at
        // x = 0 and the goal at x = 6 the marker sits at x = 3.
        last->transform()->setPosition(half);
        const Vector3 toGoal = (StoredDestination - half).normalized();
        if (toGoal != Vector3::zero) last->transform()->setRotation(engine::Quaternion::lookRotation(toGoal));
    }
}
