// Putting a lost or stuck racer back on its track: the put-back itself, the
// search for a free put-back waypoint, the hook a stuck racer hangs on until
// the way is clear, and the motion guard that undoes physics glitches.

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "races/race_math.h"
#include "vehicles/motorcycle_controller.h"
#include "world/puff.h"

using engine::Vector3;
using Loc = RaceWaypoint::WaypointLocation;

namespace {

// Metres: a hanging racer drops once no other racer is this close.
constexpr float kHookClearance = 34.4f;
// A body faster than this, or spinning faster, is a physics glitch.
constexpr float kGlitchSpeed = 50.0f;         // m/s
constexpr float kGlitchSpin = 10.0f;          // rad/s
constexpr float kGlitchDamping = 0.95f;

// Writes the pose to the transform and to the body, so that neither brings the old pose back at
// the next physics step. A vehicle without a body is moved by its transform alone.
void place(engine::Transform* t, engine::Rigidbody* rb, Vector3 position, engine::Quaternion rotation) {
    t->setPositionAndRotation(position, rotation);
    if (rb) {
        rb->setPosition(position);
        rb->setRotation(rotation);
    }
}

// Level, facing the point from where the vehicle will stand.
engine::Quaternion facing(Vector3 from, Vector3 to, engine::Quaternion fallback) {
    Vector3 d = to - from;
    d.y = 0.0f;
    // Less than a millimetre apart on the ground plane there is no direction to look in, so the
    // caller's rotation is kept.
    if (d.sqrMagnitude() < 1e-6f) return fallback;
    return engine::Quaternion::lookRotation(d.normalized());
}

}  // namespace

// Stops the racer and starts its blink, then either turns it on the spot or moves it to a free
// waypoint. With doTheJingleThing it also stays frozen there until updateUnstick lets it go.
void Competitor::doUnstick(bool inGotoWaypoint, bool doTheJingleThing) {
    if (Motorcycle_Controller::disableRestore) return;
    Motorcycle_Controller* mc = myController.get();
    engine::Rigidbody* rb = mc ? mc->body.get() : getComponent<engine::Rigidbody>();
    engine::Transform* t = transform();

    reverseTime = -1.0f;
    // Must come before doFlash, which caches only renderers that are enabled at that moment.
    stopFlash();
    isSlowing = isReturning = false;
    doFlash();
    // Starts the grace period during which the roof check and the cinematic leave the racer alone.
    timeSinceUntick = 0.0f;
    RaceWaypoint* current = currentWaypoint.get();
    if (!current) {
        engine::Log::error("Vehicle " + gameObject()->name() + " having trouble finding a single waypoint... ");
        return;
    }
    if (rb) {
        rb->setVelocity(Vector3::zero);
        rb->setAngularVelocity(Vector3::zero);
    }
    const bool player = isPlayerVehicle();
    if (!inGotoWaypoint) {
        // The HUD's reset: turned where it stands.
        if (player) Puff::makePuff(t->position(), false);
        if (RaceWaypoint* next = nextWaypoint.get())
            place(t, rb, t->position(), facing(t->position(), next->transform()->position(), t->rotation()));
        return;
    }
    if (player) Puff::makePuffBus(t->position(), t->rotation());
    if (doTheJingleThing) {
        isUnsticking = true;
        // Gives the hook at least a tenth of a second before updateUnstick may drop the racer,
        // even on a clear track.
        unstickDropTime = engine::Time::time() + 0.1f;
        if (rb) rb->setConstraints(engine::FreezeAll);
    }

    RaceWaypoint* r = findUnclaimedWaypoint(currentID, 0);
    unstickRestorationPoint = r;
    if (!r) return;
    // The claim sends other racers' searches to an earlier waypoint, so two are not put on the
    // same spot. A hanging racer gives it back when it drops.
    r->m_isClaimed = true;
    RaceHandler* race = RaceManager::lastRace.get();
    const int L = race ? race->highestWaypointIndex() : 0;
    setWaypoint(race_math::putBackProgress(targetID, current->m_Index, r->m_Index, L), 0.0f, Loc::loc_either);

    const Vector3 at = r->transform()->position() + Vector3::up * m_UnstickHeight;
    RaceWaypoint* next = nextWaypoint.get();
    place(t, rb, at, next ? facing(at, next->transform()->position(), t->rotation()) : t->rotation());
    // Kept as the rest pose that the swaying in updateUnstick is added to.
    if (doTheJingleThing) angles_placed_for_chain = t->eulerAngles();
}

// Looks for a free waypoint by stepping back along the track: one index when the waypoint is
// claimed, two when none has that index. From 10, with 10 and 9 claimed and 8 free, it returns 8.
RaceWaypoint* Competitor::findUnclaimedWaypoint(int startIndex, int inCount) {
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race) return nullptr;
    // The position is lowered by the height that doUnstick adds, so the comparison is made at
    // waypoint level.
    RaceWaypoint* w = race->getClosestWaypoint(transform()->position() - Vector3::up * m_UnstickHeight,
                                               wrapWaypoint(startIndex), 0.0f, Loc::loc_either);
    if (!w) engine::Log::error("error getting waypoint with id " + std::to_string(startIndex));
    // The seventh lookup returns whatever it found.
    if (inCount > 5) return w;
    if (!w) {
        engine::Log::error("no such waypoint " + std::to_string(startIndex) + " (" + gameObject()->name() + ")");
        return findUnclaimedWaypoint(wrapWaypoint(startIndex - 2), inCount + 1);
    }
    if (w->m_isClaimed) return findUnclaimedWaypoint(wrapWaypoint(startIndex - 1), inCount + 1);
    return w;
}

// Sways the racer on the spot each call and drops it once no other active racer is near.
void Competitor::updateUnstick() {
    if (!isUnsticking || !(engine::Time::time() > unstickDropTime)) return;
    RaceHandler* race = RaceManager::lastRace.get();
    Motorcycle_Controller* mc = myController.get();
    engine::Rigidbody* rb = mc ? mc->body.get() : nullptr;
    engine::Transform* t = transform();

    int near = 0;
    if (race) {
        const float limit = kHookClearance * kHookClearance;
        for (const auto& entry : race->spawnedCars) {
            Motorcycle_Controller* other = entry.get();
            // Inactive racers (the tutorial's parked opponents) never hold the hook.
            if (!other || other == mc || !other->gameObject()->activeInHierarchy()) continue;
            // Hanging racers do not count for each other; two hooked close together would
            // otherwise wait forever.
            if (Competitor* r = other->competitor.get(); r && r->isUnsticking) continue;
            // Compares squares to spare the root: 34.4 m becomes 1183.36.
            if ((other->transform()->position() - t->position()).sqrMagnitude() < limit) ++near;
        }
    }
    const float time = engine::Time::time();
    // Tilts by up to 5 degrees in a circle that takes about 6.3 s. It starts from the stored
    // angles, not the current ones, so the tilt does not build up.
    const Vector3 sway = angles_placed_for_chain + Vector3(5.0f * std::cos(time), 0.0f, 5.0f * std::sin(time));
    place(t, rb, t->position(), engine::Quaternion::euler(sway));
    if (near > 0) return;

    if (rb) rb->setConstraints(engine::RigidbodyConstraintsNone);
    isUnsticking = false;
    if (mc) {
        mc->setValues(1.0f, 0.0f, 0.0f, 0.0f);
        mc->useNos(false, false, false, false, true);
    }
    if (RaceWaypoint* point = unstickRestorationPoint.get()) point->m_isClaimed = false;
    if (isPlayerVehicle()) Puff::makePuff(t->position(), false);
}

// Keeps the last believable motion and goes back to it after a spike. Speed and spin are judged
// separately, so a glitch in one leaves the other untouched.
void Competitor::dumpPeakVelocity() {
    Motorcycle_Controller* mc = myController.get();
    engine::Rigidbody* rb = mc ? mc->body.get() : nullptr;
    if (!rb) return;
    if (rb->velocity().magnitude() > kGlitchSpeed) {
        rb->setVelocity(lastSafeVelocity);
        rb->setPosition(lastSafePosition);
        transform()->setPosition(lastSafePosition);
        // Damps the restored speed: a jump to 60 m/s after a good 48 m/s ends at 45.6 m/s.
        rb->setVelocity(rb->velocity() * kGlitchDamping);
    } else {
        // Stored only on good steps, so a glitch never becomes the state that is restored.
        lastSafePosition = rb->position();
        lastSafeVelocity = rb->velocity();
    }
    if (rb->angularVelocity().magnitude() > kGlitchSpin) {
        rb->setAngularVelocity(lastSafeAngular);
        rb->setRotation(lastSafeRotation);
        transform()->setRotation(lastSafeRotation);
        rb->setAngularVelocity(rb->angularVelocity() * kGlitchDamping);
    } else {
        lastSafeAngular = rb->angularVelocity();
        lastSafeRotation = rb->rotation();
    }
}
