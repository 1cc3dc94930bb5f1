#pragma once
// The minefield mini-game. The player drives through the start trigger
// (MinefieldStartEnd, isStart): a rectangle of hidden mines is laid, no two
// closer than minDistance. Each mine the player's car sets off shows
// itself, throws the car up and towards the field's centre and counts a
// hit; the end trigger on the goal ramp ends the game and compares the hits
// with the stored best ("best_mine_score", fewer is better, -1 for none).
// Only the player's own vehicle takes part; a car's body box ("CollidersBox")
// is what sets triggers and mines off, so one car counts once.
//
// Laying out (newSpawn) happens in the frame the start trigger fires:
// numMines places, up to numTries random candidates each, every candidate
// checked against the mines laid so far: numMines x numTries x numMines
// distance tests at worst. A mine that finds no place is not laid.
//
// Bad input: a field without its four edge points, or with numMines or
// numTries at 0 or below, lays nothing (logged once); a missing
// "mine_source" template is logged by the pool manager. A stored best below
// 0 reads as no record.

#include <string>
#include <vector>

#include "core/poolable.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine
class Mine;

class MineField : public engine::ComponentOf<MineField> {
public:
    static constexpr const char* kBestKey = "best_mine_score";
    static constexpr const char* kPoolName = "mine_source";

    // The field that started last.
    static engine::Handle<MineField> self;

    // World x of leftPoint and rightPoint, world z of backPoint and
    // frontPoint bound the field; frontPoint's height is every mine's.
    engine::Handle<engine::Transform> leftPoint, rightPoint, frontPoint, backPoint;
    // A mine of the scene: not laid, never counts; its collider and renderer are off.
    engine::Handle<Mine> source_object;
    int numMines = 200;
    int numTries = 40;
    float minDistance = 32.0f;
    std::vector<engine::Handle<Mine>> spawnList;

    // The parent of every laid mine, "Mine_Parent" at the origin, made on first use.
    static engine::Transform* mineParent();

    float getLeft() const;
    float getRight() const;
    float getFront() const;
    float getBack() const;

    // The start (true) or end trigger was crossed by the player.
    void collided(bool isStartTrigger);
    // The player's car set off a mine (the object has no effect).
    void playerHit(engine::GameObject* sourceObj);
    void newSpawn();
    void clearSpawnList();
    // One placement attempt: a random place in the rectangle at least
    // minDistance from every laid mine (and from the source mine); on
    // success it is left in cachedPos. maxObj has no effect.
    bool tryPos(int maxObj);
    // The nearest laid mine that has not gone off; source_object when none.
    Mine* getClosestMine(engine::Vector3 targetPosition) const;

    bool gameInProgress() const { return gameInProgress_; }
    int numHits() const { return numHits_; }
    // Whether the mine was laid for the game running now.
    bool counts(const Mine* mine) const;
    // The best stored, -1 for none.
    static int bestScore();

    void start() override;
    void onDestroy() override;

    static void resetStatics();

private:
    bool hasEdges() const;
    bool usable();

    bool gameInProgress_ = false;
    int numHits_ = 0;
    engine::Vector3 cachedPos;
    bool showedWarning = false;
    bool reportedUnusable_ = false;
    static engine::Handle<engine::Transform> _mineParent;
};

// A hidden mine from the pool "mine_source": a trigger and a renderer.
class Mine : public engine::ComponentOf<Mine, Poolable> {
public:
    bool asploded = false;

    // Handed out: armed and hidden.
    void resetPoolable() override;
    void onTriggerEnter(engine::Collider* other) override;
};

// The start or the end trigger of the field.
class MinefieldStartEnd : public engine::ComponentOf<MinefieldStartEnd> {
public:
    bool isStart = false;
    void onTriggerEnter(engine::Collider* other) override;
};
