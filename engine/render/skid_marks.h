#pragma once
// Skid marks: one dynamic mesh of strips laid on the ground, held in a ring
// buffer of `maxMarks` marks (the oldest are overwritten). A wheel adds a
// mark each step while it slips and passes back the index it got, so the
// next mark joins the strip; -1 starts a new strip.

#include <algorithm>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkidMarks : public ComponentOf<SkidMarks, Renderer> {
public:
    explicit SkidMarks(int maxMarks = 1024);
    SkidMarks(const SkidMarks& o);

    float groundOffset = 0.02f;   // lifts marks off the surface against z-fighting
    float minDistance = 0.1f;     // closer marks on one strip are merged into the previous one

    // intensity 0..1 (alpha of the mark; values above 1 count as 1). Returns
    // the new mark's index, the previous index when the wheel has not moved
    // `minDistance` yet, or -1 for no mark (intensity 0 or below).
    int addSkidMark(Vector3 position, Vector3 normal, float intensity, float width, int lastIndex);
    int maxMarks() const { return static_cast<int>(marks_.size()); }
    int markCount() const { return static_cast<int>(std::min<long>(count_, maxMarks())); }
    void clear();

    Bounds bounds() const override;
    void collect(const RenderView& view, std::vector<DrawItem>& out) override;
    const Mesh& mesh();  // rebuilt when marks were added

private:
    struct Mark {
        Vector3 position, normal, left, right;
        float intensity = 0.0f;
        int lastIndex = -1;
        long serial = -1;      // which add made it; detects overwritten predecessors
        long lastSerial = -1;
    };
    void rebuild();
    std::vector<Mark> marks_;
    long count_ = 0;
    bool dirty_ = false;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
