#pragma once
// AIGPSHandler: draws a computer driver's current path as a line, a debug
// aid (traffic templates carry it with the line renderer off). Once a frame
// while the game ticks it resumes the agent the first time, waits for a
// finished path, and lays one vertex per corner of the driver's stored path,
// GPSHeightAdjustment above it, as wide as the minimap's zoom level (the
// width stays as it is without a minimap).

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class LineRenderer;
class NavMeshAgent;
}  // namespace engine

class AIHandler;

class AIGPSHandler : public engine::ComponentOf<AIGPSHandler> {
public:
    engine::Handle<engine::NavMeshAgent> NavAgent;
    engine::Handle<AIHandler> SelfAI;
    // The driver sets it whenever it computes a path.
    bool DrawLines = false;
    engine::Handle<engine::LineRenderer> GPSTrail;
    engine::Vector3 GPSHeightAdjustment{0.0f, 10.0f, 0.0f};

    // Shows the line and waits for the path to that destination (debug mode).
    void SetDestination(engine::Vector3 Destination);

    void update() override;

private:
    bool resumedAgent_ = false;
    bool pathReady_ = false;
};
