/*
 * Fades a full-screen texture in and out with an event on the player's vehicle. Each update first
 * decides whether the race lets the overlay run, then moves currentTime up or down by what eventOn
 * reports, and last writes colour or alpha to the texture. start must run first, because it finds
 * the texture and takes its colour as the full-intensity one.
 */
#include "hud/overlay_handler.h"

#include "core/state_manager.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_texture.h"
#include "races/competitor.h"
#include "races/race_manager.h"
#include "vehicles/motorcycle_controller.h"

namespace mathf = engine::mathf;
using engine::Color;

void OverlayHandler::start() {
    if (!myTexture) myTexture = getComponent<engine::UITexture>();
    engine::UITexture* texture = myTexture.get();
    if (!texture) {
        engine::Log::warning("OverlayHandler: " + gameObject()->name() + " has no texture; it shows nothing");
    } else {
        onColor = texture->color();
        texture->setEnabled(false);
    }
    if (engine::GameObject* sub = subObject.get()) sub->setActive(false);
}

// Needs a race under way and a player vehicle, so either one missing makes the overlay fade out.
bool OverlayHandler::eventOn() const {
    if (!RaceManager::midRace()) return false;
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();
    if (!player) return false;
    switch (myType) {
        case OverlayType::boost: return player->boosting();
        case OverlayType::driftOffroad: return player->drifting && player->isOnRoad();
        case OverlayType::driftRoad: return player->drifting && player->isOnMud();
        case OverlayType::smash:
        case OverlayType::highlight: {
            Competitor* racer = player->competitor.get();
            return racer && racer->doingCinematic();
        }
    }
    return false;
}

// Hides the visuals only; currentTime is kept, and the next running update carries on from it.
void OverlayHandler::switchOff() {
    if (engine::UITexture* texture = myTexture.get())
        if (texture->enabled()) texture->setEnabled(false);
    if (engine::GameObject* sub = subObject.get())
        if (sub->activeSelf()) sub->setActive(false);
}

void OverlayHandler::update() {
    RaceHandler* race = RaceManager::lastRace.get();
    const RaceHandler::RaceState state = race ? race->myState : RaceHandler::RaceState::INIT;
    const bool playing = state == RaceHandler::RaceState::PLAYING || state == RaceHandler::RaceState::OUTRO;
    // The outro runs even while racers do not tick; the playing state needs both.
    const bool runs = race && ((StateManager::shouldRacersTick() && playing) || state == RaceHandler::RaceState::OUTRO);
    if (!runs) {
        switchOff();
        return;
    }
    const float dt = engine::Time::unscaledDeltaTime();
    // With the default speeds and maxtime 1, a full rise takes 2.5 s and a full fall 5 s.
    // instantOn skips only the rise.
    if (eventOn())
        currentTime = instantOn ? maxtime : currentTime + dt * onSpeed;
    else
        currentTime -= dt * offSpeed;
    currentTime = mathf::clamp(currentTime, 0.0f, maxtime);

    engine::UITexture* texture = myTexture.get();
    // lastTime_ starts at -1, outside the clamped range, so the first running update gets through
    // and sets the texture.
    if (texture && (currentTime != lastTime_ || state != lastState_)) {
        if (myType == OverlayType::highlight || forceHighlight) {
            if (texture->alpha() != currentTime) texture->setAlpha(currentTime);
        } else {
            const float t = mathf::clamp01(currentTime);
            // Maps the sine from -1..1 to 0..1; at sinSpeed 8 one pulse lasts about 0.79 s of game
            // time.
            const float c = mathf::clamp01(0.5f + 0.5f * mathf::sin(engine::Time::time() * sinSpeed));
            const Color black(0.0f, 0.0f, 0.0f, 1.0f);
            const Color wanted = Color::lerp(black, onColor, t) + Color::lerp(black, randomColor, c);
            const Color now = texture->color();
            const float dr = wanted.r - now.r, dg = wanted.g - now.g, db = wanted.b - now.b, da = wanted.a - now.a;
            // Squared distance, so colour changes smaller than 0.00001 are not written.
            if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) texture->setColor(wanted);
        }
        const bool on = currentTime > 0.0f;
        if (texture->enabled() != on) texture->setEnabled(on);
        if (engine::GameObject* sub = subObject.get())
            if (sub->activeSelf() != on) sub->setActive(on);
    }
    lastTime_ = currentTime;
    lastState_ = state;
}
