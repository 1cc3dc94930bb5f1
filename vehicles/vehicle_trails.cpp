/*
 * Attaches boost flames, wheel trails and wind streaks to a vehicle and switches them with its
 * state. For each effect, addTo copies the catalogue's template and init ties the copy to its
 * controller and anchor; until then the per-step methods return early. After that each trail reads
 * the vehicle's state itself and turns its renderers on or off, so nobody has to notify it. A
 * missing template costs only the effect: addTo returns null and the vehicle goes without.
 */
#include "vehicles/vehicle_trails.h"

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/scene/time.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_manager.h"

using engine::Color;

namespace {

const Color kFlameBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kFlameYellow(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);

// A copy of the catalogue's template, or null with a log line naming it.
template <class Trail>
Trail* instantiateTrail(engine::Handle<engine::GameObject> VehicleManager::*prefab, const char* what) {
    VehicleManager* catalogue = VehicleManager::self.get();
    // The member pointer selects which template handle to read, so one function serves all three
    // kinds of trail.
    engine::GameObject* original = catalogue ? (catalogue->*prefab).get() : nullptr;
    if (!original) {
        engine::Log::warning(std::string("VehicleManager: no ") + what + " template; the trail is skipped");
        return nullptr;
    }
    engine::GameObject* copy = engine::Object::instantiate(original);
    Trail* trail = copy ? copy->getComponent<Trail>() : nullptr;
    if (copy && !trail) {
        engine::Log::warning(std::string("VehicleManager: the ") + what + " template has no trail component");
        // Without the component nothing would control the copy, so it is removed instead of being
        // left in the scene.
        engine::Object::destroyImmediate(copy);
    }
    return trail;
}

// Under the anchor's parent, where the anchor is.
void placeBeside(engine::Transform* trail, engine::Transform* anchor, engine::Vector3 offset) {
    // With the same parent, the anchor's local position can be used unchanged. The anchor's own
    // rotation is not taken over, so a trail beside a turning wheel does not turn with it.
    trail->setParent(anchor->parent(), false);
    trail->setLocalPosition(anchor->localPosition() + offset);
    trail->setLocalRotation(engine::Quaternion());
}

void switchTo(engine::Component* c, bool on) {
    // Accepts null, so a template may lack a part, and writes only on a change, because the
    // callers run every step or frame.
    if (c && c->enabled() != on) c->setEnabled(on);
}

void setEmission(engine::ParticleSystem* p, bool on) {
    if (p && p->enableEmission != on) p->enableEmission = on;
}

// Each racer's flame has its own material: a shared one would take the colour
// of whichever car wrote it last.
void setOwnColour(engine::TrailRenderer* r, Color c) {
    if (r) r->material()->setColor(c);
}

}  // namespace

// --- boost flames -----------------------------------------------------------------------------

engine::GameObject* BoostTrail::addTo(Motorcycle_Controller* inController, engine::GameObject* go) {
    return go ? addTo(inController, go->transform()) : nullptr;
}

engine::GameObject* BoostTrail::addTo(Motorcycle_Controller* inController, engine::Transform* inTransform) {
    if (!inController || !inTransform) return nullptr;
    BoostTrail* trail = instantiateTrail<BoostTrail>(&VehicleManager::BoostTrailPrefab, "boost trail");
    if (!trail) return nullptr;
    trail->init(inController, inTransform);
    return trail->gameObject();
}

void BoostTrail::init(Motorcycle_Controller* inController, engine::Transform* inTransform) {
    initialised = true;
    myController = inController;
    targTransform = inTransform;
    placeBeside(transform(), inTransform, engine::Vector3::zero);
}

// Works out which flames should burn, updates the look of those that do, then switches the parts.
// The outer flame's conditions include the inner one's, so whenever outer is true the inner timer
// is running as well.
void BoostTrail::fixedUpdate() {
    Motorcycle_Controller* vehicle = myController.get();
    if (!initialised || !vehicle) return;
    const float step = engine::Time::fixedDeltaTime();
    // Vehicles not marked as near the player show no flames, whatever their boost.
    const bool near = vehicle->cachedNearPlayer;
    const bool inner = near && (vehicle->boosting() || vehicle->temporaryFlight());
    const bool outer = near && vehicle->boosting() && vehicle->boostLevel > 2;

    if (inner) {
        // The timer restarts when the flame comes on, not while it burns; lastBoost1 holds the
        // previous step's state to tell the two apart.
        if (!lastBoost1) boostTimerInner = 0.0f;
        boostTimerInner = engine::mathf::clamp(boostTimerInner + step, 0.0f, 1.0f);
        if (engine::TrailRenderer* mid = midRender.get()) {
            // New random widths on each step make the flame flicker.
            mid->startWidth = engine::Random::range(0.5f, 1.0f);
            mid->endWidth = engine::Random::range(0.1f, 0.4f);
            mid->time = 0.082f;
        }
        // Runs from blue to yellow over one second of boost; after 0.5 s the colour is halfway and
        // the flare brightness is 0.25.
        setOwnColour(innerRender.get(), Color::lerp(kFlameBlue, kFlameYellow, boostTimerInner));
        if (engine::LensFlare* flare = innerFlare.get()) flare->brightness = 0.5f * boostTimerInner;
    }
    if (outer) {
        if (!lastBoost2) boostTimerOuter = 0.0f;
        boostTimerOuter = engine::mathf::clamp(boostTimerOuter + step, 0.0f, 1.0f);
        if (engine::TrailRenderer* r = outerRender.get()) {
            r->startWidth = engine::Random::range(0.24f, 0.5f) * 4.0f;
            r->endWidth = engine::Random::range(0.05f, 0.2f) * 4.0f;
            r->time = 0.088f;
        }
        // Goes the other way, from yellow towards blue, and stops at 0.7 of the way because the
        // inner timer ends at 1.
        setOwnColour(outerRender.get(),
                     Color::lerp(kFlameYellow, kFlameBlue, engine::mathf::clamp01(0.7f * boostTimerInner)));
        // Must come after the inner block, whose brightness it replaces. With both timers at 1 the
        // sum is 0.5, the same as the inner flame alone at full.
        if (engine::LensFlare* flare = innerFlare.get())
            flare->brightness = 0.25f * boostTimerOuter + 0.25f * boostTimerInner;
    }
    switchTo(innerRender.get(), inner);
    switchTo(midRender.get(), inner);
    switchTo(outerRender.get(), outer);
    setEmission(particles.get(), outer);
    // Computer-driven vehicles get the flames but not the lens flare.
    switchTo(innerFlare.get(), inner && !vehicle->isAI);
    // Stored last, since the timer restarts above compare with the previous step.
    lastBoost1 = inner;
    lastBoost2 = outer;
}

// --- wheel trails -------------------------------------------------------------------------------

engine::GameObject* WheelTrail::addTo(Motorcycle_Controller* inController, engine::GameObject* go) {
    return go ? addTo(inController, go->transform()) : nullptr;
}

engine::GameObject* WheelTrail::addTo(Motorcycle_Controller* inController, engine::Transform* inTransform) {
    if (!inController || !inTransform) return nullptr;
    WheelTrail* trail = instantiateTrail<WheelTrail>(&VehicleManager::WheelTrailPrefab, "wheel trail");
    if (!trail) return nullptr;
    trail->init(inController, inTransform);
    return trail->gameObject();
}

void WheelTrail::init(Motorcycle_Controller* inController, engine::Transform* inTransform) {
    initialised = true;
    myController = inController;
    targTransform = inTransform;
    // On the ground under the wheel.
    placeBeside(transform(), inTransform, engine::Vector3(0.0f, -0.4f, 0.0f));
    // Only empty handles are filled, so references already set on the template are kept.
    if (!cachedParticleSystem) cachedParticleSystem = getComponent<engine::ParticleSystem>();
    if (!cachedParticleRenderer) cachedParticleRenderer = cachedParticleSystem.get();
    if (!cachedTrailRenderer) cachedTrailRenderer = getComponent<engine::TrailRenderer>();
}

void WheelTrail::fixedUpdate() {
    Motorcycle_Controller* vehicle = myController.get();
    if (!initialised || !vehicle) return;
    const bool down = vehicle->isAllGrounded();
    // Drifting at boost level 1 gives a trail, and so does level 3 without drifting; drifting at
    // level 0 gives smoke. The two cannot be true together, and both need all wheels on the
    // ground.
    const bool trail = down && ((vehicle->drifting && vehicle->boostLevel > 0) || vehicle->boostLevel > 2);
    const bool smoke = down && vehicle->drifting && vehicle->boostLevel == 0;
    setEmission(cachedParticleSystem.get(), trail);
    switchTo(cachedTrailRenderer.get(), trail);
    switchTo(cachedParticleRenderer.get(), smoke);
}

// --- wind streaks ---------------------------------------------------------------------------------

engine::GameObject* WindTrail::addTo(Motorcycle_Controller* inController, engine::Transform* inTransform,
                                     engine::Vector3 inVector) {
    if (!inController || !inTransform) return nullptr;
    WindTrail* trail = instantiateTrail<WindTrail>(&VehicleManager::WindTrailPrefab, "wind trail");
    if (!trail) return nullptr;
    trail->init(inController, inTransform, inVector);
    return trail->gameObject();
}

void WindTrail::init(Motorcycle_Controller* inController, engine::Transform* inTransform, engine::Vector3 inVector) {
    initialised = true;
    myController = inController;
    targTransform = inTransform;
    offsetVector = inVector;
    // Parented to the given transform itself, not beside it as the other trails are, so the
    // streaks move and turn with it and inVector is an offset in its frame.
    transform()->setParent(inTransform, false);
    transform()->setLocalPosition(inVector);
    transform()->setLocalRotation(engine::Quaternion());
}

void WindTrail::update() {
    Motorcycle_Controller* vehicle = myController.get();
    if (!initialised || !vehicle) return;
    // Streaks show only during temporary flight and near the player; switchTo skips streaks that
    // are null.
    const bool on = vehicle->temporaryFlight() && vehicle->cachedNearPlayer;
    for (const auto& streak : myTrail) switchTo(streak.get(), on);
    lastInAir = on;
}
