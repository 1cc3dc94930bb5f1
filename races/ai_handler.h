#pragma once
// AIHandler: the computer driver of the city's traffic (and, while a chase
// mission runs, of its mission vehicles). It sits on the vehicle's root with
// the vehicle component, the car controller (or a motorbike), a navigation
// agent used only for path queries and the path line (AIGPSHandler).
//
// Every physics step it picks a destination (the next point of its traffic
// loop from SimpleTrafficSpawner, a chase waypoint or a mission target),
// steers at the next one or two points of its path, slows for corners and
// for the vehicles its trigger volume gathers, reverses and recovers when it
// is stuck, and drives only through Motorcycle_Controller::setValues.
//
// Two modes, by aggressiveDriving: the aggressive one follows path corners,
// repaths every 10th step and on mesh changes, brakes for corners, recovers
// off the mesh and turns the body directly (the yaw assist); the calm one
// lets its wanted values decay and steers straight at its two loop points,
// never asking for a path.
//
// Path queries (the class-wide counters count them) run only when the
// destination changes, every 10th step while one is current (aggressive),
// when the vehicle comes onto or leaves the mesh, and during off-mesh
// recovery; the rest of the step is constant work.
//
// The driver holds its vehicle (no throttle, full brake and handbrake) while
// there is no player vehicle, while it is parked, and until it has a first
// destination: without a navigation mesh or an agent (one log line for all
// drivers) that is for good, and the game runs on.
//
// Units: metres, seconds, degrees; a bearing is a fraction of a turn,
// -0.5 .. 0.5, positive to the right.

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/navigation/nav_mesh_path.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Collider;
class NavMesh;
class NavMeshAgent;
class Rigidbody;
class Transform;
}  // namespace engine

class AIGPSHandler;
class BikeControl;
class MissionTarget;
class Motorcycle_Controller;
class VehicleController;

class AIHandler : public engine::ComponentOf<AIHandler> {
public:
    // Why the destination must be chosen again; dontupdate: it is current.
    enum class reasonType {
        init = 0,
        nearCorner = 1,
        recover = 2,
        completed = 3,
        targetMoved = 4,
        dontupdate = 5,
        dontWantToTurn = 6,
        reverseFinished = 7,
        onMesh = 8,
        offMesh = 9,
        onlyRepath = 10,
        offMeshRepath = 11,
        offMeshNoPath = 12,
        timedRepath = 13,
        water = 14,
    };
    static const char* reasonName(reasonType reason);

    // --- tuning and links (scene data) ----------------------------------------------
    bool aggressiveDriving = false;
    // Stand still with the brakes on; the traffic-car object writes it every tick.
    bool parked = false;
    // The driver's team (mission vehicles); traffic leaves it false.
    bool playerTeam = false;
    engine::Handle<engine::NavMeshAgent> NavAgent;
    engine::Handle<AIGPSHandler> NavGPS;
    engine::Handle<BikeControl> bikeScript;
    engine::Handle<MissionTarget> overrideTarget;
    float steeringMultiplier = 14.0f;
    // Steering gain of the calm mode, which steers by the bearing itself
    // (1: a point 36 degrees off asks for a tenth of full lock). Templates
    // whose calm drivers must hold a lane through tight bends raise it.
    float calmSteeringMultiplier = 1.0f;
    float artificialTurnForce = 200.0f;
    bool debugMode = false;
    bool doBeacon = false;

    // --- links found at start ----------------------------------------------------------
    engine::Handle<Motorcycle_Controller> _myController;
    engine::Handle<VehicleController> CarControlScript;

    // --- run-time state ------------------------------------------------------------------
    engine::Vector3 StoredDestination, AfterDestination;
    engine::NavMeshPath StoredPath;
    engine::Vector3 point1, point2;
    bool cornerOne = false, cornerTwo = false;
    float trgetThresh = 25.0f;  // m2: 400 aggressive, 25 calm
    float sqrDistanceToPoint1 = 25.0f;
    bool nearPoint1 = false, slowPoint1 = false;
    bool nearDestination = false;
    float WantedAngle = 0.0f, WantedSpeed = 0.0f, WantedHandbrake = 0.0f, WantedBrake = 0.0f;
    float dotAngleBetweenWaypoints = 0.0f;
    bool onMesh = false, lastOnMesh = false;
    int initialWaypoint = 0, currentWaypoint = 0, currentGroup = 0;
    engine::Vector3 InitialPosition;
    bool isReversing = false;
    float _reverseTime = -1.0f;       // s; -1 not reversing
    float _timeSinceReverse = -1.0f;  // s; -1 while reversing
    float noMoveTime = 0.0f;
    engine::Vector3 lastNoMovePosition, lastPosition;
    float cornerBehindTime = 0.0f, offMeshTime = 0.0f;
    float lastRestoredTime = -1.0f;  // game time of the last recovery by turning
    std::vector<engine::Handle<engine::Collider>> colls;
    bool obstacleInFront = false, obastacleLeft = false, obstacleRight = false;
    bool obstacleBehind = false, obstacleBehindLeft = false, obstacleBehindRight = false;
    float headOnAngleSet = 0.0f;
    int ffc = 0;

    // --- operations ----------------------------------------------------------------------
    reasonType updateReason() const { return updateReason_; }
    // In debugMode logs "Update Reason: " + the reason's name.
    void setUpdateReason(reasonType reason);
    // Puts the vehicle back on its feet: timers cleared; with doResetPosition
    // back to InitialPosition and the first loop point (an aggressive driver
    // with a destination then goes 1 m above it, looking at point1); then
    // the forward axis becomes forwardOverride when doPoint, else the yaw
    // turns by 180 degrees. The obstacles are forgotten; reason recover.
    void RecoverVehicle(bool doResetPosition, bool doPoint, engine::Vector3 forwardOverride);
    void forceRepath(reasonType inReason);
    // Agent to the vehicle, a path to StoredDestination into StoredPath, and
    // the path line on.
    void recalcPath();
    // point1 and point2 from the stored path (aggressive), the off-mesh
    // return and aim, the near and slow flags, the lateral offset.
    void getPathPoints();
    void tryNewPath(reasonType inReason);
    // False when there was nothing to draw from (no chase waypoints).
    bool getRandomPath(reasonType inReason);
    // Rebuilds the obstacle flags from colls, dropping colliders that are
    // gone, disabled or hidden.
    void ProcessTriggers();
    void UpdateVehicleValues();
    // The bearing of a point; 0 for a non-finite one.
    float relativeAngleToPoint(engine::Vector3 inPoint) const;
    bool IsVehicleDestroyed() const;
    bool validState() const;
    // From the start until the first reverse or recovery, while reversing,
    // and from 2 s after a reverse ended or 1 s after a recovery.
    bool settled() const { return !unsettled_ || _timeSinceReverse > 1.0f || _timeSinceReverse == -1.0f; }
    // A destination has been chosen: until then the driver holds.
    bool hasDestination() const { return hasDestination_; }


    // --- class-wide counters (tests and the benchmark) ---------------------------------
    struct NavigationCounters {
        long long paths = 0;    // path queries
        long long samples = 0;  // nearest-point queries
        bool timed = false;     // measure the queries' wall time as well
        double seconds = 0.0;
    };
    static NavigationCounters navigation;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider* other) override;
    void onTriggerExit(engine::Collider* other) override;

    static void resetStatics();

private:
    engine::NavMesh* mesh() const;
    bool sampleMesh(engine::Vector3 at, float maxDistance, engine::Vector3* found) const;
    // False when there is nothing to head for yet.
    bool chooseDestination(reasonType reason);
    void respondToObstacles(float measure);
    void brakeForCorners(float measure);
    float steerAlongPath();
    void artificialTurn(float a1, float weight);
    void checkStuck();
    void hold();
    void turnYaw(float degrees);
    void placeAt(engine::Vector3 position);
    // The vehicle's forward and right axes on the ground plane.
    engine::Vector3 flatForward() const;
    engine::Vector3 flatRight() const;

    reasonType updateReason_ = reasonType::init;
    bool firstStep_ = true;
    // A reverse or a recovery has happened: settling takes its time from then on.
    bool unsettled_ = false;
    bool hasDestination_ = false;
    engine::Handle<engine::Rigidbody> body_;
    engine::Vector3 position_;
    engine::Vector3 localVelocity_;
    float step_ = 0.02f;

    static bool loggedNoNavigation_;
};
