/*
 * Holds an agent's point and route on a navigation mesh, and answers queries from them. placeAt
 * snaps a world point to the mesh and is the one place that turns placed_ on; warp, setNavMesh,
 * onEnable and setDestination go through it. setDestination then asks the mesh for a route from
 * position_ and stores it, and remainingDistance and steeringTarget read that stored route.
 */
#include "engine/navigation/nav_mesh_agent.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

std::shared_ptr<NavMesh> NavMeshAgent::navMesh() const { return mesh_ ? mesh_ : NavMesh::current(); }

void NavMeshAgent::setNavMesh(std::shared_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    // Cleared before the new placement is tried, because position_ and the route belong to the old
    // mesh. If placeAt then fails, the agent reads as off the mesh.
    placed_ = false;
    resetPath();
    if (isActiveAndEnabled()) placeAt(transform()->position());
}

bool NavMeshAgent::placeAt(Vector3 point) {
    const auto mesh = navMesh();
    if (!mesh) return false;
    NavMeshHit hit;
    if (!mesh->samplePosition(point, hit, mesh->endpointSnapDistance(), areaMask_)) return false;
    position_ = hit.position;
    placed_ = true;
    return true;
}

// A warp made while disabled is kept; otherwise the agent starts from its
// object, which may have moved while it was off (pooled traffic cars).
void NavMeshAgent::onEnable() {
    if (!placed_) placeAt(transform()->position());
}

void NavMeshAgent::onDisable() {
    resetPath();
    placed_ = false;
}

bool NavMeshAgent::warp(Vector3 position) {
    if (!placeAt(position)) return false;
    resetPath();
    return true;
}

Vector3 NavMeshAgent::position() const {
    if (placed_) return position_;
    return gameObject() ? transform()->position() : position_;
}

bool NavMeshAgent::calculatePath(Vector3 target, NavMeshPath& path) const {
    // Corners are emptied before the checks, so a caller that reuses a path object does not keep
    // an old route after a failure.
    path.clearCorners();
    const auto mesh = navMesh();
    if (!mesh || !placed_) return false;
    return mesh->calculatePath(position_, target, queryFilter(), path);
}

bool NavMeshAgent::setDestination(Vector3 target) {
    if (!isActiveAndEnabled()) return false;
    if (!placed_ && !placeAt(transform()->position())) return false;
    destination_ = target;
    NavMeshPath path;
    if (!calculatePath(target, path)) {
        resetPath();
        return false;
    }
    path_ = std::move(path);
    hasPath_ = true;
    return true;
}

bool NavMeshAgent::setPath(const NavMeshPath& path) {
    if (path.status == NavMeshPathStatus::Invalid || path.corners.empty()) return false;
    path_ = path;
    hasPath_ = true;
    destination_ = path.corners.back();
    return true;
}

void NavMeshAgent::resetPath() {
    path_.clearCorners();
    hasPath_ = false;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_ || path_.corners.size() < 2) return 0.0f;
    // Corner 0 is the route's start, so measuring begins at the agent's position and goes to
    // corner 1. With the agent at (0,0,0) and corners (0,0,0), (3,0,0), (3,0,4), the sum is 3 + 4
    // = 7.
    float total = Vector3::distance(position(), path_.corners[1]);
    for (size_t i = 2; i < path_.corners.size(); ++i) total += Vector3::distance(path_.corners[i - 1], path_.corners[i]);
    return total;
}

Vector3 NavMeshAgent::steeringTarget() const {
    if (hasPath_ && path_.corners.size() >= 2) return path_.corners[1];
    return position();
}

float NavMeshAgent::areaCost(int area) const {
    if (NavMeshAreas::isValid(area) && (costSet_ & (1u << area))) return costs_[static_cast<size_t>(area)];
    const auto mesh = navMesh();
    return mesh ? mesh->areaCost(area) : 1.0f;
}

void NavMeshAgent::setAreaCost(int area, float cost) {
    if (!NavMeshAreas::isValid(area)) return;
    // A temporary filter takes the cost and hands it back, so costs_ holds the value a query
    // filter would really use.
    NavMeshQueryFilter clamp;
    clamp.setAreaCost(area, cost);
    costs_[static_cast<size_t>(area)] = clamp.areaCost(area);
    costSet_ |= 1u << area;
}

NavMeshQueryFilter NavMeshAgent::queryFilter() const {
    const auto mesh = navMesh();
    NavMeshQueryFilter f = mesh ? mesh->defaultFilter(areaMask_) : NavMeshQueryFilter(areaMask_);
    for (int a = 0; a < NavMeshAreas::count; ++a)
        if (costSet_ & (1u << a)) f.setAreaCost(a, costs_[static_cast<size_t>(a)]);
    return f;
}

}  // namespace engine
