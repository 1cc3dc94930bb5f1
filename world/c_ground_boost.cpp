/*
 * Turns the player's car entering the trigger into an automatic boost or a fuel top-up, with
 * sound. CarFromCollider has to succeed first, because it fills the _lastCar that the boost, the
 * fuel and doSound use. Both paths then leave state_regenerating and a time after which Tick makes
 * the object ready again.
 */
#include "world/c_ground_boost.h"

#include "core/sound_handler.h"
#include "engine/math/random.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "vehicles/motorcycle_controller.h"
#include "world/puff.h"

void CGroundBoost::onTriggerEnter(engine::Collider* other) {
    if (_state != PickupState::state_ready) return;
    const float now = engine::Time::time();
    if (!isCone) {
        if (!CarFromCollider(other)) return;
        _regeneratingTime = now + kPadRearm;
        _lastCar->useNos(false, false, false, false, true);
        // Distance limits only the sound and the puffs here; the boost has already been given. A
        // cone out of range does nothing and stays ready.
        if (s_isNearPlayer(transform())) {
            doSound(false);
            Puff::makeManyPuffs(transform()->position(), false);
        }
        _state = PickupState::state_regenerating;
        return;
    }
    if (!s_isNearPlayer(transform()) || !CarFromCollider(other)) return;
    _regeneratingTime = now + kConeRearm;
    doSound(true);
    _state = PickupState::state_regenerating;
    if (Motorcycle_Controller* car = _lastCar.get()) car->setBoostFuel(car->boostFuel() + kConeFuel);
}

void CGroundBoost::Tick() {
    CObject::Tick();
    if (_state == PickupState::state_regenerating && engine::Time::time() > _regeneratingTime)
        _state = PickupState::state_ready;
}

void CGroundBoost::ResetObject() {
    reservedTime = 0.0f;
    _state = PickupState::state_ready;
    // Goes through showMesh so that the renderer, the active state and activeZombieList change
    // together.
    showMesh(true, false);
    _regeneratingTime = 0.0f;
}

void CGroundBoost::doSound(bool cone) {
    // The source is added on the first sound and reused after that.
    if (!mySource) {
        auto* source = gameObject()->addComponent<engine::AudioSource>();
        source->setPlayOnAwake(false);
        source->setLoop(false);
        mySource = source;
    }
    engine::AudioSource* source = mySource.get();
    source->setClip(SoundHandler::randomClip(cone ? SoundHandler::Sounds::popcone : SoundHandler::Sounds::weap_rocket));
    if (cone) {
        Motorcycle_Controller* car = _lastCar.get();
        if (car && !car->isAI) SoundHandler::playClip(SoundHandler::Sounds::woo);
    }
    source->play();
}

// For a random value of 0.2, rv gives 0.3 and hrv gives 0.6.
float CGroundBoost::rv() { return 0.5f - engine::Random::value(); }
float CGroundBoost::hrv() { return 0.5f + engine::Random::value() * 0.5f; }
