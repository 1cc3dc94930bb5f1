/*
 * Redraws a driver's path line on each ticking frame once the agent has reported a complete path.
 * SetDestination() closes that gate and update() opens it again, then copies the corners from the
 * driver's own stored path and not from the agent.
 */
#include "races/ai_gps_handler.h"

#include "core/state_manager.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/render/line_renderer.h"
#include "hud/minimap_manager.h"
#include "races/ai_handler.h"

void AIGPSHandler::SetDestination(engine::Vector3 /*Destination*/) {
    if (engine::LineRenderer* line = GPSTrail.get()) line->setEnabled(true);
    pathReady_ = false;
}

void AIGPSHandler::update() {
    if (!StateManager::shouldThingsTick()) return;
    engine::LineRenderer* line = GPSTrail.get();
    const bool lineOn = line && line->enabled();
    if (lineOn && DrawLines) {
        if (MinimapManager* map = MinimapManager::Instance.get()) line->setWidth(map->ZoomLevel, map->ZoomLevel);
    }
    // A hidden line stops the work only while drawing is wanted; with DrawLines off the update
    // goes on, so the agent is still resumed.
    if (!lineOn && DrawLines) return;

    engine::NavMeshAgent* agent = NavAgent.get();
    if (!resumedAgent_ && agent) {
        agent->resume();
        resumedAgent_ = true;
    }
    if (!pathReady_) {
        if (!agent || agent->pathPending() || agent->pathStatus() != engine::NavMeshPathStatus::Complete) return;
        pathReady_ = true;
    }
    const AIHandler* driver = SelfAI.get();
    if (!driver) return;
    const engine::NavMeshPath& path = driver->StoredPath;
    // Checked apart from the agent's status, because the stored path is a separate object.
    if (path.status != engine::NavMeshPathStatus::Complete || path.corners.empty()) return;
    if (DrawLines && line) {
        line->setPositionCount(static_cast<int>(path.corners.size()));
        for (size_t i = 0; i < path.corners.size(); ++i)
            line->setPosition(static_cast<int>(i), path.corners[i] + GPSHeightAdjustment);
    }
}
