// The navigation-mesh driver on a small baked mesh: its loop, its holds,
// its path points and off-mesh aim, its obstacle braking, its stuck handling
// and its path-query cadence.

#include <algorithm>
#include <cmath>

#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/render/line_renderer.h"
#include "hud/minimap_manager.h"
#include "races/ai_gps_handler.h"
#include "vehicles/car_main.h"
#include "engine/scene/time.h"
#include "tests/races/traffic_fixture.h"

namespace {

using namespace traffic_test;
using Reason = AIHandler::reasonType;

// The tests mostly write the driver's own fields, run a single step or call one of its methods,
// and read the fields back. Tests with several cases call TearDown and then SetUp themselves: the
// framework has already run SetUp once before the body, and the last SetUp is matched by the
// framework's own TearDown.
class DriverTest : public TrafficTest {
protected:
    // A square loop of side 40 m round the origin's north-east, and its closing point.
    static void squareLoop() {
        // A row is loop, point index, x, z.
        loops({{1, 0, 0, 0}, {1, 1, 40, 0}, {1, 2, 40, 40}, {1, 3, 0, 40}, {1, 4, 0, 0}});
    }
    static float yawOf(const Transform* t) {
        // Degrees from +z towards +x, so 90 faces +x. The result jumps between 180 and -180, which
        // is why differences of two yaws go through wrapAngle.
        const Vector3 f = t->forward();
        return std::atan2(f.x, f.z) * mathf::Rad2Deg;
    }
};

TEST_F(DriverTest, ALoopOfFiveFromPointTwoHeadsForTwoThreeZeroOneTwoAndNeverFour) {
    bakeSquare(100);
    // Point 4 lies away from point 0 here, unlike in squareLoop, so a driver that headed for it
    // would show up as a 4 in the list.
    const std::vector<PointRow> rows = {{1, 0, 0, 0}, {1, 1, 40, 0}, {1, 2, 40, 40}, {1, 3, 0, 40}, {1, 4, -30, 20}};
    loops(rows);
    AIHandler* driver = trafficCar({40, 0, 40}, 0, false, 1, 2);
    pin(driver);
    std::vector<int> headedFor;
    // The limit of 300 steps lets a driver that never gets a destination fail the comparison below
    // and not hang the test.
    for (int i = 0; i < 300 && headedFor.size() < 6; ++i) {
        steps(1);
        if (!driver->hasDestination()) continue;
        const Vector3 d = driver->StoredDestination;
        // Stays -1 when the destination is not within 10 cm of a loop point, and that -1 then
        // spoils the expected list.
        int index = -1;
        for (size_t k = 0; k < rows.size(); ++k)
            if ((Vector3(rows[k].x, 0, rows[k].z) - d).sqrMagnitude() < 0.01f) index = rows[k].id;
        // The same destination is seen over several steps, so a repeat is recorded once.
        if (headedFor.empty() || headedFor.back() != index) headedFor.push_back(index);
        // Arrives at once: only the loop's order is under test.
        driver->transform()->setPosition(d);
    }
    EXPECT_EQ(headedFor, (std::vector<int>{2, 3, 0, 1, 2, 3}));
}

TEST_F(DriverTest, LoopQueriesAnswerFromTheSpawnersLoops) {
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, 0), Vector3::zero);  // before the spawner runs
    EXPECT_EQ(SimpleTrafficSpawner::GetRandomWaypoint({0, 0, 0}, 10), Vector3::zero);
    loops({{1, 0, 3, 0}, {1, 1, 6, 0}, {1, 2, 9, 0}, {1, 3, 200, 0}});
    steps(1);
    // Ten draws are allowed in all: at 10 the first one stands, even within 10 m.
    Random::initState(11);
    // Draws the index with the same seed the query gets below, which predicts the query's first
    // draw.
    const int first = Random::range(0, 4);
    Random::initState(11);
    EXPECT_EQ(SimpleTrafficSpawner::GetRandomWaypoint({0, 0, 0}, 10).x, (std::vector<float>{3, 6, 9, 200})[first]);
    // From 0, a near point is drawn again: of 50 answers nearly all are the far one.
    int far = 0;
    // Three of the four points are within 10 m, so ten draws all land on near ones with a chance
    // of 0.75^10, about 0.056. That is some 3 misses in 50, and the fixed seed makes the count
    // repeatable.
    for (int i = 0; i < 50; ++i) far += SimpleTrafficSpawner::GetRandomWaypoint({0, 0, 0}, 0).x == 200 ? 1 : 0;
    EXPECT_GE(far, 45);
}

// Every hold: no throttle, full brake and handbrake, and the game runs on.
TEST_F(DriverTest, DriversHoldWithoutAPlayerMeshAgentOrFirstDestination) {
    const struct {
        const char* name;
        // Plain function pointers accept only lambdas without captures, so the fixture and both
        // drivers are passed in.
        void (*setUp)(DriverTest&, AIHandler*, AIHandler*);
        const char* logged;  // once for both drivers
    } cases[] = {
        {"no player vehicle: the cars the grid keeps live would drive on blind",
         [](DriverTest&, AIHandler*, AIHandler*) { Motorcycle_Controller::_playerCar.reset(); }, nullptr},
        {"no navigation mesh (bake failed)", [](DriverTest&, AIHandler*, AIHandler*) { NavMesh::setCurrent(nullptr); },
         "AIHandler: no navigation mesh"},
        {"no agent",
         [](DriverTest&, AIHandler* a, AIHandler* b) {
             Object::destroyImmediate(a->NavAgent.get());
             Object::destroyImmediate(b->NavAgent.get());
         },
         "AIHandler: no navigation agent"},
        {"off the mesh before a first destination: point1 would be the world's origin",
         [](DriverTest&, AIHandler* a, AIHandler* b) {
             a->transform()->setPosition({250, 0, 250});
             b->transform()->setPosition({-250, 0, 250});
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, since the cases destroy the mesh, the agents or the
        // player's reference.
        TearDown();
        SetUp();
        bakeSquare(100);
        squareLoop();
        // One aggressive and one calm driver, because the two kinds steer and brake by different
        // rules and both must hold.
        AIHandler* a = trafficCar({0, 0, 0}, 90, true);
        AIHandler* b = trafficCar({40, 0, 0}, 0, false);
        // Runs before the first step, so neither driver can already have a destination to fall
        // back on.
        c.setUp(*this, a, b);
        LogCapture log;
        steps(100);
        for (AIHandler* driver : {a, b}) {
            const Motorcycle_Controller* mc = vehicle(driver);
            EXPECT_EQ(mc->cachedInSpeed, 0.0f);
            EXPECT_EQ(mc->cachedBrake, 1.0f);
            EXPECT_EQ(mc->cachedHandbrake, 1.0f);
        }
        if (c.logged) {
            // 100 steps of two held drivers must still leave a single line in the log.
            EXPECT_EQ(log.count(c.logged), 1u);
        }
    }
}

TEST_F(DriverTest, AParkedCarHoldsItsBrakesAndNeverAsksForAPath) {
    bakeSquare(100);
    squareLoop();
    AIHandler* driver = trafficCar({0, 0, 0}, 90, true);
    // Set before the first step; a step taken unparked could already ask for a path.
    driver->parked = true;
    steps(500);
    const Motorcycle_Controller* mc = vehicle(driver);
    EXPECT_EQ(mc->cachedBrake, 1.0f);
    EXPECT_EQ(mc->cachedHandbrake, 1.0f);
    EXPECT_EQ(mc->cachedInSpeed, 0.0f);
    // The counter is static and shared by the drivers, so comparing it with 0 relies on the
    // fixture starting it afresh.
    EXPECT_EQ(AIHandler::navigation.paths, 0);
    EXPECT_LT((driver->transform()->position() - Vector3(0, 0, 0)).magnitude(), 0.2f);
}

TEST_F(DriverTest, OneRepathEveryTenStepsWhileTheDestinationIsCurrent) {
    bakeSquare(100);
    loops({{1, 0, 0, 80}, {1, 1, 80, 80}, {1, 2, 0, 0}});
    AIHandler* driver = trafficCar({0, 0, 0}, 0, true);
    // Pinned, the car cannot arrive, so no new destination adds a path of its own to the count.
    pin(driver);
    steps(20);  // the destination chosen (one path for it)
    ASSERT_EQ(driver->updateReason(), Reason::dontupdate);
    // The path made for choosing the destination is left out by counting from here. Any 100 steps
    // in a row hold exactly 10 repaths, whatever the phase of the ten-step cycle.
    const long long before = AIHandler::navigation.paths;
    steps(100);
    EXPECT_EQ(AIHandler::navigation.paths - before, 10);
    // A calm driver steers straight at its points and never asks.
    TearDown();
    SetUp();
    bakeSquare(100);
    loops({{1, 0, 0, 80}, {1, 1, 80, 80}, {1, 2, 0, 0}});
    pin(trafficCar({0, 0, 0}, 0, false));
    steps(120);
    EXPECT_EQ(AIHandler::navigation.paths, 0);
}

TEST_F(DriverTest, OnlyNearCornerAdvancesTheLoopPoint) {
    bakeSquare(100);
    loops({{1, 0, 0, 80}, {1, 1, 80, 80}, {1, 2, 80, 0}, {1, 3, 0, 0}});
    AIHandler* driver = trafficCar({0, 0, -60}, 0, true);
    pin(driver);
    steps(3);
    for (Reason reason : {Reason::init, Reason::recover, Reason::water, Reason::dontWantToTurn, Reason::reverseFinished,
                          Reason::targetMoved, Reason::nearCorner}) {
        SCOPED_TRACE(AIHandler::reasonName(reason));
        // Read again for each reason, so an advance caused by one reason is not charged to the
        // next.
        const int before = driver->currentWaypoint;
        driver->setUpdateReason(reason);
        steps(1);
        // One step uses the reason up and falls back to dontupdate.
        EXPECT_EQ(driver->updateReason(), Reason::dontupdate);
        EXPECT_EQ(driver->currentWaypoint, before + (reason == Reason::nearCorner ? 1 : 0));
    }
    // A "Water" trigger asks for a new destination.
    GameObject* lake = GameObject::create("lake");
    lake->setTag("Water");
    auto* volume = lake->addComponent<BoxCollider>();
    volume->setIsTrigger(true);
    // Called by hand, and checked without a step in between, since a step would use the reason up.
    driver->onTriggerEnter(volume);
    EXPECT_EQ(driver->updateReason(), Reason::water);
}

TEST_F(DriverTest, Bearings) {
    bakeSquare(20);
    AIHandler* driver = trafficCar({0, 0, 0}, 0, false);
    // Bearings are fractions of a full turn, positive to the right: 90 degrees right is 90 / 360 =
    // 0.25, and (10, 0, 10) at 45 degrees is 0.125. Straight behind counts as +0.5, not -0.5. A
    // point with a NaN answers 0, so the NaN does not travel on into the steering.
    const struct {
        Vector3 point;
        float bearing;
    } points[] = {{{0, 0, -10}, 0.5f}, {{10, 0, 0}, 0.25f}, {{-10, 0, 0}, -0.25f}, {{0, 0, 10}, 0.0f},
                  {{10, 0, 10}, 0.125f}, {{NAN, 0, 0}, 0.0f}};
    for (const auto& p : points) EXPECT_NEAR(driver->relativeAngleToPoint(p.point), p.bearing, 1e-4f) << p.point.x;
}

TEST_F(DriverTest, PathPointsFollowTheStoredPathsCorners) {
    bakeSquare(100);
    AIHandler* driver = trafficCar({0, 0, 0}, 0, true);
    // The driver gets its first step before its fields are overwritten; from here on getPathPoints
    // is called directly, so no step replaces the values set by hand.
    steps(1);
    driver->onMesh = true;
    driver->StoredDestination = {0, 0, 30};
    driver->AfterDestination = {0, 0, 40};
    // These corners lie in a straight line along the car's heading, so no turn shifts the points
    // and they can be compared exactly. Corner 0 is where the car stands, which is why point1
    // comes from corner 1.
    const Vector3 c0{0, 0, 0}, c1{0, 0, 10}, c2{0, 0, 20};
    const struct {
        const char* name;
        std::vector<Vector3> corners;
        Vector3 point1, point2;
        // Tell whether point1 and point2 came from a path corner or from a stored destination.
        bool cornerOne, cornerTwo;
    } cases[] = {
        {"three corners: the next two", {c0, c1, c2, {0, 0, 30}}, c1, c2, true, true},
        {"two corners: the next and the destination", {c0, c1}, c1, {0, 0, 30}, true, false},
        {"one corner: the two destinations", {c0}, {0, 0, 30}, {0, 0, 40}, false, false},
        {"no path: the two destinations", {}, {0, 0, 30}, {0, 0, 40}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver->StoredPath.corners = c.corners;
        driver->StoredPath.status = NavMeshPathStatus::Complete;
        driver->getPathPoints();
        EXPECT_EQ(driver->point1, c.point1);
        EXPECT_EQ(driver->point2, c.point2);
        EXPECT_EQ(driver->cornerOne, c.cornerOne);
        EXPECT_EQ(driver->cornerTwo, c.cornerTwo);
    }
    // A turn coming to the right: both points move 2 m left, so the car takes it wide.
    driver->StoredPath.corners = {c0, c1, {10, 0, 10}};
    // The shift is to the left of the car, -x for a car heading +z, and not square to the second
    // leg: (0, 0, 10) becomes (-2, 0, 10) and (10, 0, 10) becomes (8, 0, 10).
    driver->getPathPoints();
    EXPECT_NEAR((driver->point1 - Vector3(-2, 0, 10)).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR((driver->point2 - Vector3(8, 0, 10)).magnitude(), 0.0f, 1e-4f);
}

TEST_F(DriverTest, OffTheMeshAWhileItAimsToTheSideOfItsNextPoint) {
    // The argument is half the side: this mesh ends at z = 10, which puts the car at z = 50 the
    // stated 40 m away.
    bakeSquare(10);
    // 40 m from the mesh: nothing to drive back onto within 2.8 m.
    AIHandler* driver = trafficCar({0, 0, 50}, 0, true);
    steps(1);
    Motorcycle_Controller* mc = vehicle(driver);
    const struct {
        const char* name;
        Vector3 next;
        Vector3 aim;
    } cases[] = {
        {"next point 90 degrees right: 6 m right and 6 m ahead", {30, 0, 50}, {6, 0, 56}},
        {"next point 90 degrees left: 6 m left and 6 m behind", {-30, 0, 50}, {-6, 0, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mc->wheelFLdown = true;  // on the ground
        // The aside aim is set up by hand: wheels down, off the mesh for 1.5 s already, and no
        // corners left that could supply the points.
        driver->onMesh = false;
        driver->offMeshTime = 1.5f;
        driver->StoredPath.clearCorners();
        // Straight ahead in both cases, so the side can only come from AfterDestination.
        driver->StoredDestination = {0, 0, 200};
        driver->AfterDestination = c.next;
        driver->getPathPoints();
        EXPECT_NEAR((driver->point1 - c.aim).magnitude(), 0.0f, 0.05f);
    }
}

TEST_F(DriverTest, ACarCrossingAheadIsBrakedFor) {
    const struct {
        bool aggressive;
        // A squared distance divided by the 0.02 s step. For 0.25 the car is moved sqrt(0.25 x
        // 0.02) = 0.071 m, and 0.071^2 / 0.02 gives 0.25 back. A calm driver then brakes 0.4 x
        // 0.25 = 0.1; at 1.0 the product 0.4 is capped at 0.14.
        float measure;   // squared metres per step over the step: m
        float minBrake;  // at least
        float maxBrake;  // at most
    } cases[] = {
        {true, 0.25f, 0.25f, 2.0f},  // m, and more for a corner
        {false, 0.25f, 0.1f, 0.1f},  // min(0.4 m, 0.14)
        {false, 1.0f, 0.14f, 0.14f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aggressive ? "aggressive" : "calm");
        TearDown();
        SetUp();
        bakeSquare(100);
        loops({{1, 0, 0, 80}, {1, 1, 80, 80}, {1, 2, 0, 0}});
        AIHandler* driver = trafficCar({0, 0, 0}, 0, c.aggressive);
        pin(driver);
        steps(5);
        GameObject* other = GameObject::create("crossing");
        // The tag has to be there before the trigger call, because the driver picks the colliders
        // it gathers by tag.
        other->setTag("AIVehicle");
        // Turned 90 degrees to a driver heading +z, which is the angle expected in headOnAngleSet.
        // Only its size is checked, not its sign.
        other->transform()->setPositionAndRotation({0, 0.8f, 8}, Quaternion::euler(0, 90, 0));
        driver->onTriggerEnter(other->addComponent<BoxCollider>());
        // As if it had come 0.02 * m metres since the last step... squared.
        driver->lastPosition = driver->transform()->position() - Vector3(0, 0, std::sqrt(c.measure * 0.02f));
        steps(1);
        EXPECT_TRUE(driver->obstacleInFront);
        EXPECT_NEAR(std::fabs(driver->headOnAngleSet), 90.0f, 0.1f);
        EXPECT_GE(driver->WantedBrake, c.minBrake - 1e-4f);
        EXPECT_LE(driver->WantedBrake, c.maxBrake + 1e-4f);
    }
}

TEST_F(DriverTest, TheSensorGathersCarsInTheLaneAndDropsGoneOnes) {
    bakeSquare(100);
    loops({{1, 0, 0, 80}, {1, 1, 80, 80}, {1, 2, 0, 0}});
    AIHandler* driver = trafficCar({0, 0, 0}, 0, true);
    pin(driver);
    auto box = [](const char* name, const char* tag, Vector3 at) {
        GameObject* o = GameObject::create(name);
        o->setTag(tag);
        o->transform()->setPosition(at);
        auto* collider = o->addComponent<BoxCollider>();
        // The size sets what the sensor may touch: ahead starts at z = 7.9 and player_box ends at
        // -3.4, both inside. next_lane comes no nearer than 2.6 m to the centre line and far_ahead
        // starts at 19.9, both outside.
        collider->setSize({1.8f, 1.2f, 4.2f});
        return collider;
    };
    Collider* ahead = box("ahead", "AIVehicle", {0, 0.8f, 10});
    Collider* player = box("player_box", "CarTriggers", {0, 0.8f, -5.5f});
    box("next_lane", "AIVehicle", {3.5f, 0.8f, 10});
    box("far_ahead", "AIVehicle", {0, 0.8f, 22});
    box("untagged", "Untagged", {0, 0.8f, 5});
    steps(2);
    std::vector<std::string> seen;
    for (const auto& h : driver->colls) seen.push_back(h->gameObject()->name());
    // The order in which the sensor gathers colliders is not part of the test.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"ahead", "player_box"}));
    EXPECT_TRUE(driver->obstacleInFront);
    EXPECT_TRUE(driver->obstacleBehind);

    // Gone, switched off or hidden, they never report leaving: the driver drops them.
    const struct {
        const char* name;
        void (*go)(Collider*);
    } gone[] = {
        {"destroyed", [](Collider* c) { Object::destroyImmediate(c->gameObject()); }},
        {"disabled", [](Collider* c) { c->setEnabled(false); }},
        {"hidden", [](Collider* c) { c->gameObject()->setActive(false); }},
    };
    for (const auto& g : gone) {
        SCOPED_TRACE(g.name);
        Collider* ghost = box("ghost", "AIVehicle", {0, 0.8f, 12});
        driver->onTriggerEnter(ghost);
        g.go(ghost);
        // Called directly after the collider went, with no exit call and no step between, so the
        // driver has to notice by itself.
        driver->ProcessTriggers();
        // Follows each handle left in the list, so a destroyed collider still held there would be
        // dereferenced.
        for (const auto& h : driver->colls) EXPECT_NE(h->gameObject()->name(), "ghost");
    }
    (void)ahead;
    (void)player;
}

TEST_F(DriverTest, OutputScalesTheCarsSteeringAndShapesTheBikes) {
    bakeSquare(20);
    AIHandler* car = trafficCar({0, 0, 0}, 0, true);
    steps(1);
    // An aggressive driver steers 14 times the angle, a calm one 4 times, and the result is kept
    // within -1 and 1: 0.05 gives 0.7, 0.1 would give 1.4 and becomes 1, and -0.2 becomes -1.
    const struct {
        bool aggressive;
        float angle, steer;
    } cars[] = {{true, 0.05f, 0.7f}, {true, 0.1f, 1.0f}, {true, -0.2f, -1.0f}, {false, 0.05f, 0.05f * 4.0f}};
    for (const auto& c : cars) {
        car->aggressiveDriving = c.aggressive;
        car->WantedAngle = c.angle;
        car->WantedSpeed = 0.6f;
        // Above the range on purpose: the brake must reach the vehicle as 1.
        car->WantedBrake = 3.0f;
        car->WantedHandbrake = 0.0f;
        // Called without a step, which would work out the wanted values anew and overwrite the
        // ones under test.
        car->UpdateVehicleValues();
        EXPECT_NEAR(vehicle(car)->cachedInSteer, c.steer, 1e-5f) << c.angle;
        EXPECT_EQ(vehicle(car)->cachedBrake, 1.0f);
    }
    // A motorbike (no car controller): sign x 20 x clamp(28 w)^2, 0.4 of the speed.
    GameObject* bike = GameObject::create("bike");
    auto* bikeVehicle = bike->addComponent<Motorcycle_Controller>();
    bikeVehicle->isAI = true;
    auto* rider = bike->addComponent<AIHandler>();
    // For 0.005: 28 x 0.005 = 0.14, squared 0.0196, times 20 = 0.392. For 0.01 the same sum gives
    // 1.568, which is cut to 1. Squaring loses the sign, so it is put back separately. The speed
    // becomes 0.6 x 0.4 = 0.24.
    const struct {
        float angle, steer;
    } bikes[] = {{0.005f, 20 * 0.14f * 0.14f}, {-0.005f, -20 * 0.14f * 0.14f}, {0.01f, 1.0f}, {0.0f, 0.0f}};
    steps(1);
    for (const auto& b : bikes) {
        rider->WantedAngle = b.angle;
        rider->WantedSpeed = 0.6f;
        rider->UpdateVehicleValues();
        EXPECT_NEAR(bikeVehicle->cachedInSteer, b.steer, 1e-4f) << b.angle;
        EXPECT_NEAR(bikeVehicle->cachedInSpeed, 0.24f, 1e-5f);
    }
}

// Pinned in place: nothing moves the car but the driver's own recoveries.
TEST_F(DriverTest, StuckItTurnsThenResetsWithinEightSeconds) {
    const struct {
        const char* name;
        bool aggressive;
        Vector3 destination;  // from a car at the origin heading +z
        // Places the last recovery 1 s in the past. A driver stuck again that soon is reset and
        // not merely turned.
        bool restoredJustBefore;
    } cases[] = {
        {"turn: the point more than 50 degrees off, it faces backwards", false, {-60, 0, 10}, false},
        {"turn: the point within 50 degrees, it faces the point", false, {30, 0, 60}, false},
        {"reset, calm: back at its start turned 180 degrees", false, {30, 0, 60}, true},
        {"reset, aggressive: 1 m above its destination, facing away", true, {30, 0, 60}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        bakeSquare(100);
        // The last point repeats the first, which closes the loop.
        loops({{1, 0, c.destination.x, c.destination.z}, {1, 1, 0, -60}, {1, 2, c.destination.x, c.destination.z}});
        AIHandler* driver = trafficCar({0, 0, 0}, 0, c.aggressive);
        pin(driver);
        steps(5);
        ASSERT_TRUE(driver->hasDestination());
        // Somewhere else now, so a reset to the start shows.
        driver->transform()->setPosition({5, 0, 5});
        // Moved along with the car, so the jump to (5, 0, 5) does not count as the car having
        // driven.
        driver->lastNoMovePosition = driver->transform()->position();
        // Works out point1 from the new place before it is read below.
        steps(1);
        const float yawBefore = yawOf(driver->transform());
        const Vector3 point1 = driver->point1;
        // 0.14 of a turn is about 50 degrees. Seen from (5, 0, 5), the point (-60, 0, 10) is about
        // 86 degrees to the left, or -0.24, and (30, 0, 60) about 24 degrees to the right, or
        // 0.07.
        const bool farOff = std::fabs(driver->relativeAngleToPoint(point1)) > 0.14f;
        driver->noMoveTime = 4.0f;
        // With no time passed since a reverse, the stuck driver goes for the turn or the reset.
        // The wall test sets 5 s here to get a reverse instead.
        driver->_timeSinceReverse = 0.0f;
        if (c.restoredJustBefore) driver->lastRestoredTime = Time::time() - 1.0f;
        steps(1);
        const Transform* t = driver->transform();
        // Cleared by the turn and by both resets, so one standstill does not set off a second
        // recovery on the next step.
        EXPECT_EQ(driver->noMoveTime, 0.0f);
        if (!c.restoredJustBefore) {
            EXPECT_NEAR(driver->lastRestoredTime, Time::time() - 0.02f, 0.03f);
            if (farOff)
                EXPECT_NEAR(mathf::wrapAngle(yawOf(t) - yawBefore - 180.0f), 0.0f, 0.5f);
            else
                EXPECT_NEAR(driver->relativeAngleToPoint(point1), 0.0f, 0.005f);
            // A turn changes the heading and leaves the car where it stood.
            EXPECT_LT((t->position() - Vector3(5, 0, 5)).magnitude(), 0.05f);
        } else if (!c.aggressive) {
            // The calm reset puts the time back to -1, so this reset does not count as a recent
            // recovery.
            EXPECT_EQ(driver->lastRestoredTime, -1.0f);
            EXPECT_LT((t->position() - Vector3(0, 0, 0)).magnitude(), 0.05f);
            EXPECT_NEAR(mathf::wrapAngle(yawOf(t) - yawBefore - 180.0f), 0.0f, 0.5f);
            EXPECT_EQ(driver->currentWaypoint, driver->initialWaypoint);
        } else {
            EXPECT_LT((t->position() - (c.destination + Vector3(0, 1, 0))).magnitude(), 0.05f);
            // More than 0.45 of a turn is over 162 degrees away from the next point.
            EXPECT_GT(std::fabs(driver->relativeAngleToPoint(driver->point1)), 0.45f);
        }
        // Both are accepted: the recover reason may still be waiting or may have been used up
        // within the same step.
        EXPECT_EQ(driver->updateReason() == Reason::recover || driver->updateReason() == Reason::dontupdate, true);
    }
}

TEST_F(DriverTest, AgainstAWallItReversesAfterAPauseForThreePointSixSeconds) {
    bakeSquare(100);
    loops({{1, 0, 0, 80}, {1, 1, 80, 80}, {1, 2, 0, 0}});
    AIHandler* driver = trafficCar({0, 0, 0}, 0, false);
    // Its nose 8 m short of the wall: it gets going before it hits.
    GameObject* wall = GameObject::create("wall");
    // The wall is 0.5 m thick, so its near face is at z = 10.2.
    wall->transform()->setPosition({0, 1, 10.45f});
    wall->addComponent<BoxCollider>()->setSize({20, 2, 0.5f});
    steps(2);
    driver->_timeSinceReverse = 5.0f;  // as after 5 s of driving
    int reverseSteps = 0;
    float stillFor = 0.0f;
    // Gives up after 600 steps, 12 s, if no reverse begins; the assertion after the loop then
    // fails.
    for (int i = 0; i < 600 && reverseSteps == 0; ++i) {
        steps(1);
        // -1 means no reverse is running; anything above it is the time still counting down.
        if (driver->_reverseTime > -1.0f) {
            reverseSteps = 1;
            stillFor = driver->noMoveTime;
        }
    }
    ASSERT_EQ(reverseSteps, 1);
    EXPECT_GT(driver->transform()->position().z, 5.0f);  // it got to the wall
    // The time grows in steps of 0.02, and 72 of them make 1.44. Rounding can put that sum on
    // either side of the limit, so the tolerance accepts both 1.44 and 1.46.
    EXPECT_NEAR(stillFor, 1.45f, 0.011f);                // the first step past 1.44 s without moving
    const float atWall = driver->transform()->position().z;
    float slowest = 0.0f;
    // 3.6 s are 180 steps, so the cap of 400 is met only if the reverse does not end.
    while (driver->_reverseTime > -1.0f && reverseSteps < 400) {
        steps(1);
        ++reverseSteps;
        // Reversing is a negative speed input, so the minimum is the strongest reverse seen.
        slowest = std::min(slowest, vehicle(driver)->cachedInSpeed);
    }
    EXPECT_NEAR((reverseSteps - 1) * 0.02f, 3.6f, 0.03f);  // counted down from the step after it began
    EXPECT_FLOAT_EQ(slowest, -0.6f);
    EXPECT_LT(driver->transform()->position().z, atWall - 3.0f);  // it backed away
}

}  // namespace

namespace {

using namespace traffic_test;

class PathLineTest : public TrafficTest {};

TEST_F(PathLineTest, ThePathLineLaysItsCornersUpHighAsWideAsTheMapsZoom) {
    bakeSquare(100);
    loops({{1, 0, 0, 60}, {1, 1, 60, 60}, {1, 2, 0, 0}});
    AIHandler* driver = trafficCar({0, 0, 0}, 0, true);
    pin(driver);
    AIGPSHandler* line = driver->NavGPS.get();
    ASSERT_NE(line, nullptr);
    LineRenderer* trail = line->GPSTrail.get();
    // A known width to start from, so the later checks tell an untouched line from one that
    // follows the map.
    trail->setWidth(0.3f, 0.3f);
    // The line draws while the game ticks: with the player's car layer in the game.
    CarMain::Instance = player_->addComponent<CarMain>();
    steps(12);
    // Off in the templates: the driver asks for it, nothing is laid.
    EXPECT_TRUE(line->DrawLines);
    EXPECT_EQ(trail->positionCount(), 0);
    // The driver sets DrawLines but leaves the renderer off, so the test switches it on.
    trail->setEnabled(true);
    steps(1);
    // One trail point for each corner of the stored path. The check for at least 2 that follows
    // guards the reads of index 1.
    ASSERT_EQ(trail->positionCount(), static_cast<int>(driver->StoredPath.corners.size()));
    ASSERT_GE(trail->positionCount(), 2);
    // Laid 10 m above the corner it stands for.
    EXPECT_EQ(trail->getPosition(1), driver->StoredPath.corners[1] + Vector3(0, 10, 0));
    EXPECT_EQ(trail->startWidth, 0.3f);  // no minimap: as it was
    auto* map = GameObject::create("map")->addComponent<MinimapManager>();
    // The zoom is used as the width itself, so 2.5 is expected at both ends of the line after one
    // step.
    map->ZoomLevel = 2.5f;
    steps(1);
    EXPECT_EQ(trail->startWidth, 2.5f);
    EXPECT_EQ(trail->endWidth, 2.5f);
}

}  // namespace
