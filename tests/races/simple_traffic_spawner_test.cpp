// The traffic spawner in a small scene: which points spawn, with which
// template, where and under what; when it runs; and how it takes scene data
// it cannot use.

#include <set>

#include "engine/math/random.h"
#include "tests/races/traffic_fixture.h"
#include "world/c_vehicle.h"

namespace {

using namespace traffic_test;
using Spawn = SimpleTrafficPoint::SpawnType;

// Each test lays out points as rows, steps the scene once so that the spawner runs, and then
// inspects the cars under the spawner's parent object. Points, chances and templates all have to
// be in place before that first step, because the spawner does its work once and then switches
// off. The loops stay readable through static calls afterwards, so positions are checked there and
// not on the spawner. Tests that need several scenes call TearDown() and SetUp() themselves, which
// keeps the pairs balanced with the framework's own calls.
class SpawnerTest : public TrafficTest {
protected:
    // The base fixture goes first, then the templates are registered by name for spawner() and the
    // tests to load.
    void SetUp() override {
        TrafficTest::SetUp();
        // Light templates: a driver (tagged by its steering gain) and a traffic-car object.
        for (int k = 0; k < 3; ++k)
            Resources::registerTemplate("test_car_" + std::to_string(k), [k] {
                GameObject* car = GameObject::create("test_car");
                car->addComponent<AIHandler>()->steeringMultiplier = static_cast<float>(k);
                // The vehicle starts disabled, so finding it enabled on a spawned car proves that
                // the spawner switched it on.
                car->addComponent<CVehicle>()->setEnabled(false);
                return car;
            });
        Resources::registerTemplate("no_driver", [] {
            GameObject* car = GameObject::create("no_driver");
            car->addComponent<CVehicle>()->setEnabled(false);
            return car;
        });
    }

    SimpleTrafficSpawner* spawner(const std::vector<PointRow>& rows, int templates = 1) {
        SimpleTrafficSpawner* s = loops(rows);
        // The steering gain of a spawned car equals its template's place in this list, which lets
        // a test tell which template was used.
        for (int k = 0; k < templates; ++k) s->templateList.emplace_back(Resources::load("test_car_" + std::to_string(k)));
        return s;
    }

    // The spawned cars by name, in spawn order.
    static std::vector<GameObject*> spawned() {
        std::vector<GameObject*> cars;
        // Before anything has spawned the parent may not exist, and the result is then simply
        // empty.
        if (GameObject* parent = GameObject::find(SimpleTrafficSpawner::kParentName))
            for (Transform* t : parent->transform()->children()) cars.push_back(t->gameObject());
        return cars;
    }
    static std::set<std::string> spawnedNames() {
        std::set<std::string> names;
        for (GameObject* car : spawned()) names.insert(car->name());
        return names;
    }
};

TEST_F(SpawnerTest, SpawnRulesDecideWhichPointsGetACar) {
    // Group 0 is parked cars, which spawn even when marked NEVER_SPAWN. The spawn type and the
    // chance matter only for driving groups.
    const struct {
        const char* name;
        PointRow point;
        float chance;
        bool spawns;
    } cases[] = {
        {"parked group with NEVER_SPAWN", {0, 0, 10, 0, Spawn::NEVER_SPAWN}, 1, true},
        {"ALWAYS_SPAWN", {1, 0, 10, 0, Spawn::ALWAYS_SPAWN}, 1, true},
        {"NEVER_SPAWN", {1, 0, 10, 0, Spawn::NEVER_SPAWN}, 1, false},
        {"USE_CHANCE 0", {1, 0, 10, 0, Spawn::USE_CHANCE}, 0, false},
        {"USE_CHANCE 1", {1, 0, 10, 0, Spawn::USE_CHANCE}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs an untouched scene, since a spawner runs once and cars left by the
        // previous case would be counted again.
        TearDown();
        SetUp();
        // A driving loop's second point closes it and never spawns; parked cars are no loop.
        std::vector<PointRow> rows = {c.point};
        // A driving group with a single point is a broken loop and would spawn nothing, whatever
        // the rule under test says.
        if (c.point.group > 0) rows.push_back({c.point.group, 1, 50, 0, Spawn::NEVER_SPAWN});
        SimpleTrafficSpawner* s = spawner(rows);
        s->transform()->getChild(0)->gameObject()->getComponent<SimpleTrafficPoint>()->spawnChance = c.chance;
        steps(1);
        // This has to be an ASSERT, because the checks below index the first car.
        ASSERT_EQ(spawned().size(), c.spawns ? 1u : 0u);
        if (!c.spawns) continue;
        auto* vehicle = spawned()[0]->getComponent<CVehicle>();
        EXPECT_EQ(vehicle->parked, c.point.group == 0);
        EXPECT_TRUE(vehicle->enabled());
    }
}

TEST_F(SpawnerTest, HalfAChanceSpawnsAboutHalfAndTheSameHalfForTheSameSeed) {
    std::set<std::string> first;
    for (int run = 0; run < 2; ++run) {
        TearDown();
        SetUp();
        std::vector<PointRow> rows;
        for (int i = 0; i < 200; ++i) rows.push_back({1, i, static_cast<float>(i) * 3, 0, Spawn::USE_CHANCE});
        SimpleTrafficSpawner* s = spawner(rows);
        for (Transform* child : s->transform()->children())
            child->gameObject()->getComponent<SimpleTrafficPoint>()->spawnChance = 0.5f;
        // Seeded last, right before the step that spawns, so random numbers drawn while building
        // the scene cannot shift the sequence.
        Random::initState(3);
        steps(1);
        const std::set<std::string> names = spawnedNames();
        // Of 200 points at one half, about 100 spawn with a standard deviation near 7. The band of
        // 30 either way is more than four deviations wide, so it tolerates another seed but not a
        // wrong chance.
        EXPECT_GE(names.size(), 70u);
        EXPECT_LE(names.size(), 130u);
        if (run == 0) first = names;
        else EXPECT_EQ(names, first);
    }
}

TEST_F(SpawnerTest, TemplatesGoByChildOrderNamesParentAndLift) {
    // Seven points in child order, point 3 never spawning: the order still counts it.
    std::vector<PointRow> rows;
    for (int i = 0; i < 8; ++i) rows.push_back({1, i, 10.0f * static_cast<float>(i), 5, i == 3 || i == 7 ? Spawn::NEVER_SPAWN : Spawn::ALWAYS_SPAWN});
    SimpleTrafficSpawner* s = spawner(rows, 3);
    // The lift follows the point's own up direction, not the world's. A quarter turn about z takes
    // (0, 1, 0) to (-1, 0, 0), which sets this point apart from the upright ones.
    s->transform()->getChild(2)->setRotation(Quaternion::euler(0, 0, 90));  // on its side: "up" is -x
    steps(1);
    std::vector<int> templates;
    for (GameObject* car : spawned()) templates.push_back(static_cast<int>(car->getComponent<AIHandler>()->steeringMultiplier));
    // The template is the child index modulo 3. Point 3 uses up template 0 without spawning, so
    // points 4, 5 and 6 get 1, 2 and 0; counting spawned cars instead would give 0, 1, 2.
    EXPECT_EQ(templates, (std::vector<int>{0, 1, 2, 1, 2, 0}));
    EXPECT_EQ(spawnedNames(), (std::set<std::string>{"vspawn_0", "vspawn_1", "vspawn_2", "vspawn_4", "vspawn_5", "vspawn_6"}));
    GameObject* parent = GameObject::find(SimpleTrafficSpawner::kParentName);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->transform()->position(), Vector3::zero);
    for (GameObject* car : spawned()) {
        auto* driver = car->getComponent<AIHandler>();
        // The prefix "vspawn_" is seven characters long, and what follows is the point's number.
        const int i = std::stoi(car->name().substr(7));
        EXPECT_EQ(driver->currentWaypoint, i);
        EXPECT_EQ(driver->initialWaypoint, i);
        EXPECT_EQ(driver->currentGroup, 1);
        const Vector3 up = i == 2 ? Vector3(-0.14f, 0, 0) : Vector3(0, 0.14f, 0);
        // Point 2 is placed at (20, 0, 5), so its car belongs at (19.86, 0, 5). The upright ones
        // sit 0.14 above their points.
        EXPECT_NEAR((car->transform()->position() - (Vector3(10.0f * static_cast<float>(i), 0, 5) + up)).magnitude(), 0.0f, 1e-4f);
    }
}

TEST_F(SpawnerTest, RunsOnceTheFirstFrameThePlayerIsInTheGameThenSwitchesOff) {
    GameManager::setPlayerInGame(false);
    SimpleTrafficSpawner* s = spawner({{1, 0, 0, 0, Spawn::ALWAYS_SPAWN}, {1, 1, 50, 0}});
    steps(5);
    EXPECT_TRUE(spawned().empty());
    // The static self is set only when the spawner really runs, so before that it cannot be used
    // to find the spawner.
    EXPECT_FALSE(SimpleTrafficSpawner::self);
    GameManager::setPlayerInGame(true);
    steps(1);
    EXPECT_EQ(spawned().size(), 1u);
    EXPECT_EQ(SimpleTrafficSpawner::self.get(), s);
    // The spawner is still active at the end of the frame in which it spawns, and goes off in the
    // next one.
    EXPECT_TRUE(s->gameObject()->activeSelf());
    steps(1);
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_EQ(spawned().size(), 1u);
    // The loops outlive the switched-off spawner.
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, 0), Vector3::zero);
    EXPECT_TRUE(SimpleTrafficSpawner::holdsWaypoint(1, 0));
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, 1), Vector3::zero);  // 1 mod (2 - 1): point 0 again
}

TEST_F(SpawnerTest, BrokenLoopsAreLoggedAndNeverReadOutsideTheirPoints) {
    LogCapture log;
    // Each driving group from 1 to 6 lies on its own line, z = 10 * (group - 1), so a returned
    // position tells which group it came from.
    SimpleTrafficSpawner* s = spawner({
        {1, 0, 0, 0, Spawn::ALWAYS_SPAWN}, {1, 1, 10, 0}, {1, 2, 20, 0},                  // a good loop of 3
        {2, 0, 0, 10, Spawn::ALWAYS_SPAWN}, {2, 2, 20, 10},                               // a gap: 0, 2
        {3, 0, 0, 20, Spawn::ALWAYS_SPAWN}, {3, 0, 10, 20},                               // a duplicate
        {4, -1, 0, 30, Spawn::ALWAYS_SPAWN}, {4, 0, 10, 30},                              // a negative one
        {5, 0, 0, 40, Spawn::ALWAYS_SPAWN}, {5, 2, 10, 40},                               // one past the end
        {6, 0, 0, 50, Spawn::ALWAYS_SPAWN},                                               // one point
        {20, 0, 0, 60, Spawn::ALWAYS_SPAWN}, {-1, 0, 0, 70, Spawn::ALWAYS_SPAWN},         // no such group
        {0, 0, 5, 80}, {0, 0, 15, 80},                                                    // parked, ID twice
    });
    GameObject::create("stray", s->transform());  // a child without a point
    steps(1);
    for (int group : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(group);
        EXPECT_TRUE(SimpleTrafficSpawner::loopBroken(group));
        // The range runs past both ends of every loop. A broken loop may answer with zero or with
        // one of its own points, but never with another group's.
        for (int p = -3; p < 6; ++p) {
            const Vector3 at = SimpleTrafficSpawner::posForWaypoint(group, p);
            EXPECT_TRUE(at == Vector3::zero || at.z == 10.0f * static_cast<float>(group - 1)) << p;
        }
    }
    // One point: index 0 whatever is asked.
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(6, 1), Vector3(0, 0, 50));
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, 5), Vector3(10, 0, 0));  // 5 mod 2
    // A negative index wraps upwards: -1 modulo 2 counts as 1, not as C++'s -1.
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, -1), Vector3(10, 0, 0));
    // Only the good loop's car and the parked car whose ID came first.
    EXPECT_EQ(spawnedNames(), (std::set<std::string>{"vspawn_0", "vspawn_12"}));
    for (const char* line : {"child stray has no SimpleTrafficPoint", "loop group 20, outside 0..19", "loop group -1",
                             "loop 2 point", "ID 0 taken twice", "ID -1 outside", "ID 2 outside 0..1",
                             "driving loop 6 has one point", "driving loop 3 is broken"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(SpawnerTest, NoTemplatesOrAnIncompleteOneSpawnNothing) {
    {
        // The inner block ends this capture before the scene is rebuilt, so the second half counts
        // only its own lines.
        LogCapture log;
        SimpleTrafficSpawner* s = loops({{1, 0, 0, 0, Spawn::ALWAYS_SPAWN}, {1, 1, 0, 10, Spawn::ALWAYS_SPAWN}, {1, 2, 0, 20}});
        steps(3);
        EXPECT_TRUE(spawned().empty());
        // Three steps but one line, so the missing templates are not reported again every frame.
        EXPECT_EQ(log.count("no traffic templates"), 1u);
        EXPECT_TRUE(SimpleTrafficSpawner::holdsWaypoint(1, 1));  // the loops are still there
        (void)s;
    }
    TearDown();
    SetUp();
    LogCapture log;
    SimpleTrafficSpawner* s = loops({{1, 0, 0, 0, Spawn::ALWAYS_SPAWN}, {1, 1, 0, 10, Spawn::ALWAYS_SPAWN}, {1, 2, 0, 20}});
    s->templateList.emplace_back(Resources::load("no_driver"));
    s->templateList.emplace_back(Resources::load("test_car_1"));
    steps(2);
    // Child 0 draws the template without a driver and gets no car. It does not fall back to the
    // next template, and child 1 still gets the one its position calls for.
    EXPECT_EQ(spawnedNames(), (std::set<std::string>{"vspawn_1"}));
    EXPECT_EQ(log.count("lacks an AIHandler or a CVehicle"), 1u);
}

TEST_F(SpawnerTest, APointThatRidesItsCarStillAnswersWhereItWasPlaced) {
    SimpleTrafficSpawner* s = spawner({{1, 0, 0, 0, Spawn::NEVER_SPAWN}, {1, 1, 30, 0}, {1, 2, 60, 0}});
    Transform* rider = s->transform()->getChild(0);
    // This child overrides NEVER_SPAWN: the point gets a car and is then moved under it.
    GameObject::create("decoration", rider);  // children of its own: it spawns and goes with its car
    steps(1);
    ASSERT_EQ(spawned().size(), 1u);
    GameObject* car = spawned()[0];
    EXPECT_EQ(rider->parent(), car->transform());
    // Moving the car takes the point's transform along. The loop must answer from the position
    // noted at spawning, or every driver heading for this point would chase the car.
    car->transform()->setPosition({500, 0, 500});
    EXPECT_EQ(rider->position().x, 500.0f);
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, 0), Vector3(0, 0, 0));
    EXPECT_EQ(SimpleTrafficSpawner::posForWaypoint(1, 1), Vector3(30, 0, 0));
    // The placed points end at x = 60 while the rider is now at 500, so a single answer from the
    // live transform would fail. The pick is random, hence the twenty draws.
    for (int i = 0; i < 20; ++i) EXPECT_LT(SimpleTrafficSpawner::GetRandomWaypoint({1000, 0, 1000}, 10).x, 61.0f);
}

}  // namespace
