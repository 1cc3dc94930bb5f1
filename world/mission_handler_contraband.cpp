// The contraband race: one package travels from a pickup place to a
// drop-off, and whichever team delivers it scores. Team vehicles entering a
// mission target arrive here; P pickup places are both the winning score
// and the modulus of the place index, k = numWins mod P picks the places.
// Every entry within 1 s of a state change does nothing at all, so one car
// sitting in a trigger cannot pick up and deliver in the same moment.

#include "core/sound_handler.h"
#include "core/tt.h"
#include "engine/math/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "hud/instructor.h"
#include "vehicles/motorcycle_controller.h"
#include "world/mission_handler.h"
#include "world/mission_target.h"
#include "world/simple_bonus_handler.h"

using engine::GameObject;

namespace {

// The package changes hands no sooner than this after the last change.
constexpr float kSettleTime = 1.0f;

// Each string becomes its own Instructor::flash call, in list order, so a caller's list reads top
// to bottom as separate lines.
void flashLines(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) Instructor::flash(line, false);
}

// Only the player's own vehicle gets the free boost.
void driftBoost(Motorcycle_Controller* vehicle) {
    if (vehicle && !vehicle->isAI) vehicle->useNos(false, true, false, false, false);
}

// Switches the model on before looking at the place, so with an empty place handle it still
// appears, at the position it last had. An empty model handle does nothing.
void showAt(const engine::Handle<GameObject>& model, const engine::Handle<GameObject>& place) {
    GameObject* object = model.get();
    if (!object) return;
    object->setActive(true);
    if (place) object->transform()->setPosition(place->transform()->position());
}

void hide(const engine::Handle<GameObject>& model) {
    if (model) model->setActive(false);
}

// Clears the old holder's flag before setting the new one, and the order matters: when both are
// the same vehicle, as when the last carrier also makes the next pickup, it must end up as the
// bearer.
void takeFrom(Motorcycle_Controller* previous, Motorcycle_Controller* next) {
    if (previous) previous->setIsBearer(false);
    if (next) next->setIsBearer(true);
}

}  // namespace

// Runs the package rules for one vehicle entering one target. In state_get_contraband any entering
// vehicle becomes the bearer. Otherwise the team of temp_bearer decides which entries count: that
// team can deliver, the other can only take the package. Entries that fit no rule change nothing
// except for the sound.
void MissionHandler::teamHitTarget(MissionTarget* target, Motorcycle_Controller* vehicle) {
    if (chaseMode || !target || !vehicle) return;
    const float now = engine::Time::time();
    // The comparison is strict, so after a state change at 20.0 an entry at 21.0 is still ignored
    // and one at 21.1 counts.
    if (!underWay() || !(now > lastStateChangeTime + kSettleTime)) return;
    // Plays for each entry that passes the checks above, even one that then matches no delivery,
    // steal or recovery.
    SoundHandler::playClip(SoundHandler::Sounds::popcone);

    const int p = pickupCount();
    // Read once, before scoreDelivery can raise numWins, so the drop-offs used below belong to the
    // package now in play. With P = 3 and a 2 to 1 score, numWins is 3 and k wraps to 0.
    const size_t k = static_cast<size_t>(modWins());
    MissionTarget* mine = playerTarget.get();
    MissionTarget* theirs = aiTarget.get();
    // May be null, which needs no check: vehicle is not null here, so a missing player car simply
    // never compares equal.
    Motorcycle_Controller* player = Motorcycle_Controller::playerCar();

    if (currentState() == MissionState::state_get_contraband) {
        // temp_bearer still names the carrier of the previous round after a delivery, so it must
        // be read here before it is overwritten.
        takeFrom(temp_bearer.get(), vehicle);
        temp_bearer = vehicle;
        driftBoost(vehicle);
        if (vehicle == player) {
            flashLines({"", TT::realBlue("YOU") + " got the package!", TT::blue("        Get to the dropoff!        ")});
            SimpleBonusHandler::justText("Get to the dropoff!");
        } else if (vehicle->isPlayerTeam) {
            flashLines({"", TT::realBlue("PARTNER ") + " got the contraband!", TT::blue("Protect them!")});
            SimpleBonusHandler::justText("Defend teammate!");
        } else {
            flashLines({"", otherTeamName() + " got the contraband!", "Knock it off them!"});
            SimpleBonusHandler::justText("Knock it off them!");
        }
        updateMarkers();
        // The carrier's side is sent to its own drop-off while the other side's target is attached
        // to the carrier. A pursuer reaching that target therefore finds a followed vehicle that
        // is the bearer, which is what the steal and recovery rules test for.
        if (vehicle->isPlayerTeam) {
            if (mine) mine->setTarget(dropoffs_friendly[k]->transform(), false, true);
            if (theirs) theirs->setTarget(vehicle->transform(), false, true);
        } else {
            if (mine) mine->setTarget(vehicle->transform(), false, true);
            if (theirs) theirs->setTarget(dropoffs_others[k]->transform(), false, true);
        }
        updateTargets();
        setCurrentState(MissionState::state_got_contraband);
        hide(dummy_contra);
        showAt(dummy_dropoff_friendly, dropoffs_friendly[k]);
        showAt(dummy_dropoff_other, dropoffs_others[k]);
        return;
    }

    // state_got_contraband: delivery, steal or recovery.
    Motorcycle_Controller* holder = temp_bearer.get();
    // The handle is empty once the carrying vehicle is gone, and without a holder no team can be
    // told to deliver or steal.
    if (!holder) return;
    const Motorcycle_Controller* followed = target->targetVehicle();
    // False for a target that follows no vehicle, such as one placed on a drop-off, so reaching a
    // drop-off can't count as a steal.
    const bool targetHoldsPackage = followed && followed->isBearer();
    // Limits how quickly the package can be taken back: after a steal at 40.0 the next one needs a
    // time later than 41.0. Deliveries don't look at this.
    const bool snagAllowed = now > lastSnagTime + kSettleTime;

    if (holder->isPlayerTeam) {
        if (target->isFriendly && vehicle->isPlayerTeam && vehicle->isBearer()) {
            flashLines({"", "", playerTeamName() + " +1!"});
            // Tested before scoreDelivery adds the point. With P = 3, a score of 1 becomes 2 and
            // the text is shown, while a score of 2 is about to win the race, so no next package
            // is announced.
            if (playerScore < p - 1) SimpleBonusHandler::justText("Well done, next one!");
            driftBoost(vehicle);
            scoreDelivery(true);
        } else if (!target->isFriendly && !vehicle->isPlayerTeam && targetHoldsPackage && snagAllowed) {
            flashLines({"", otherTeamName() + " stole the package!", "Knock it off them!"});
            SimpleBonusHandler::justText("Recover it!");
            // holder was read before temp_bearer changes on the next line, so the flag is taken
            // from the right vehicle.
            takeFrom(holder, vehicle);
            temp_bearer = vehicle;
            updateMarkers();
            if (mine) mine->setTarget(vehicle->transform(), false, true);
            if (theirs) theirs->setTarget(dropoffs_others[k]->transform(), false, true);
            updateTargets();
            lastSnagTime = now;
            setCurrentState(MissionState::state_got_contraband);
        }
        return;
    }

    // From here the holder is on the other team. The rules mirror those above with the sides
    // exchanged: they deliver, the player's team recovers.
    if (!target->isFriendly && !vehicle->isPlayerTeam && vehicle->isBearer()) {
        flashLines({"", otherTeamName() + " +1!", "Get the next package!"});
        SimpleBonusHandler::justText("Get the next package!");
        scoreDelivery(false);
    } else if (target->isFriendly && vehicle->isPlayerTeam && targetHoldsPackage && snagAllowed) {
        Instructor::flash(" ", false);
        if (vehicle == player) {
            flashLines({TT::realBlue("YOU") + " have the package!", " Now " + TT::blue("Deliver it")});
        } else {
            // The extra praise appears in roughly one recovery out of ten.
            flashLines({TT::realBlue("PARTNER") + " recovered the package!",
                        engine::Random::value() > 0.9f ? " (good lad!) " : " "});
        }
        SimpleBonusHandler::justText("Deliver it!");
        takeFrom(holder, vehicle);
        temp_bearer = vehicle;
        updateMarkers();
        if (mine) mine->setTarget(dropoffs_friendly[k]->transform(), false, true);
        if (theirs) theirs->setTarget(vehicle->transform(), false, true);
        updateTargets();
        lastSnagTime = now;
        setCurrentState(MissionState::state_got_contraband);
    }
}

// Books one delivery, then either opens the next round or ends the race. It relies on
// teamHitTarget having checked that the entering vehicle carries the package.
void MissionHandler::scoreDelivery(bool playerTeamScored) {
    const int p = pickupCount();
    (playerTeamScored ? playerScore : enemyScore) += 1;
    ++numWins;
    if (Motorcycle_Controller* holder = temp_bearer.get()) holder->setIsBearer(false);
    setCurrentState(MissionState::state_get_contraband);

    // Must come after the increment above, so that k picks the next round's pickup. With P = 3,
    // numWins going from 1 to 2 moves k from 1 to 2.
    const size_t k = static_cast<size_t>(modWins());
    // Only one score rises per delivery, so both teams can't reach P together and the argument to
    // finish below is unambiguous.
    const bool over = playerScore >= p || enemyScore >= p;
    if (!over) {
        updateMarkers();
        engine::Transform* pickup = pickup_locations[k]->transform();
        if (MissionTarget* mine = playerTarget.get()) mine->setTarget(pickup, false, true);
        if (MissionTarget* theirs = aiTarget.get()) theirs->setTarget(pickup, false, true);
        updateTargets();
        showAt(dummy_contra, pickup_locations[k]);
    } else {
        // The other team delivering first is a lost race, not a completed one.
        finish(enemyScore >= p);
    }
    // Both drop-off models go whether or not the race is over. The package model was already
    // hidden at pickup and returns only when another round follows.
    hide(dummy_dropoff_friendly);
    hide(dummy_dropoff_other);
}
