// The minefield on flat ground: games started and finished through the
// triggers, records against the stored best, the warning at the wrong end,
// the layout's spacing and what cannot be laid, mines that count once and
// only in a running game, and bad field settings.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/renderer.h"
#include "tests/world/package_fixture.h"
#include "world/mine_field.h"

namespace world_test {
namespace {

// Plays whole minefield games on flat ground. Most tests call collided(true) for the start and
// collided(false) for the goal themselves, and the last one drives cars into real triggers.
// Starting a game lays mines into spawnList; hits are counted until the goal is reached, which
// empties the list, writes the score and may store a new best. The tests read the outcome from the
// message lines, PlayerPrefs and the mines themselves. field() builds the field, its edge points
// and its source mine, and runs one step before anything is started.
class MinefieldTest : public PackageTest {
protected:
    // A 40 x 40 m field north of the spot, its source mine at the spot.
    MineField* field(int mines = 20, int tries = 40, float minDistance = 5.0f, bool edges = true) {
        GameObject* go = GameObject::create("field");
        // The centre is 30 m north and the edges are 20 m from it, so the field covers 10 to 50 m
        // north of the spot, and the source mine lies 10 m outside it.
        go->transform()->setPosition(spot + Vector3(0, 0, 30));
        auto* f = go->addComponent<MineField>();
        f->numMines = mines;
        f->numTries = tries;
        f->minDistance = minDistance;
        if (edges) {
            // Pairs each offset with the member it belongs in, so one loop can create and assign
            // all four. The front point is 0.02 m higher than the others, which lets a test tell
            // that the mines take their height from it.
            const struct {
                Vector3 at;
                Handle<Transform> MineField::*slot;
            } points[] = {{{-20, 0, 0}, &MineField::leftPoint},
                          {{20, 0, 0}, &MineField::rightPoint},
                          {{0, 0, -20}, &MineField::backPoint},
                          {{0, 0.02f, 20}, &MineField::frontPoint}};
            for (const auto& p : points) {
                GameObject* point = GameObject::create("edge", go->transform());
                point->transform()->setLocalPosition(p.at);
                f->*p.slot = point->transform();
            }
        }
        GameObject* source = Resources::instantiate("mine_source");
        source->transform()->setPosition(spot);
        source->setActive(true);
        f->source_object = source->getComponent<Mine>();
        steps(1);
        return f;
    }

    static std::vector<Mine*> laid(const MineField* f) {
        std::vector<Mine*> out;
        // An entry can outlive its mine, so dead handles are skipped.
        for (const auto& h : f->spawnList)
            if (h) out.push_back(h.get());
        return out;
    }
    static bool shown(const Mine* m) { return m->getComponent<Renderer>()->enabled(); }
};

TEST_F(MinefieldTest, FinishedGamesAreRecordsOnlyWithFewerHitsThanTheStoredBest) {
    MineField* f = field();
    const struct {
        const char* what;
        int stored;  // -1: no game finished yet
        int hits;
        bool record;
        int best;
    } cases[] = {
        {"the first game, no hits", -1, 0, true, 0},
        {"as many hits as the best", 2, 2, false, 2},
        {"fewer hits", 3, 1, true, 1},
        {"a stored best below 0 is no record", -7, 4, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // -1 stands for a missing key and is not itself stored, unlike the -7 of the last case.
        if (c.stored == -1) PlayerPrefs::deleteKey(MineField::kBestKey);
        else PlayerPrefs::setInt(MineField::kBestKey, c.stored);
        // The same field is used for every case, so each game must be finished before the next
        // case starts one.
        f->collided(true);
        EXPECT_EQ(lines()[0], "Avoid hidden mines - reach the " + TT::green("goal ramp") + "! ");
        ASSERT_TRUE(f->gameInProgress());
        // A null mine is enough here: the hit is counted without any mine going off.
        for (int i = 0; i < c.hits; ++i) f->playerHit(nullptr);
        // Without hits there is no hit message to expect, and the line is compared with itself.
        EXPECT_EQ(lines()[0], c.hits ? TT::red("Hit a mine!  Total: ") + TT::white(std::to_string(c.hits)) : lines()[0]);
        f->collided(false);
        EXPECT_FALSE(f->gameInProgress());
        EXPECT_EQ(lines()[1], TT::green(c.record ? "New Record!" : "Finished!"));
        // The best shown is already the new one: with 3 stored and 1 hit it reads 1, and with 2
        // stored and 2 hits it stays at 2.
        EXPECT_EQ(lines()[0], TT::white("Score: ") + TT::green(c.hits) + TT::white(" hits!") + TT::white("  Best: ") +
                                  TT::green(c.best));
        // The default of -99 differs from every value used, so a key that was never written cannot
        // pass for a result.
        EXPECT_EQ(PlayerPrefs::getInt(MineField::kBestKey, -99), c.record ? c.hits : c.stored);
        EXPECT_TRUE(f->spawnList.empty());
    }
}

TEST_F(MinefieldTest, TheWrongEndWarnsOncePerFieldAndTheStartDuringAGameChangesNothing) {
    MineField* f = field();
    f->collided(false);
    f->collided(false);
    EXPECT_EQ(lines()[0], "Please start a new game at the other side!");
    EXPECT_EQ(lines()[1], "");

    f->collided(true);
    f->playerHit(nullptr);
    const std::vector<Mine*> before = laid(f);
    ASSERT_FALSE(before.empty());
    // Cleared so that even a repeat of the start message would be noticed.
    clearLines();
    f->collided(true);
    EXPECT_EQ(laid(f), before) << "the layout stays";
    EXPECT_EQ(f->numHits(), 1) << "hits keep counting";
    EXPECT_EQ(lines(), (std::array<std::string, 3>{}));
    f->collided(false);

    // The old field goes first, so the new one starts with its own warning still unused.
    Object::destroyImmediate(f->gameObject());
    MineField* next = field();
    clearLines();
    next->collided(false);
    EXPECT_EQ(lines()[0], "Please start a new game at the other side!") << "a new field warns again";
}

TEST_F(MinefieldTest, AMineCountsOnceShowsItselfAndThrowsThePlayerTowardsTheField) {
    MineField* f = field();
    f->collided(true);
    std::vector<Mine*> mines = laid(f);
    ASSERT_FALSE(mines.empty());
    for (Mine* m : mines) EXPECT_FALSE(shown(m)) << "hidden when laid";
    Mine* mine = mines.front();
    // Read before the hit, because the throw is worked out from where the car was at that moment.
    const Vector3 car = player->transform()->position();
    mine->onTriggerEnter(bodyBox(player));
    // The same mine is entered twice, as a car with two colliders would do it; the hits and the
    // puffs below must match a single explosion.
    mine->onTriggerEnter(bodyBox(player));
    EXPECT_EQ(f->numHits(), 1);
    EXPECT_TRUE(mine->asploded);
    EXPECT_TRUE(shown(mine));
    const Vector3 centre = f->transform()->position();
    // The direction is level towards the centre with a fixed 20 upwards, scaled to a speed of 20.
    // With the centre 30 m straight ahead, (0, 20, 30) becomes about (0, 11.1, 16.6).
    const Vector3 expected = Vector3(centre.x - car.x, 20.0f, centre.z - car.z).normalized() * 20.0f;
    EXPECT_LT((player->body->velocity() - expected).magnitude(), 1e-3f);
    EXPECT_EQ(puffs(), 4);
    steps(2);
    EXPECT_TRUE(shown(mine)) << "it stays visible while the game runs";

    // The next game's mines are handed out hidden again.
    f->collided(false);
    // Finished mines go back to their pool only in a later step. Without these steps the new game
    // could not be handed the used mine again, and the check would show little.
    steps(2);
    f->collided(true);
    for (Mine* m : laid(f)) {
        EXPECT_FALSE(shown(m));
        EXPECT_FALSE(m->asploded);
    }
}

TEST_F(MinefieldTest, OnlyTheMinesOfTheRunningGameCount) {
    MineField* f = field();
    Mine* source = f->source_object.get();
    EXPECT_FALSE(source->getComponent<Collider>()->enabled());
    EXPECT_FALSE(shown(source));
    // Called directly, because with its collider disabled the source mine would get no trigger
    // call from the physics.
    source->onTriggerEnter(bodyBox(player));
    EXPECT_EQ(f->numHits(), 0) << "the source mine, no game running";

    f->collided(true);
    source->onTriggerEnter(bodyBox(player));
    // Taken while the game runs, since finishing it empties spawnList.
    Mine* last = laid(f).front();
    EXPECT_EQ(f->numHits(), 0) << "the source mine during a game";
    f->collided(false);
    // No step may come between this and the finish, or the mine would already be back in its pool.
    last->onTriggerEnter(bodyBox(player));
    EXPECT_FALSE(last->asploded) << "a mine of a finished game, not yet back in its pool";
}

TEST_F(MinefieldTest, NoTwoMinesAreCloserThanTheLeastDistanceAndTheRestAreNotLaid) {
    LogCapture log;
    // 40 x 40 m holds nowhere near 200 mines 9 m apart.
    MineField* f = field(200, 40, 9.0f);
    f->collided(true);
    const std::vector<Mine*> mines = laid(f);
    ASSERT_GT(mines.size(), 5u);
    ASSERT_LT(mines.size(), 200u);
    EXPECT_TRUE(log.contains("MineField: laid " + std::to_string(mines.size()) + " of 200 mines"));
    const Vector3 source = f->source_object->transform()->position();
    for (size_t i = 0; i < mines.size(); ++i) {
        const Vector3 p = mines[i]->transform()->position();
        EXPECT_GE(p.x, f->getLeft());
        EXPECT_LE(p.x, f->getRight());
        EXPECT_GE(p.z, f->getBack());
        EXPECT_LE(p.z, f->getFront());
        EXPECT_FLOAT_EQ(p.y, f->frontPoint->position().y);
        // The field begins 10 m from the source mine, so this distance holds wherever in the field
        // a mine is laid.
        EXPECT_GE((p - source).magnitude(), 9.0f);
        // Comparing only with earlier mines covers every pair once and keeps a mine from being
        // measured against itself.
        for (size_t j = 0; j < i; ++j) EXPECT_GE((p - mines[j]->transform()->position()).magnitude(), 9.0f);
    }
    // At a mine's own position its distance is 0, and the spacing rules out a second mine there.
    EXPECT_EQ(f->getClosestMine(mines.back()->transform()->position()), mines.back());
}

TEST_F(MinefieldTest, AFieldWithoutEdgesOrWithNoMinesOrTriesLaysNothing) {
    const struct {
        const char* what;
        int mines, tries;
        bool edges;
    } cases[] = {{"no edge points", 20, 40, false}, {"no mines", 0, 40, true}, {"no tries", 20, -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the counts apart.
        LogCapture log;
        MineField* f = field(c.mines, c.tries, 5.0f, c.edges);
        // Two games on one field, yet the message is expected once: it belongs to the field and
        // not to the game.
        for (int game = 0; game < 2; ++game) {
            f->collided(true);
            EXPECT_TRUE(f->spawnList.empty());
            // With nothing laid, the source mine is the answer instead of null.
            EXPECT_EQ(f->getClosestMine(spot), f->source_object.get());
            f->collided(false);
        }
        EXPECT_EQ(log.count("no mines are laid"), 1u);
        Object::destroyImmediate(f->gameObject());
    }
}

TEST_F(MinefieldTest, ThePlayersCarStartsAndEndsAGameThroughTheTriggersAndTrafficSetsNothingOff) {
    MineField* f = field();
    auto gate = [](const char* name, Vector3 at, bool isStart) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(at);
        auto* box = go->addComponent<BoxCollider>();
        // Raised by half its height, so the box stands on the ground and a car cannot pass beneath
        // it.
        box->setCenter({0, 1.5f, 0});
        box->setSize({10, 3, 2});
        box->setIsTrigger(true);
        go->addComponent<MinefieldStartEnd>()->isStart = isStart;
    };
    // The gates are 40 m to either side, clear of the field, which reaches only 20 m each way and
    // starts 10 m further north.
    gate("start", spot + Vector3(40, 0, 0), true);
    gate("end", spot + Vector3(-40, 0, 0), false);
    Motorcycle_Controller* traffic = spawnCar("car_2", spot + Vector3(60, 0.1f, -30), 0.0f, true);

    putCar(traffic, spot + Vector3(40, 0.1f, 0));
    // The triggers are called by the physics here, so a car that has just been put in place needs
    // some steps before anything happens.
    steps(3);
    EXPECT_FALSE(f->gameInProgress()) << "traffic starts nothing";
    putCar(player, spot + Vector3(40, 0.1f, 0));
    steps(3);
    ASSERT_TRUE(f->gameInProgress());
    EXPECT_EQ(laid(f).size(), 20u);
    EXPECT_EQ(lines()[0], "Avoid hidden mines - reach the " + TT::green("goal ramp") + "! ") << "one start for one car";

    // Traffic over a mine.
    Mine* mine = laid(f).front();
    // This mine belongs to the running game, so the only reason for it not to count is that the
    // car is not the player's.
    putCar(traffic, mine->transform()->position() + Vector3(0, 0.1f, 0));
    steps(3);
    EXPECT_EQ(f->numHits(), 0);

    // The car is put straight at the goal without crossing the field, so the game ends with no
    // hits.
    putCar(player, spot + Vector3(-40, 0.1f, 0));
    steps(3);
    EXPECT_FALSE(f->gameInProgress());
    // A second call at the goal would find no game running and warn, which would push this message
    // down a line.
    EXPECT_EQ(lines()[1], TT::green("New Record!")) << "no warning from the car's second collider";
}

}  // namespace
}  // namespace world_test
