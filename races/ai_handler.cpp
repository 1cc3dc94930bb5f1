/*
 * Drives a computer-controlled vehicle by turning navigation paths, nearby colliders and stuck
 * timers into throttle, steering and brake values. Each physics step first settles the
 * destination, from which getPathPoints() derives point1 and point2; the obstacle, corner and
 * steering methods then write the Wanted values, and UpdateVehicleValues() clamps them and passes
 * them on. updateReason_ carries a request for a new destination from one step to another until
 * the vehicle is on the mesh. aggressiveDriving separates drivers that follow path corners from
 * calm traffic, which steers by its loop waypoints.
 */
#include "races/ai_handler.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "races/ai_gps_handler.h"
#include "races/simple_traffic_spawner.h"
#include "vehicles/bike_control.h"
#include "vehicles/motorcycle_controller.h"
#include "vehicles/vehicle_controller.h"
#include "world/mission_handler.h"
#include "world/mission_manager.h"
#include "world/mission_target.h"

using engine::Vector3;
namespace mathf = engine::mathf;

AIHandler::NavigationCounters AIHandler::navigation;
// Shared by all drivers, so a world without navigation logs one warning and not one per vehicle.
bool AIHandler::loggedNoNavigation_ = false;

namespace {

// Squared metres moved in one step below which the vehicle counts as not
// moving (about 4.5 cm).
constexpr float kNoMoveDistance = 0.002f;
constexpr float kReverseStart = 2.6f;  // the reverse lasts until the countdown passes -1: 3.6 s
// Seconds without movement: reversing is tried first, and the recovery after 4 s is the harder
// measure.
constexpr float kStuckReverseAfter = 1.44f;
constexpr float kStuckRecoverAfter = 4.0f;
// Seconds after one recovery within which another also resets the position.
constexpr float kRestoreWindow = 8.0f;

// Times a navigation query when the benchmark asks for it.
class QueryTimer {
public:
    // The scope is the measurement: the destructor adds the elapsed time, also when the query
    // returns early.
    explicit QueryTimer(AIHandler::NavigationCounters& counters) : counters_(counters) {
        if (counters_.timed) began_ = std::chrono::steady_clock::now();
    }
    ~QueryTimer() {
        if (counters_.timed)
            counters_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    }

private:
    AIHandler::NavigationCounters& counters_;
    std::chrono::steady_clock::time_point began_;
};

Vector3 flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

// Heading seen from above, from the forward axis: unlike the Euler reading
// it does not jump by 180 degrees on a car tipped past vertical.
float yawOf(const engine::Transform* t) {
    const Vector3 f = t->forward();
    // The arguments are x before z, so facing +z reads 0 degrees and facing +x reads 90.
    return mathf::atan2(f.x, f.z) * mathf::Rad2Deg;
}

}  // namespace

const char* AIHandler::reasonName(reasonType reason) {
    // The enumerator's value is the index, so this list must keep the order of reasonType.
    static const char* const kNames[] = {"init",           "nearCorner",   "recover",       "completed",
                                         "targetMoved",    "dontupdate",   "dontWantToTurn", "reverseFinished",
                                         "onMesh",         "offMesh",      "onlyRepath",    "offMeshRepath",
                                         "offMeshNoPath",  "timedRepath",  "water"};
    const int i = static_cast<int>(reason);
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "unknown";
}

// There is one slot only: a later reason replaces one that has not been served yet.
void AIHandler::setUpdateReason(reasonType reason) {
    updateReason_ = reason;
    if (debugMode) engine::Log::log(std::string("Update Reason: ") + reasonName(reason));
}

// --- lifecycle ----------------------------------------------------------------------

void AIHandler::awake() {
    // Traffic moves freely: whatever the template froze, the driver steers the body.
    if (auto* rb = getComponent<engine::Rigidbody>()) rb->setConstraints(engine::RigidbodyConstraintsNone);
}

void AIHandler::start() {
    isReversing = false;
    StoredDestination = AfterDestination = Vector3::zero;
    body_ = getComponent<engine::Rigidbody>();
    if (engine::Rigidbody* rb = body_.get()) {
        rb->setVelocity(Vector3::zero);
        rb->setAngularVelocity(Vector3::zero);
    }
    // Kept as the place RecoverVehicle() goes back to when it resets the position.
    InitialPosition = transform()->position();
    lastPosition = lastNoMovePosition = InitialPosition;
    _myController = getComponent<Motorcycle_Controller>();
    CarControlScript = getComponent<VehicleController>();
    if (!NavAgent) NavAgent = getComponent<engine::NavMeshAgent>();
    StoredPath = engine::NavMeshPath{};
    if (engine::NavMeshAgent* agent = NavAgent.get()) agent->setRadius(6.0f);
}

// Null stands for no agent as well as for an agent without a mesh; callers treat the two alike.
engine::NavMesh* AIHandler::mesh() const {
    engine::NavMeshAgent* agent = NavAgent.get();
    if (!agent) return nullptr;
    return agent->navMesh().get();
}

bool AIHandler::sampleMesh(Vector3 at, float maxDistance, Vector3* found) const {
    engine::NavMesh* navMesh = mesh();
    if (!navMesh) return false;
    QueryTimer timer(navigation);
    // Counted before the query, so misses are included. On a miss the caller's found point is left
    // untouched.
    ++navigation.samples;
    engine::NavMeshHit hit;
    if (!navMesh->samplePosition(at, hit, maxDistance)) return false;
    if (found) *found = hit.position;
    return true;
}

// --- the physics step --------------------------------------------------------------------

void AIHandler::fixedUpdate() {
    // 1. Nobody to drive for: a car left live in the garage's cell would drive on blind.
    ++ffc;
    if (!Motorcycle_Controller::playerCar()) return hold();
    // 2.
    if (parked) return hold();
    // 3.
    engine::NavMeshAgent* agent = NavAgent.get();
    if (firstStep_) {
        firstStep_ = false;
        if (agent) agent->setAutoRepath(true);
    }
    if (!agent || !mesh()) {
        if (!loggedNoNavigation_) {
            loggedNoNavigation_ = true;
            engine::Log::warning(std::string("AIHandler: no ") + (agent ? "navigation mesh" : "navigation agent") +
                                 " for " + gameObject()->name() + "; traffic holds still");
        }
        return hold();
    }
    // 4.
    if (aggressiveDriving) {
        // An aggressive driver builds its values from zero each step. A calm one keeps half of the
        // last, so a brake of 0.4 fades over 0.2 and 0.1 when nothing brakes again.
        WantedAngle = WantedSpeed = WantedHandbrake = WantedBrake = 0.0f;
    } else {
        WantedAngle *= 0.5f;
        WantedSpeed *= 0.5f;
        WantedHandbrake *= 0.5f;
        WantedBrake *= 0.5f;
    }
    // 5.
    position_ = transform()->position();
    step_ = engine::Time::fixedDeltaTime();
    engine::Rigidbody* rb = body_.get();
    localVelocity_ = rb ? transform()->inverseTransformDirection(rb->velocity()) : Vector3::zero;
    // A countdown of -1 means not reversing; anything above it means the reverse is running.
    isReversing = _reverseTime > -1.0f;
    cornerOne = cornerTwo = false;
    point1 = StoredDestination;
    point2 = AfterDestination;
    // 6.
    onMesh = sampleMesh(position_, 1.0f, nullptr);
    // 7.
    getPathPoints();
    // 8.
    if (nearDestination && ffc % 7 == 0 && onMesh && !isReversing && settled()) setUpdateReason(reasonType::nearCorner);
    // 9.
    const reasonType r = updateReason_;
    // dontupdate means no request is waiting. An aggressive driver still repaths on every tenth
    // step, which is every 0.2 s at a step of 0.02 s.
    if (r == reasonType::dontupdate) {
        if (aggressiveDriving && onMesh && !isReversing && settled() && ffc % 10 == 0)
            forceRepath(reasonType::timedRepath);
    } else if (onMesh) {
        // Taken off before the choice and put back below if there is none. Off the mesh this
        // branch is not reached, so the request waits until the vehicle is back on it.
        setUpdateReason(reasonType::dontupdate);
        if (chooseDestination(r)) {
            // Advanced after use: with currentWaypoint 3 the vehicle now heads for 3 with 4 as the
            // point after it, and 4 is kept for the next arrival.
            if (r == reasonType::nearCorner) ++currentWaypoint;
        } else {
            updateReason_ = r;  // nothing to head for yet (the loops are not laid out): ask again
        }
    }
    // Nothing to steer at yet (no mesh under the car so far): point1 would be the world's origin.
    if (!hasDestination_) {
        // Kept up to date while holding, so the first driven step does not measure the whole
        // distance moved until then.
        lastPosition = lastNoMovePosition = position_;
        lastOnMesh = onMesh;
        return hold();
    }
    // 10.
    Motorcycle_Controller* mc = _myController.get();
    if (aggressiveDriving && validState()) {
        // Angles are fractions of a full turn, so 0.4 is 144 degrees: the point lies well behind.
        // After more than 0.8 s of that another destination is requested; otherwise the timer
        // halves each step and does not drop at once.
        if (settled() && !isReversing && mathf::abs(relativeAngleToPoint(point1)) > 0.4f) {
            cornerBehindTime += step_;
            if (cornerBehindTime > 0.8f) {
                setUpdateReason(reasonType::dontWantToTurn);
                cornerBehindTime = 0.0f;
            }
        } else {
            cornerBehindTime *= 0.5f;
        }
        if (mc && mc->isGrounded()) {
            if (settled() && !isReversing && !onMesh) {
                const float before = offMeshTime;
                offMeshTime += step_;
                // From 1 s off the mesh each step repaths, and getPathPoints() starts to look for
                // a way back. Past 8 s the timer starts over, which gives a second without these
                // repaths.
                if (offMeshTime > 1.0f) {
                    if (debugMode && before <= 1.0f) engine::Log::log("OFFMESH SHORT");
                    forceRepath(reasonType::offMeshRepath);
                }
                if (offMeshTime > 8.0f) {
                    if (debugMode) engine::Log::log("OFFMESH LONG " + std::to_string(offMeshTime));
                    offMeshTime = 0.0f;
                }
            } else {
                offMeshTime *= 0.5f;
            }
            // Leaving or regaining the mesh changes which points are usable, so the path is
            // renewed in the same step.
            if (onMesh != lastOnMesh) forceRepath(onMesh ? reasonType::onMesh : reasonType::offMesh);
        }
    }
    // 11.
    if (doBeacon) {
        if (engine::GameObject* beacon = engine::GameObject::find("X_BEACON_4")) beacon->transform()->setPosition(point1);
        if (engine::GameObject* beacon = engine::GameObject::find("X_BEACON_5")) beacon->transform()->setPosition(point2);
    }
    // 12.
    if (_reverseTime > -1.0f) {
        if (debugMode) engine::Log::log("RT " + std::to_string(_reverseTime));
        _reverseTime -= step_;
        if (_reverseTime <= -1.0f) {
            // Set to exactly -1, the value the other methods test for.
            _reverseTime = -1.0f;
            if (aggressiveDriving) tryNewPath(reasonType::reverseFinished);
            if (BikeControl* bike = bikeScript.get()) bike->currentGear = 0;
        }
    }
    // 13.
    if (_reverseTime > -1.0f)
        _timeSinceReverse = -1.0f;
    else
        _timeSinceReverse += step_;
    // 14. Grows with the speed squared: the braking measure.
    const float m = (lastPosition - position_).sqrMagnitude() / step_;
    // 15, 16, 17.
    ProcessTriggers();
    // At 0.02 s steps 10 m/s covers 0.2 m and gives a measure of 0.04 / 0.02 = 2, while 20 m/s
    // gives 8.
    respondToObstacles(m);
    // Has to follow the obstacle step, which assigns WantedBrake; an aggressive driver's corner
    // braking is added on top of that.
    brakeForCorners(m);
    // 18, 19.
    steerAlongPath();
    // 20.
    if (!settled() && WantedBrake > 0.0f) WantedBrake = 0.0f;
    // 21.
    if (!IsVehicleDestroyed()) {
        // A destroyed vehicle gets no throttle from the agent, and the stuck check no longer turns
        // or moves it.
        WantedSpeed = agent->speed();
        checkStuck();
    }
    // 22.
    if (_reverseTime > -1.0f) {
        WantedSpeed = -WantedSpeed;
        // The steering is mirrored only once the vehicle really rolls backwards; while it still
        // rolls forward the wheels act the usual way round.
        if (localVelocity_.z < -0.1f) WantedAngle = -WantedAngle;
    }
    // 23.
    lastPosition = position_;
    lastOnMesh = onMesh;
    // 24.
    UpdateVehicleValues();
}

// Full brake and handbrake are sent on each held step, so the controller does not go on with the
// values of the last driven one.
void AIHandler::hold() {
    WantedAngle = 0.0f;
    WantedSpeed = 0.0f;
    WantedHandbrake = 1.0f;
    WantedBrake = 1.0f;
    UpdateVehicleValues();
}

// The order of preference is a chase mission, then the override target, then the traffic loop.
// Only a loop waypoint that is not available gives false, and the caller then keeps the request.
bool AIHandler::chooseDestination(reasonType reason) {
    MissionHandler* mission = MissionManager::currentMission.get();
    if (aggressiveDriving && mission && mission->chaseMode) {
        tryNewPath(reason);
        return true;
    }
    if (MissionTarget* target = aggressiveDriving ? overrideTarget.get() : nullptr) {
        // With both points the same there is no second leg to prepare for.
        StoredDestination = AfterDestination = target->transform()->position();
        hasDestination_ = true;
        recalcPath();
        getPathPoints();
        return true;
    }
    // The loops are not laid out yet (no spawner has run), or not this one.
    if (!SimpleTrafficSpawner::holdsWaypoint(currentGroup, currentWaypoint)) return false;
    StoredDestination = SimpleTrafficSpawner::posForWaypoint(currentGroup, currentWaypoint);
    AfterDestination = SimpleTrafficSpawner::posForWaypoint(currentGroup, currentWaypoint + 1);
    hasDestination_ = true;
    if (engine::NavMeshAgent* agent = NavAgent.get()) agent->resetPath();
    // The stored path led to the last destination; an aggressive driver
    // steers by the new one's corners from this step on.
    if (aggressiveDriving)
        recalcPath();
    else
        StoredPath.clearCorners();
    getPathPoints();
    return true;
}

// --- paths -----------------------------------------------------------------------------

void AIHandler::forceRepath(reasonType /*inReason*/) {
    // A mission target that follows a vehicle moves every step: the timed
    // repath is what keeps a chaser on the car it is after, not on where
    // that car was when the chase began.
    MissionHandler* mission = MissionManager::currentMission.get();
    // In chase mode the override target is left out, and the destination stays as getRandomPath()
    // drew it.
    if (MissionTarget* target = aggressiveDriving && !(mission && mission->chaseMode) ? overrideTarget.get() : nullptr)
        StoredDestination = AfterDestination = target->transform()->position();
    // The path comes first, because getPathPoints() reads the corners it stores.
    recalcPath();
    getPathPoints();
}

void AIHandler::recalcPath() {
    engine::NavMeshAgent* agent = NavAgent.get();
    if (!agent) return;
    {
        // The braces end the timing before the path display, so only the warp and the query are
        // measured.
        QueryTimer timer(navigation);
        ++navigation.paths;
        // The body is moved by physics, so the agent is put where the vehicle is before it plans
        // from there.
        agent->warp(transform()->position());
        // Without corners getPathPoints() falls back to the plain destinations, so a failed query
        // does not leave the vehicle on an old path.
        if (!agent->calculatePath(StoredDestination, StoredPath)) StoredPath.clearCorners();
    }
    if (AIGPSHandler* gps = NavGPS.get()) {
        gps->DrawLines = true;
        if (debugMode) gps->SetDestination(StoredDestination);
    }
}

void AIHandler::getPathPoints() {
    cornerOne = cornerTwo = false;
    // From the destinations every time, so a second call in one step (a
    // repath) does not shift the points twice.
    point1 = StoredDestination;
    point2 = AfterDestination;
    Motorcycle_Controller* mc = _myController.get();
    const bool grounded = mc && mc->isGrounded();
    const auto& c = StoredPath.corners;
    if (aggressiveDriving && validState() && !c.empty() && onMesh) {
        if (c.size() >= 3) {
            // Corner 0 is the start of the path, so steering begins with corner 1. Corners A, B,
            // C, D give B and C; A and B give B and the destination; a lone corner leaves the two
            // destinations in place.
            point1 = c[1];
            point2 = c[2];
        } else if (c.size() == 2) {
            point1 = c[1];
            point2 = StoredDestination;
        }
        cornerOne = c.size() >= 2;
        cornerTwo = c.size() >= 3;
    }
    const Vector3 here = transform()->position();
    if (aggressiveDriving && offMeshTime > 1.0f && grounded) {
        Vector3 back;
        // After more than a second off the mesh, the nearest mesh point within 2.8 m replaces both
        // targets. Both corner flags are set with it, so the corner braking applies there too.
        if (sampleMesh(here, 2.8f, &back)) {
            point1 = point2 = back;
            cornerOne = cornerTwo = true;
        }
    }
    // These are squared distances: 400 is 20 m for an aggressive driver, 25 is 5 m for a calm one,
    // and the 2500 below is 50 m.
    trgetThresh = aggressiveDriving ? 400.0f : 25.0f;
    sqrDistanceToPoint1 = (point1 - here).sqrMagnitude();
    nearPoint1 = sqrDistanceToPoint1 < trgetThresh;
    slowPoint1 = sqrDistanceToPoint1 < 2500.0f;
    // Measured to the destination itself and not to point1, so passing a path corner does not
    // count as an arrival.
    nearDestination = (StoredDestination - here).sqrMagnitude() < trgetThresh;

    // Away from the side of the coming turn, so the car takes it wide.
    const float b = relativeAngleToPoint(point2);
    if (b == 0.0f) return;
    const Vector3 right = flatRight();
    bool moved = false;
    float v = 0.0f;
    if (onMesh) {
        // A next point 18 degrees to the right is b = 0.05 and shifts both points by -1.4, that is
        // 1.4 m to the left. From about 26 degrees on the shift stays at its limit of 2 m.
        v = mathf::clamp(-28.0f * b, -2.0f, 2.0f);
        point1 += right * v;
        point2 += right * v;
        moved = true;
    }
    // Off the mesh for a while: aim to the side the next point lies on.
    if (offMeshTime > 1.0f && offMeshTime < 2.4f && !nearDestination && grounded) {
        const float w = moved ? v : b;
        const float f = mathf::clamp(28.0f * w, -6.0f, 6.0f);
        point1 = here + right * f + flatForward() * f;
    }
}

void AIHandler::tryNewPath(reasonType inReason) {
    if (debugMode) engine::Log::log(std::string("TryNewPath: ") + reasonName(inReason));
    reasonType reason = inReason;
    // Up to ten draws, each with a path query of its own. The first one whose steering point lies
    // within 0.2 of a turn, 72 degrees to either side, is kept; if none does, the last draw
    // stands.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const bool drawn = getRandomPath(reason);
        recalcPath();
        getPathPoints();
        const float angle = relativeAngleToPoint(point1);
        // Nothing new to try (no chase waypoints): the other tries would repeat this one.
        if (!drawn) return;
        if (mathf::abs(angle) <= 0.2f) {
            if (debugMode)
                engine::Log::log("Accepted waypoint on try..." + std::to_string(attempt) + " Ang = " + std::to_string(angle));
            return;
        }
        if (debugMode)
            engine::Log::log("DECLINING waypoint on try..." + std::to_string(attempt) + " Ang = " + std::to_string(angle));
        // A second try for the same reason could draw the same chase waypoint again; the changed
        // reason makes getRandomPath() prefer a random one.
        if (reason == reasonType::nearCorner) reason = reasonType::dontWantToTurn;
    }
}

bool AIHandler::getRandomPath(reasonType inReason) {
    MissionHandler* mission = MissionManager::currentMission.get();
    engine::Transform* waypoint = mission ? mission->getChaseWaypoint(currentWaypoint) : nullptr;
    if (!waypoint) return false;  // no chase waypoints: the destinations stay as they are
    Vector3 candidate = waypoint->position();
    float r = engine::Random::value();
    // These reasons force the random pick below, since the vehicle has just failed to follow or to
    // face its old destination.
    if (inReason == reasonType::recover || inReason == reasonType::dontWantToTurn ||
        inReason == reasonType::reverseFinished)
        r = 1.0f;
    // For the other reasons about one draw in five goes to a random waypoint. While
    // currentWaypoint is 0 or 1 the mission's chase waypoint is used in any case.
    if (r > 0.8f && currentWaypoint >= 2) candidate = SimpleTrafficSpawner::GetRandomWaypoint(transform()->position(), 10);
    StoredDestination = AfterDestination = candidate;
    hasDestination_ = true;
    return true;
}

// --- obstacles ---------------------------------------------------------------------------

void AIHandler::ProcessTriggers() {
    // Zero also stands for no heading noted yet, so the first collider with a heading other than
    // zero sets it.
    headOnAngleSet = 0.0f;
    obstacleInFront = obastacleLeft = obstacleRight = false;
    obstacleBehind = obstacleBehindLeft = obstacleBehindRight = false;
    // A collider destroyed, switched off or hidden inside the volume never
    // reports leaving it: without this the car would brake for it for ever.
    std::erase_if(colls, [](const engine::Handle<engine::Collider>& h) {
        const engine::Collider* c = h.get();
        return !c || !c->enabled() || !c->gameObject()->activeInHierarchy();
    });
    const float yaw = yawOf(transform());
    for (const auto& handle : colls) {
        // Needs no null test: the purge above has just removed the dead handles.
        engine::Collider* other = handle.get();
        const Vector3 local = transform()->inverseTransformPoint(other->transform()->position());
        auto noteHeading = [&] {
            // Wrapped so that the difference is the short way round: an own yaw of 350 and another
            // of 10 give 20 and not -340.
            if (headOnAngleSet == 0.0f) headOnAngleSet = engine::mathf::wrapAngle(yawOf(other->transform()) - yaw);
        };
        if (local.z > -0.2f) {
            // A car ahead on the left sets the front flag as well when it comes first in the list.
            // That is why respondToObstacles() tests the side flags together with the front one.
            if (!obastacleLeft && !obstacleRight) {
                obstacleInFront = true;
                noteHeading();
            }
            if (local.x < -0.64f) {
                obastacleLeft = true;
                noteHeading();
            }
            if (local.x > 0.64f) {
                obstacleRight = true;
                noteHeading();
            }
        } else if (other->compareTag("CarTriggers")) {
            // Behind the vehicle only colliders tagged CarTriggers count; an AIVehicle collider
            // there sets nothing.
            if (local.x < -0.64f) obstacleBehindLeft = true;
            if (local.x > 0.64f) obstacleBehindRight = true;
            if (!obstacleBehindLeft && !obstacleBehindRight) obstacleBehind = true;
        }
    }
}

void AIHandler::respondToObstacles(float measure) {
    if (_reverseTime > -1.0f) {
        // A reversing vehicle must not brake for the obstacle it is backing away from, so both
        // brakes are released and the flags are not looked at.
        WantedSpeed = 0.84f;
        WantedHandbrake = 0.0f;
        WantedBrake = 0.0f;
        return;
    }
    const float T = aggressiveDriving ? 0.88f : 0.44f;
    const float U = aggressiveDriving ? 0.16f : 0.08f;
    // Above 45 degrees the other vehicle is crossing or oncoming. One heading roughly the same way
    // is only braked for.
    const bool turn = mathf::abs(headOnAngleSet) > 45.0f;
    if (obstacleInFront && !obastacleLeft && !obstacleRight) {
        WantedBrake = measure;
        if (turn) WantedAngle = T;
    } else if (obastacleLeft != obstacleRight) {
        WantedBrake = measure;
        if (turn) WantedAngle = -T;
    } else if (!obstacleInFront && !obastacleLeft && !obstacleRight) {
        // Making way for a car coming up from behind.
        if (obstacleBehindLeft)
            WantedAngle += U;
        else if (obstacleBehindRight)
            WantedAngle -= U;
    }
}

void AIHandler::brakeForCorners(float measure) {
    if (aggressiveDriving) {
        const Vector3 forward = flatForward();
        const Vector3 leg = flat(point2 - point1).normalized();
        // Measures the bend from the present heading to the leg between the points: 0 for straight
        // on, 1 for a right angle, 2 for turning back.
        dotAngleBetweenWaypoints = 1.0f - Vector3::dot(forward, leg);
        const float distance = (point1 - transform()->position()).magnitude();
        // Braking grows as the corner comes nearer; under 1 m the factor stops at 1, which also
        // avoids a division by zero.
        const float k = distance < 1.0f ? 1.0f : 1.0f / distance;
        if (cornerOne && slowPoint1) {
            // At 20 m/s the measure is 8; 20 m before a right angle this gives 8 / 20 * 1 = 0.4.
            // Without a second corner the bend is not multiplied in.
            float b = measure * k;
            if (cornerTwo) b *= dotAngleBetweenWaypoints;
            if (b > 0.0f) WantedBrake += mathf::min(b, 0.94f);
        }
        if (!CarControlScript) {
            const int n = static_cast<int>(10.0f * dotAngleBetweenWaypoints);
            // The test for n >= 1 also keeps the modulo below from dividing by zero on a nearly
            // straight course.
            if (mathf::abs(WantedAngle) > 0.284f && n >= 1) {
                if (ffc % n == 0) WantedHandbrake = 1.0f;
            } else if (dotAngleBetweenWaypoints > 0.0f) {
                WantedHandbrake = 0.26f * dotAngleBetweenWaypoints;
            }
        }
    } else if (mathf::abs(WantedAngle) > 0.2f) {
        // Calm traffic brakes lightly in turns: at 10 m/s the measure is 2, and 0.4 * 2 = 0.8 is
        // cut to 0.14.
        WantedBrake = mathf::min(mathf::abs(0.4f * measure), 0.14f);
    }
}

float AIHandler::steerAlongPath() {
    const float a1 = relativeAngleToPoint(point1);
    const float a2 = relativeAngleToPoint(point2);
    float weight = 1.0f;
    // From 50 m on only the first point counts. Closer in, the second is mixed in so that the
    // vehicle starts the next turn early: with a1 = 0.1 and a2 = 0.3 the middle range gives 0.14
    // and the near range 0.22.
    if (sqrDistanceToPoint1 >= 2500.0f) {
        WantedAngle = a1;
    } else if (nearPoint1) {
        weight = 0.4f;
        WantedAngle = 0.4f * a1 + 0.6f * a2;
    } else {
        weight = 0.8f;
        WantedAngle = 0.8f * a1 + 0.2f * a2;
    }
    if (aggressiveDriving && _reverseTime <= -1.0f && settled()) artificialTurn(a1, weight);
    return WantedAngle;
}

// Turns the body directly, in addition to the steering value. The speed factor keeps a standing
// vehicle from spinning on the spot, and without a controller it is zero.
void AIHandler::artificialTurn(float a1, float weight) {
    const Motorcycle_Controller* mc = _myController.get();
    const float speed = mc ? mc->speedPercentClampedAbs() : 0.0f;
    const float degrees = step_ * a1 * artificialTurnForce * 6.0f * weight * speed;
    if (degrees != 0.0f) turnYaw(degrees);
}

// --- stuck handling and recovery ------------------------------------------------------------

void AIHandler::checkStuck() {
    // The threshold applies to a single step: at 0.02 s anything slower than about 2.2 m/s counts
    // as not moving, and one faster step clears the timer.
    if ((position_ - lastNoMovePosition).sqrMagnitude() < kNoMoveDistance)
        noMoveTime += step_;
    else
        noMoveTime = 0.0f;
    if (noMoveTime > kStuckRecoverAfter) {
        const float now = engine::Time::time();
        // A recovery at 10 s followed by another need at 15 s falls inside the 8 s window, so the
        // second resets the position. The mark is then cleared, and the next recovery is a light
        // one again.
        if (lastRestoredTime > -1.0f && now < lastRestoredTime + kRestoreWindow) {
            lastRestoredTime = -1.0f;
            RecoverVehicle(true, false, Vector3::zero);
        } else {
            lastRestoredTime = now;
            // 0.14 of a turn is about 50 degrees. A vehicle pointing further off than that is set
            // upright facing the opposite way; a better aligned one is turned to face point1.
            if (mathf::abs(relativeAngleToPoint(point1)) > 0.14f) {
                if (debugMode) engine::Log::log("EDITOR: recover + no position (hill/flipme)");
                RecoverVehicle(false, true, -transform()->forward());
            } else {
                if (debugMode) engine::Log::log("EDITOR: recover + no position (turnme)");
                RecoverVehicle(false, false, Vector3::zero);
                const Vector3 toward = flat(point1 - transform()->position());
                // Replaces the half turn RecoverVehicle() has just made, unless the point lies
                // practically on the vehicle and gives no direction.
                if (toward.sqrMagnitude() > 1e-6f) transform()->setRotation(engine::Quaternion::lookRotation(toward));
            }
        }
    }
    // More than 4 s must have passed since the last reverse or recovery, so the vehicle gets time
    // to drive before it backs up again. A recovery just above has zeroed noMoveTime and so rules
    // this out in the same step.
    if (noMoveTime > kStuckReverseAfter && _reverseTime <= -1.0f && _timeSinceReverse > 4.0f) {
        _reverseTime = kReverseStart;
        unsettled_ = true;
    }
    // Read afresh and not from position_, because a recovery above may have moved the vehicle.
    lastNoMovePosition = transform()->position();
}

void AIHandler::RecoverVehicle(bool doResetPosition, bool doPoint, Vector3 forwardOverride) {
    noMoveTime = 0.0f;
    _reverseTime = -1.0f;
    _timeSinceReverse = 0.0f;
    unsettled_ = true;
    if (doResetPosition) {
        placeAt(InitialPosition);
        // The loop index goes back together with the position, so the vehicle does not head for a
        // waypoint far along its loop.
        currentWaypoint = initialWaypoint;
        // Without a destination the start is the only safe place.
        if (aggressiveDriving && hasDestination_) {
            placeAt(StoredDestination + Vector3(0.0f, 1.0f, 0.0f));
            const Vector3 toward = flat(point1 - transform()->position());
            if (toward.sqrMagnitude() > 1e-6f) transform()->setRotation(engine::Quaternion::lookRotation(toward));
            doPoint = false;
        }
    }
    if (doPoint) {
        const Vector3 forward = forwardOverride.sqrMagnitude() > 1e-6f ? forwardOverride : transform()->forward();
        // Upright, facing along the given axis seen from above.
        const Vector3 level = flat(forward);
        // An axis pointing straight up or down has no level part, so it is then used as it is.
        transform()->setRotation(engine::Quaternion::lookRotation(level.sqrMagnitude() > 1e-6f ? level : forward));
    } else {
        turnYaw(180.0f);
    }
    // The contacts belong to the pose just left; onTriggerEnter() gathers new ones.
    colls.clear();
    setUpdateReason(reasonType::recover);
}

void AIHandler::turnYaw(float degrees) {
    // The added rotation stands on the left, so it turns about the world's up axis and a tilted
    // vehicle keeps its tilt.
    transform()->setRotation(engine::Quaternion::angleAxis(degrees, Vector3::up) * transform()->rotation());
}

void AIHandler::placeAt(Vector3 position) {
    transform()->setPosition(position);
    lastPosition = lastNoMovePosition = position;
}

// --- output ---------------------------------------------------------------------------------

void AIHandler::UpdateVehicleValues() {
    Motorcycle_Controller* mc = _myController.get();
    if (!mc) return;
    // With a VehicleController the values pass through with a steering gain and a clamp; the rest
    // of the method shapes them for vehicles without one.
    if (CarControlScript) {
        if (aggressiveDriving) WantedAngle *= steeringMultiplier;
        const float calmGain = aggressiveDriving ? 1.0f : calmSteeringMultiplier;
        mc->setValues(mathf::clamp(WantedSpeed, -1.0f, 1.0f), mathf::clamp(WantedAngle * calmGain, -1.0f, 1.0f),
                      mathf::clamp(WantedBrake, -1.0f, 1.0f), mathf::clamp(WantedHandbrake, -1.0f, 1.0f));
        return;
    }
    BikeControl* bike = bikeScript.get();
    if (_reverseTime > -1.0f) {
        // Gear 0 goes with the reverse countdown. Once that has run out, the branch below shifts
        // back to 1, or the vehicle would stay in it.
        if (bike) bike->currentGear = 0;
        WantedBrake = 0.0f;
        WantedHandbrake = 0.0f;
    } else if (bike && bike->currentGear == 0) {
        bike->currentGear = 1;
    }
    const float lock = mathf::clamp(28.0f * WantedAngle, -1.0f, 1.0f);
    const float sign = WantedAngle > 0.0f ? 1.0f : (WantedAngle < 0.0f ? -1.0f : 0.0f);
    // Squaring softens small corrections but loses the sign, which is put back here. An angle of
    // 0.005 gives lock 0.14 and steering 0.39; from about 0.008, some 3 degrees, the steering is
    // at full lock.
    const float steer = mathf::clamp(sign * 20.0f * lock * lock, -1.0f, 1.0f);
    mc->setValues(mathf::clamp(0.4f * WantedSpeed, -1.0f, 1.0f), steer, mathf::clamp01(WantedBrake),
                  mathf::clamp01(WantedHandbrake));
}

// --- queries ----------------------------------------------------------------------------------

float AIHandler::relativeAngleToPoint(Vector3 inPoint) const {
    const Vector3 here = transform()->position();
    const float heading = mathf::atan2(inPoint.x - here.x, inPoint.z - here.z) * mathf::Rad2Deg;
    // The result is a fraction of a full turn, positive to the right: a point square to the right
    // gives 0.25. Thresholds and gains in the other methods are in this unit.
    const float bearing = engine::mathf::wrapAngle(heading - yawOf(transform())) / 360.0f;
    // A value that is not finite would spread through the steering into the body's rotation, so it
    // reads as straight ahead.
    return std::isfinite(bearing) ? bearing : 0.0f;
}

bool AIHandler::IsVehicleDestroyed() const {
    const Motorcycle_Controller* mc = _myController.get();
    // A vehicle without a controller has no health to read and counts as intact.
    return mc && mc->carHealth <= 0.0f;
}

bool AIHandler::validState() const {
    const engine::NavMeshAgent* agent = NavAgent.get();
    return agent && !agent->pathPending() && agent->pathStatus() == engine::NavMeshPathStatus::Complete;
}

Vector3 AIHandler::flatForward() const { return flat(transform()->forward()).normalized(); }

Vector3 AIHandler::flatRight() const { return flat(transform()->right()).normalized(); }

// --- contacts ---------------------------------------------------------------------------------

void AIHandler::onTriggerEnter(engine::Collider* other) {
    if (!other) return;
    // Only leaves a request; the new destination is chosen in a later physics step, once the
    // vehicle is on the mesh.
    if (other->isTrigger() && other->compareTag("Water")) setUpdateReason(reasonType::water);
    if (other->compareTag("AIVehicle") || other->compareTag("CarTriggers")) {
        engine::Handle<engine::Collider> handle(other);
        // Stored once however often the collider reports entering, so a single exit is enough to
        // remove it.
        if (std::find(colls.begin(), colls.end(), handle) == colls.end()) colls.push_back(handle);
    }
}

void AIHandler::onTriggerExit(engine::Collider* other) {
    if (!other) return;
    if (other->compareTag("AIVehicle") || other->compareTag("CarTriggers"))
        std::erase_if(colls, [&](const engine::Handle<engine::Collider>& h) { return !h || h.get() == other; });
}

void AIHandler::resetStatics() {
    // This puts the timed switch back to its default along with the counts, so a benchmark has to
    // set it after the reset.
    navigation = NavigationCounters{};
    loggedNoNavigation_ = false;
}
