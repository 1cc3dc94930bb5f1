#pragma once
// FenceCollider: a breakable fence picket or small tree along the streets, a
// static kind of world object. Shown, it stands solid but frozen and asleep;
// hidden, it is a weightless kinematic trigger that costs the physics step
// next to nothing. A body hitting it faster than sqrt(sqrVel) (about 5.5 m/s)
// knocks it over: it becomes a free body that falls and tumbles, the hit
// counts once towards the player's combo (pendingHit), and a tree halves the
// hitter's speed. Knocked-over fences stand up again when the garage opens
// (CObjectManager::RestoreStuff).

#include "engine/math/vector3.h"
#include "world/c_object.h"

namespace engine {
class BoxCollider;
class Collision;
class Rigidbody;
}  // namespace engine

class FenceCollider : public engine::ComponentOf<FenceCollider, CObject> {
public:
    // A fence or tree was knocked over and the player's combo has not counted
    // it yet; the car layer reads and clears it.
    static bool pendingHit;

    engine::Handle<engine::Rigidbody> _myBody;
    engine::Handle<engine::BoxCollider> _coll;
    engine::Vector3 zpivotLeft{-2.6f, 0.88f, 0.0f};
    engine::Vector3 zpivotRight{2.6f, 0.88f, 0.0f};
    bool isTree = false;
    bool bumbled = false;
    // Squared relative speed a hit must beat.
    float sqrVel = 30.0f;

    // The fence's body (added when a hit needs one) and box collider; either may be null.
    engine::Rigidbody* body();
    engine::BoxCollider* coll();

    void start() override;
    void stateChanged(bool currVal) override;
    void RestoreMe() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    // A blow that carries no collision (a zombie's strike): knocks the fence
    // over, but counts for nobody's combo and slows nothing down.
    void strike();

    engine::Vector3 worldPivotLeft() const;
    void setWorldPivotLeft(engine::Vector3 p);
    engine::Vector3 worldPivotRight() const;
    void setWorldPivotRight(engine::Vector3 p);
    engine::Vector3 localPivotLeft() const { return zpivotLeft; }
    void setLocalPivotLeft(engine::Vector3 p) { zpivotLeft = p; }
    engine::Vector3 localPivotRight() const { return zpivotRight; }
    void setLocalPivotRight(engine::Vector3 p) { zpivotRight = p; }
    // The first body at or above t that is not the fence's own.
    engine::Rigidbody* findRigidParent(engine::Transform* t);

    static void resetStatics() { pendingHit = false; }

private:
    // Frees the fence: a dynamic body that is no trigger and has no constraints.
    void knockOver();
};
