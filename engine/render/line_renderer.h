/*
 * Declares two ribbon renderers built alike: the settings are public fields read at each collect,
 * and a private mesh holds the generated strip. The line's points are set by the caller. The
 * trail's come from its own lateUpdate, which must run for the trail to grow or expire.
 */
#pragma once
// Camera-facing ribbons: LineRenderer through given points, TrailRenderer
// behind a moving object (points fade out after `time` seconds of game time).

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public ComponentOf<LineRenderer, Renderer> {
public:
    LineRenderer();
    LineRenderer(const LineRenderer& o);

    // When false, positions are local to the transform and are converted at each bounds or collect
    // call.
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color(1, 1, 1, 1);
    Color endColor = Color(1, 1, 1, 1);
    // Joins the last point to the first when there are more than two.
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    void setPositionCount(int count);
    void setPosition(int index, Vector3 position);  // out of range: ignored
    Vector3 getPosition(int index) const;
    void setPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }
    void setWidth(float start, float end) { startWidth = start; endWidth = end; }
    void setColors(Color start, Color end) { startColor = start; endColor = end; }

    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;

private:
    std::vector<Vector3> worldPoints() const;
    std::vector<Vector3> positions_;
    std::shared_ptr<Mesh> mesh_;
};

class TrailRenderer : public ComponentOf<TrailRenderer, Renderer> {
public:
    TrailRenderer();
    TrailRenderer(const TrailRenderer& o);

    float time = 5.0f;               // seconds a point lives
    // Width at the head; endWidth is reached at full age.
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    Color startColor = Color(1, 1, 1, 1);
    Color endColor = Color(1, 1, 1, 0);
    // Distance from the last recorded point at which the next one is added.
    float minVertexDistance = 0.1f;
    // Turning this off stops recording; existing points still age out.
    bool emitting = true;
    // Destroys the game object once emitting is off and no points remain.
    bool autodestruct = false;

    void clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }

    void lateUpdate() override;
    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;

private:
    struct Point {
        Vector3 position;
        float born;
    };
    // Kept oldest first; collect counts on this order.
    std::vector<Point> points_;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
