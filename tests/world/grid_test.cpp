// The world-object grid: cell lookup, the range around the viewpoint, what
// the per-step pass shows, hides, ticks and resets, and the registry's
// operations other parts of the game call.

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/state_manager.h"
#include "tests/world/world_fixture.h"
#include "world/c_vehicle.h"
#include "world/fence_collider.h"
#include "world/grid_culling.h"

namespace world_test {
namespace {

// Checks a square world of 22 x 22 cells, numbered column + 22 * row, and the manager that works
// through them once a step. The first tests call the lookup and the range rule as plain functions.
// The others place counting objects, move the viewpoint with look() and run steps, then compare
// how often each object was ticked, reset, restored or changed. An object needs a step or two
// after placing before it is registered and shown, so the tests run those before taking their
// first counts. Objects in a cell are held in zombieObjects, always enabled ones in objects, and
// both lists are static.
constexpr float kCell = 1200.0f / 22.0f;  // 54.545... m

TEST(GridCulling, LookupsGiveTheCellAndItsOwnEdges) {
    GridCulling::resetStatics();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float x;
        int column;
        float low, high;
    } cases[] = {
        {"exactly on an edge: the lower column", 54.5454f, 0, 0.0f, kCell},
        {"just past it", 54.6f, 1, kCell, 2 * kCell},
        {"beyond the grid: the last column", 1500.0f, 21, 21 * kCell, 1200.0f},
        {"at the start", 0.0f, 0, 0.0f, kCell},
        {"before the start", -5.0f, 0, 0.0f, kCell},
        {"not a number", nan, 0, 0.0f, kCell},
    };
    for (const auto& c : cases) {
        // A far cell first: a lookup must not keep the edges of the one before it.
        GridCulling::getGridForPosition(700.0f, 700.0f);
        // z = 30 lies in row 0, which makes the cell number equal to the column.
        const int cell = GridCulling::getGridForPosition(c.x, 30.0f);
        EXPECT_EQ(cell, c.column) << c.what;
        EXPECT_EQ(GridCulling::lastGridX, c.column) << c.what;
        EXPECT_NEAR(GridCulling::lowBoundX, c.low, 1e-3f) << c.what;
        EXPECT_NEAR(GridCulling::highBoundX, c.high, 1e-3f) << c.what;
    }
    // 100 m is in column 1. 600 m is exactly 11 cell widths, and an edge belongs to the lower
    // side, so the row is 10 and the cell 221.
    EXPECT_EQ(GridCulling::getGridForPosition(100.0f, 600.0f), 1 + 22 * 10);
    EXPECT_EQ(GridCulling::size(), 484);
}

TEST(GridCulling, RangeStopsAtTheEndsOfARow) {
    // The viewpoint in cell 21, the last of the first row: its neighbours
    // are 20 and the cells above, never the start of the next rows.
    const int none = -1;
    // Cell 21 is column 21 of row 0, and 42 and 43 are the last two columns of row 1.
    for (int cell : {20, 21, 42, 43}) EXPECT_TRUE(CObjectManager::inRange(cell, 21, none, none)) << cell;
    // 22 and 44 are numerically 21 + 1 and 21 + 23, but they are column 0 of rows 1 and 2, at the
    // other side of the world. 19 is two columns away and 64 two rows.
    for (int cell : {22, 44, 0, 19, 64}) EXPECT_FALSE(CObjectManager::inRange(cell, 21, none, none)) << cell;
    // The look-ahead cells count wherever they are.
    EXPECT_TRUE(CObjectManager::inRange(300, 21, 300, none));
    EXPECT_TRUE(CObjectManager::inRange(301, 21, none, 301));
    // The middle of the grid: the 3 x 3 block.
    int inRange = 0;
    // 230 is column 10 of row 10, so the hits are 207 to 209, 229 to 231 and 251 to 253. Each true
    // adds 1 to the count.
    for (int cell = 0; cell < 484; ++cell) inRange += CObjectManager::inRange(cell, 230, none, none);
    EXPECT_EQ(inRange, 9);
}

// Objects in cell 232 (x 109..163, z 545..600); the camera starts over them
// and then leaves for the far corner, looking away from them.
class GridPassTest : public WorldTest {
protected:
    // 130 m is column 2 and 570 m is row 10, which makes the cell 2 + 22 * 10 = 222. Both objects
    // are placed 10 m away from here and stay within that cell.
    const Vector3 here{130, 2, 570};
    // Column 20 of row 20, far beyond the neighbours of the objects' cell.
    const Vector3 far{1100, 2, 1100};

    void SetUp() override {
        WorldTest::SetUp();
        look(here);
        ticked = placeObject<CountingTicked>("ticked", here + Vector3(0, 0, 10));
        still = placeObject<CountingStatic>("still", here + Vector3(10, 0, 0));
        steps(2);  // start (registration), then the first pass shows both
    }

    CountingTicked* ticked = nullptr;
    CountingStatic* still = nullptr;
};

TEST_F(GridPassTest, ALeavingCellHidesTickedObjectsAtOnceAndResetsThemWhenItExpires) {
    ASSERT_EQ(ticked->myGridValue, GridCulling::getGridForPosition(here));
    EXPECT_TRUE(ticked->currentlyEnabled());
    EXPECT_TRUE(still->currentlyEnabled());
    EXPECT_GT(ticked->ticks, 0);

    // The direction matters as well as the place: looking along +z keeps the look-ahead cells away
    // from the objects.
    look(far, Vector3::forward);
    steps(1);
    EXPECT_FALSE(ticked->currentlyEnabled()) << "hidden in the first step out of range";
    EXPECT_FALSE(ticked->gameObject()->activeSelf());
    EXPECT_TRUE(still->currentlyEnabled()) << "a static object waits for the cell to expire";
    // Read only after the step that hid it, so any later increase would be a tick given to a
    // hidden object.
    const int ticksWhenLeft = ticked->ticks;

    // 2.28 s is 114 steps; the keep-alive may run out one step either side.
    steps(112);
    EXPECT_EQ(ticked->resets, 0);
    EXPECT_TRUE(still->currentlyEnabled());
    steps(4);
    EXPECT_EQ(ticked->resets, 1);
    EXPECT_FALSE(still->currentlyEnabled()) << "hidden when the keep-alive ran out";
    EXPECT_EQ(ticked->ticks, ticksWhenLeft) << "a hidden object is never ticked";
    // Longer than another whole keep-alive, so a timer that started over would give a second
    // reset.
    steps(200);
    EXPECT_EQ(ticked->resets, 1) << "an expired cell does not expire again";
}

TEST_F(GridPassTest, ACellBackWithinItsKeepAliveIsNoChange) {
    const int staticChanges = still->changes;
    look(far);
    // 60 steps are 1.2 s, about half of the 2.28 s keep-alive. The ticked object was hidden and
    // shown again meanwhile, but its cell never expired, so nothing was reset.
    steps(60);
    look(here);
    steps(2);
    EXPECT_EQ(ticked->resets, 0);
    EXPECT_EQ(still->changes, staticChanges) << "the static object was not touched";
    EXPECT_TRUE(ticked->currentlyEnabled());
}

TEST_F(GridPassTest, WhileTheEvaluationScreenIsOpenObjectsShowAndHideButNothingTicks) {
    // This is static state, so it has to be closed again below or it would carry over into later
    // tests.
    StateManager::evalOpened();
    const int ticks = ticked->ticks;
    steps(5);
    EXPECT_EQ(ticked->ticks, ticks);
    look(far);
    steps(1);
    EXPECT_FALSE(ticked->currentlyEnabled());
    look(here);
    steps(1);
    EXPECT_TRUE(ticked->currentlyEnabled());
    EXPECT_EQ(ticked->ticks, ticks);
    StateManager::evalClosed();
    steps(1);
    // Exactly one more tick: the steps missed while the screen was open are not made up for.
    EXPECT_EQ(ticked->ticks, ticks + 1);
}

TEST_F(GridPassTest, LookAheadCellsAlongTheViewAreInRange) {
    // 92 m short of the objects, two rows below their cell, looking at it:
    // 59.2 m ahead lands in it, though it is not next to the viewpoint's cell.
    look(far);
    // 200 steps are 4 s, enough for the cell to expire, so the object is not still visible from
    // SetUp.
    steps(200);
    ASSERT_FALSE(ticked->currentlyEnabled());
    // The object is at z = 580, so the viewpoint goes to z = 488 in row 8. 59.2 m ahead is z =
    // 547.2, just past the edge of row 10 at 545.5, where the object is.
    const Vector3 from = ticked->transform()->position() - Vector3(0, 0, 92);
    look({from.x, 2, from.z}, Vector3::forward);
    steps(1);
    const int viewCell = GridCulling::getGridForPosition(from);
    // Dividing the cell number by 22 gives the row. Were the rows next to each other, the 3 x 3
    // block alone would show the object and the look-ahead would go untested.
    ASSERT_GT(std::abs(viewCell / 22 - ticked->myGridValue / 22), 1) << "not a neighbour";
    EXPECT_TRUE(ticked->currentlyEnabled());
}

TEST_F(WorldTest, AlwaysEnabledObjectsAreNeverCulledAndOnlyThePickupSearchSeesThem) {
    look({600, 2, 600});
    // The last argument makes it always enabled. It then stays out of the cells, so the pass
    // neither hides nor ticks it, however far away the viewpoint is.
    auto* kept = placeObject<CountingTicked>("kept", {10, 0, 10}, true);
    steps(2);
    look({1100, 2, 1100});
    steps(300);
    EXPECT_TRUE(kept->currentlyEnabled());
    EXPECT_TRUE(kept->gameObject()->activeSelf());
    EXPECT_EQ(kept->ticks, 0);
    EXPECT_EQ(kept->resets, 0);
    EXPECT_EQ(kept->changes, 0);
}

TEST_F(WorldTest, ThePickupSearchTakesTheNearestReadyCollectableStrictlyWithinReach) {
    GameObject* racer = GameObject::create("racer");
    racer->transform()->setPosition({0, 0, 0});
    // All are placed as always enabled, because that is the list the search goes through.
    auto pickup = [](const char* name, Vector3 at, bool collectable = true) {
        auto* p = placeObject<CountingStatic>(name, at, true);
        p->m_isCollectable = collectable;
        return p;
    };
    auto* tieFirst = pickup("tie_first", {10, 0, 0});
    pickup("tie_second", {0, 0, 10});
    // This one and the next two are nearer than the tie at 10 m, and each is ruled out for a
    // different reason: not collectable, regenerating, or destroyed.
    auto* notCollectable = pickup("plain", {1, 0, 0}, false);
    auto* used = pickup("used", {2, 0, 0});
    used->_state = CObject::PickupState::state_regenerating;
    auto* gone = pickup("gone", {3, 0, 0});
    auto* edge = pickup("edge", {0, 0, -24});
    steps(1);
    // Destroyed after the step that registers it, so the search has to cope with a registered
    // object that no longer exists.
    Object::destroyImmediate(gone->gameObject());

    EXPECT_EQ(CObjectManager::findNearestPickup(racer, 24.0f), tieFirst) << "a tie keeps the earlier one";
    (void)notCollectable;
    Object::destroyImmediate(tieFirst->gameObject());
    Object::destroyImmediate(GameObject::find("tie_second"));
    EXPECT_EQ(CObjectManager::findNearestPickup(racer, 24.0f), nullptr) << "exactly at the distance is not within it";
    // The last one left is 24 m away, so a reach of 24.01 m finds it where 24 m did not.
    EXPECT_EQ(CObjectManager::findNearestPickup(racer, 24.01f), edge);
    EXPECT_EQ(CObjectManager::findNearestPickup(nullptr, 100.0f), nullptr) << "no source: none";
}

TEST_F(WorldTest, ASecondRegistrationIsLoggedAndFilesNothing) {
    LogCapture log;
    look({130, 2, 570});
    auto* cellObject = placeObject<CountingTicked>("twice", {130, 0, 580});
    auto* kept = placeObject<CountingTicked>("kept", {130, 0, 580}, true);
    steps(2);
    // Both objects were registered by the steps above; one is held in a cell and the other in the
    // always enabled list, so each kind of list is tried.
    CObjectManager::registerObject(cellObject);
    CObjectManager::registerObject(kept);
    EXPECT_EQ(log.count("Duplicate object registration : "), 2u);
    const size_t cell = static_cast<size_t>(cellObject->myGridValue);
    EXPECT_EQ(CObjectManager::zombieObjects[cell].size(), 1u);
    EXPECT_EQ(CObjectManager::objects.size(), 1u);
    const int ticks = cellObject->ticks;
    steps(10);
    // A second entry in the cell would have shown up here as 20 ticks instead of 10.
    EXPECT_EQ(cellObject->ticks, ticks + 10) << "ticked once a step";
}

TEST_F(WorldTest, BadCellsAndPositionsAreLoggedAndChangeNothing) {
    LogCapture log;
    look({130, 2, 570});
    auto* object = placeObject<CountingTicked>("mover", {130, 0, 580});
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite coordinate has no cell of its own, so the object is filed in cell 0 and logged
    // once.
    auto* lost = placeObject<CountingStatic>("lost", {inf, 0, 10});
    steps(2);
    EXPECT_EQ(lost->myGridValue, 0);
    EXPECT_EQ(log.count("non-finite position"), 1u);

    const int cell = object->myGridValue;
    // Valid cells run from 0 to 483, so 484 is the first one too high. -2 is below -1, the one
    // negative value a move accepts.
    CObjectManager::moveObject(object, 484);
    CObjectManager::moveObject(object, -2);
    CObjectManager::moveObject(nullptr, 3);
    CObjectManager::enableGrid(-3, true, true, true);
    // For enableGrid -1 is no cell either, although moveObject gives it a meaning.
    CObjectManager::enableGrid(-1, true, true, true);
    EXPECT_EQ(log.count("cannot move"), 2u);
    EXPECT_EQ(log.count("no grid cell"), 2u);
    EXPECT_EQ(object->myGridValue, cell);
    EXPECT_EQ(CObjectManager::zombieObjects[static_cast<size_t>(cell)].size(), 1u);

    // A good move goes where it is told, and -1 makes it always enabled.
    CObjectManager::moveObject(object, 3);
    EXPECT_EQ(object->myGridValue, 3);
    EXPECT_TRUE(CObjectManager::zombieObjects[static_cast<size_t>(cell)].empty());
    EXPECT_EQ(CObjectManager::zombieObjects[3].size(), 1u);
    // Leaving the cells means changing lists: cell 3 is emptied and the object turns up in
    // objects.
    CObjectManager::moveObject(object, -1);
    EXPECT_TRUE(object->m_alwaysEnabled);
    EXPECT_TRUE(CObjectManager::zombieObjects[3].empty());
    EXPECT_EQ(CObjectManager::objects.size(), 1u);
}

TEST_F(WorldTest, OnlyTheFirstManagerRunsThePassAndASuccessorTakesOver) {
    LogCapture log;
    look({130, 2, 570});
    auto* object = placeObject<CountingTicked>("ticked", {130, 0, 580});
    auto* second = GameObject::create("CObjectManager 2")->addComponent<CObjectManager>();
    steps(2);
    EXPECT_EQ(log.count("Duplicate CObjectManager instance..."), 1u);
    EXPECT_EQ(CObjectManager::self.get(), manager);
    int ticks = object->ticks;
    steps(10);
    EXPECT_EQ(object->ticks, ticks + 10) << "two managers do not run the pass twice";

    Object::destroyImmediate(manager->gameObject());
    // Read again after the first manager is gone, so the ten ticks below can come only from the
    // second, and no step may be lost in the handover.
    ticks = object->ticks;
    steps(10);
    EXPECT_EQ(CObjectManager::self.get(), second);
    EXPECT_EQ(object->ticks, ticks + 10) << "the pass goes on under the second manager";
}

TEST_F(WorldTest, TicksThatMoveOrDestroyObjectsLeaveTheWalkSound) {
    look({130, 2, 570});
    auto* first = placeObject<CountingTicked>("first", {130, 0, 580});
    auto* victim = placeObject<CountingTicked>("victim", {131, 0, 580});
    auto* traveller = placeObject<CountingTicked>("traveller", {132, 0, 580});
    steps(2);
    const size_t cell = static_cast<size_t>(first->myGridValue);
    ASSERT_EQ(CObjectManager::zombieObjects[cell].size(), 3u);

    const int travellerTicks = traveller->ticks;
    Handle<CountingTicked> victimHandle(victim);
    // Destroys another object of the same cell while the pass is still walking that cell's list.
    first->onTick = [victim](CountingTicked&) { Object::destroyImmediate(victim->gameObject()); };
    // Into the next cell of the same row, which the pass walks after this one.
    traveller->onTick = [cell](CountingTicked& self) { CObjectManager::moveObject(&self, static_cast<int>(cell) + 1); };
    steps(1);
    EXPECT_FALSE(victimHandle);
    EXPECT_EQ(traveller->ticks, travellerTicks + 1) << "moved ahead of the walk, still ticked once";
    EXPECT_EQ(CObjectManager::zombieObjects[cell + 1].size(), 1u);
    steps(1);
    EXPECT_EQ(traveller->ticks, travellerTicks + 2);
    // Only first is left. The dead entry may stay in the list until the next walk, which is why
    // the size is checked after a second step.
    EXPECT_EQ(CObjectManager::zombieObjects[cell].size(), 1u) << "the next walk drops the destroyed entry";
}

TEST_F(WorldTest, RestoreWalksTheStaticListsAndTrafficResetTakesOnlyTrafficCars) {
    look({130, 2, 570});
    auto* still = placeObject<CountingStatic>("still", {130, 0, 580});
    auto* ticked = placeObject<CountingTicked>("ticked", {130, 0, 580});
    auto* traffic = placeObject<CVehicle>("traffic", {140, 0, 580});
    // Without gravity the car does not sink during the steps.
    traffic->gameObject()->addComponent<Rigidbody>()->setUseGravity(false);
    steps(2);
    CObjectManager::RestoreStuff();
    EXPECT_EQ(still->restores, 1);
    EXPECT_EQ(ticked->restores, 0);

    // Moved and reserved by hand, so the reset has both a position and a time to put back.
    traffic->transform()->setPosition({150, 0, 590});
    traffic->reservedTime = 5.0f;
    const int resets = ticked->resets;
    CObjectManager::ResetTraffic();
    EXPECT_EQ(traffic->transform()->position(), Vector3(140, 0, 580));
    EXPECT_EQ(traffic->reservedTime, 0.0f);
    // The ticked object is in the same list structure as the car, so this shows that the reset
    // picks by type.
    EXPECT_EQ(ticked->resets, resets);
}

TEST_F(WorldTest, TheDebugMapListsLiveCellsLastRowFirst) {
    look({30, 2, 30});  // cell 0: cells 0, 1, 22 and 23 are in range
    placeObject<CountingStatic>("anchor", {30, 0, 30});
    steps(2);
    EXPECT_EQ(CObjectManager::carGrid, 0);
    // 59.2 m ahead of 30 m is 89.2 m, which is still column or row 1 and so adds no cell to the
    // four.
    EXPECT_EQ(CObjectManager::numActiveGrids(), 4 + 0) << "the look-ahead cells fall in the block here";
    std::vector<std::string> rows;
    std::stringstream lines(CObjectManager::getDebugString());
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 22u);
    // A live cell takes two characters here and a quiet one three, so two live cells and one quiet
    // one fill the first seven.
    EXPECT_EQ(rows[21].substr(0, 7), "2 2 .  ") << "the first row comes last";
    EXPECT_EQ(rows[20].substr(0, 7), "2 2 .  ");
    std::string quiet;
    for (int i = 0; i < 22; ++i) quiet += ".  ";
    EXPECT_EQ(rows[0], quiet) << "the last row, never in range";
}

}  // namespace
}  // namespace world_test
