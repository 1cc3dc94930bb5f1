/*
 * Shows the map camera's picture, the player's arrow and the fixed landmarks. The three components
 * find their partners through static Instance handles and, in their updates, compare them with the
 * one they last used, because a scene load can replace it. The map widget switches the map camera
 * on and takes its texture; the arrow tells the same camera whether to turn; a landmark only adds
 * a marker to the manager, which then places the icon.
 */
#include "hud/minimap_icons.h"

#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_geometry.h"
#include "hud/minimap_camera.h"
#include "hud/minimap_manager.h"
#include "vehicles/motorcycle_controller.h"

namespace mathf = engine::mathf;

// --- the map ---------------------------------------------------------------------------

void MinimapTexture::onEnable() {
    UITexture::onEnable();
    bindCamera();
}

void MinimapTexture::onDisable() {
    // The camera that was switched on is the one switched off, even if Instance has changed since.
    if (MinimapCamera* camera = bound_.get()) camera->gameObject()->setActive(false);
    UITexture::onDisable();
}

void MinimapTexture::update() {
    // The city (and its camera) may arrive after the HUD, and a scene load replaces it.
    if (bound_.get() != MinimapCamera::Instance.get()) bindCamera();
}

void MinimapTexture::bindCamera() {
    MinimapCamera* camera = MinimapCamera::Instance.get();
    bound_ = camera;
    if (!camera) return;
    camera->gameObject()->setActive(true);
    if (texture().get() != camera->texture().get()) setTexture(camera->texture());
}

void MinimapTexture::fillGeometry(engine::UIGeometry& out) {
    const engine::Vector4 r = localRect();
    const float cx = (r.x + r.z) * 0.5f, cy = (r.y + r.w) * 0.5f;
    const float rx = (r.z - r.x) * 0.5f, ry = (r.w - r.y) * 0.5f;
    // With 0 segments the angle below would divide by zero, and a handful would show corners.
    const int n = mathf::max(segments, 8);
    const auto base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.push_back({{cx, cy}, {0.5f, 0.5f}, color_});
    // The rim's first point is repeated as its last, so the final triangle needs no wrap-around:
    // 64 segments give 66 vertices with the centre. The texture coordinates run round the same
    // circle, radius 0.5 about (0.5, 0.5).
    for (int i = 0; i <= n; ++i) {
        const float a = 2.0f * mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        const float c = mathf::cos(a), s = mathf::sin(a);
        out.vertices.push_back({{cx + c * rx, cy + s * ry}, {0.5f + 0.5f * c, 0.5f + 0.5f * s}, color_});
    }
    // Clockwise on screen, like the quads.
    for (int i = 0; i < n; ++i) {
        out.indices.push_back(base);
        out.indices.push_back(base + 2 + static_cast<uint32_t>(i));
        out.indices.push_back(base + 1 + static_cast<uint32_t>(i));
    }
}

// --- the player's arrow ------------------------------------------------------------------

float PlayerMinimapIcon::FixAngle(float a) {
    // 405 becomes 45, 270 becomes -90 and -190 becomes 170, since floor rounds down for negative
    // angles too.
    float r = a - 360.0f * mathf::floor(a / 360.0f);
    if (r >= 180.0f) r -= 360.0f;
    return r;
}

void PlayerMinimapIcon::start() {
    applyToCamera();
    // When the map turns instead, the arrow is set once here and update leaves it alone.
    if (!DoRotate) transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 180.0f, FixAngle(AdjusmentFactor)));
}

void PlayerMinimapIcon::applyToCamera() {
    MinimapCamera* camera = MinimapCamera::Instance.get();
    camera_ = camera;
    // Either the arrow turns or the map does. Without a map camera (no city
    // yet) there is nothing to tell; it is told when one appears.
    if (camera) camera->setDoRotate(!DoRotate);
}

void PlayerMinimapIcon::update() {
    if (camera_.get() != MinimapCamera::Instance.get()) applyToCamera();
    if (!DoRotate || !StateManager::shouldThingsTick()) return;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar();
    // A vehicle change hands the arrow to the new vehicle.
    if (vehicle != cachedVehicle_.get()) {
        cachedVehicle_ = vehicle;
        cachedTransform_ = vehicle ? vehicle->transform() : nullptr;
    }
    // Without a vehicle the arrow keeps its last heading.
    engine::Transform* t = cachedTransform_.get();
    if (!t) return;
    // A yaw of 200 with the default 45 makes 245, which wraps to -115.
    transform()->setLocalRotation(engine::Quaternion::euler(0.0f, 180.0f, FixAngle(t->eulerAngles().y + AdjusmentFactor)));
}

// --- landmarks -------------------------------------------------------------------------------

void MinimapIcon::lateUpdate() {
    MinimapManager* map = MinimapManager::Instance.get();
    if (!map || !StateManager::shouldThingsTick()) return;
    const auto type = MinimapManager::MarkerType::ng_tex_4star_fourstar;
    // A marker id holds for one manager and one clear count; when either differs the old id is
    // dead and a new marker is made.
    if (registered && registeredWith_.get() == map && map->clearCount(type) == registeredClears_) return;
    registered = true;
    registeredWith_ = map;
    registeredClears_ = map->clearCount(type);
    myID = map->CreateMarker(type, transform()->position());
    engine::Log::log("Created marker with id " + std::to_string(myID) + " for gameObject " + gameObject()->name());
    map->SetMarkerAlwaysVisible(type, myID, true);
    map->SetMarkerRotateAway(type, myID, true);
    map->SetMarkerSprite(type, myID, MinimapManager::MarkerSprites::ng_tex_4star_fourstar);
    // Markers are created Hidden; this switches the icon on without waiting for the manager's next
    // projection.
    map->SetMarkerState(type, MinimapManager::MarkerStates::Visible, myID);
}
