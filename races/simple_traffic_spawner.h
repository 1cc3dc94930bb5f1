#pragma once
// SimpleTrafficSpawner: puts the city's traffic on the streets. Its direct
// children are the traffic points (SimpleTrafficPoint). In the late pass of
// the first frame the player is in the game it creates one traffic car at
// each point that passes its spawn rule, hands the car's driver (AIHandler)
// its loop and starting point, and switches itself off on the next frame.
// From then on the class-wide lists answer the drivers' position queries.
//
// Positions are the ones recorded when the spawner ran: a point that rides
// on its car (a point with children of its own travels with the car it
// spawned) keeps answering where it was placed.
//
// Scene data is checked as it is read: a child without a point, a group
// outside 0 .. maxGroups - 1, IDs that are not exactly 0 .. n - 1 (a gap, a
// duplicate, a negative one or one past the end) and one-point driving loops
// are logged; bad points are skipped and a broken driving loop spawns no
// car. An empty template list, or a template without a driver and a
// traffic-car object, spawns nothing (logged once).

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

class SimpleTrafficPoint;

class SimpleTrafficSpawner : public engine::ComponentOf<SimpleTrafficSpawner> {
public:
    static constexpr const char* kParentName = "vehicle spawn parent";
    static constexpr const char* kSpawnPrefix = "vspawn_";
    // Metres along the point's up axis the car is spawned above it.
    static constexpr float kSpawnLift = 0.14f;

    // The spawner that has run; none before.
    static engine::Handle<SimpleTrafficSpawner> self;
    // Per loop group, the points indexed by ID (an empty slot where scene
    // data left one out).
    static std::vector<std::vector<engine::Handle<SimpleTrafficPoint>>> pointList;
    // Every point in child order.
    static std::vector<engine::Handle<SimpleTrafficPoint>> simplePointList;
    // Per loop group, its number of points.
    static std::vector<int> loopMax;

    std::vector<engine::Handle<engine::GameObject>> templateList;
    float maxGroups = 20.0f;
    // Spawns only the car of one point (a tuning aid).
    bool testMode = false;
    int testGroup = 2, testNode = 2;
    bool tickedOnce = false;
    engine::Handle<engine::Transform> _parentiser;

    // Loop point inPoint of loop inGroup: index inPoint mod (n - 1) for a
    // loop of n >= 2 points, 0 for one point. Zero before the spawner has
    // run and for a group or point it does not hold.
    static engine::Vector3 posForWaypoint(int inGroup, int inPoint);
    // Whether posForWaypoint answers with a point of the loops rather than
    // its zero for "none".
    static bool holdsWaypoint(int inGroup, int inPoint);
    // A random traffic point, drawn again while it lies within 10 m of
    // originalPos and recurseCount <= 9. Zero without points.
    static engine::Vector3 GetRandomWaypoint(engine::Vector3 originalPos, int recurseCount);
    // Whether the loop of that group was found broken (no car drives it).
    static bool loopBroken(int inGroup);

    void lateUpdate() override;

    static void resetStatics();

private:
    // Reads the children into the lists; logs and leaves out what it cannot use.
    void gatherPoints();
    bool shouldSpawn(const SimpleTrafficPoint& point);
    // Checks the template list once; false (logged) when nothing can spawn.
    bool templatesUsable() const;
    void spawnAt(SimpleTrafficPoint& point, int index);
    engine::Transform* parentiser();

    // The stored slot posForWaypoint reads, or -1.
    static int waypointSlot(int inGroup, int inPoint);

    // Recorded when the spawner ran, parallel to pointList and simplePointList.
    static std::vector<std::vector<engine::Vector3>> pointPositions_;
    static std::vector<engine::Vector3> simplePositions_;
    static std::vector<bool> brokenLoops_;
};
