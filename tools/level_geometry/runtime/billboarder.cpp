/*
 * Turns nearby signs to the camera, hides struck signs for a while and cycles the meshes of help
 * signs. Billboards enter a static list when they start, and the manager walks that list once per
 * frame, so one pass needs a live player vehicle, a body and a camera. The other two components
 * keep their own timers against engine time and act through handles that are checked before use.
 */
#include "tools/level_geometry/runtime/billboarder.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/cam_effects.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_manager.h"
#include "world/puff.h"

std::vector<engine::Handle<Billboarder>> Billboarder::billboarderList;
engine::Handle<engine::Camera> Billboarder::currentCamera;
bool Billboarder::loggedNoBody_ = false;
int BillboardManager::lastFrame_ = -1;

void Billboarder::start() {
    // The list outlives a single start call, so the pointer check keeps a billboard from being
    // listed and turned twice.
    if (std::none_of(billboarderList.begin(), billboarderList.end(), [&](const auto& h) { return h.get() == this; }))
        billboarderList.emplace_back(this);
    // Relative to the scale the sign already has: 2.0 becomes 1.6.
    transform()->setLocalScale(transform()->localScale() * 0.8f);
}

void Billboarder::StaticUpdate() {
    Motorcycle_Controller* car = Motorcycle_Controller::playerCar();
    engine::Camera* camera = currentCamera.get();
    if (!car || !GameManager::playerInGame() || !camera) return;
    engine::Rigidbody* body = car->body.get();
    if (!body) {
        // The flag is static, so the warning appears once for all billboards until resetStatics
        // clears it.
        if (!loggedNoBody_) engine::Log::warning("Billboards: the player's vehicle has no rigid body; none turn");
        loggedNoBody_ = true;
        return;
    }
    const engine::Vector3 p = body->gameObject()->transform()->position();
    const engine::Transform* eye = camera->transform();
    for (const auto& handle : billboarderList) {
        Billboarder* b = handle.get();
        if (!b) continue;
        const engine::Vector3 at = b->transform()->position();
        const float dx = p.x - at.x, dz = p.z - at.z;
        // A square, not a circle: a sign 90 m off on both axes still turns, although it is about
        // 127 m away. Exactly 100 m is outside.
        if (dx > -100.0f && dx < 100.0f && dz > -100.0f && dz < 100.0f) b->tick(eye);
    }
}

void Billboarder::tick(const engine::Transform* inTransform) { transform()->lookAt(inTransform->position()); }

void Billboarder::resetStatics() {
    billboarderList.clear();
    currentCamera.reset();
    loggedNoBody_ = false;
}

void BillboardManager::lateUpdate() {
    const int frame = engine::Time::frameCount();
    // lastFrame_ is shared by all managers; the first to run in a frame does the work and the rest
    // return here.
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    Billboarder::StaticUpdate();
}

void BillboardTrigger::start() {
    if (auto* renderer = getComponent<engine::Renderer>())
        renderer_ = renderer;
    else
        engine::Log::warning("BillboardTrigger on " + gameObject()->name() + " has no renderer; it never hides");
}

void BillboardTrigger::onTriggerEnter(engine::Collider*) {
    engine::Renderer* renderer = renderer_.get();
    if (!renderer) return;
    // Another entry while hidden restarts the wait: struck at 10 s the sign is due after 18 s,
    // struck again at 15 s after 23 s.
    returnTime_ = engine::Time::time() + kHiddenSeconds;
    // At the sign itself: whoever knocked it, the smoke belongs where it fell.
    Puff::makeManyPuffs(transform()->position(), false);
    if (engine::AudioSource* clip = myClip.get()) clip->play();
    // Only drawing stops; the component keeps running, which fixedUpdate needs to bring the sign
    // back.
    renderer->setEnabled(false);
}

void BillboardTrigger::fixedUpdate() {
    if (returnTime_ <= -1.0f || engine::Time::time() <= returnTime_) return;
    returnTime_ = -1.0f;
    if (engine::Renderer* renderer = renderer_.get()) renderer->setEnabled(true);
}

void MeshFlasher::update() {
    const float now = engine::Time::time();
    if (now < nextTimeUpdate_ || !StateManager::shouldThingsTick()) return;
    engine::Camera* camera = CamEffects::currentCamera.get();
    if (!camera || flashMeshes.empty()) return;
    if (!lookedUp_) {
        // Set before the search, so a missing filter is looked for and reported once instead of on
        // every update.
        lookedUp_ = true;
        if (auto* filter = getComponent<engine::MeshFilter>())
            filter_ = filter;
        else
            engine::Log::warning("MeshFlasher on " + gameObject()->name() + " has no mesh filter; it never flashes");
    }
    engine::MeshFilter* filter = filter_.get();
    if (!filter) return;
    if (helpMeshState_ != -1) {
        nextTimeUpdate_ = now + kStepSeconds;
        // Advances before showing, so from state 0 three meshes appear in the order 1, 2, 0.
        helpMeshState_ = (helpMeshState_ + 1) % static_cast<int>(flashMeshes.size());
        filter->setSharedMesh(flashMeshes[static_cast<size_t>(helpMeshState_)]);
        transform()->lookAt(camera->transform()->position());
        // Checked only on a step, so blanking can lag a mission's start by up to one step. State
        // -1 then stops the stepping until no mission runs.
        if (MissionManager::currentMission) {
            helpMeshState_ = -1;
            filter->setSharedMesh(nullptr);
        }
    } else if (!MissionManager::currentMission) {
        helpMeshState_ = 0;
    }
}
