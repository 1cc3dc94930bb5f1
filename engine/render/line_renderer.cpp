/*
 * Turns point lists into ribbon meshes. Each collect builds world-space points with width and
 * colour, lets buildStrip fill the renderer's own mesh for that view, and adds the draws with an
 * identity matrix because no object transform is left to apply. The line gets its points from the
 * caller, while the trail records them in lateUpdate and drops them by age. Fewer than two points
 * draw nothing.
 */
#include "engine/render/line_renderer.h"

#include "engine/render/strip_builder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace engine {

// Box around the points, grown by pad on each side: x from 0 to 4 with pad 0.1 gives centre 2 and
// size 4.2. No points give a default Bounds.
static Bounds boundsOf(const std::vector<Vector3>& points, float pad) {
    if (points.empty()) return Bounds();
    Vector3 lo = points[0], hi = points[0];
    for (const auto& p : points) {
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    Vector3 padding(pad, pad, pad);
    return Bounds((lo + hi) * 0.5f, hi - lo + padding * 2.0f);
}

LineRenderer::LineRenderer() : mesh_(std::make_shared<Mesh>("line")) {
    mesh_->markDynamic();
    setSharedMaterial(std::make_shared<Material>("Unlit/Transparent"));
}

LineRenderer::LineRenderer(const LineRenderer& o)
    : ComponentOf<LineRenderer, Renderer>(o), useWorldSpace(o.useWorldSpace), startWidth(o.startWidth),
      endWidth(o.endWidth), startColor(o.startColor), endColor(o.endColor), loop(o.loop), positions_(o.positions_),
      mesh_(std::make_shared<Mesh>("line")) {
    mesh_->markDynamic();
}

// A negative count becomes 0; cast straight to size_t it would ask for a huge list.
void LineRenderer::setPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(count, 0))); }

void LineRenderer::setPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::getPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : Vector3::zero;
}

std::vector<Vector3> LineRenderer::worldPoints() const {
    std::vector<Vector3> pts = positions_;
    if (!useWorldSpace && transform())
        for (auto& p : pts) p = transform()->transformPoint(p);
    // Appended after the transform, so the closing point matches the first exactly. Two points
    // stay open, as closing them would only retrace the segment.
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    return pts;
}

Bounds LineRenderer::bounds() const { return boundsOf(worldPoints(), std::max(startWidth, endWidth)); }

void LineRenderer::collect(const RenderView& view, std::vector<DrawItem>& out) {
    std::vector<Vector3> pts = worldPoints();
    if (pts.size() < 2) return;
    std::vector<StripPoint> strip(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // Fraction by index, not by length: of 5 points the second gets 0.25 however far apart
        // they lie. The size check above keeps the divisor from being 0.
        float t = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
        strip[i] = {pts[i], mathf::lerp(startWidth, endWidth, t), Color::lerp(startColor, endColor, t), t};
    }
    buildStrip(strip, view, *mesh_);
    addMeshDraws(*mesh_, Matrix4x4::identity(), view, out);
}

TrailRenderer::TrailRenderer() : mesh_(std::make_shared<Mesh>("trail")) {
    mesh_->markDynamic();
    setSharedMaterial(std::make_shared<Material>("Unlit/Transparent"));
}

// Recorded points are not copied, so the new trail starts empty.
TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : ComponentOf<TrailRenderer, Renderer>(o), time(o.time), startWidth(o.startWidth), endWidth(o.endWidth),
      startColor(o.startColor), endColor(o.endColor), minVertexDistance(o.minVertexDistance), emitting(o.emitting),
      autodestruct(o.autodestruct), mesh_(std::make_shared<Mesh>("trail")) {
    mesh_->markDynamic();
}

void TrailRenderer::lateUpdate() {
    float now = Time::time();
    // Expiry runs first: when it empties the list, an emitting object records a new point at once,
    // even if it has not moved.
    std::erase_if(points_, [&](const Point& p) { return now - p.born > time; });
    if (emitting) {
        Vector3 here = transform()->position();
        // With the default 0.1, an object moving 0.06 per update in a straight line adds a point
        // every second update.
        if (points_.empty() || Vector3::distance(points_.back().position, here) >= minVertexDistance)
            points_.push_back({here, now});
    }
    if (autodestruct && points_.empty() && !emitting) Object::destroy(gameObject());
}

Bounds TrailRenderer::bounds() const {
    std::vector<Vector3> pts;
    for (const auto& p : points_) pts.push_back(p.position);
    // Covers the live head that collect adds beyond the last recorded point.
    if (transform()) pts.push_back(transform()->position());
    return boundsOf(pts, std::max(startWidth, endWidth));
}

void TrailRenderer::collect(const RenderView& view, std::vector<DrawItem>& out) {
    std::vector<Point> pts = points_;
    // The head follows the object between recorded points.
    if (emitting && transform()) pts.push_back({transform()->position(), Time::time()});
    if (pts.size() < 2) return;
    float now = Time::time();
    std::vector<StripPoint> strip;
    strip.reserve(pts.size());
    // Oldest first: age 1 at the tail, 0 at the head.
    for (size_t i = 0; i < pts.size(); ++i) {
        // With time 5, a point born 2 seconds ago has age 0.4 and, at the default widths, width
        // 0.6. A time of 0 or less skips the division.
        float age = time > 0.0f ? mathf::clamp01((now - pts[i].born) / time) : 1.0f;
        strip.push_back({pts[i].position, mathf::lerp(startWidth, endWidth, age), Color::lerp(startColor, endColor, age),
                         static_cast<float>(i) / static_cast<float>(pts.size() - 1)});
    }
    buildStrip(strip, view, *mesh_);
    addMeshDraws(*mesh_, Matrix4x4::identity(), view, out);
}

}  // namespace engine
