/*
 * Answers nearest-point, path and straight-line queries on one baked Detour mesh. A query rejects
 * non-finite input, locks the mesh's mutex, turns the area mask and costs into a Detour filter,
 * snaps its start to a polygon with nearestPoly and passes that polygon to Detour. The lock is
 * held to the end because the Detour query object keeps its search state between calls. The
 * current mesh is a separate global with its own mutex, handed out as a shared_ptr.
 */
#include "engine/navigation/nav_mesh.h"

#include "engine/navigation/detail/nav_mesh_data.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

using navdetail::NavMeshData;

// Polygons a single path may visit: a route across a 1.2 km city with 32 m
// tiles crosses a few hundred; beyond this the path comes back partial.
constexpr int kMaxPathPolys = 4096;
// Straight-path corners gathered before the cap is applied, so that a
// capped path can be told from one that fits exactly.
constexpr int kMaxStraightCorners = NavMeshPath::maxCorners + 1;
// Size of the stack array in raycast that receives the polygons the ray crosses.
constexpr int kMaxRaycastPolys = 1024;

std::mutex gCurrentMutex;
std::shared_ptr<NavMesh> gCurrent;

void toDt(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 fromDt(const float* p) { return {p[0], p[1], p[2]}; }
bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bit a of the mask admits polygons baked with flag 1 << a, so mask 5 lets areas 0 and 2 through
// and mask 0 lets nothing through. Mask bits above 15 are cut off, as polygon flags have 16 bits.
void makeFilter(const NavMeshQueryFilter& in, dtQueryFilter& out) {
    out.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(in.areaMask()) & 0xffffu));
    out.setExcludeFlags(0);
    for (int a = 0; a < NavMeshAreas::count; ++a) out.setAreaCost(a, in.areaCost(a));
}

// Keeps the polygon whose closest point is nearest in true 3D distance;
// Detour's own nearest-polygon search treats any point within climb height
// above a polygon as touching it, which is not a distance.
class NearestPoly : public dtPolyQuery {
public:
    // The best distance starts at the limit itself, so one comparison both enforces the limit and
    // finds improvements.
    NearestPoly(const dtNavMeshQuery& query, const float* center, float maxDistance)
        : query_(query), bestSq_(maxDistance * maxDistance) {
        dtVcopy(center_, center);
    }
    void process(const dtMeshTile*, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            // Off-mesh links have no surface to measure to.
            if (polys[i]->getType() != DT_POLYTYPE_GROUND) continue;
            float pt[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, pt, nullptr))) continue;
            const float d = dtVdistSqr(center_, pt);
            // A first candidate exactly at the limit counts; after that a polygon must be strictly
            // nearer, so a tie keeps the earlier one.
            if (d <= bestSq_ && (best_ == 0 || d < bestSq_)) {
                bestSq_ = d;
                best_ = refs[i];
                dtVcopy(point_, pt);
            }
        }
    }
    dtPolyRef best() const { return best_; }
    const float* point() const { return point_; }
    // Means something just when best() is not 0; before that it returns the search limit.
    float distance() const { return std::sqrt(bestSq_); }

private:
    const dtNavMeshQuery& query_;
    float center_[3];
    float bestSq_;
    dtPolyRef best_ = 0;
    float point_[3] = {0, 0, 0};
};

// Nearest polygon within maxDistance. The search box is clipped to the mesh
// bounds so that a huge (or infinite) distance never walks an unbounded
// range of tile coordinates.
dtPolyRef nearestPoly(const NavMeshData& d, const float* center, float maxDistance, const dtQueryFilter& filter,
                      float* point, float* distance = nullptr) {
    // Written as a negation so that NaN is refused along with negative distances; 0 is allowed.
    if (!(maxDistance >= 0.0f)) return 0;
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        // On a mesh from 0 to 100, an infinite distance gives a box from -1 to 101. A centre at
        // 200 with distance 10 gives lo = 190 and hi = 101, an empty box, so nothing is searched.
        // The margin of 1 keeps a flat mesh from having a box without thickness.
        lo[i] = std::max(center[i] - maxDistance, d.bmin[i] - 1.0f);
        hi[i] = std::min(center[i] + maxDistance, d.bmax[i] + 1.0f);
        if (!(lo[i] <= hi[i])) return 0;
    }
    float boxCenter[3], half[3];
    for (int i = 0; i < 3; ++i) {
        boxCenter[i] = (lo[i] + hi[i]) * 0.5f;
        half[i] = (hi[i] - lo[i]) * 0.5f;
    }
    // The clipped box may no longer be centred on the point, so distances are measured from
    // center, not boxCenter.
    NearestPoly collect(*d.query, center, maxDistance);
    d.query->queryPolygons(boxCenter, half, &filter, &collect);
    if (collect.best() == 0) return 0;
    dtVcopy(point, collect.point());
    if (distance) *distance = collect.distance();
    return collect.best();
}

// For a goal off the mesh: widen the search until something reachable by the
// filter turns up or the whole mesh has been covered.
dtPolyRef nearestPolyAnywhere(const NavMeshData& d, const float* center, float start, const dtQueryFilter& filter,
                              float* point) {
    float span = 0.0f;
    for (int i = 0; i < 3; ++i)
        span = std::max(span, std::max(std::abs(center[i] - d.bmin[i]), std::abs(center[i] - d.bmax[i])));
    // The true diagonal is at most sqrt(3), about 1.732, times the largest axis distance.
    span *= 1.75f;  // covers the far corner of the bounds from anywhere
    // Starting at 1 or more lets the radius grow even from 0. With start 8 and span 175 it tries
    // 8, 32, 128 and 512; the span test follows the search, so the last pass takes in the whole
    // mesh.
    for (float r = std::max(start, 1.0f);; r *= 4.0f) {
        if (dtPolyRef ref = nearestPoly(d, center, r, filter, point)) return ref;
        if (r >= span) return 0;
    }
}

int polyAreaMask(const NavMeshData& d, dtPolyRef ref) {
    unsigned char area = 0;
    if (dtStatusFailed(d.mesh->getPolyArea(ref, &area))) return 0;
    return NavMeshAreas::maskOf(area);
}

// Height of the mesh under pos on ref (the detail surface), else pos kept.
void snapToPoly(const NavMeshData& d, dtPolyRef ref, float* pos) {
    float h = 0.0f;
    if (dtStatusSucceed(d.query->getPolyHeight(ref, pos, &h))) {
        pos[1] = h;
        return;
    }
    // getPolyHeight fails when pos lies outside the polygon seen from above, as a ray's end on an
    // edge may by rounding. The fallback then moves x and z too.
    float closest[3];
    if (dtStatusSucceed(d.query->closestPointOnPoly(ref, pos, closest, nullptr))) dtVcopy(pos, closest);
}

}  // namespace

NavMesh::NavMesh(std::unique_ptr<navdetail::NavMeshData> data) : data_(std::move(data)) {
    // data must not be null. Snapping reaches at least 0.5: an agent 0.3 high gets 0.5, one 1.8
    // high gets 1.8.
    endpointSnapDistance_ = std::max(0.5f, data_->settings.agentHeight);
}

// Defined here because unique_ptr needs the complete NavMeshData to delete it, and the header just
// declares that type.
NavMesh::~NavMesh() = default;

bool NavMesh::samplePosition(Vector3 point, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    if (!finite(point)) return false;
    std::lock_guard lock(data_->mutex);
    dtQueryFilter filter;
    // Costs play no part in a nearest-point search, so the mesh's default costs are not used.
    makeFilter(NavMeshQueryFilter(areaMask), filter);
    float center[3], nearest[3], distance = 0.0f;
    toDt(point, center);
    const dtPolyRef ref = nearestPoly(*data_, center, maxDistance, filter, nearest, &distance);
    if (!ref) return false;
    hit.position = fromDt(nearest);
    // A fixed up vector, not the slope of the surface found.
    hit.normal = Vector3::up;
    hit.distance = distance;
    hit.mask = polyAreaMask(*data_, ref);
    hit.hit = true;
    return true;
}

bool NavMesh::calculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) const {
    return calculatePath(from, to, defaultFilter(areaMask), path);
}

bool NavMesh::calculatePath(Vector3 from, Vector3 to, const NavMeshQueryFilter& filterIn, NavMeshPath& path) const {
    // Cleared before the first check, so a reused path object cannot keep old corners after a
    // failure.
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    if (!finite(from) || !finite(to)) return false;

    std::lock_guard lock(data_->mutex);
    const NavMeshData& d = *data_;
    dtQueryFilter filter;
    makeFilter(filterIn, filter);

    float fromPos[3], toPos[3], startPt[3], endPt[3];
    toDt(from, fromPos);
    toDt(to, toPos);
    const dtPolyRef startRef = nearestPoly(d, fromPos, endpointSnapDistance_, filter, startPt);
    if (!startRef) return false;

    bool partial = false;
    dtPolyRef endRef = nearestPoly(d, toPos, endpointSnapDistance_, filter, endPt);
    if (!endRef) {
        // A goal beyond the snap distance is swapped for the nearest polygon the filter accepts,
        // searching from four times that distance. If that finds nothing, the start stands in for
        // the goal.
        partial = true;
        endRef = nearestPolyAnywhere(d, toPos, endpointSnapDistance_ * 4.0f, filter, endPt);
        if (!endRef) {
            endRef = startRef;
            dtVcopy(endPt, startPt);
        }
    }

    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus found = d.query->findPath(startRef, endRef, startPt, endPt, &filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(found) || polyCount == 0) return false;

    float target[3];
    dtVcopy(target, endPt);
    // When the goal cannot be reached, findPath ends at the polygon it found closest to it. The
    // target has to move onto that polygon, as the corners must stay inside the polygons listed.
    if (polys[polyCount - 1] != endRef) {
        partial = true;
        d.query->closestPointOnPoly(polys[polyCount - 1], endPt, target, nullptr);
    }
    if (dtStatusDetail(found, DT_PARTIAL_RESULT) || dtStatusDetail(found, DT_BUFFER_TOO_SMALL)) partial = true;

    float straight[kMaxStraightCorners * 3];
    int cornerCount = 0;
    const dtStatus pulled = d.query->findStraightPath(startPt, target, polys, polyCount, straight, nullptr, nullptr,
                                                      &cornerCount, kMaxStraightCorners, 0);
    if (dtStatusFailed(pulled) || cornerCount == 0) return false;
    // The extra corner just shows that the limit was passed; dropping it ends the path at the last
    // kept corner, short of the target.
    if (cornerCount > NavMeshPath::maxCorners) {
        cornerCount = NavMeshPath::maxCorners;
        partial = true;
    }
    path.corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(fromDt(&straight[i * 3]));
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

bool NavMesh::raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    // Filled in as stopped at the source, so the early returns below report a blocked ray without
    // further work.
    hit.position = source;
    hit.hit = true;
    if (!finite(source) || !finite(target)) return true;

    std::lock_guard lock(data_->mutex);
    const NavMeshData& d = *data_;
    dtQueryFilter filter;
    makeFilter(defaultFilter(areaMask), filter);
    float src[3], dst[3], startPt[3];
    toDt(source, src);
    toDt(target, dst);
    const dtPolyRef startRef = nearestPoly(d, src, endpointSnapDistance_, filter, startPt);
    if (!startRef) return true;
    // From here on a failed ray reports the snapped start instead of the raw source.
    hit.position = fromDt(startPt);
    hit.mask = polyAreaMask(d, startRef);

    dtPolyRef visited[kMaxRaycastPolys];
    dtRaycastHit ray;
    std::memset(&ray, 0, sizeof(ray));
    ray.path = visited;
    ray.maxPath = kMaxRaycastPolys;
    if (dtStatusFailed(d.query->raycast(startRef, startPt, dst, &filter, 0, &ray, 0)) || ray.pathCount == 0)
        return true;

    const dtPolyRef last = visited[ray.pathCount - 1];
    // Detour sets t to a huge value when the ray gets to its end, and to a fraction from 0 to 1
    // when an edge stops it.
    const bool reached = ray.t > 1.0f;
    float end[3];
    if (reached) {
        dtVcopy(end, dst);
    } else {
        // With t = 0.25, a ray from x = 0 to x = 8 stops at x = 2. The height is merely
        // interpolated between the endpoints, so snapToPoly has to correct it.
        dtVlerp(end, startPt, dst, ray.t);
    }
    snapToPoly(d, last, end);
    hit.position = fromDt(end);
    // Measured in 3D from the snapped start, so a source above the mesh adds nothing.
    hit.distance = dtVdist(startPt, end);
    hit.mask = polyAreaMask(d, last);
    hit.normal = reached ? Vector3::zero : Vector3(ray.hitNormal[0], ray.hitNormal[1], ray.hitNormal[2]);
    hit.hit = !reached;
    return !reached;
}

float NavMesh::areaCost(int area) const { return defaultCosts_.areaCost(area); }
void NavMesh::setAreaCost(int area, float cost) { defaultCosts_.setAreaCost(area, cost); }

NavMeshQueryFilter NavMesh::defaultFilter(int areaMask) const {
    // Works on a copy, so the mask does not end up in the mesh's own defaults.
    NavMeshQueryFilter f = defaultCosts_;
    f.setAreaMask(areaMask);
    return f;
}

void NavMesh::setEndpointSnapDistance(float distance) {
    // Negative, NaN and infinite values are ignored and the old distance stays.
    if (distance >= 0.0f && std::isfinite(distance)) endpointSnapDistance_ = distance;
}

const NavMeshBuildSettings& NavMesh::settings() const { return data_->settings; }

int NavMesh::tileCount() const {
    std::lock_guard lock(data_->mutex);
    const dtNavMesh* mesh = data_->mesh;
    int n = 0;
    // getMaxTiles counts slots, not loaded tiles; a slot without a header is empty. polygonCount
    // skips them the same way.
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) ++n;
    }
    return n;
}

int NavMesh::polygonCount() const {
    std::lock_guard lock(data_->mutex);
    const dtNavMesh* mesh = data_->mesh;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

Vector3 NavMesh::boundsMin() const { return fromDt(data_->bmin); }
Vector3 NavMesh::boundsMax() const { return fromDt(data_->bmax); }

std::shared_ptr<NavMesh> NavMesh::current() {
    std::lock_guard lock(gCurrentMutex);
    // The returned copy shares ownership, so a caller can finish its queries even if setCurrent
    // swaps the mesh meanwhile.
    return gCurrent;
}

void NavMesh::setCurrent(std::shared_ptr<NavMesh> mesh) {
    std::lock_guard lock(gCurrentMutex);
    // If this was the old mesh's last owner, it is destroyed here with the lock held, so its
    // destructor must not call current() or setCurrent().
    gCurrent = std::move(mesh);
}

void NavMesh::resetStatics() { setCurrent(nullptr); }

}  // namespace engine
