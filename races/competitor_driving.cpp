// The computer at the wheel of a racer: two aim points from the waypoints,
// the outside line, the scan of the other racers with lane changes and
// nudges, corner braking, reversing out of a jam, the boost rule, pickups,
// and one setValues call per physics step. The wrong-way check, the hand
// over to the player, the player's view of the other racers and the idle
// hold run for every racer.

#include <cmath>

#include "core/sound_handler.h"
#include "core/tt.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "hud/instructor.h"
#include "races/competitor.h"
#include "races/race_handler.h"
#include "races/race_manager.h"
#include "races/race_math.h"
#include "vehicles/car_main.h"
#include "vehicles/health_system.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_audio.h"
#include "vehicles/vehicle_controller.h"
#include "world/c_object.h"
#include "world/c_object_manager.h"

using engine::Vector3;
namespace mathf = engine::mathf;

namespace {

// Turns off the heading beyond which the next waypoint lies behind (144 degrees).
constexpr float kWrongWayTurns = 0.4f;
// A wrong way is handled at most this often: one that cannot be put right
// (no waypoint, restores off) would flash and cost a life every step.
constexpr float kWrongWayRepeat = 4.0f;
// Squared metres: an opponent is near the player within 120 m.
constexpr float kNearPlayerSq = 14400.0f;
// Squared metres a racer must get from where it last made headway to count as moving.
constexpr float kNoMoveSq = 0.022f;
constexpr float kNudge = 0.022f;

Competitor* playerRacer(const RaceHandler* race) { return race ? race->playerRacer() : nullptr; }

// Turns the vehicle about y to face the point, level.
void faceTowards(engine::Transform* t, engine::Rigidbody* rb, Vector3 point) {
    Vector3 to = point - t->position();
    to.y = 0.0f;
    if (to.sqrMagnitude() < 1e-6f) return;
    const engine::Quaternion q = engine::Quaternion::lookRotation(to.normalized());
    t->setRotation(q);
    if (rb) rb->setRotation(q);
}

}  // namespace

float Competitor::relativeAngleToPoint(Vector3 inPoint) const {
    return race_math::relativeTurns(transform()->position(), transform()->eulerAngles().y, inPoint);
}

bool Competitor::ready() const {
    return !isReversing && (timeSinceReverse > 1.0f || timeSinceReverse == -1.0f) && !isFlashing() && !doingCinematic();
}

void Competitor::steeringLimits() {
    Motorcycle_Controller* mc = myController.get();
    VehicleController* car = mc ? mc->_vControl.get() : nullptr;
    if (!car) return;
    if (!isPlayerVehicle()) {
        car->steeringLimit = true;
        car->steeringLimitRatio = 0.1f;
    } else {
        // Tilt steers as far as the phone is turned; touch keys are limited by speed.
        car->steeringLimit = !CarMain::accelerometerControls;
        car->steeringLimitRatio = mc->drifting ? 0.25f : 0.5f;
    }
}

void Competitor::updateNearPlayer() {
    Competitor* player = playerRacer(RaceManager::lastRace.get());
    if (!player || myID < 0 || myID >= kSlots) return;
    nearPlayer = player->cachedVehicleDistances[static_cast<size_t>(myID)] < kNearPlayerSq;
}

void Competitor::followNearPlayer() {
    // Far opponents run silent and without wheels.
    if (VehicleAudio* audio = vehicleAudio.get())
        if (audio->enabled() != nearPlayer) audio->setEnabled(nearPlayer);
    for (const auto& bit : hideyBits)
        if (engine::Renderer* r = bit.get())
            if (r->enabled() != nearPlayer) r->setEnabled(nearPlayer);
}

void Competitor::cacheOtherRacers() {
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race) return;
    const Vector3 here = transform()->position();
    const size_t n = std::min(race->spawnedCars.size(), static_cast<size_t>(kSlots));
    for (size_t k = 1; k < n; ++k) {
        Motorcycle_Controller* other = race->spawnedCars[k].get();
        if (!other) continue;
        const Vector3 there = other->transform()->position();
        cachedVehicleAngles[k] = relativeAngleToPoint(there);
        cachedVehicleDistances[k] = (there - here).sqrMagnitude();
        if (!cachedVehicleTransforms[k]) cachedVehicleTransforms[k] = other->transform();
    }
}

void Competitor::scanOthers() {
    RaceHandler* race = RaceManager::lastRace.get();
    if (!race) return;
    const float F = m_AI_avoidance_check_forward_distance, S = m_AI_avoidance_check_side_distance;
    for (const auto& entry : race->spawnedCars) {
        if (itsPlayer) break;
        Motorcycle_Controller* other = entry.get();
        if (!other || other == myController.get()) continue;
        if (Competitor* r = other->competitor.get(); r && r->isUnsticking) continue;
        const Vector3 p = transform()->inverseTransformPoint(other->transform()->position());
        if (std::fabs(p.y) >= 6.0f) continue;
        const bool player = !other->isAI;
        auto mark = [&](bool& flag) {
            flag = true;
            if (player) itsPlayer = true;
        };
        const bool left = p.x > -S && p.x <= 0.0f, right = p.x > 0.0f && p.x < S, across = std::fabs(p.x) < S;
        if (std::fabs(p.z) < 0.6f * F) {
            if (left) mark(obstacleLeft);
            if (right) mark(obstacleRight);
            if (left || right) nav_sideVehicleIsAhead = p.z > 0.0f;
        } else if (p.z > 0.6f * F && p.z < 1.5f * F) {
            if (left) mark(obstacleFrontLeft);
            if (right) mark(obstacleFrontRight);
            if (across) mark(obstacleFront);
        } else if (p.z > -1.5f * F && p.z < -0.6f * F) {
            if (left) mark(obstacleBehindLeft);
            if (right) mark(obstacleBehindRight);
            if (across) mark(obstacleBehind);
        }
    }
}

void Competitor::launchCurrentWeapon(bool /*isAI*/) {
    Motorcycle_Controller* mc = myController.get();
    if (!mc) return;
    // Characters 0..5 boost from progress numbers 6, 9, 12, 15, 18 and 21 on.
    if (mc->boostFuel() > 0.1f && mc->isGrounded() && !isFlashing() && !doingCinematic() && !isReversing &&
        timeSinceReverse > 4.0f && targetID > 3 * myCharacter + 6)
        mc->useNos(false, false, false, false, false);
}

void Competitor::updateVehicleValues() {
    Motorcycle_Controller* mc = myController.get();
    if (!mc) return;
    const float brake = mathf::clamp01(WantedBrake);
    const float handbrake = mathf::clamp01(WantedHandbrake);
    float speed = WantedSpeed;
    float steer = 0.0f;
    if (mc->isBike) {
        if (isReversing) {
            mc->setGear(0);
            WantedHandbrake = WantedBrake = 0.0f;
        } else if (mc->gear() == 0) {
            mc->setGear(1);
        }
        steer = race_math::steeringInput(WantedAngle, true);
        speed = 0.4f * WantedSpeed;
    } else {
        mc->setGear(1);
        steer = race_math::steeringInput(WantedAngle, false);
    }
    mc->setValues(speed, steer, brake, handbrake);
}

void Competitor::stuckCheck(bool holding, Vector3 aimA) {
    const float dt = engine::Time::fixedDeltaTime();
    const Vector3 here = transform()->position();
    const bool inPlay = RaceManager::midRace() && !holding && !isUnsticking && !isFlashing() && !doingCinematic();
    if (!inPlay || !(timeSinceReverse > 2.0f)) {
        // A reverse and the 2 s after it only pause the count: a racer that
        // backs up into the same wall again must still come to the hook.
        if (!inPlay) noMoveTime = 0.0f;
        lastNoMovePosition = here;
        return;
    }
    // Not moved: still within 0.15 m of where it last made headway, so a car
    // that only gathers speed slowly is not taken for stuck.
    if ((here - lastNoMovePosition).sqrMagnitude() >= kNoMoveSq) {
        noMoveTime = 0.0f;
        lastNoMovePosition = here;
        return;
    }
    noMoveTime += dt;
    if (noMoveTime > 4.0f) {
        const float now = engine::Time::time();
        if (lastRestoredTime > -1.0f && now < lastRestoredTime + 8.0f) {
            lastRestoredTime = -1.0f;
            doUnstick(true, true);
        } else {
            const float noted = std::fabs(relativeAngleToPoint(aimA));
            lastRestoredTime = now;
            doUnstick(true, true);
            Motorcycle_Controller* mc = myController.get();
            if (noted <= 0.14f) faceTowards(transform(), mc ? mc->body.get() : nullptr, aimA);
        }
    }
    if (noMoveTime > 1.44f && !isReversing && timeSinceReverse > 4.0f) reverseTime = 5.2f;
}

void Competitor::reachForPickups() {
    CObject* p = CObjectManager::findNearestPickup(gameObject(), m_AI_bonus_check_radius);
    const float now = engine::Time::time();
    if (p && (p->reservedTime < now || p == myReservedObject.get())) {
        const Vector3 local = transform()->inverseTransformPoint(p->transform()->position());
        if (local.z > m_AI_avoidance_check_forward_distance && local.z < m_AI_bonus_check_radius &&
            std::fabs(local.y) < 6.0f) {
            bool reserve = false;
            if (local.x > -m_AI_bonus_check_side_distance && local.x < -1.4f) {
                WantedAngle = -1.0f;
                nav_leftTurnIsForPickup = true;
                reserve = true;
            }
            if (local.x > 1.4f && local.x < m_AI_bonus_check_side_distance) {
                WantedAngle = 1.0f;
                nav_rightTurnIsForPickup = true;
                reserve = true;
            }
            if (reserve) {
                myReservedObject = p;
                p->lastReservedBy = myID;
                p->reservedTime = now + 0.25f;
            }
        }
    }
    if (CObject* reserved = myReservedObject.get(); reserved && reserved != p) reserved->reservedTime = 0.0f;
}

void Competitor::doControls() {
    Motorcycle_Controller* mc = myController.get();
    RaceHandler* race = RaceManager::lastRace.get();
    if (!mc || !race) return;
    engine::Transform* t = transform();
    engine::Rigidbody* rb = mc->body.get();
    const float dt = engine::Time::fixedDeltaTime();
    const bool player = isPlayerVehicle();

    // 1. Last step's wishes fade; the scan starts afresh.
    WantedAngle *= 0.5f;
    WantedHandbrake *= 0.5f;
    WantedBrake *= 0.5f;
    WantedSpeed = 1.0f;
    obstacleLeft = obstacleRight = obstacleFrontLeft = obstacleFrontRight = obstacleFront = false;
    obstacleBehindLeft = obstacleBehindRight = obstacleBehind = false;
    itsPlayer = nav_sideVehicleIsAhead = nav_leftTurnIsForPickup = nav_rightTurnIsForPickup = nav_isAvoiding = false;
    ++ffc;

    // 2.-5. The aim points, shifted to the outside of the coming turn.
    const Vector3 here = t->position();
    const Vector3 forward = t->forward();
    Vector3 A = here + forward;
    Vector3 B = A + forward * 20.0f;
    if (RaceWaypoint* next = nextWaypoint.get()) {
        A = next->transform()->position();
        if (RaceWaypoint* future = futureWaypoint.get()) B = future->transform()->position();
    }
    const float aA = relativeAngleToPoint(A);
    const float aB = relativeAngleToPoint(B);
    Vector3 A2 = A, B2 = B;
    if (aB != 0.0f && mc->isGrounded()) {
        const float s = race_math::outsideLineShift(aB);
        A2 = A + t->right() * s;
        B2 = B + t->right() * s;
    }
    const Vector3 AB = B2 - A2;
    const Vector3 D = AB.magnitude() < 0.00001f ? Vector3::zero : AB.normalized();
    const float d2 = (here - A).sqrMagnitude();

    // 6. The race state.
    const RaceHandler::RaceState state = race->myState;
    const bool holding = state == RaceHandler::RaceState::INIT || state == RaceHandler::RaceState::INTRO;
    isReversing = reverseTime > -1.0f;
    const bool isReady = !holding && ready();
    if (!holding && player && !doneIntroBoost && RaceManager::doneBoostExample && RaceManager::doneDriftExample &&
        RaceManager::doneBoostExample2 && RaceManager::doneDriftExample2) {
        doneIntroBoost = true;
        mc->useNos(false, false, false, false, true);
        SoundHandler::playClip(SoundHandler::Sounds::weap_cannon);
    }

    // 7. The wrong way, for every racer in every state.
    const float now = engine::Time::time();
    if (std::fabs(aA) > kWrongWayTurns && !doingCinematic() && mc->isGrounded() &&
        (lastWrongWayTime_ < 0.0f || now - lastWrongWayTime_ >= kWrongWayRepeat)) {
        lastWrongWayTime_ = now;
        doUnstick(true, false);
        if (player) {
            Instructor::flash("", false);
            Instructor::flash("", false);
            Instructor::flash(TT::red("WRONG WAY!"), false);
            if (HealthSystem* lives = HealthSystem::Instance.get()) lives->PlayerCrashed();
        }
    }

    // 8. The race is on: the tutorial's opponents leave; the player takes the wheel.
    if (state == RaceHandler::RaceState::PLAYING) {
        if (!player && RaceManager::isFirstRace) {
            gameObject()->setActive(false);
        } else if (player && !switchedPlayerControls) {
            switchedPlayerControls = true;
            m_AIEnabled = false;
        }
    }

    // 9. The player's view of the others, for the HUD and the opponents' nearPlayer.
    if (player) cacheOtherRacers();

    if (m_AIEnabled) {
        // 11. Boost on the straights.
        if (std::fabs(WantedAngle) < 0.2f) launchCurrentWeapon(true);
        // 12.-13. Watch the others; change lane when that changes, and now and then.
        scanOthers();
        nav_isAvoiding = currentID >= 2 && (nav_sideVehicleIsAhead || obstacleLeft || obstacleRight || obstacleFrontLeft ||
                                            obstacleFrontRight || obstacleFront || obstacleBehindLeft ||
                                            obstacleBehindRight || obstacleBehind);
        if ((nav_isAvoiding != nav_lastAvoiding || ffc % 7 == 0) && isReady && !isReversing)
            findNextWaypoint(false, true);
        // 14. The reverse timer.
        if (reverseTime > -1.0f) {
            reverseTime -= dt;
            if (reverseTime <= -1.0f) {
                reverseTime = -1.0f;
                if (mc->isBike) mc->setGear(0);
            }
        }
        if (reverseTime != -1.0f)
            timeSinceReverse = -1.0f;
        else
            timeSinceReverse += dt;
        // 15. Brake for corners, handbrake, steer.
        if (!isUnsticking) {
            const float moved = (lastPosition - here).sqrMagnitude();
            const float c = 1.0f - (D.x * forward.x + D.z * forward.z);
            const float b = c * (moved / dt) / mathf::max(std::sqrt(d2), 1.0f);
            if (b > 0.0f) WantedBrake += mathf::min(b, 0.94f);
            if (mc->isBike) {
                const int k = static_cast<int>(std::trunc(10.0f * c));
                if (std::fabs(WantedAngle) > 0.284f && k >= 1) {
                    if (ffc % k == 0) WantedHandbrake = 1.0f;
                } else if (0.26f * c > 0.0f) {
                    WantedHandbrake = 0.26f * c;
                }
            } else if (nav_isAvoiding && ffc % 4 == 0) {
                WantedHandbrake = 1.0f;
            }
            const float a1 = relativeAngleToPoint(A2), b1 = relativeAngleToPoint(B2);
            if (d2 < 625.0f)
                WantedAngle = 0.4f * a1 + 0.6f * b1;
            else if (d2 < 2500.0f)
                WantedAngle = 0.8f * a1 + 0.2f * b1;
            else
                WantedAngle = a1;
        }
        // 16. Back up, ease off right behind the player, or nudge away from the first neighbour.
        Motorcycle_Controller* playerCar = Motorcycle_Controller::playerCar();
        const Vector3 ahead =
            playerCar && !player ? t->inverseTransformPoint(playerCar->transform()->position()) : Vector3(0, 0, -100);
        if (isReversing) {
            WantedBrake = 0.0f;
            WantedSpeed = 0.84f;
            WantedHandbrake = 0.0f;
        } else if (!player && playerCar && std::fabs(ahead.x) < 5.0f && ahead.z > 3.0f && ahead.z < 5.0f) {
            WantedAngle += WantedAngle >= 0.0f ? kNudge : -kNudge;
            if (rb) rb->setVelocity(rb->velocity() * 0.9f);
        } else if (obstacleLeft) {
            WantedAngle += kNudge;
        } else if (obstacleRight) {
            WantedAngle -= kNudge;
        } else if (obstacleFrontLeft) {
            WantedAngle += kNudge;
        } else if (obstacleFrontRight) {
            WantedAngle -= kNudge;
        } else if (obstacleBehindLeft) {
            WantedAngle += kNudge;
        } else if (obstacleBehindRight) {
            WantedAngle -= kNudge;
        }
        // 17. No braking while held or not ready.
        if ((holding || !isReady) && WantedBrake > 0.0f) WantedBrake = 0.0f;
        // 18.-19. Stuck: back up, then the hook.
        stuckCheck(holding, A2);
        if (isReversing) WantedSpeed = -WantedSpeed;
        // 20. Pickups on the road ahead.
        reachForPickups();
    }

    // 21. Held still on the grid, in a cinematic and on the hook.
    if (holding || doingCinematic() || isUnsticking) {
        WantedAngle = 0.0f;
        WantedSpeed = 0.0f;
        WantedHandbrake = 1.0f;
        WantedBrake = 0.0f;
        if (rb) rb->setVelocity(rb->velocity() * 0.98f);
    }
    // 22. One input per step.
    if (m_AIEnabled || doingCinematic()) updateVehicleValues();
    // 23.
    nav_lastAvoiding = nav_isAvoiding;
    lastPosition = t->position();
}
