/*
 * Traces a collider entering the volume to its vehicle's Competitor, which then decides whether to
 * stage and report the crash.
 */
#include "races/border_script.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "races/competitor.h"
#include "vehicles/motorcycle_controller.h"

void BorderScript::onTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::GameObject* box = other->gameObject();
    if (box->name() != "CollidersBox" || !box->compareTag("CarTriggers")) return;
    Motorcycle_Controller* mc = Motorcycle_Controller::getMCFromParent(box);
    Competitor* racer = mc ? mc->competitor.get() : nullptr;
    if (!racer) {
        engine::Log::error("This car is not competing in any races...");
        return;
    }
    // Repeat entries do nothing while the racer blinks, tumbles or has timeSinceUntick at 4 s or
    // less.
    racer->notifyBreakage(true);
}
