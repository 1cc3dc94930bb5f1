/*
 * Runs one game at a time, gated by gameInProgress_: collided opens it and lays the mines,
 * playerHit adds to the count, and collided closes it again, settles the record and returns the
 * mines to their pool. Mines and triggers find the field through the static self handle, so they
 * do nothing until a field has started. spawnList serves twice: it names the objects to give back,
 * and being in it is what makes a mine count.
 */
#include "world/mine_field.h"

#include <algorithm>

#include "core/pool_manager.h"
#include "core/tt.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "hud/instructor.h"
#include "vehicles/motorcycle_controller.h"
#include "world/puff.h"

using engine::Vector3;

engine::Handle<MineField> MineField::self;
engine::Handle<engine::Transform> MineField::_mineParent;

namespace {

// The player's own car, when the collider is its body box: one enter per car.
Motorcycle_Controller* playerBodyBox(const engine::Collider* other) {
    if (!other || other->name() != "CollidersBox") return nullptr;
    Motorcycle_Controller* vehicle = Motorcycle_Controller::getMCFromParent(other->transform());
    if (!vehicle || vehicle != Motorcycle_Controller::playerCar() || vehicle->isAI) return nullptr;
    return vehicle;
}

}  // namespace

// --- the field --------------------------------------------------------------------------------

engine::Transform* MineField::mineParent() {
    if (!_mineParent) {
        engine::GameObject* parent = engine::GameObject::create("Mine_Parent");
        // At the origin and unrotated, the parent adds no offset to the mines put under it.
        parent->transform()->setPositionAndRotation(Vector3::zero, engine::Quaternion::identity());
        _mineParent = parent->transform();
    }
    return _mineParent.get();
}

// In these four getters a missing edge point reads as 0; usable() keeps a field with such a gap
// from laying mines.
float MineField::getLeft() const { return leftPoint ? leftPoint->position().x : 0.0f; }
float MineField::getRight() const { return rightPoint ? rightPoint->position().x : 0.0f; }
float MineField::getFront() const { return frontPoint ? frontPoint->position().z : 0.0f; }
float MineField::getBack() const { return backPoint ? backPoint->position().z : 0.0f; }

bool MineField::hasEdges() const { return leftPoint && rightPoint && frontPoint && backPoint; }

// Asked at each newSpawn, but the flag outlives the game, so a field played several times logs its
// problem once.
bool MineField::usable() {
    if (hasEdges() && numMines > 0 && numTries > 0) return true;
    if (!reportedUnusable_) {
        reportedUnusable_ = true;
        engine::Log::log("MineField " + gameObject()->name() + ": " +
                         (hasEdges() ? "numMines " + std::to_string(numMines) + " and numTries " + std::to_string(numTries) +
                                           " must be above 0"
                                     : std::string("left, right, front and back points are needed")) +
                         "; no mines are laid");
    }
    return false;
}

void MineField::start() {
    self = this;
    // The scene's own mine only marks where laid mines start from.
    if (Mine* source = source_object.get()) {
        if (auto* collider = source->getComponent<engine::Collider>()) collider->setEnabled(false);
        if (auto* renderer = source->getComponent<engine::Renderer>()) renderer->setEnabled(false);
    }
}

void MineField::onDestroy() {
    // Another field may have started since and taken over self; destroying the older one must not
    // unhook it.
    if (self.get() == this) self.reset();
}

int MineField::bestScore() {
    const int best = engine::PlayerPrefs::getInt(kBestKey, -1);
    return best < 0 ? -1 : best;
}

bool MineField::counts(const Mine* mine) const {
    if (!gameInProgress_ || !mine) return false;
    // Compares by identity. The list is emptied when a game ends, so a mine back in the pool no
    // longer matches.
    return std::any_of(spawnList.begin(), spawnList.end(), [mine](const engine::Handle<Mine>& h) { return h.get() == mine; });
}

void MineField::collided(bool isStartTrigger) {
    if (isStartTrigger) {
        // Driving through the start again in mid-game keeps the hits and the mines already laid.
        if (gameInProgress_) return;
        gameInProgress_ = true;
        numHits_ = 0;
        newSpawn();
        Instructor::flash("Avoid hidden mines - reach the " + TT::green("goal ramp") + "! ", false);
        return;
    }
    if (!gameInProgress_) {
        if (!showedWarning) {
            Instructor::flash("Please start a new game at the other side!", false);
            showedWarning = true;
        }
        return;
    }
    gameInProgress_ = false;
    int best = bestScore();
    // A tie is no record: against a best of 7, 6 hits replace it and 7 do not. With no record yet,
    // any count is stored.
    if (best == -1 || numHits_ < best) {
        best = numHits_;
        engine::PlayerPrefs::setInt(kBestKey, best);
        engine::PlayerPrefs::save();
        Instructor::flash(TT::green("New Record!"), false);
    } else {
        Instructor::flash(TT::green("Finished!"), false);
    }
    Instructor::flash(TT::white("Score: ") + TT::green(numHits_) + TT::white(" hits!") + TT::white("  Best: ") + TT::green(best),
                      false);
    clearSpawnList();
}

void MineField::playerHit(engine::GameObject* /*sourceObj*/) {
    ++numHits_;
    Instructor::flash(TT::red("Hit a mine!  Total: ") + TT::white(std::to_string(numHits_)), false);
    Motorcycle_Controller* vehicle = Motorcycle_Controller::playerCar();
    if (!vehicle) return;
    vehicle->hitMine();
    // Up, and towards the middle of the field.
    const Vector3 field = transform()->position(), car = vehicle->transform()->position();
    // Replaces the old velocity with one of length 20. For a car 15 units off centre in x the
    // direction is (15, 20, 0), of length 25, which becomes (12, 16, 0). The constant upward part
    // also keeps the vector from being zero at the exact centre.
    if (engine::Rigidbody* body = vehicle->body.get())
        body->setVelocity(Vector3(field.x - car.x, 20.0f, field.z - car.z).normalized() * 20.0f);
}

void MineField::clearSpawnList() {
    // Goes backwards through the list and skips empty handles. The list is emptied only
    // afterwards, as it is the record of what must go back.
    for (auto it = spawnList.rbegin(); it != spawnList.rend(); ++it)
        if (*it) PoolManager::unMake((*it)->gameObject());
    spawnList = {};
}

void MineField::newSpawn() {
    // Comes before the usable() test, so a field that cannot lay mines is still rid of its old
    // ones.
    clearSpawnList();
    if (!usable()) return;
    spawnList.reserve(static_cast<size_t>(numMines));
    int laid = 0;
    for (int i = 0; i < numMines; ++i) {
        bool placed = false;
        // The first success ends the search and leaves its place in cachedPos. The pool is asked
        // only after that, so a mine without a place takes no object out of it.
        for (int attempt = 0; attempt < numTries && !placed; ++attempt) placed = tryPos(numMines);
        // A mine with no place of its own is not laid: piled on the source
        // mine, each would count as a hit of its own.
        if (!placed) continue;
        engine::GameObject* made = PoolManager::make(kPoolName);
        if (!made) break;  // the pool manager logged it
        Mine* mine = made->getComponent<Mine>();
        if (!mine) {
            engine::Log::log("MineField: \"mine_source\" carries no Mine; no mines are laid");
            // Given back here because it never entered spawnList, and clearSpawnList would not
            // find it.
            PoolManager::unMake(made);
            break;
        }
        made->transform()->setParent(mineParent(), true);
        // Set after the parent, so the change of parent cannot shift the mine from its chosen
        // place.
        made->transform()->setPosition(cachedPos);
        spawnList.emplace_back(mine);
        ++laid;
    }
    engine::Log::log("MineField: laid " + std::to_string(laid) + " of " + std::to_string(numMines) + " mines");
}

bool MineField::tryPos(int /*maxObj*/) {
    const float y = frontPoint ? frontPoint->position().y : 0.0f;
    const Vector3 candidate(engine::Random::range(getLeft(), getRight()), y, engine::Random::range(getBack(), getFront()));
    // Squares are compared to save the root: a minDistance of 32 gives 1024, and a candidate
    // exactly 32 away still passes.
    const float least = minDistance * minDistance;
    // The mine being placed waits at the source mine: nothing is laid within
    // minDistance of it either.
    if (Mine* source = source_object.get(); source && (source->transform()->position() - candidate).sqrMagnitude() < least)
        return false;
    for (const engine::Handle<Mine>& h : spawnList)
        if (h && (h->transform()->position() - candidate).sqrMagnitude() < least) return false;
    cachedPos = candidate;
    return true;
}

Mine* MineField::getClosestMine(Vector3 targetPosition) const {
    Mine* best = nullptr;
    float bestDistance = 0.0f;
    for (const engine::Handle<Mine>& h : spawnList) {
        Mine* mine = h.get();
        if (!mine || mine->asploded) continue;
        const float d = (mine->transform()->position() - targetPosition).sqrMagnitude();
        // The first mine that has not gone off is taken at any distance, then only a strictly
        // nearer one replaces it, so of two equally near the one laid earlier stays.
        if (!best || d < bestDistance) {
            best = mine;
            bestDistance = d;
        }
    }
    return best ? best : source_object.get();
}

void MineField::resetStatics() {
    self.reset();
    _mineParent.reset();
}

// --- a mine ------------------------------------------------------------------------------------------

void Mine::resetPoolable() {
    // A mine used in an earlier game may come back set off and visible, so both are undone before
    // it is laid again.
    asploded = false;
    if (auto* collider = getComponent<engine::Collider>()) collider->setEnabled(true);
    if (auto* renderer = getComponent<engine::Renderer>()) renderer->setEnabled(false);
}

void Mine::onTriggerEnter(engine::Collider* other) {
    MineField* field = MineField::self.get();
    if (!field || asploded || !playerBodyBox(other)) return;
    // The scene's source mine and mines of a finished game count nothing.
    if (!field->counts(this)) return;
    // Marked before the hit is handled, so a car that leaves and re-enters this mine adds nothing
    // more.
    asploded = true;
    field->playerHit(gameObject());
    if (auto* renderer = getComponent<engine::Renderer>()) renderer->setEnabled(true);
    Puff::makeManyPuffs(transform()->position() + Vector3::up, false);
}

// --- the triggers -------------------------------------------------------------------------------------

void MinefieldStartEnd::onTriggerEnter(engine::Collider* other) {
    MineField* field = MineField::self.get();
    if (!field || !playerBodyBox(other)) return;
    // Both triggers share this class; isStart alone picks the half of collided that runs.
    field->collided(isStart);
}
