#pragma once
// NavMeshAgent: an object's handle on the navigation mesh, for path queries.
//
// The agent never moves its object, and does not walk its path either: the
// game drives the vehicle and asks the agent for routes. The agent's own
// position is where it was last placed: on the mesh point under its object
// when it is enabled, and wherever warp puts it afterwards (warp works on a
// disabled agent too, and that placement is kept when it is enabled). Paths
// start there. Disabling drops the path and the placement.
//
// Paths are computed at once: setDestination returns with the path done, so
// pathPending is never true. With no path the status reads Complete.
//
// The agent queries the scene's current mesh (NavMesh::current) unless it
// was given one. Speed, radius and the other motion settings are stored for
// the game to read; the agent does not act on them.

#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_path.h"
#include "engine/navigation/nav_mesh_query_filter.h"
#include "engine/scene/component.h"

#include <array>
#include <memory>

namespace engine {

class NavMeshAgent : public ComponentOf<NavMeshAgent> {
public:
    // --- placement -----------------------------------------------------------
    // Puts the agent on the mesh point nearest to position (within the mesh's
    // endpoint snap distance) and drops its path. False, with the agent left
    // where it was and its path kept, when position is off the mesh.
    bool warp(Vector3 position);
    // The agent's point on the mesh; its object's position until first placed.
    Vector3 position() const;
    bool isOnNavMesh() const { return placed_; }

    // --- paths -----------------------------------------------------------------
    // Computes the path from the agent's position to target with the agent's
    // area mask and costs, and keeps it. False when the agent is disabled, not
    // on the mesh, or no path starts (the kept path is then dropped).
    bool setDestination(Vector3 target);
    Vector3 destination() const { return destination_; }
    // The same query without keeping anything.
    bool calculatePath(Vector3 target, NavMeshPath& path) const;
    // Adopts a path computed elsewhere; false (and nothing kept) for an
    // invalid or empty one.
    bool setPath(const NavMeshPath& path);
    const NavMeshPath& path() const { return path_; }
    void resetPath();
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    NavMeshPathStatus pathStatus() const { return hasPath_ ? path_.status : NavMeshPathStatus::Complete; }
    // Along the kept path from the agent's position; 0 without a path.
    float remainingDistance() const;
    // The corner after the start of the kept path, or the agent's position.
    Vector3 steeringTarget() const;

    // --- stop and resume (stored; the agent does not move) -----------------
    bool isStopped() const { return isStopped_; }
    void setIsStopped(bool stopped) { isStopped_ = stopped; }
    void stop() { isStopped_ = true; }
    void resume() { isStopped_ = false; }

    // --- areas -------------------------------------------------------------------
    int areaMask() const { return areaMask_; }
    void setAreaMask(int mask) { areaMask_ = mask; }
    // The agent's own cost where set, else the mesh's default.
    float areaCost(int area) const;
    void setAreaCost(int area, float cost);
    NavMeshQueryFilter queryFilter() const;

    // --- motion settings (stored for the game) -----------------------------
    float speed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float v) { angularSpeed_ = v; }
    float acceleration() const { return acceleration_; }
    void setAcceleration(float v) { acceleration_ = v; }
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float v) { stoppingDistance_ = v; }
    float radius() const { return radius_; }
    void setRadius(float v) { radius_ = v; }
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    bool autoRepath() const { return autoRepath_; }
    void setAutoRepath(bool v) { autoRepath_ = v; }
    bool autoBraking() const { return autoBraking_; }
    void setAutoBraking(bool v) { autoBraking_ = v; }
    // Whether the game should copy the agent's position and rotation to the
    // object; the agent itself never does.
    bool updatePosition() const { return updatePosition_; }
    void setUpdatePosition(bool v) { updatePosition_ = v; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool v) { updateRotation_ = v; }

    // --- mesh --------------------------------------------------------------------
    // The mesh given to this agent, else the current one (may be null).
    std::shared_ptr<NavMesh> navMesh() const;
    void setNavMesh(std::shared_ptr<NavMesh> mesh);

    void onEnable() override;
    void onDisable() override;

private:
    bool placeAt(Vector3 point);

    std::shared_ptr<NavMesh> mesh_;
    Vector3 position_;
    bool placed_ = false;
    Vector3 destination_;
    NavMeshPath path_;
    bool hasPath_ = false;
    bool isStopped_ = false;

    int areaMask_ = NavMeshAreas::allAreas;
    std::array<float, NavMeshAreas::count> costs_{};
    unsigned costSet_ = 0;  // bit per area with its own cost

    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool autoRepath_ = true;
    bool autoBraking_ = true;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
};

}  // namespace engine
